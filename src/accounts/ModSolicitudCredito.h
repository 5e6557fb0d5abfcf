#pragma once

// The credit-application voucher type "SC", which an account of the credit-application
// payment type needs: added when the company lacks it, never changed when it is there.

#include <QString>

namespace accounts {

// The statement that adds the "SC" row of V_TA_CPTE only when no "SC" row exists, so a
// save can run it inside its own transaction.
QString SentenciaComprobanteSC();

// Makes sure the "SC" voucher type exists. Database failures raise platform::VbError.
void AseguraComprobanteSC();

} // namespace accounts
