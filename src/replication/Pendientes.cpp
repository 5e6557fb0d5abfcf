// The record of the changes still to repeat in the other databases, and its replay.
//
// One row of AUX_REPLICA_PENDIENTE per change, written in the change's own transaction. A
// replay repeats the rows in ID order, each as ActualizaGEmpresas would, skipping the
// targets its HECHOS column lists; a row that every target has is deleted, otherwise the
// targets reached are added to HECHOS. Repeating a row twice is harmless: an insert or
// update copies the source row as it stands now (an insert where the key is missing, an
// update of what differs), and a delete of a missing row deletes nothing. A target that
// fails is passed over for the rest of the run, so the changes of one target keep their
// order: a later change never reaches a target before an earlier one that failed there.

#include "Pendientes.h"

#include "Destinos.h"
#include "Log.h"

#include "ado/Ado.h"
#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/Vb.h"
#include "suite/UtilGeneral.h"

#include <QDateTime>
#include <QSet>

namespace replication {

namespace {

const char *const kCrea =
    "CREATE TABLE AUX_REPLICA_PENDIENTE (ID int IDENTITY(1,1) NOT NULL, "
    "TABLA varchar(128) NOT NULL, OPERACION int NOT NULL, VALOR1 varchar(255) NULL, "
    "VALOR2 varchar(255) NULL, VALOR3 varchar(255) NULL, VALOR4 varchar(255) NULL, "
    "VALOR5 varchar(255) NULL, VALOR6 varchar(255) NULL, CONDICION varchar(2000) NULL, "
    "HECHOS varchar(2000) NULL, FECHAHORA datetime NULL, "
    "CONSTRAINT PK_AUX_REPLICA_PENDIENTE PRIMARY KEY (ID))";

QString textoONulo(const QString &valor)
{
    return valor.isEmpty() ? QStringLiteral("NULL") : data::quotedLiteral(valor);
}

QString texto(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

struct Registro {
    qlonglong id = 0;
    QString tabla;
    long operacion = 0;
    QString valores[6];
    QString condicion;
    QSet<QString> hechos;
};

QString listaDestinos(const QSet<QString> &destinos)
{
    QStringList l(destinos.begin(), destinos.end());
    l.sort();
    return l.isEmpty() ? QString() : u'|' + l.join(u'|') + u'|';
}

// The records after `desde`, in order.
std::vector<Registro> leeRegistros(qlonglong desde)
{
    std::vector<Registro> registros;
    ado::Recordset rs = data::gDB().gCnn().Execute(
        QStringLiteral("SELECT ID, TABLA, OPERACION, VALOR1, VALOR2, VALOR3, VALOR4, VALOR5, "
                       "VALOR6, CONDICION, HECHOS FROM AUX_REPLICA_PENDIENTE WHERE ID > ")
        + QString::number(desde) + QStringLiteral(" ORDER BY ID"));
    for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
        Registro r;
        r.id = rs.Fields(0).Value().toLongLong();
        r.tabla = texto(rs.Fields(1).Value());
        r.operacion = long(rs.Fields(2).Value().toLongLong());
        for (int i = 0; i < 6; ++i)
            r.valores[i] = texto(rs.Fields(3 + i).Value());
        r.condicion = texto(rs.Fields(9).Value());
        for (const QString &d : texto(rs.Fields(10).Value()).split(u'|', Qt::SkipEmptyParts))
            r.hechos.insert(d);
        registros.push_back(std::move(r));
    }
    return registros;
}

bool &enCurso()
{
    static bool corriendo = false;
    return corriendo;
}

} // namespace

QString TablaPendientes()
{
    return QStringLiteral("AUX_REPLICA_PENDIENTE");
}

bool AseguraTablaPendientes()
{
    static quint64 verificada = 0;
    data::DB_Dll &db = data::gDB();
    if (!db.gOpenFlag)
        return false;
    const quint64 conexion = db.gCnn().openSerial();
    if (conexion != 0 && conexion == verificada)
        return true;
    if (!db.ExisteTablaDB(TablaPendientes())) {
        db.EjecutaConsultaSQL(QString::fromLatin1(kCrea));
        db.gCnn().errors().Clear();
        if (!db.ExisteTablaDB(TablaPendientes())) {
            qCWarning(lcReplication) << "the record of pending replications could not be "
                                        "created on"
                                     << db.gDBName;
            return false;
        }
    }
    verificada = conexion;
    return true;
}

void CambiosReplica::Agrega(const QString &Tabla, long Operacion, const QString &Valor1,
                            const QString &Valor2, const QString &Valor3, const QString &Valor4,
                            const QString &Valor5, const QString &Valor6, const QString &Condicion)
{
    Cambio c;
    c.tabla = Tabla;
    c.operacion = Operacion;
    const QString valores[6] = {Valor1, Valor2, Valor3, Valor4, Valor5, Valor6};
    for (int i = 0; i < 6; ++i)
        c.valores[i] = valores[i];
    c.condicion = Condicion;
    m_cambios.push_back(std::move(c));
}

QStringList CambiosReplica::Sentencias()
{
    m_registrados = false;
    if (m_cambios.empty() || !AseguraTablaPendientes())
        return {};
    const QString ahora = suite::utilGeneral().FechaSQL(QDateTime::currentDateTime());
    QStringList sentencias;
    for (const Cambio &c : m_cambios) {
        QString s = QStringLiteral("INSERT INTO AUX_REPLICA_PENDIENTE (TABLA, OPERACION, VALOR1, "
                                   "VALOR2, VALOR3, VALOR4, VALOR5, VALOR6, CONDICION, "
                                   "FECHAHORA) VALUES (")
            + data::quotedLiteral(c.tabla) + u',' + QString::number(c.operacion);
        for (const QString &v : c.valores)
            s += u',' + textoONulo(v);
        s += u',' + textoONulo(c.condicion) + u',' + ahora + u')';
        sentencias << s;
    }
    m_registrados = true;
    return sentencias;
}

void CambiosReplica::EscribeCon(const std::function<void()> &escritura)
{
    // The record table is made, when missing, before the transaction begins.
    AseguraTablaPendientes();
    ado::Connection &cn = data::gDB().gCnn();
    cn.BeginTrans();
    try {
        escritura();
        for (const QString &s : Sentencias())
            cn.Execute(s);
        cn.CommitTrans();
    } catch (const platform::VbError &) {
        m_registrados = false;
        try {
            cn.RollbackTrans();
        } catch (const platform::VbError &) {
            platform::logCaught(lcReplication(), "EscribeCon: rollback");
        }
        throw;
    }
}

void CambiosReplica::Replica()
{
    ReplicaPendientes();
    if (m_registrados)
        return;
    // Nothing recorded them: they are repeated once, as before the record existed.
    for (const Cambio &c : m_cambios)
        ActualizaGEmpresas(c.tabla, c.operacion, c.valores[0], c.valores[1], c.valores[2],
                           c.valores[3], c.valores[4], c.valores[5], c.condicion);
}

void ReplicaPendientes()
{
    if (enCurso())
        return;
    enCurso() = true;
    struct Fin {
        ~Fin() { enCurso() = false; }
    } fin;
    if (!AseguraTablaPendientes())
        return;
    ado::Connection &cn = data::gDB().gCnn();
    QSet<QString> caidos;
    std::optional<AjustesGrupo> ajustes;
    // The records every target has are removed together when the run ends, in one
    // statement: one commit instead of one per record. A record a crash leaves behind is
    // replayed harmlessly.
    QStringList hechos;
    const auto borraHechos = [&] {
        if (hechos.isEmpty())
            return;
        const QString lista = hechos.join(u',');
        hechos.clear();
        cn.Execute(QStringLiteral("DELETE FROM AUX_REPLICA_PENDIENTE WHERE ID IN (") + lista
                   + u')');
    };
    qlonglong ultimo = 0;
    bool abandonada = false;
    try {
        // Records written while the run lets window events run are taken on the next pass.
        for (std::vector<Registro> registros = leeRegistros(ultimo); !registros.empty();
             registros = leeRegistros(ultimo)) {
            for (const Registro &r : registros) {
                ultimo = r.id;
                const ResultadoReplica hecho = ReplicaEnDestinos(
                    r.tabla, r.operacion, r.valores, r.condicion, {r.hechos, caidos, &ajustes});
                for (const QString &d : hecho.fallidos)
                    caidos.insert(d);
                if (hecho.fallidos.isEmpty() && !hecho.abandonada) {
                    hechos << QString::number(r.id);
                } else if (!hecho.hechos.isEmpty()) {
                    QSet<QString> alcanzados = r.hechos;
                    for (const QString &d : hecho.hechos)
                        alcanzados.insert(d);
                    cn.Execute(QStringLiteral("UPDATE AUX_REPLICA_PENDIENTE SET HECHOS = ")
                               + data::quotedLiteral(listaDestinos(alcanzados))
                               + QStringLiteral(" WHERE ID = ") + QString::number(r.id));
                }
                abandonada = hecho.abandonada;
                if (abandonada)
                    break;
            }
            if (abandonada)
                break;
        }
        borraHechos();
    } catch (const platform::VbError &) {
        // The records stay for the next save or start.
        platform::logCaught(lcReplication(), "ReplicaPendientes");
        try {
            borraHechos();
        } catch (const platform::VbError &) {
            platform::logCaught(lcReplication(), "ReplicaPendientes: removing replayed records");
        }
    }
}

} // namespace replication
