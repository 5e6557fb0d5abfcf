#pragma once

namespace side_forms {

// Tells the rule class's launchers how each side window opens. The program calls it once at
// the start; tests call it before they use a launcher.
void RegistraVentanas();

} // namespace side_forms
