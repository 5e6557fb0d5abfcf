// The account-code rules of both rule classes: well-formed lengths, the check digit, what a
// title or a postable account demands of its parent level, deeper levels, journal lines and
// the existence look-ups.

#include "rules/KXDLL.h"
#include "rules/Lbc_Asiento.h"
#include "rules/Reglas_Comun.h"

#include "chart/AccountStore.h"
#include "data/DB_Dll.h"
#include "data/ErrorHandlers.h"
#include "platform/Vb.h"
#include "suite/UtilGeneral.h"

#include <QRegularExpression>

#include <array>
#include <optional>

namespace rules {

using namespace reglas;

namespace {

bool isOne(const QVariant &v)
{
    // A bit column comes as a Boolean: read as it is, without the general conversion.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return !v.isNull() && v.toLongLong() == 1;
}

// The recordset of the code look-up, kept from call to call: making and dropping one costs a
// good part of what the rule adds to its read. A look-up started while one is running (events
// run during a read) gets its own. Always left closed, so it holds no read open.
class RecordsetDeBusqueda {
public:
    RecordsetDeBusqueda()
    {
        // Never destroyed: it must not outlive the data layer at exit.
        static ado::Recordset *const guardado = new ado::Recordset;
        if (s_enUso) {
            m_rs = &m_propio.emplace();
        } else {
            s_enUso = true;
            m_rs = guardado;
            m_prestado = true;
        }
    }
    ~RecordsetDeBusqueda()
    {
        closeQuietly(*m_rs);
        if (m_prestado)
            s_enUso = false;
    }
    RecordsetDeBusqueda(const RecordsetDeBusqueda &) = delete;
    RecordsetDeBusqueda &operator=(const RecordsetDeBusqueda &) = delete;
    ado::Recordset &operator*() const { return *m_rs; }

private:
    static inline bool s_enUso = false;
    std::optional<ado::Recordset> m_propio;
    ado::Recordset *m_rs = nullptr;
    bool m_prestado = false;
};

// ExisteCuentas of both classes; `conBloqueo` also refuses a blocked account. The look-up is
// on the main road of every save: the handler is passed down, not built per call, and the
// columns are read by their place in the statement.
bool existeCuentas(const QString &valor, bool conBloqueo, platform::HandlerRef manejador,
                   QVariant *Tipo, QVariant *NombreLeido, QVariant *BiendeUso, QVariant *Ajustable)
{
    // Only the columns the answer needs.
    const int pedidas = (conBloqueo ? chart::rcBlocked : 0) | (Tipo ? chart::rcTitle : 0)
        | (NombreLeido ? chart::rcDescription : 0) | (BiendeUso ? chart::rcFixedAsset : 0)
        | (Ajustable ? chart::rcAdjustable : 0);
    const QString codigo = platform::Trim(valor);
    const RecordsetDeBusqueda busqueda;
    ado::Recordset &rs = *busqueda;
    const auto columna = [&](chart::RuleColumn c) {
        return rs.Fields(chart::AccountStore::ruleColumnIndex(pedidas, c)).Value();
    };
    bool resultado = false;
    bool fin = false;
    platform::RunSteps({
                           [&] { chart::AccountStore::openForRule(codigo, pedidas, rs); },
                           [&] {
                               if (!isOpen(rs) || rs.EOF_()) {
                                   resultado = false;
                                   fin = true;
                                   closeQuery(rs);
                               }
                           },
                           [&] {
                               if (fin)
                                   return;
                               if (isOne(rs.Fields(0).Value())
                                   || (conBloqueo && isOne(columna(chart::rcBlocked)))) {
                                   resultado = false;
                                   fin = true;
                               }
                           },
                           [&] {
                               if (fin)
                                   return;
                               resultado = true;
                               if (Tipo)
                                   *Tipo = columna(chart::rcTitle);
                               if (NombreLeido)
                                   *NombreLeido = columna(chart::rcDescription);
                               if (BiendeUso)
                                   *BiendeUso = columna(chart::rcFixedAsset);
                               if (Ajustable)
                                   *Ajustable = columna(chart::rcAdjustable);
                               closeQuery(rs);
                           },
                       },
                       manejador);
    return resultado;
}

bool cuentaImputable(const QString &Cuenta, bool conBloqueo,
                     const platform::ErrorHandler &manejador)
{
    QString codigo = platform::Trim(Cuenta);
    codigo.remove(QChar(u'\0'));
    ado::Recordset rs;
    bool resultado = false;
    platform::RunSteps({
                           [&] { chart::AccountStore::openPostable(codigo, conBloqueo, rs); },
                           [&] {
                               resultado = isOpen(rs) && !rs.EOF_()
                                   && !verdadero(rs.value(QStringLiteral("TITULO")));
                           },
                           [&] { closeQuery(rs); },
                       },
                       manejador);
    return resultado;
}

qint16 calculoDV(const QVariant &Cuenta)
{
    if (Cuenta.isNull())
        platform::VbError::raise(platform::vbErrInvalidUseOfNull);
    const QString codigo = Cuenta.toString();
    qint16 peso = 9;
    qint16 suma = 0;
    for (const QChar c : codigo) {
        if (peso == -1)
            peso = 9;
        const int digito = (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
        suma = platform::CheckedInteger(qint64(suma) + qint64(peso) * digito);
        peso = qint16(peso - 2);
    }
    while (suma > 99)
        suma = qint16(suma / 10);
    return suma;
}

// Every check asks it; a code without a dash is handed back shared, not copied.
QString sinGuiones(const QString &codigo)
{
    if (!codigo.contains(u'-'))
        return codigo;
    QString sin = codigo;
    return sin.remove(u'-');
}

} // namespace

// ---- KXDLL ----

bool KXDLL::CuentaValida(const QString &Cuenta)
{
    const int n = int(platform::Trim(Cuenta).size());
    return n == TD_Capitulo || n == TD_SubCapitulo || n == TD_Rubro || n == TD_SubRubro
        || n == TD_Cuenta || n == TD_SubCuenta;
}

qint16 KXDLL::CalculoDV(const QVariant &Cuenta)
{
    return calculoDV(Cuenta);
}

bool KXDLL::ValidaImputable(QString &Codigo, QString &Respuesta)
{
    if (platform::Trim(Codigo).isEmpty())
        return true;
    LeeNiveles();
    Respuesta.clear();
    Codigo = sinGuiones(Codigo);
    const QString codigo = platform::Trim(Codigo);
    const int n = int(codigo.size());
    QString padre;
    if (n == TD_Capitulo) {
        Respuesta = QStringLiteral("Una Cuenta CAPITULO no puede ser Imputable");
        return false;
    } else if (n == TD_SubCapitulo) {
        Respuesta = QStringLiteral("Una Cuenta Sub-CAPITULO no puede ser Imputable");
        return false;
    } else if (n == TD_Rubro) {
        padre = codigo.left(n - D_Rubro);
    } else if (n == TD_SubRubro) {
        padre = codigo.left(n - D_SubRubro);
    } else if (n == TD_Cuenta) {
        padre = codigo.left(n - D_Cuenta);
    } else if (n == TD_SubCuenta) {
        padre = codigo.left(n - D_SubCuenta);
    }
    QVariant tipo;
    if (!ExisteCuentas(padre, &tipo)) {
        Respuesta = QStringLiteral("No Existe un nivel Superior para esta Cuenta...");
        return false;
    }
    if (verdadero(tipo))
        return true;
    Respuesta = QStringLiteral("El Nivel Superior (") + padre
        + QStringLiteral(") debe ser una cuenta de Titulo ");
    return false;
}

bool KXDLL::ValidaTitulo(QString &Codigo, QString &Respuesta)
{
    LeeNiveles();
    Respuesta.clear();
    Codigo = sinGuiones(Codigo);
    const QString codigo = platform::Trim(Codigo);
    const int n = int(codigo.size());
    if (n == TD_SubCuenta)
        return false;
    QString padre;
    if (n == TD_SubCapitulo)
        padre = codigo.left(n - D_SubCapitulo);
    else if (n == TD_Rubro)
        padre = codigo.left(n - D_Rubro);
    else if (n == TD_SubRubro)
        padre = codigo.left(n - D_SubRubro);
    else if (n == TD_Cuenta)
        padre = codigo.left(n - D_Cuenta);
    QVariant tipo;
    if (ExisteCuentas(padre, &tipo)) {
        if (verdadero(tipo))
            return true;
        Respuesta = QStringLiteral("El Nivel Superior (") + padre
            + QStringLiteral(") debe ser una cuenta de Titulo ");
        return false;
    }
    if (padre.isEmpty())
        return true;
    Respuesta = QStringLiteral("No Existe un nivel Superior para esta Cuenta...");
    return false;
}

bool KXDLL::ExisteNivelinferior(QString &Codigo, QString *Respuesta, QString *MensajeError)
{
    QVariant codigo(Codigo);
    const bool resultado = ExisteNivelinferior(codigo, Respuesta, MensajeError);
    Codigo = codigo.toString();
    return resultado;
}

bool KXDLL::ExisteNivelinferior(QVariant &Codigo, QString *Respuesta, QString *MensajeError)
{
    bool resultado = false;
    bool fin = false;
    QString codigo;
    int n = 0;
    ado::Recordset &rs = RecordsetReglas();
    platform::RunSteps({
                           [&] { LeeNiveles(); },
                           [&] {
                               codigo =
                                   sinGuiones(Codigo.isNull() ? QString() : Codigo.toString());
                               Codigo = codigo;
                               n = int(codigo.size());
                           },
                           // One row answers the question; withdrawn accounts count.
                           [&] { chart::AccountStore::openDeeper(codigo, rs); },
                           [&] {
                               if (!isOpen(rs) || rs.EOF_()) {
                                   resultado = false;
                                   if (Respuesta)
                                       Respuesta->clear();
                                   fin = true;
                               }
                           },
                           [&] {
                               if (fin)
                                   return;
                               resultado = true;
                               if (Respuesta)
                                   *Respuesta =
                                       suite::utilGeneral()
                                           .ValorNoNulo(rs.value(QStringLiteral("DESCRIPCION")))
                                           .toString();
                           },
                           [&] {
                               if (fin || !MensajeError)
                                   return;
                               QString clave;
                               if (n == TD_Capitulo)
                                   clave = QStringLiteral("NIVEL_1");
                               else if (n == TD_SubCapitulo)
                                   clave = QStringLiteral("NIVEL_2");
                               else if (n == TD_Rubro)
                                   clave = QStringLiteral("NIVEL_3");
                               if (clave.isEmpty())
                                   return;
                               *MensajeError = QStringLiteral("El ") + platform::Trim(Cfg(clave))
                                   + QStringLiteral(" informado tiene niveles inferiores \r\n"
                                                    "Elimine primero estos niveles, y vuelva a "
                                                    "intentarlo");
                           },
                       },
                       Manejador(QStringLiteral("ExisteNivelInferior")));
    return resultado;
}

bool KXDLL::TieneMovimientosEnMVAsientos(const QString &Cuenta, const QVariant &Ejercicio)
{
    Q_UNUSED(Ejercicio)
    return hasRow(QStringLiteral("SELECT TOP 1 * FROM MV_ASIENTOS WHERE CUENTA = ")
                      + literal(platform::Trim(Cuenta)),
                  RecordsetReglas(), Manejador(QStringLiteral("TieneMovimientosEnMvAsientos")),
                  AfterRead::Keep);
}

bool KXDLL::CuentaImputable(const QString &Cuenta)
{
    return cuentaImputable(Cuenta, false, Manejador(QStringLiteral("CuentaImputable")));
}

bool KXDLL::ExisteCuentas(const QString &Valor_Buscado, QVariant *Tipo, QVariant *NombreLeido,
                          QVariant *BiendeUso, QVariant *Ajustable)
{
    const auto manejador = [](const platform::VbError &e) {
        return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("ExisteCuentas"));
    };
    return existeCuentas(Valor_Buscado, false, manejador, Tipo, NombreLeido, BiendeUso, Ajustable);
}

bool KXDLL::LeePlanDeCuentas(const QString &Valor_Buscado, ado::Recordset &lRecordset,
                             const QString &QueCampo)
{
    bool resultado = false;
    platform::RunSteps(
        {
            [&] {
                if (lRecordset.State() == ado::adStateOpen)
                    lRecordset.Close();
            },
            [&] {
                // The column name reaches the statement as text: only a
                // column the account table has may get there.
                static const QRegularExpression nombre(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
                const QString campo = platform::Trim(QueCampo);
                if (!nombre.match(campo).hasMatch() || !chart::AccountStore::hasColumn(campo))
                    throw platform::VbError(platform::vbErrInvalidCall,
                                            QStringLiteral("\"%1\" no es una columna de %2")
                                                .arg(QueCampo, chart::kTable));
                chart::AccountStore::openWhere(campo, platform::Trim(Valor_Buscado), lRecordset);
            },
            [&] { resultado = isOpen(lRecordset) && !lRecordset.EOF_(); },
            [&] { closeQuery(lRecordset); },
        },
        Manejador(QStringLiteral("LeePlanDeCuentas")));
    return resultado;
}

// ---- Lbc_Asiento ----

bool Lbc_Asiento::ExisteCuentas(const QString &Valor_Buscado, QVariant *Tipo,
                                QVariant *NombreLeido, QVariant *BiendeUso, QVariant *Ajustable)
{
    const auto manejador = [](const platform::VbError &e) {
        return data::TratamientoErrores(e, std::nullopt, QStringLiteral("ExisteCuentas"));
    };
    return existeCuentas(Valor_Buscado, true, manejador, Tipo, NombreLeido, BiendeUso, Ajustable);
}

bool Lbc_Asiento::CuentaImputable(const QString &Cuenta)
{
    return cuentaImputable(Cuenta, true, Manejador(QStringLiteral("CuentaImputable")));
}

qint16 Lbc_Asiento::CalculoDV(const QVariant &Cuenta)
{
    return calculoDV(Cuenta);
}

} // namespace rules
