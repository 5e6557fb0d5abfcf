// The record of the changes still to repeat in the other databases, and its replay.
//
// One row of AUX_REPLICA_PENDIENTE per change, written in the change's own transaction. A
// replay repeats the rows in ID order in one run of the replication, skipping for each the
// targets its HECHOS column lists; a row that every target has (or refused, which is told
// once) is deleted, otherwise the targets reached are added to HECHOS. Repeating a row twice is
// harmless: an insert or update copies the source row as it stands now (an insert where the key is
// missing, an update of what differs), and a delete of a missing row deletes nothing. A target
// that fails is passed over for the rest of the run, so the changes of one target keep their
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
#include "ReplicationRun.h"

#include "ado/Ado.h"
#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/Amounts.h"
#include "platform/Vb.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <utility>

namespace replication {

namespace {

const char *const kCrea =
    "CREATE TABLE AUX_REPLICA_PENDIENTE (ID int IDENTITY(1,1) NOT NULL, "
    "TABLA varchar(128) NOT NULL, OPERACION int NOT NULL, VALOR1 varchar(255) NULL, "
    "VALOR2 varchar(255) NULL, VALOR3 varchar(255) NULL, VALOR4 varchar(255) NULL, "
    "VALOR5 varchar(255) NULL, VALOR6 varchar(255) NULL, CONDICION varchar(2000) NULL, "
    "HECHOS varchar(2000) NULL, FECHAHORA datetime NULL, CLAVES varchar(1000) NULL, "
    "CONSTRAINT PK_AUX_REPLICA_PENDIENTE PRIMARY KEY (ID))";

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
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT ID, TABLA, OPERACION, VALOR1, VALOR2, VALOR3, VALOR4, VALOR5, "
                           "VALOR6, CONDICION, HECHOS, CLAVES FROM AUX_REPLICA_PENDIENTE WHERE "
                           "ID > ? ORDER BY ID"),
            {desde}, data::gDB().gCnn());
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

// Whether a record after `id` among `registros` deletes the rows `cambio` names: a replay of
// an older change whose row is gone since.
bool borradaDespues(const Change &cambio, const std::vector<Registro> &registros, qlonglong id)
{
    const auto mismasClaves = [](const Change &a, const Change &b) {
        if (a.table.compare(b.table, Qt::CaseInsensitive) != 0)
            return false;
        for (size_t i = 0; i < a.keys.size(); ++i)
            if (a.keys[i].kind != b.keys[i].kind || a.keys[i].value != b.keys[i].value)
                return false;
        return true;
    };
    for (const Registro &r : registros) {
        if (r.id <= id || r.fila.operacion != ReplicaBorra)
            continue;
        QString motivo;
        const std::optional<Change> despues = LeeCambioGuardado(r.fila, motivo);
        if (despues && mismasClaves(cambio, *despues))
            return true;
    }
    return false;
}

bool &enCurso()
{
    static bool corriendo = false;
    return corriendo;
}

// How many times this program has written records: a run reads the table again only when
// a save during its window events has written some.
quint64 &registrosEscritos()
{
    static quint64 veces = 0;
    return veces;
}

// Repeats the recorded changes in `run` (see ReplicaPendientes).
void replay(ReplicationRun &run);

} // namespace

