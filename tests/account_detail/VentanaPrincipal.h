#pragma once

// The main window over the test's company, loaded, shown and active, for the tests of this
// folder that reach the windows through it.

#include "TestHelpers.h"

#include "accounts/FrmPLANOR.h"
#include "startup/LBM_Common.h"

#include <QPointer>
#include <QTest>

// The main window, loaded, shown and active; deleted with the test.
class Principal {
public:
    Principal() : w(&accounts::FrmPLANOR::instancia())
    {
        testsupport::showActive(*w, "the main window");
    }
    // The level structure the window read goes with it: a window started alone later in
    // the run finds it unread, as it does in the program.
    ~Principal()
    {
        delete w.data();
        for (qint16 *n :
             {&startup::gDigitosCapitulo, &startup::gDigitosSubCapitulo, &startup::gDigitosRubro,
              &startup::gDigitosSubRubro, &startup::gDigitosCuenta, &startup::gDigitosSubCuenta,
              &startup::gLargoCapitulo, &startup::gLargoSubCapitulo, &startup::gLargoRubro,
              &startup::gLargoSubRubro, &startup::gLargoCuenta, &startup::gLargoSubCuenta})
            *n = 0;
    }
    QPointer<accounts::FrmPLANOR> w;
};
