#pragma once

// A rules test's own company: a temporary program folder, the company database "EMPRESA"
// built from the project's schema with the six level settings (1,1,2,2,2,3: codes of 1, 2,
// 4, 6, 8 and 11 characters) and the given data, opened as the main connection.

#include "EmpresaPrueba.h"
#include "ScriptedDialogs.h"

#include "data/DB_Dll.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"

#include <QStringList>

class EmpresaReglas : public EmpresaPrueba {
public:
    explicit EmpresaReglas(const QStringList &datos = {}, bool conNiveles = true)
        : EmpresaPrueba(levelSettings(conNiveles) + datos, false)
    {
        rules::gCancelaArbol = false;
        testsupport::abreConexionPrincipal(db, QStringLiteral("EMPRESA"));
    }
    ~EmpresaReglas() { rules::gCancelaArbol = false; }

    static QString config(const QString &clave, const QString &valor)
    {
        return QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('%1', '%2')")
            .arg(clave, valor);
    }
    // An account row: code, description, title flag, withdrawn flag, blocked flag.
    static QString cuenta(const QString &codigo, const QString &descripcion, bool titulo,
                          bool baja = false, bool bloqueo = false)
    {
        return QStringLiteral("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, DADA_DE_BAJA, "
                              "BLOQUEO) VALUES ('%1', '%2', %3, %4, %5)")
            .arg(codigo, descripcion)
            .arg(int(titulo))
            .arg(int(baja))
            .arg(int(bloqueo));
    }

    // Statements run on the main connection.
    void ejecuta(const QString &sql) const { data::gDB().gCnn().Execute(sql); }

    // Every box is answered by the script; an unexpected one fails the test.
    testsupport::ScriptedDialogs dialogos;

private:
    // The six level settings (1,1,2,2,2,3).
    static QStringList levelSettings(bool conNiveles)
    {
        if (!conNiveles)
            return {};
        return {config("DIGITOS_CAPITULO", "1"), config("DIGITOS_SUBCAPITULO", "1"),
                config("DIGITOS_RUBRO", "2"),    config("DIGITOS_SUBRUBRO", "2"),
                config("DIGITOS_CUENTA", "2"),   config("DIGITOS_SUBCUENTA", "3")};
    }
};