std::optional<KeyValue> ValorDeLiteral(const QString &sql)
{
    KeyValue v;
    const QString t = sql.trimmed();
    if (esNumero(t)) {
        v.kind = KeyValue::Number;
        v.value = t;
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
    v.kind = KeyValue::Text;
    v.value = dentro.toString().replace(QStringLiteral("''"), QStringLiteral("'"));
    return v;
}

QString LiteralDe(const KeyValue &v)
{
    switch (v.kind) {
    case KeyValue::Text:
        return data::quotedLiteral(v.value);
    case KeyValue::Number:
        // Checked again here: nothing but a number leaves as one.
        return esNumero(v.value) ? v.value : QString();
    case KeyValue::None:
        break;
    }
    return QString();
}

std::optional<Change> LeeCambioGuardado(const FilaPendiente &fila, QString &motivo)
{
    Change c;
    c.table = fila.tabla;
    c.operation = fila.operacion;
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
        KeyValue &v = c.keys[i];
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
            v.column = tipo.mid(2);
            v.value = valor;
            if (tipo.startsWith(QLatin1String("T:"))) {
                v.kind = KeyValue::Text;
            } else if (tipo.startsWith(QLatin1String("N:")) && esNumero(valor)) {
                v.kind = KeyValue::Number;
            } else {
                motivo = QStringLiteral("VALOR") + n + QStringLiteral(" is not of its type");
                return std::nullopt;
            }
        } else {
            if (valor.isEmpty())
                continue;
            const std::optional<KeyValue> leido = ValorDeLiteral(valor);
            if (!leido) {
                motivo = QStringLiteral("VALOR") + n + QStringLiteral(" is not one literal");
                return std::nullopt;
            }
            v = *leido;
            v.column = columnas[i];
        }
        // The stored name only confirms the slot: the statement names the program's own key.
        if (v.column.isEmpty() || v.column.compare(columnas[i], Qt::CaseInsensitive) != 0) {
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

FilaPendiente FilaDeCambio(const Change &cambio)
{
    FilaPendiente f;
    f.tabla = cambio.table;
    f.operacion = cambio.operation;
    QStringList tipos;
    for (size_t i = 0; i < 6; ++i) {
        const KeyValue &v = cambio.keys[i];
        if (v.kind == KeyValue::None) {
            tipos << QString();
            continue;
        }
        tipos << (v.kind == KeyValue::Text ? QStringLiteral("T:") : QStringLiteral("N:"))
                + v.column;
        f.valores[i] = v.value;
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
        const auto creada = db.execute(QString::fromLatin1(kCrea));
        if (!db.ExisteTablaDB(TablaPendientes())) {
            qCWarning(lcReplication)
                << "the record of pending replications could not be "
                   "created on"
                << db.gDBName << (creada.failure ? creada.failure->Description : QString());
            return false;
        }
    } else if (!db.ExisteCampoDB(TablaPendientes(), QStringLiteral("CLAVES"))) {
        // A record made by an older build: its rows stay readable, new ones are typed.
        const auto ampliada = db.execute(
            QStringLiteral("ALTER TABLE AUX_REPLICA_PENDIENTE ADD CLAVES varchar(1000) NULL"));
        if (!db.ExisteCampoDB(TablaPendientes(), QStringLiteral("CLAVES"))) {
            qCWarning(lcReplication)
                << "the record of pending replications could not be "
                   "given its CLAVES column on"
                << db.gDBName << (ampliada.failure ? ampliada.failure->Description : QString());
            return false;
        }
    }
    verificada = conexion;
    return true;
}

QVariant KeyValue::bound() const
{
    switch (kind) {
    case Text:
        return value;
    case Number:
        // Checked again here: nothing but a number is bound as one.
        if (esNumero(value))
            if (const auto d = platform::Decimal::fromText(value))
                return QVariant::fromValue(*d);
        break;
    case None:
        break;
    }
    return QVariant();
}

void ChangeSet::add(const QString &table, long operation, const QVariantList &keys)
{
    Change c;
    c.table = table;
    c.operation = operation;
    const std::array<QString, 6> columnas = ColumnasDeValores(table);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QVariant &k = keys.at(i);
        if (!k.isValid())
            continue;
        KeyValue &v = c.keys[size_t(i)];
        v.value = k.toString();
        v.kind = k.typeId() == QMetaType::QString ? KeyValue::Text : KeyValue::Number;
        v.column = i < 6 ? columnas[size_t(i)] : QString();
        if (v.column.isEmpty() || (v.kind == KeyValue::Number && !esNumero(v.value)))
            throw platform::VbError(
                5, QStringLiteral("Valor de clave no válido para replicar ") + table);
    }
    m_changes.push_back(std::move(c));
}

void ChangeSet::record()
{
    m_recorded = false;
    if (m_changes.empty() || !AseguraTablaPendientes())
        return;
    static const QString kRegistra =
        QStringLiteral("INSERT INTO AUX_REPLICA_PENDIENTE (TABLA, OPERACION, VALOR1, VALOR2, "
                       "VALOR3, VALOR4, VALOR5, VALOR6, CLAVES, FECHAHORA) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ado::Connection &cn = data::gDB().gCnn();
    // To the second, as the record has always been stamped.
    const QDateTime ahora = platform::NowCutTo(1);
    m_targets = std::make_shared<TargetList>();
    for (const Change &c : m_changes) {
        // A change no copy takes is not recorded: nothing would ever deliver it, and a
        // replay that found it taken by none could not tell it from one never delivered.
        if (!m_targets->takes(c.table))
            continue;
        const FilaPendiente f = FilaDeCambio(c);
        QVariantList valores{f.tabla, qlonglong(f.operacion)};
        for (const std::optional<QString> &v : f.valores)
            valores << (v ? QVariant(*v) : QVariant());
        valores << (f.claves ? QVariant(*f.claves) : QVariant()) << ahora;
        cn.Execute(kRegistra, valores);
        ++registrosEscritos();
    }
    m_recorded = true;
}

void ChangeSet::writeWith(const std::function<void()> &write)
{
    // The record table is made, when missing, before the transaction begins.
    AseguraTablaPendientes();
    ado::Connection &cn = data::gDB().gCnn();
    cn.BeginTrans();
    try {
        write();
        record();
        cn.CommitTrans();
    } catch (const platform::VbError &) {
        m_recorded = false;
        try {
            cn.RollbackTrans();
        } catch (const platform::VbError &) {
            platform::logCaught(lcReplication(), "writeWith: rollback");
        }
        throw;
    }
}

void ChangeSet::replicate()
{
    // The targets the record read serve the whole run: one reading a save.
    ReplicationRun run(std::exchange(m_targets, {}));
    replay(run);
    if (!m_recorded) {
        // Nothing recorded them: they are repeated once, as before the record existed.
        for (const Change &c : m_changes)
            run.replicate(c);
    }
    run.tellUnreached();
}

void ReplicaPendientes()
{
    ReplicationRun run;
    replay(run);
    run.tellUnreached();
}

namespace {

void replay(ReplicationRun &run)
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
    // The records every target has are removed together when the run ends, in one
    // statement: one commit instead of one per record. A record a crash leaves behind is
    // replayed harmlessly.
    QVariantList hechos;
    const auto borraHechos = [&] {
        if (hechos.isEmpty())
            return;
        QString marcas = QStringLiteral("?");
        for (qsizetype i = 1; i < hechos.size(); ++i)
            marcas += QStringLiteral(",?");
        const QVariantList ids = std::exchange(hechos, {});
        cn.Execute(QStringLiteral("DELETE FROM AUX_REPLICA_PENDIENTE WHERE ID IN (") + marcas
                       + u')',
                   ids);
    };
    qlonglong ultimo = 0;
    bool abandonada = false;
    try {
        // Records written while the run lets window events run are taken on the next pass.
        for (std::vector<Registro> registros = leeRegistros(ultimo); !registros.empty();) {
            const quint64 escritos = registrosEscritos();
            for (const Registro &r : registros) {
                ultimo = r.id;
                QString motivo;
                const std::optional<Change> cambio = LeeCambioGuardado(r.fila, motivo);
                if (!cambio) {
                    // Never run: it stays in the table for someone to look at.
                    qCWarning(lcReplication).noquote()
                        << "pending replication" << r.id << "of" << r.fila.tabla
                        << "refused, kept in AUX_REPLICA_PENDIENTE:" << motivo;
                    continue;
                }
                const ReplicationResult hecho =
                    run.replicate(*cambio, r.hechos, borradaDespues(*cambio, registros, r.id));
                // Refused, or taken by no copy that it has not reached: not delivered, so
                // kept for someone to look at, never dropped.
                const bool sinDestino =
                    !hecho.taken && r.hechos.isEmpty() && hecho.failed.isEmpty();
                if (hecho.refused || sinDestino) {
                    qCWarning(lcReplication).noquote()
                        << "pending replication" << r.id << "of" << r.fila.tabla
                        << "not delivered, kept in AUX_REPLICA_PENDIENTE:"
                        << (hecho.refused ? "refused" : "no copy takes it");
                    continue;
                }
                if (hecho.failed.isEmpty() && !hecho.left) {
                    hechos << r.id;
                } else if (!hecho.done.isEmpty() || !hecho.told.isEmpty()) {
                    // A target that refused the change was told so once: it is not asked
                    // again, only one not reached is.
                    QSet<QString> alcanzados = r.hechos;
                    for (const QString &d : hecho.done + hecho.told)
                        alcanzados.insert(d);
                    cn.Execute(QStringLiteral("UPDATE AUX_REPLICA_PENDIENTE SET HECHOS = ? "
                                              "WHERE ID = ?"),
                               {listaDestinos(alcanzados), r.id});
                }
                abandonada = hecho.left;
                if (abandonada)
                    break;
            }
            if (abandonada || registrosEscritos() == escritos)
                break;
            registros = leeRegistros(ultimo);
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

} // namespace

} // namespace replication
