// The replication targets' connections (kept open from one replication to the next) and the
// columns of a target's table.

#include "Destinos.h"
#include "Log.h"
#include "ModGruposEmp.h"
#include "Reporter.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "data/DB_Dll.h"
#include "data/ErrorHandlers.h"
#include "platform/ErrorSteps.h"
#include "platform/Vb.h"
#include "startup/KXStuffContable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <memory>
#include <vector>

namespace replication {

namespace {

// One target connection, by the login it was opened with.
struct Destino {
    QString servidor;
    QString base;
    QString usuario;
    QString clave;
    QString archivo; // the database file, for an embedded target
    std::unique_ptr<data::DB_Dll> db;
    QHash<QString, std::vector<ColumnaDestino>> columnas; // by upper-case table name
};

std::vector<std::unique_ptr<Destino>> &destinos()
{
    static std::vector<std::unique_ptr<Destino>> lista;
    static bool registrado = false;
    // The connections must close while the application still stands.
    if (!registrado && QCoreApplication::instance()) {
        qAddPostRoutine(CierraDestinos);
        registrado = true;
    }
    return lista;
}

void cierra(Destino &d);

// How long a kept copy has to answer the check before a save uses it, in seconds. A copy
// that answers at all answers a SELECT 1 well within it; one that holds the link without
// answering is passed over for the save after this one wait (told, its changes kept), so
// two such copies leave the window free within a dozen seconds. With the reconnect's 10 s,
// and a reopen after it, each such copy held the save for 15 s.
constexpr long kEsperaCopia = 3;

using Estado = EstadoDestino;

// Whether the check failed by its time-out rather than by a link found broken. The driver
// does not always give its time-out state (FreeTDS's "Timeout expired" may come as a bare
// failure of the statement), so a check that took about the whole wait counts as one too.
bool sinRespuesta(const platform::VbError &e, qint64 esperado)
{
    const auto espiro = [](long numero, const QString &estado, const QString &texto) {
        return numero == ado::adErrTimeout || estado == QLatin1String("HYT00")
            || estado == QLatin1String("HYT01")
            || texto.contains(QLatin1String("Timeout expired"), Qt::CaseInsensitive);
    };
    if (espiro(e.Number, QString(), e.Description))
        return true;
    for (const platform::ProviderError &p : e.Provider)
        if (espiro(p.Number, p.SQLState, p.Description))
            return true;
    return esperado >= kEsperaCopia * 900;
}

// Whether a kept connection still reaches its database; one that does not is closed. The
// open flag outlives a link the server dropped: only a statement tells, and it is run on
// the bare connection, so a dead target is passed over instead of meeting the data layer's
// reconnect loop.
Estado sigueAbierto(Destino &d)
{
    if (!d.db->gOpenFlag || d.db->gCnn().State() != ado::adStateOpen)
        return Estado::Cerrado;
    // An embedded database whose file is gone would take writes that nobody reads; one whose
    // file is there answers as long as its connection is open. A server is asked.
    if (!d.archivo.isEmpty()) {
        if (QFileInfo::exists(d.archivo))
            return Estado::Vivo;
        cierra(d);
        return Estado::Cerrado;
    }
    ado::Connection &cn = d.db->gCnn();
    const long propio = cn.CommandTimeout();
    cn.setCommandTimeout(kEsperaCopia);
    QElapsedTimer reloj;
    reloj.start();
    Estado estado = Estado::Vivo;
    try {
        cn.Execute(QStringLiteral("SELECT 1"));
    } catch (const platform::VbError &e) {
        qCInfo(lcReplication) << "kept target" << d.base << "on" << d.servidor
                              << "does not answer:" << e.Description;
        estado = sinRespuesta(e, reloj.elapsed()) ? Estado::SinRespuesta : Estado::Cerrado;
    }
    cn.setCommandTimeout(propio);
    if (estado != Estado::Vivo)
        cierra(d);
    return estado;
}

void cierra(Destino &d)
{
    d.columnas.clear();
    d.db->gOpenFlag = false;
    // A link found lost has closed the connection already.
    if (d.db->gCnn().State() == ado::adStateClosed)
        return;
    try {
        d.db->gCnn().Close();
    } catch (const platform::VbError &e) {
        qCWarning(lcReplication) << "closing a target connection failed:" << e.Description;
    }
}

QString servidorSinPuerto(QString servidor)
{
    const int dosPuntos = servidor.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0)
        servidor.truncate(dosPuntos);
    return servidor;
}

Destino *buscaDestino(const QString &servidor, const QString &base, const QString &usuario,
                      const QString &clave)
{
    for (const auto &e : destinos()) {
        if (e->servidor == servidor && e->base == base && e->usuario == usuario
            && e->clave == clave)
            return e.get();
    }
    return nullptr;
}

} // namespace

DestinoRevisado DestinoVivo(const QString &servidor, const QString &base, const QString &usuario,
                            const QString &clave)
{
    Destino *d = buscaDestino(servidorSinPuerto(servidor), base, usuario, clave);
    const Estado estado = d ? sigueAbierto(*d) : Estado::Cerrado;
    return {estado == Estado::Vivo ? d->db.get() : nullptr, estado};
}

data::DB_Dll *DestinoAbierto(const QString &servidor, const QString &base, const QString &usuario,
                             const QString &clave)
{
    const Destino *d = buscaDestino(servidorSinPuerto(servidor), base, usuario, clave);
    if (!d || !d->db->gOpenFlag || d->db->gCnn().State() != ado::adStateOpen)
        return nullptr;
    return d->archivo.isEmpty() || QFileInfo::exists(d->archivo) ? d->db.get() : nullptr;
}

