#include "DB_Dll.h"

#include "ValueText.h"
#include "data/Log.h"

#include "ado/ConnectionString.h"

#include "platform/ErrorSteps.h"
#include "platform/Vb.h"

namespace data {

namespace {

bool mismoNombre(const QVariant &valor, const QString &nombre)
{
    return platform::Trim(valor.toString()).compare(platform::Trim(nombre), Qt::CaseInsensitive)
        == 0;
}

// Walks a schema list until a row whose `columna` names `nombre`.
bool buscaEnLista(ado::Recordset &rs, const QString &columna, const QString &nombre)
{
    while (!rs.EOF_()) {
        if (mismoNombre(rs.value(columna), nombre))
            return true;
        rs.MoveNext();
    }
    return false;
}

} // namespace

namespace {

// The embedded engine, whose catalogue finds a name whatever its case.
bool catalogoSinMayusculas(const ado::Connection &cn)
{
    return ado::providerKind(ado::parseConnectionString(cn.ConnectionString()))
        == ado::ProviderKind::Embedded;
}

} // namespace

DB_Dll::EstadoTabla DB_Dll::TablaEnEsquema(const QString &Tabla)
{
    // Unknown until the whole list has been walked.
    std::optional<EstadoTabla> resultado;
    ado::Recordset rs;
    RecuperacionLectura recuperacion;
    platform::RunSteps(
        {
            // The whole list, compared here: a name filtered at the server follows the
            // server's collation, and a case-sensitive one would miss "ta_usuarios". The
            // embedded engine is asked for the one name: its catalogue matches names trimmed
            // and without regard to case, the walk's own answer, where walking its list
            // took 1.9 million instructions, 6 % of a save on the 5,000-account bench
            // company (a save asks for P_MA_LEGAJOS).
            [&] {
                rs = gCnn().OpenSchema(ado::adSchemaTables,
                                       catalogoSinMayusculas(gCnn())
                                           ? QStringList{QString(), QString(), Tabla.trimmed()}
                                           : QStringList{});
            },
            [&] {
                resultado = buscaEnLista(rs, QStringLiteral("TABLE_NAME"), Tabla)
                    ? EstadoTabla::Existe
                    : EstadoTabla::Falta;
            },
        },
        [&](const platform::VbError &e) {
            // A lost link says nothing of the table.
            if (const std::optional<int> r = RecuperaLectura(e, recuperacion))
                return *r;
            return gDB().TratamientoErrores(e, std::nullopt, QStringLiteral("VerificaCampos"));
        });
    return resultado.value_or(EstadoTabla::Desconocida);
}

std::optional<int> DB_Dll::RecuperaLectura(const platform::VbError &e, RecuperacionLectura &r)
{
    const bool sinEnlace = e.kind() == platform::VbError::Kind::LinkLost
        || (gOpenFlag && gCnn().State() == ado::adStateClosed);
    if (!sinEnlace)
        return std::nullopt;
    if (recoverLostLink(r.intentos, r.reejecuciones))
        return int(platform::ActionRetry);
    if (askOnLostLink)
        return std::nullopt;
    // A copy that went away: its caller passes it over and tells it as not reached.
    qCInfo(lcData) << "schema read on" << gDBName << "left: the link is lost";
    gOpenFlag = false;
    return 0;
}

bool DB_Dll::ExisteTablaDB(const QString &Tabla)
{
    return TablaEnEsquema(Tabla) == EstadoTabla::Existe;
}

bool DB_Dll::ExisteCampoDB(const QString &Tabla, const QString &Campo)
{
    if (gDB().gProveedor.contains(QLatin1String("ORACLE"), Qt::CaseInsensitive))
        return true;
    bool resultado = false;
    ado::Recordset rs;
    RecuperacionLectura recuperacion;
    platform::RunSteps(
        {
            [&] {
                rs = gCnn().OpenSchema(ado::adSchemaColumns, {gDBName, QString(), Tabla});
            },
            [&] { resultado = buscaEnLista(rs, QStringLiteral("COLUMN_NAME"), Campo); },
        },
        [&](const platform::VbError &e) {
            if (const std::optional<int> r = RecuperaLectura(e, recuperacion))
                return *r;
            return gDB().TratamientoErrores(e, std::nullopt, QStringLiteral("VerificaCampos"));
        });
    return resultado;
}

QString DB_Dll::sentenciaAddField(const QString &Tabla, const QString &Campo, const QString &Tipo,
                                  bool PermiteNulos, const std::optional<QVariant> &ValorDefault)
{
    const QString nulos = PermiteNulos ? QStringLiteral(" Null ") : QStringLiteral(" Not Null ");
    QString porDefecto;
    if (ValorDefault) {
        if (!ValorDefault->isValid() || ValorDefault->isNull())
            platform::VbError::raise(platform::vbErrInvalidUseOfNull, QStringLiteral("DB_Dll"));
        porDefecto = QStringLiteral(" CONSTRAINT DF_") + platform::Trim(Tabla) + u'_'
            + platform::Trim(Campo) + QStringLiteral(" DEFAULT (") + standardText(*ValorDefault)
            + u')';
    }
    return QStringLiteral("ALTER TABLE dbo.") + Tabla + QStringLiteral(" ADD ") + Campo + u' '
        + Tipo + nulos + porDefecto;
}

void DB_Dll::AddField(const QString &Tabla, const QString &Campo, const QString &Tipo,
                      bool PermiteNulos, const std::optional<QVariant> &ValorDefault)
{
    QString sentencia;
    platform::RunSteps(
        {
            [&] { sentencia = sentenciaAddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault); },
            [&] {
                // A refusal leaves the schema as it was and its errors on the connection,
                // for the caller, as every statement of this member's form does.
                long afectados = 0;
                EjecutaConsultaSQL(sentencia, &afectados);
            },
        },
        [&](const platform::VbError &e) {
            return gDB().TratamientoErrores(e, std::nullopt, QStringLiteral("errAddField"));
        });
}

bool DB_Dll::VerCampoDB(const QString &Tabla, const QString &Campo, bool Agregar,
                        const QString &Tipo, bool PermiteNulos,
                        const std::optional<QVariant> &ValorDefault)
{
    if (!ExisteTablaDB(Tabla))
        return false;
    if (ExisteCampoDB(Tabla, Campo))
        return true;
    if (!Agregar)
        return false;
    AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
    // A statement the server refused leaves the column missing: no success then.
    return ExisteCampoDB(Tabla, Campo);
}

} // namespace data
