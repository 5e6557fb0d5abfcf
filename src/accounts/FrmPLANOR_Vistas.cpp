// The view type of an account from its additional-data range or its title prefix, and
// whether an account belongs to a sub-journal.

#include "FrmPLANOR.h"

#include "Log.h"
#include "RegistroCuenta.h"

#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/ErrorSteps.h"
#include "platform/Text.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"
#include "suite/UtilGeneral.h"

namespace accounts {

namespace {

// Text order without regard to case, as the ranges are compared.
int compara(const QString &a, const QString &b)
{
    // Returns a negative, zero or positive result, so "a10" and "A10" count as equal.
    return a.compare(b, Qt::CaseInsensitive);
}

} // namespace

// Four steps are passed to RunSteps, with a handler that hands any VbError to TrataError. The
// steps fill only the output pointers that are not null, so a caller skips an output by passing
// null.
void FrmPLANOR::ObtieneVistaRangoVto(const QString &Cuenta, QVariant *Rango, QVariant *Vista,
                                     QVariant *TipoVista, QVariant *PideVencimiento)
{
    data::DB_Dll &db = data::gDB();
    QString descripcion, vista;
    bool vencimiento = false;
    platform::RunSteps(
        {
            [&] {
                ado::Recordset rs;
                db.AbrirRecordset(QStringLiteral("SELECT * FROM TA_RANGOS_DATOS_ADIC "
                                                 "ORDER BY [CUENTA-DESDE]"),
                                  rs, &db.gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly);
                const QString codigo = Cuenta.trimmed();
                while (rs.State() == ado::adStateOpen && !rs.EOF_()) {
                    const QString desde = NuloComoVacio(rs.value("CUENTA-DESDE")).trimmed();
                    const QString hasta = NuloComoVacio(rs.value("CUENTA-HASTA")).trimmed();
                    // Both bounds are inclusive and compared as text. For a range "4100" to
                    // "4199", the code "415" falls inside: its third character '5' sorts after '0'
                    // and before '9'.
                    if (compara(codigo, desde) >= 0 && compara(codigo, hasta) <= 0) {
                        descripcion = NuloComoVacio(rs.value("Descripcion")).trimmed();
                        vista = NuloComoVacio(rs.value("Vista")).trimmed();
                        // A range without the flag is the error guard's to report.
                        const QVariant pide = rs.value("PideVencimiento");
                        if (pide.isNull())
                            platform::VbError::raise(platform::vbErrInvalidUseOfNull);
                        vencimiento = ABooleano(pide);
                        // Only the first matching range, in CUENTA-DESDE order, counts. With no
                        // match, descripcion and vista stay empty and vencimiento stays false.
                        break;
                    }
                    rs.MoveNext();
                }
                db.CierraRecordset(rs);
            },
            [&] {
                // The outputs are written even when no range matched, so the caller then gets two
                // empty texts and false.
                if (Rango)
                    *Rango = descripcion;
                if (Vista)
                    *Vista = vista;
                if (PideVencimiento)
                    *PideVencimiento = vencimiento;
            },
            [&] {
                if (!TipoVista)
                    return;
                // A matched range with no view name yields "NN". The view table is then not read,
                // and step four keeps "NN" because it is not blank.
                if (!descripcion.isEmpty() && vista.isEmpty()) {
                    *TipoVista = QStringLiteral("NN");
                    return;
                }
                ado::Recordset rs;
                // The view name is quoted by quotedLiteral before it joins the SQL, and it is
                // compared with the trimmed NOMBRE. When no row is found, TipoVista keeps the
                // value the caller passed in.
                db.AbrirRecordset(QStringLiteral("SELECT TipoVista FROM TA_VISTAS WHERE "
                                                 "LTRIM(RTRIM(NOMBRE)) = ")
                                      + data::quotedLiteral(vista),
                                  rs);
                if (rs.State() == ado::adStateOpen && !rs.EOF_())
                    *TipoVista = NuloComoVacio(rs.value("TipoVista")).trimmed();
                db.CierraRecordset(rs);
            },
            [&] {
                // Runs only while TipoVista is still blank. A caller's own non-blank value is left
                // untouched as well.
                if (!TipoVista || !NuloComoVacio(*TipoVista).trimmed().isEmpty())
                    return;
                const struct {
                    QString prefijo;
                    const char *tipo;
                } reglas[] = {
                    {startup::Cfg(QStringLiteral("TituloClientes")), "CL"},
                    {startup::Cfg(QStringLiteral("TituloProveedores")), "PR"},
                    {startup::Cfg(QStringLiteral("TituloBancos")), "BC"},
                    {startup::Cfg(QStringLiteral("TituloBancosDiferido")), "BC"},
                    {startup::Cfg(QStringLiteral("TITULOPERSONAL")), "PE"},
                    {TituloClientesBonos.trimmed(), "CB"},
                    {TituloClientesMutuales.trimmed(), "CM"},
                };
                // A missing setting reads as a blank, which no code begins with.
                for (const auto &r : reglas) {
                    // The rules are tried in order, and the first prefix the untrimmed account
                    // starts with, ignoring case, decides the type. Both bank titles give "BC".
                    if (!r.prefijo.isEmpty()
                        && platform::StartsWithIgnoringCase(Cuenta, r.prefijo)) {
                        *TipoVista = QString::fromLatin1(r.tipo);
                        return;
                    }
                }
            },
        },
        [](const platform::VbError &e) {
            return suite::utilGeneral().TrataError(e, std::nullopt,
                                                   QStringLiteral("ObtieneVistaRango"));
        });
}

// Reads MA_SUBDIARIOS and returns true at the first row that claims the account. It returns false
// when no row does, when the table is empty, or when an error answer sets sale.
bool FrmPLANOR::ValidaCuentaSubD(const QString &QueCuenta)
{
    data::DB_Dll &db = data::gDB();
    auto &ug = suite::utilGeneral();
    // Each field is taken as text, passed through QuitaCaracteres with the characters 0 and 255,
    // then trimmed.
    const auto limpio = [&](const QVariant &v) {
        return ug.QuitaCaracteres(NuloComoVacio(v), QString(QChar(0)), QString(QChar(255)))
            .trimmed();
    };
    // Each step under the handler: Retry runs the failing step again, Ignore goes on with
    // the next one, any other answer leaves the function with False.
    bool sale = false;
    const auto paso = [&](const auto &accion) {
        // Once sale is set, every later call runs nothing, so the remaining steps fall through to
        // the exits below.
        while (!sale) {
            try {
                accion();
                return;
            } catch (const platform::VbError &e) {
                const int r = ug.TrataError(e, std::nullopt, QStringLiteral("ValidaCuentaSubd"));
                if (r == platform::ActionNext)
                    return;
                sale = r != platform::ActionRetry;
            }
        }
    };
    ado::Recordset rs;
    // Closes the recordset only while it is open, so a failed open is never closed.
    const auto cierra = [&] {
        if (rs.State() == ado::adStateOpen)
            db.CierraRecordset(rs);
    };
    paso(
        [&] { db.AbrirRecordset(QStringLiteral("SELECT * FROM MA_SUBDIARIOS"), rs, &db.gCnn()); });
    const QString cuenta = QueCuenta.trimmed();
    const auto hayFila = [&] {
        bool hay = false;
        // If this check fails and the answer is Ignore, hay stays false and the walk ends as if
        // the last row had been reached.
        paso([&] { hay = rs.State() == ado::adStateOpen && !rs.EOF_(); });
        return hay && !sale;
    };
    while (hayFila()) {
        QString propia, desde, hasta;
        paso([&] { propia = limpio(rs.value("CUENTA")); });
        paso([&] { desde = limpio(rs.value("CUENTA-DESDE")); });
        paso([&] { hasta = limpio(rs.value("CUENTA-HASTA")); });
        bool pertenece = false;
        // An imputable row account matches only itself. A row with no lower bound claims every
        // code that begins with its account, so "41" claims "4105". Any other row needs the code
        // to lie within its inclusive bounds.
        paso([&] {
            if (oReglas().CuentaImputable(propia))
                pertenece = compara(cuenta, propia) == 0;
            else if (desde.isEmpty())
                pertenece = platform::StartsWithIgnoringCase(QueCuenta, propia);
            else
                pertenece = compara(cuenta, desde) >= 0 && compara(cuenta, hasta) <= 0;
        });
        // Without this exit, a loop abandoned through sale would go on to MoveNext.
        if (sale)
            break;
        if (pertenece) {
            cierra();
            return true;
        }
        paso([&] { rs.MoveNext(); });
    }
    cierra();
    return false;
}

} // namespace accounts
