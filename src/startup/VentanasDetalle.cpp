#include "VentanasDetalle.h"

namespace startup {

VentanasDetalle &ventanasDetalle()
{
    static VentanasDetalle registro;
    return registro;
}

} // namespace startup