data::DB_Dll &ConectaBaseDestino(QString Servidor, QString Base, QString Usuario,
                                 const QString &Clave, bool MuestraError)
{
    if (Servidor.isEmpty())
        Servidor = startup::Cfg(QStringLiteral("GRP_Server"));
    if (Base.isEmpty())
        Base = startup::Cfg(QStringLiteral("GRP_Base"));
    if (Usuario.isEmpty())
        Usuario = startup::Cfg(QStringLiteral("GRP_User"));
    Servidor = servidorSinPuerto(Servidor);

    auto &lista = destinos();
    Destino *d = buscaDestino(Servidor, Base, Usuario, Clave);
    if (d && sigueAbierto(*d) == Estado::Vivo)
        return *d->db;
    if (!d) {
        auto nuevo = std::make_unique<Destino>();
        nuevo->servidor = Servidor;
        nuevo->base = Base;
        nuevo->usuario = Usuario;
        nuevo->clave = Clave;
        nuevo->db = std::make_unique<data::DB_Dll>();
        d = nuevo.get();
        lista.push_back(std::move(nuevo));
    }
    cierra(*d);
    data::DB_Dll &db = *d->db;
    db.gProveedor = db.pSQLOLEDB();
    db.gServidor = Servidor;
    db.gDBName = Base;
    db.gUsuario = Usuario;
    db.gUserPassWord = Clave;
    db.gConnString.clear();
    // A target that goes away is passed over by the replication; it never ends the program.
    db.askOnLostLink = false;
    // With errors shown, as the opening's defaults read: a target that cannot be opened is
    // told by the data layer's own box, with its retry.
    db.OpenServerADODB(false, 3, QString(), true, MuestraError);
    d->archivo = ado::EmbeddedStore::isEmbeddedServer(Servidor) ? ado::EmbeddedStore::fileOf(Base)
                                                                : QString();
    return db;
}

void CierraDestinos()
{
    auto &lista = destinos();
    for (const auto &d : lista)
        cierra(*d);
    lista.clear();
}

QString VerificaCampos(const QString &Tabla, data::DB_Dll &Base, const QString &Excluir1,
                       const QString &Excluir2, const QString &Excluir3, const QString &Excluir4,
                       bool ConCorchetes, QString &Tipos, const QString &Excluir5)
{
    QString resultado;
    Tipos.clear();
    const QString excluidas[] = {Excluir1, Excluir2, Excluir3, Excluir4, Excluir5};
    ado::Recordset rs;
    data::DB_Dll::RecuperacionLectura recuperacion;
    const bool completo = platform::RunSteps(
        {
            [&] {
                rs = Base.gCnn().OpenSchema(ado::adSchemaColumns, {Base.gDBName, {}, Tabla});
            },
            [&] {
                for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
                    const QString nombre = rs.value(QStringLiteral("COLUMN_NAME")).toString();
                    bool excluida = false;
                    for (const QString &x : excluidas)
                        excluida = excluida
                            || (!x.isEmpty() && nombre.compare(x, Qt::CaseInsensitive) == 0);
                    if (excluida)
                        continue;
                    if (!platform::Trim(resultado).isEmpty())
                        resultado += QLatin1Char(',');
                    resultado +=
                        ConCorchetes ? QLatin1Char('[') + nombre + QLatin1Char(']') : nombre;
                    if (!Tipos.isEmpty())
                        Tipos += QLatin1Char(',');
                    Tipos += rs.value(QStringLiteral("DATA_TYPE")).toString();
                }
            },
        },
        [&](const platform::VbError &e) {
            // A lost link is the data layer's to recover, as for every read of a copy: the
            // error box showed a copy that dropped at this read with the driver's raw words.
            if (const std::optional<int> r = Base.RecuperaLectura(e, recuperacion))
                return *r;
            // Read for a replication, which follows a commit: told as such.
            return data::TratamientoErrores(AfterCommit(e), std::nullopt,
                                            QStringLiteral("VerificaCampos"));
        });
    return completo ? resultado : QString();
}

std::vector<ColumnaDestino> ColumnasDestino(data::DB_Dll &destino, const QString &tabla)
{
    const auto lee = [&] {
        QString tipos;
        const QStringList nombres = VerificaCampos(tabla, destino, {}, {}, {}, {}, false, tipos)
                                        .split(u',', Qt::SkipEmptyParts);
        const QStringList numeros = tipos.split(u',');
        static const QStringList noInsertadas = {
            QStringLiteral("ID"), QStringLiteral("IMAGEN"), QStringLiteral("TRANSMISION"),
            QStringLiteral("RECEPCION"), QStringLiteral("OBSERVACIONES")};
        std::vector<ColumnaDestino> columnas;
        for (qsizetype i = 0; i < nombres.size(); ++i)
            columnas.push_back({nombres.at(i), NombreSql(nombres.at(i)),
                                i < numeros.size() ? numeros.at(i).toInt() : 0,
                                !noInsertadas.contains(nombres.at(i), Qt::CaseInsensitive)});
        return columnas;
    };
    for (const auto &d : destinos()) {
        if (d->db.get() != &destino)
            continue;
        const QString clave = tabla.toUpper();
        if (const auto it = d->columnas.constFind(clave); it != d->columnas.constEnd())
            return *it;
        std::vector<ColumnaDestino> columnas = lee();
        // A table missing on the target is looked for again next time.
        if (!columnas.empty())
            d->columnas.insert(clave, columnas);
        return columnas;
    }
    return lee();
}

} // namespace replication
