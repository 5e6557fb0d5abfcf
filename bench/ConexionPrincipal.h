#pragma once

// The main connection of the data layer on a large company, as the program opens it, with
// every box answered at once so no measurement waits for a user.

#include "LargeCompany.h"
#include "SinVentanas.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "data/DB_Dll.h"
#include "startup/KXStuffContable.h"

#include <memory>

namespace bench {

inline void abreConexionPrincipal(int cuentas)
{
    static SinVentanas dialogos;
    platform::setDialogService(&dialogos);
    const QString empresa = largeCompany(cuentas);
    data::DB_Dll &db = data::gDB();
    const QString cadena = ado::EmbeddedStore::connectionString(empresa);
    if (db.gConnString == cadena)
        return;
    auto cn = std::make_unique<ado::Connection>();
    cn->Open(cadena);
    db.setgCnn(std::move(cn));
    db.gConnString = cadena;
    db.gEsAdmin = true;
    db.gUsuario = QStringLiteral("bench");
}

} // namespace bench
