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
//
// A row keeps its key values as values: VALOR1..6 the text or the number itself, CLAVES
// "T:column" or "N:column" for each (blank for a slot not used), so what a row holds can
// only ever be a value compared with a key column. Rows written before CLAVES existed hold
// key values in SQL form; they are read when each value is exactly one literal. A row of
// neither form is refused, logged and left in the table.

#include "Pendientes.h"

#include "Destinos.h"
#include "Log.h"

#include "ado/Ado.h"
#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/Vb.h"
#include "suite/UtilGeneral.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

namespace replication {

namespace {

const char *const kCrea =
    "CREATE TABLE AUX_REPLICA_PENDIENTE (ID int IDENTITY(1,1) NOT NULL, "
    "TABLA varchar(128) NOT NULL, OPERACION int NOT NULL, VALOR1 varchar(255) NULL, "
    "VALOR2 varchar(255) NULL, VALOR3 varchar(255) NULL, VALOR4 varchar(255) NULL, "
    "VALOR5 varchar(255) NULL, VALOR6 varchar(255) NULL, CONDICION varchar(2000) NULL, "
    "HECHOS varchar(2000) NULL, FECHAHORA datetime NULL, CLAVES varchar(1000) NULL, "
    "CONSTRAINT PK_AUX_REPLICA_PENDIENTE PRIMARY KEY (ID))";

QString textoONulo(const std::optional<QString> &valor)
{
    return valor ? data::quotedLiteral(*valor) : QStringLiteral("NULL");
}

std::optional<QString> textoOpcional(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
}

QString texto(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

bool esNumero(const QString &t)
{
    static const QRegularExpression numero(QStringLiteral("^-?[0-9]{1,38}(\\.[0-9]{1,38})?$"));
    return numero.match(t).hasMatch();
}

// A table name as the replication takes it: plain, or in brackets.
bool esNombreTabla(const QString &t)
{
    static const QRegularExpression nombre(
        QStringLiteral("^(?:[A-Za-z0-9_\\-]{1,128}|\\[[A-Za-z0-9_\\- ]{1,128}\\])$"));
    return nombre.match(t).hasMatch();
}

struct Registro {
    qlonglong id = 0;
    FilaPendiente fila;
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
                       "VALOR6, CONDICION, HECHOS, CLAVES FROM AUX_REPLICA_PENDIENTE WHERE ID > ")
        + QString::number(desde) + QStringLiteral(" ORDER BY ID"));
    for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
        Registro r;
        r.id = rs.Fields(0).Value().toLongLong();
        r.fila.tabla = texto(rs.Fields(1).Value());
        r.fila.operacion = long(rs.Fields(2).Value().toLongLong());
        for (size_t i = 0; i < 6; ++i)
            r.fila.valores[i] = textoOpcional(rs.Fields(3 + int(i)).Value());
        r.fila.condicion = textoOpcional(rs.Fields(9).Value());
        r.fila.claves = textoOpcional(rs.Fields(11).Value());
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

std::optional<ValorClave> ValorDeLiteral(const QString &sql)
{
    ValorClave v;
    const QString t = sql.trimmed();
    if (esNumero(t)) {
        v.tipo = ValorClave::Numero;
        v.valor = t;
        return v;
    }
    if (t.size() < 2 || !t.startsWith(u'\'') || !t.endsWith(u'\''))
        return std::nullopt;
    // Inside, every quote is one of a doubled pair: the literal ends only at the last one.
    const QStringView dentro = QStringView(t).mid(1, t.size() - 2);
    for (qsizetype i = 0; i < dentro.size(); ++i) {
        if (dentro[i] != u'\'')
            continue;
        if (i + 1 >= dentro.size() || dentro[i + 1] != u'\'')
            return std::nullopt;
        ++i;
    }
    v.tipo = ValorClave::Texto;
    v.valor = dentro.toString().replace(QStringLiteral("''"), QStringLiteral("'"));
    return v;
}

QString LiteralDe(const ValorClave &v)
{
    switch (v.tipo) {
    case ValorClave::Texto:
        return data::quotedLiteral(v.valor);
    case ValorClave::Numero:
        // Checked again here: nothing but a number leaves as one.
        return esNumero(v.valor) ? v.valor : QString();
    case ValorClave::Ninguno:
        break;
    }
    return QString();
}

std::optional<CambioGuardado> LeeCambioGuardado(const FilaPendiente &fila, QString &motivo)
{
    CambioGuardado c;
    c.tabla = fila.tabla;
    c.operacion = fila.operacion;
    const QString tabla = platform::Replace(fila.tabla, QStringLiteral("@ADMIN_"), QString());
    if (!esNombreTabla(tabla)) {
        motivo = QStringLiteral("the table name is not a plain name");
        return std::nullopt;
    }
    if (fila.operacion != ReplicaGraba && fila.operacion != ReplicaActualiza
        && fila.operacion != ReplicaBorra) {
        motivo = QStringLiteral("unknown operation %1").arg(fila.operacion);
        return std::nullopt;
    }
    if (fila.condicion && !fila.condicion->trimmed().isEmpty()) {
        motivo = QStringLiteral("it carries a condition of its own");
        return std::nullopt;
    }
    const std::array<QString, 6> columnas = ColumnasDeValores(fila.tabla);
    QStringList tipos;
    if (fila.claves) {
        tipos = fila.claves->split(u'|');
        if (tipos.size() != 6) {
            motivo = QStringLiteral("CLAVES does not name six slots");
            return std::nullopt;
        }
    }
    int usadas = 0;
    for (size_t i = 0; i < 6; ++i) {
        ValorClave &v = c.claves[i];
        const QString valor = fila.valores[i].value_or(QString());
        const QString n = QString::number(i + 1);
        if (fila.claves) {
            const QString &tipo = tipos[qsizetype(i)];
            if (tipo.isEmpty()) {
                if (fila.valores[i] && !fila.valores[i]->isEmpty()) {
                    motivo = QStringLiteral("VALOR") + n + QStringLiteral(" has no column");
                    return std::nullopt;
                }
                continue;
            }
            v.columna = tipo.mid(2);
            v.valor = valor;
            if (tipo.startsWith(QLatin1String("T:"))) {
                v.tipo = ValorClave::Texto;
            } else if (tipo.startsWith(QLatin1String("N:")) && esNumero(valor)) {
                v.tipo = ValorClave::Numero;
            } else {
                motivo = QStringLiteral("VALOR") + n + QStringLiteral(" is not of its type");
                return std::nullopt;
            }
        } else {
            if (valor.isEmpty())
                continue;
            const std::optional<ValorClave> leido = ValorDeLiteral(valor);
            if (!leido) {
                motivo = QStringLiteral("VALOR") + n + QStringLiteral(" is not one literal");
                return std::nullopt;
            }
            v = *leido;
            v.columna = columnas[i];
        }
        // The stored name only confirms the slot: the statement names the program's own key.
        if (v.columna.isEmpty() || v.columna.compare(columnas[i], Qt::CaseInsensitive) != 0) {
            motivo = QStringLiteral("VALOR") + n + QStringLiteral(" is not for a key column of ")
                + tabla;
            return std::nullopt;
        }
        ++usadas;
    }
    if (usadas == 0) {
        motivo = QStringLiteral("no key value");
        return std::nullopt;
    }
    return c;
}

FilaPendiente FilaDeCambio(const CambioGuardado &cambio)
{
    FilaPendiente f;
    f.tabla = cambio.tabla;
    f.operacion = cambio.operacion;
    QStringList tipos;
    for (size_t i = 0; i < 6; ++i) {
        const ValorClave &v = cambio.claves[i];
        if (v.tipo == ValorClave::Ninguno) {
            tipos << QString();
            continue;
        }
        tipos << (v.tipo == ValorClave::Texto ? QStringLiteral("T:") : QStringLiteral("N:"))
                + v.columna;
        f.valores[i] = v.valor;
    }
    f.claves = tipos.join(u'|');
    return f;
}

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
    } else if (!db.ExisteCampoDB(TablaPendientes(), QStringLiteral("CLAVES"))) {
        // A record made by an older build: its rows stay readable, new ones are typed.
        db.EjecutaConsultaSQL(
            QStringLiteral("ALTER TABLE AUX_REPLICA_PENDIENTE ADD CLAVES varchar(1000) NULL"));
        db.gCnn().errors().Clear();
        if (!db.ExisteCampoDB(TablaPendientes(), QStringLiteral("CLAVES"))) {
            qCWarning(lcReplication) << "the record of pending replications could not be "
                                        "given its CLAVES column on"
                                     << db.gDBName;
            return false;
        }
    }
    verificada = conexion;
    return true;
}

void CambiosReplica::Agrega(const QString &Tabla, long Operacion, const QString &Valor1,
                            const QString &Valor2, const QString &Valor3, const QString &Valor4,
                            const QString &Valor5, const QString &Valor6)
{
    CambioGuardado c;
    c.tabla = Tabla;
    c.operacion = Operacion;
    const QString valores[6] = {Valor1, Valor2, Valor3, Valor4, Valor5, Valor6};
    const std::array<QString, 6> columnas = ColumnasDeValores(Tabla);
    for (size_t i = 0; i < 6; ++i) {
        if (valores[i].isEmpty())
            continue;
        const std::optional<ValorClave> v = ValorDeLiteral(valores[i]);
        if (!v)
            throw platform::VbError(
                5, QStringLiteral("Valor de clave no válido para replicar ") + Tabla);
        c.claves[i] = *v;
        c.claves[i].columna = columnas[i];
    }
    m_cambios.push_back(std::move(c));
}

QStringList CambiosReplica::Sentencias()
{
    m_registrados = false;
    if (m_cambios.empty() || !AseguraTablaPendientes())
        return {};
    const QString ahora = suite::utilGeneral().FechaSQL(QDateTime::currentDateTime());
    QStringList sentencias;
    for (const CambioGuardado &c : m_cambios) {
        const FilaPendiente f = FilaDeCambio(c);
        QString s = QStringLiteral("INSERT INTO AUX_REPLICA_PENDIENTE (TABLA, OPERACION, VALOR1, "
                                   "VALOR2, VALOR3, VALOR4, VALOR5, VALOR6, CLAVES, "
                                   "FECHAHORA) VALUES (")
            + data::quotedLiteral(f.tabla) + u',' + QString::number(f.operacion);
        for (const std::optional<QString> &v : f.valores)
            s += u',' + textoONulo(v);
        s += u',' + textoONulo(f.claves) + u',' + ahora + u')';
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
    for (const CambioGuardado &c : m_cambios) {
        const auto &k = c.claves;
        ActualizaGEmpresas(c.tabla, c.operacion, LiteralDe(k[0]), LiteralDe(k[1]), LiteralDe(k[2]),
                           LiteralDe(k[3]), LiteralDe(k[4]), LiteralDe(k[5]));
    }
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
                QString motivo;
                const std::optional<CambioGuardado> cambio = LeeCambioGuardado(r.fila, motivo);
                if (!cambio) {
                    // Never run: it stays in the table for someone to look at.
                    qCWarning(lcReplication).noquote()
                        << "pending replication" << r.id << "of" << r.fila.tabla
                        << "refused, kept in AUX_REPLICA_PENDIENTE:" << motivo;
                    continue;
                }
                QString valores[6];
                for (size_t i = 0; i < 6; ++i)
                    valores[i] = LiteralDe(cambio->claves[i]);
                const ResultadoReplica hecho =
                    ReplicaEnDestinos(cambio->tabla, cambio->operacion, valores, QString(),
                                      {r.hechos, caidos, &ajustes});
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
