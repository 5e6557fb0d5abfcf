#include "EmpresaPrueba.h"
#include "Interrupcion.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "data/DB_Dll.h"
#include "platform/Amounts.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "rules/KXDLL.h"
#include "side_forms/Depuracion.h"
#include "side_forms/FrmDep.h"
#include "side_forms/RegistraVentanas.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using side_forms::FrmDep;

namespace {

QString ins(const QString &tabla, const QString &columnas, const QString &valores)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)\nGO\n").arg(tabla, columnas, valores);
}

QString linea(int periodo, int mes, int asiento, const char *cuenta, int sec, const char *fecha,
              const char *dh, double importe, const char *tc = "  FA",
              const char *numero = "00000001")
{
    return ins(
        QStringLiteral("MV_ASIENTOS"),
        QStringLiteral("PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, "
                       "SECUENCIA, FECHA, [DEBE-HABER], IMPORTE, TC, SUCURSAL, NUMERO, LETRA"),
        QStringLiteral("'%1', %2, %3, '', '%4', %5, '%6', '%7', %8, '%9', '0001', '%10', 'A'")
            .arg(periodo)
            .arg(mes)
            .arg(asiento)
            .arg(QLatin1String(cuenta))
            .arg(sec)
            .arg(QLatin1String(fecha), QLatin1String(dh))
            .arg(importe)
            .arg(QLatin1String(tc), QLatin1String(numero)));
}

QString stock(const char *fecha, const char *articulo, const char *deposito, const char *lote,
              double cantidad, int anulado = 0, const char *serie = "")
{
    return ins(QStringLiteral("V_MV_STOCK"),
               QStringLiteral("TC, IDCOMPROBANTE, SECUENCIA, FECHA, IDARTICULO, DESCRIPCION, "
                              "IDUNIDAD, CANTIDAD, CANTIDADUD, IdDeposito, NroLote, NroSerie, "
                              "Anulado"),
               QStringLiteral("'  RM', '000100000001A', 1, '%1', '%2', 'Articulo %2', '  UN', "
                              "%3, %3, '%4', '%5', '%6', %7")
                   .arg(QLatin1String(fecha), QLatin1String(articulo))
                   .arg(cantidad)
                   .arg(QLatin1String(deposito), QLatin1String(lote), QLatin1String(serie))
                   .arg(anulado));
}

// A company with a closed year 2023 (its closing entry leaves every account at zero), an open
// year 2024 opened by an opening entry, applications, stock in two warehouses with lots, and
// vouchers on both sides of the cut-off.
QStringList datosEmpresa(bool conCierre = true)
{
    QString s;
    s += ins("TA_USUARIOS", "NOMBRE, Administrador", "'demo', 1");
    s += ins("TA_USUARIOS", "NOMBRE, Administrador", "'otro', 0");
    s += ins("TA_CONFIGURACION", "CLAVE, VALOR", "'fechaoperdesde', '01/01/2024'");
    s += ins("TA_CONFIGURACION", "CLAVE, VALOR", "'fechaoperhasta', '31/12/2024'");
    s += ins("V_TA_CPTE", "CODIGO, DESCRIPCION", "'SI', 'Saldo inicial'");
    s +=
        ins("MV_EJERCICIOS", "PERIODO, Descripcion, [Fecha Desde], [fecha hasta], Cerrado, Cierre",
            QStringLiteral("1, 'Ejercicio 2023', '01/01/2023', '31/12/2023', %1, 1")
                .arg(conCierre ? 1 : 0));
    s +=
        ins("MV_EJERCICIOS", "PERIODO, Descripcion, [Fecha Desde], [fecha hasta], Cerrado, Cierre",
            "2, 'Ejercicio 2024', '01/01/2024', '31/12/2024', 0, 0");
    // 2023: a sale, a payment, and the closing entry.
    s += linea(1, 3, 1, "1101", 1, "15/03/2023", "D", 100.10);
    s += linea(1, 3, 1, "4101", 2, "15/03/2023", "H", 100.10);
    s += linea(1, 6, 2, "1102", 1, "20/06/2023", "D", 40.25, "  RC", "00000002");
    s += linea(1, 6, 2, "1101", 2, "20/06/2023", "H", 40.25, "  RC", "00000002");
    s += linea(1, 12, 9, "4101", 1, "31/12/2023", "D", 100.10, "", "");
    s += linea(1, 12, 9, "1101", 2, "31/12/2023", "H", 59.85, "", "");
    s += linea(1, 12, 9, "1102", 3, "31/12/2023", "H", 40.25, "", "");
    // 2024: the opening entry and more movements.
    s += linea(2, 1, 1, "1101", 1, "01/01/2024", "D", 59.85, "", "");
    s += linea(2, 1, 1, "1102", 2, "01/01/2024", "D", 40.25, "", "");
    s += linea(2, 1, 1, "3101", 3, "01/01/2024", "H", 100.10, "", "");
    s += linea(2, 2, 2, "1101", 1, "10/02/2024", "D", 7.5, "  FA", "00000005");
    s += linea(2, 2, 2, "4101", 2, "10/02/2024", "H", 7.5, "  FA", "00000005");
    // The cost-centre split of a 2023 line, of the 2023 closing entry and of a 2024 line.
    const QString ccCols = QStringLiteral("PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], CUENTA, "
                                          "SECUENCIA, CCOSTO, TIPO_REG, FECHA, [DEBE-HABER], "
                                          "IMPORTE");
    s += ins("MV_ASIENTOSCCOSTO", ccCols,
             "'1', 3, 1, '4101', 2, '   1', '', '15/03/2023', 'H', 60");
    s += ins("MV_ASIENTOSCCOSTO", ccCols,
             "'1', 3, 1, '4101', 2, '   2', '', '15/03/2023', 'H', 40.1");
    s += ins("MV_ASIENTOSCCOSTO", ccCols,
             "'1', 12, 9, '4101', 1, '   1', '', '31/12/2023', 'D', 100.1");
    s += ins("MV_ASIENTOSCCOSTO", ccCols,
             "'2', 2, 2, '4101', 2, '   1', '', '10/02/2024', 'H', 7.5");
    // Applications: one tied to a 2023 voucher, one to a 2024 voucher.
    s += ins("MV_APLICACION", "CUENTA, TC, SUCURSAL, NUMERO, LETRA, IMPORTE",
             "'1101', '  FA', '0001', '00000001', 'A', 100.10");
    s += ins("MV_APLICACION", "CUENTA, TC, SUCURSAL, NUMERO, LETRA, IMPORTE",
             "'1101', '  FA', '0001', '00000005', 'A', 7.5");
    // Stock: one article in two warehouses with lots, a void movement, later movements.
    s += stock("10/02/2023", "A1", "   1", "L1", 10);
    s += stock("11/02/2023", "A1", "   1", "L1", -3);
    s += stock("12/02/2023", "A1", "   2", "L2", 5);
    s += stock("13/02/2023", "A1", "   2", "L2", 100, 1);
    s += stock("31/12/2023", "B7", "   1", "", 2.5, 0, "S-9");
    s += stock("05/01/2024", "A1", "   1", "L1", 4);
    // Vouchers with their details on both sides of the cut-off.
    s += ins("V_MV_CPTE", "TC, IDCOMPROBANTE, FECHA, TOTAL",
             "'  FA', '000100000001A', '15/03/2023', 100.10");
    s += ins("V_MV_CPTE", "TC, IDCOMPROBANTE, FECHA, TOTAL",
             "'  FA', '000100000005A', '10/02/2024', 7.5");
    for (const char *t :
         {"V_MV_CPTEINSUMOS", "V_MV_CPTETAREAS", "V_MV_CPTE_OBSERV", "V_MV_CPTEDOC"})
        for (const char *id : {"000100000001A", "000100000005A"})
            s += ins(QLatin1String(t), "TC, IDCOMPROBANTE",
                     QStringLiteral("'  FA', '%1'").arg(QLatin1String(id)));
    s += ins("C_MV_CPTE", "TC, IDCOMPROBANTE, CUENTA, FECHA, TOTAL",
             "'  FC', '000200000010A', '2101', '01/05/2023', 50");
    s += ins("C_MV_CPTE", "TC, IDCOMPROBANTE, CUENTA, FECHA, TOTAL",
             "'  FC', '000200000011A', '2101', '01/05/2024', 60");
    for (const char *t : {"C_MV_CPTEINSUMOS", "C_MV_CPTETAREAS", "C_MV_CPTE_OBSERV"})
        for (const char *id : {"000200000010A", "000200000011A"})
            s += ins(QLatin1String(t), "TC, IDCOMPROBANTE, CUENTA",
                     QStringLiteral("'  FC', '%1', '2101'").arg(QLatin1String(id)));
    // A detail of the 2023 purchase voucher under another account stays: its header differs.
    s += ins("C_MV_CPTEINSUMOS", "TC, IDCOMPROBANTE, CUENTA", "'  FC', '000200000010A', '2199'");
    return {s};
}

// The company of datosEmpresa with some hundred more journal entries and their cost-centre
// split on both sides of the cut-off, so a purge takes long enough to be caught anywhere.
QStringList datosVolumen()
{
    QStringList s = datosEmpresa();
    const QString cc = QStringLiteral("PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], CUENTA, "
                                      "SECUENCIA, CCOSTO, TIPO_REG, FECHA, [DEBE-HABER], IMPORTE");
    QString extra;
    for (int i = 0; i < 300; ++i) {
        const int periodo = i % 2 + 1;
        const int mes = i % 12 + 1;
        const QByteArray fecha = QStringLiteral("%1/%2/%3")
                                     .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                     .arg(mes, 2, 10, QLatin1Char('0'))
                                     .arg(2022 + periodo)
                                     .toLatin1();
        extra += linea(periodo, mes, 100 + i, "5101", 1, fecha.constData(), "D", 10 + i);
        extra += linea(periodo, mes, 100 + i, "1101", 2, fecha.constData(), "H", 10 + i);
        for (const char *centro : {"   1", "   2"})
            extra += ins("MV_ASIENTOSCCOSTO", cc,
                         QStringLiteral("'%1', %2, %3, '5101', 1, '%4', '', '%5', 'D', %6")
                             .arg(periodo)
                             .arg(mes)
                             .arg(100 + i)
                             .arg(QLatin1String(centro), QLatin1String(fecha))
                             .arg((10 + i) / 2.0));
    }
    s << extra;
    return s;
}

const QStringList kTablas{"MV_ASIENTOS",      "MV_APLICACION",    "V_MV_STOCK",
                          "V_MV_CPTE",        "V_MV_CPTEINSUMOS", "V_MV_CPTETAREAS",
                          "V_MV_CPTE_OBSERV", "V_MV_CPTEDOC",     "C_MV_CPTE",
                          "C_MV_CPTEINSUMOS", "C_MV_CPTETAREAS",  "C_MV_CPTE_OBSERV",
                          "TA_CONFIGURACION", "MV_ASIENTOSCCOSTO"};

// The tables whose rows the purge chooses by their own date.
const char *const kFechadas[] = {"MV_ASIENTOS", "V_MV_STOCK", "V_MV_CPTE", "C_MV_CPTE"};

// Reads the company through a connection of its own, so the purge's transaction is seen
// only once committed; values are written in one form whatever the engine returns.
// Calls `hecho` each time `objeto` receives an event of `tipo`.
class OyenteDeEvento : public QObject {
public:
    OyenteDeEvento(QObject *objeto, QEvent::Type tipo, std::function<void()> hecho)
        : m_tipo(tipo), m_hecho(std::move(hecho))
    {
        objeto->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == m_tipo)
            m_hecho();
        return false;
    }

private:
    QEvent::Type m_tipo;
    std::function<void()> m_hecho;
};

class Lector {
public:
    Lector(const testsupport::TestDb &db, const QString &archivo)
        : m_cn(db.open(QStringLiteral("EMPRESA")))
    {
        m_raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lector"));
        m_raw.setDatabaseName(archivo);
        // A write that finds the company locked fails at once instead of waiting.
        m_raw.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
        QVERIFY(m_raw.open());
    }
    ~Lector()
    {
        m_raw.close();
        m_raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("lector"));
    }
    QStringList filas(const QString &sql)
    {
        ado::Recordset rs = m_cn->Execute(sql);
        QStringList out;
        for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
            QStringList campos;
            for (int i = 0; i < rs.fieldCount(); ++i)
                campos << texto(rs.Fields(i).Value());
            out << campos.join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    }
    QStringList todo()
    {
        QStringList out;
        for (const QString &t : kTablas)
            out << t + QLatin1Char(':')
                    + filas(QStringLiteral("SELECT * FROM ") + t).join(QLatin1Char(';'));
        return out;
    }
    // A statement straight on the file, for what the layer would refuse to do (a trigger).
    bool ejecuta(const QString &sql)
    {
        QSqlQuery q(m_raw);
        return q.exec(sql);
    }
    // Balance per account up to a day, zero balances left out.
    QStringList saldos(const QString &hasta)
    {
        const QString saldo = QStringLiteral(
            "ROUND(SUM(CASE WHEN [DEBE-HABER] = 'D' THEN IMPORTE ELSE -IMPORTE END), 4)");
        return filas(QStringLiteral("SELECT CUENTA, %1 FROM MV_ASIENTOS WHERE FECHA <= '%2' "
                                    "GROUP BY CUENTA HAVING %1 <> 0")
                         .arg(saldo, hasta));
    }
    QStringList existencias()
    {
        return filas(QStringLiteral(
            "SELECT IDARTICULO, IdDeposito, ISNULL(NroLote,''), ISNULL(NroSerie,''), "
            "SUM(CANTIDAD) FROM V_MV_STOCK WHERE Anulado = 0 GROUP BY IDARTICULO, IdDeposito, "
            "ISNULL(NroLote,''), ISNULL(NroSerie,'') HAVING SUM(CANTIDAD) <> 0"));
    }
    // The rows dated after a day, in every table chosen by its own date.
    QStringList despuesDe(const QString &dia)
    {
        QStringList out;
        for (const char *t : kFechadas)
            out << QLatin1String(t) + QLatin1Char(':')
                    + filas(QStringLiteral("SELECT * FROM %1 WHERE FECHA > '%2'")
                                .arg(QLatin1String(t), dia))
                          .join(QLatin1Char(';'));
        return out;
    }
    // How many rows up to a day are left in those tables, opening balances aside.
    int hastaEl(const QString &dia)
    {
        int n = 0;
        for (const char *t : kFechadas)
            n += filas(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FECHA <= '%2'%3")
                           .arg(QLatin1String(t), dia,
                                qstrcmp(t, "V_MV_STOCK") == 0 ? QStringLiteral(" AND TC <> 'SI'")
                                                              : QString()))
                     .value(0)
                     .toInt();
        return n;
    }
    // Every row dated after the cut-off, in every dated table.
    QStringList posteriores()
    {
        QStringList out;
        for (const char *t : {"MV_ASIENTOS", "V_MV_STOCK", "V_MV_CPTE", "C_MV_CPTE"})
            out << filas(QStringLiteral("SELECT * FROM %1 WHERE FECHA > '31/12/2023'")
                             .arg(QLatin1String(t)));
        return out;
    }

private:
    static QString texto(const QVariant &v)
    {
        if (v.isNull())
            return QStringLiteral("NULL");
        if (v.metaType() == QMetaType::fromType<platform::Currency>()
            || v.metaType() == QMetaType::fromType<platform::Decimal>())
            return QString::number(v.toDouble(), 'f', 4);
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
            return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 4)
                                                   : v.toString();
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QDate:
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        default:
            return v.toString();
        }
    }

    std::unique_ptr<ado::Connection> m_cn;
    QSqlDatabase m_raw;
};

class Empresa : public EmpresaPrueba {
public:
    explicit Empresa(bool conCierre = true, const QString &usuario = QStringLiteral("demo"))
        : EmpresaPrueba(datosEmpresa(conCierre))
    {
        abre(QStringLiteral("@Server=EMBEBIDO;@DbName=EMPRESA;@Usuario=%1;@Password=x;@Caja=1;")
                 .arg(usuario));
    }
    QString archivo() const { return db.folder() + QStringLiteral("EMPRESA.sqlite"); }
};

// Opens the purge window through the rule class's launcher, as the program would.
FrmDep &abreVentana()
{
    side_forms::RegistraVentanas();
    rules::KXDLL kx;
    kx.Depuraciones();
    return FrmDep::instancia();
}

void eligeEjercicio(FrmDep &w, const QString &anio)
{
    w.txtFields->setFocus();
    w.txtFields->lineEdit()->selectAll();
    QTest::keyClicks(w.txtFields->lineEdit(), anio);
}

// Answers the boxes from the script and, while each one waits for the user, writes to the
// company through a connection of its own: no box may keep the company locked.
class EscribeMientrasEspera final : public platform::DialogService {
public:
    EscribeMientrasEspera(testsupport::ScriptedDialogs &script, Lector &otra)
        : m_script(script), m_otra(otra)
    {
        platform::setDialogService(this);
    }
    ~EscribeMientrasEspera() override { platform::setDialogService(&m_script); }

    int msgBox(const QString &prompt, int buttons, const QString &title) override
    {
        ++m_cajas;
        if (!m_otra.ejecuta(
                QStringLiteral("UPDATE TA_USUARIOS SET Administrador = Administrador")))
            bloqueadas << prompt.simplified().left(40);
        return m_script.msgBox(prompt, buttons, title);
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override
    {
        return m_script.inputBox(prompt, title, defaultText);
    }
    int execModal(QDialog &dialog, const QString &name) override
    {
        return m_script.execModal(dialog, name);
    }

    // The boxes during which the other connection could not write.
    QStringList bloqueadas;
    int cajas() const { return m_cajas; }

private:
    testsupport::ScriptedDialogs &m_script;
    Lector &m_otra;
    int m_cajas = 0;
};

const QString kConfirmacion = QStringLiteral("¿Realmente desea ejecutar este proceso?");
const QString kConfirmacionEntera =
    QStringLiteral("Se eliminarán físicamente los registros correspondientes al ejercicio "
                   "seleccionado.\r\rAntes de realizar este proceso es recomendable realizar "
                   "una copia de resguardo de la\r                 base de datos y Emitir los "
                   "listados correspondientes.              \r\r                     "
                   "¿Realmente desea ejecutar este proceso?                        \r");
const QString kExito = QStringLiteral("El proceso finalizó con éxito!!!");

} // namespace

class TstDepuracion : public QObject {
    Q_OBJECT
private slots:
    // A test that stopped half-way leaves no window for the next one.
    void cleanup()
    {
        if (FrmDep::existe()) {
            testsupport::TestEnv entorno; // closing ends the program: a throw, not an exit
            try {
                FrmDep::instancia().close();
            } catch (const platform::ProgramEnded &) {
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void purgeKeepsWhatItWasNotAskedToRemove()
    {
        Empresa empresa;
        Lector lector(empresa.db, empresa.archivo());
        const QStringList fechas{"01/01/2024", "10/02/2024", "31/12/2024"};
        QStringList saldosAntes;
        for (const QString &f : fechas)
            saldosAntes << lector.saldos(f);
        const QStringList existenciasAntes = lector.existencias();
        const QStringList posterioresAntes = lector.posteriores();
        const QStringList configuracionAntes = lector.filas(
            "SELECT CLAVE, VALOR FROM TA_CONFIGURACION WHERE CLAVE LIKE 'fechaoper%'");
        const QString centros = QStringLiteral("SELECT * FROM MV_ASIENTOSCCOSTO");
        const QStringList centrosAntes = lector.filas(centros);
        QCOMPARE(centrosAntes.size(), 4);

        testsupport::ScriptedDialogs script;
        script.expectMsgBox(kConfirmacion, platform::vbYes).expectMsgBox(kExito, platform::vbOK);
        FrmDep &w = abreVentana();
        QVERIFY(w.PorEjercicio);
        QCOMPARE(w.txtFields->count(), 1);
        QVERIFY(!w.txtFecha->isEnabled());
        eligeEjercicio(w, "1");
        // The bin goes once the journal is purged, before the stock gets its balances.
        QStringList saldosAlOcultar;
        OyenteDeEvento oyente(w.ImgBasura, QEvent::Hide, [&] {
            if (saldosAlOcultar.isEmpty())
                saldosAlOcultar << data::gDB()
                                       .gCnn()
                                       .Execute("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'SI'")
                                       .Fields(0)
                                       .Value()
                                       .toString();
        });
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        QVERIFY(script.allUsed());
        QCOMPARE(w.PBDepurar->value(), 10);
        QCOMPARE(saldosAlOcultar, QStringList{"0"});
        QVERIFY(w.ImgBasura->isHidden());

        QStringList saldosDespues;
        for (const QString &f : fechas)
            saldosDespues << lector.saldos(f);
        QCOMPARE(saldosDespues, saldosAntes);
        QCOMPARE(lector.existencias(), existenciasAntes);
        QCOMPARE(lector.posteriores().mid(0, 1), posterioresAntes.mid(0, 1));
        QCOMPARE(lector.filas("SELECT COUNT(*) FROM MV_ASIENTOS WHERE FECHA <= '31/12/2023'"),
                 QStringList{"0"});
        QCOMPARE(lector.filas("SELECT IMPORTE FROM MV_APLICACION"), QStringList{"7.5000"});
        // The cost-centre split stays whole: the prior year's figures by cost centre are
        // read from it once its journal lines are gone.
        QCOMPARE(lector.filas(centros), centrosAntes);
        // The opening balances carry warehouse, lot and serial, under the first voucher.
        QCOMPARE(lector.filas("SELECT IDCOMPROBANTE, SECUENCIA, FECHA, IDARTICULO, "
                              "IdDeposito, ISNULL(NroLote,''), ISNULL(NroSerie,''), CANTIDAD, "
                              "ControladoPor FROM V_MV_STOCK WHERE TC = 'SI' ORDER BY SECUENCIA"),
                 (QStringList{"000100000001X|1|2023-12-31|A1|   1|L1||7.0000|Depuracion",
                              "000100000001X|2|2023-12-31|A1|   2|L2||5.0000|Depuracion",
                              "000100000001X|3|2023-12-31|B7|   1||S-9|2.5000|Depuracion"}));
        // The void movement went with the rest; only the balances remain up to the cut-off.
        QCOMPARE(lector.filas("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC <> 'SI' AND "
                              "FECHA <= '31/12/2023'"),
                 QStringList{"0"});
        // Vouchers up to the cut-off went with their details; later ones stayed.
        QCOMPARE(lector.filas("SELECT IDCOMPROBANTE FROM V_MV_CPTE"),
                 QStringList{"000100000005A"});
        QCOMPARE(lector.filas("SELECT IDCOMPROBANTE FROM V_MV_CPTEDOC"),
                 QStringList{"000100000005A"});
        QCOMPARE(lector.filas("SELECT IDCOMPROBANTE, CUENTA FROM C_MV_CPTEINSUMOS"),
                 (QStringList{"000200000010A|2199", "000200000011A|2101"}));
        QCOMPARE(lector.filas("SELECT IDCOMPROBANTE FROM C_MV_CPTE"),
                 QStringList{"000200000011A"});
        // The operative range is as it was; the purge is recorded.
        QCOMPARE(lector.filas("SELECT CLAVE, VALOR FROM TA_CONFIGURACION WHERE CLAVE LIKE "
                              "'fechaoper%'"),
                 configuracionAntes);
        QCOMPARE(lector.filas("SELECT Grupo, VALOR FROM TA_CONFIGURACION WHERE CLAVE = "
                              "'FECHAULTIMADEPURACION'"),
                 QStringList{"DATOS|31/12/2023"});

        // A second run with the same cut-off only renumbers the opening voucher; the recorded
        // purge is put back in its group.
        empresa.ejecuta("UPDATE TA_CONFIGURACION SET Grupo = 'OTRO' WHERE CLAVE = "
                        "'FECHAULTIMADEPURACION'");
        const QStringList antesSegunda = lector.todo();
        script.expectMsgBox(kConfirmacion, platform::vbYes).expectMsgBox(kExito, platform::vbOK);
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        QVERIFY(script.allUsed());
        QCOMPARE(lector.filas("SELECT DISTINCT IDCOMPROBANTE FROM V_MV_STOCK WHERE TC = 'SI'"),
                 QStringList{"000100000002X"});
        QCOMPARE(lector.existencias(), existenciasAntes);
        QStringList sinStock = lector.todo(), antesSinStock = antesSegunda;
        sinStock.removeAt(2);
        antesSinStock.removeAt(2);
        sinStock.removeAt(sinStock.size() - 2); // TA_CONFIGURACION
        antesSinStock.removeAt(antesSinStock.size() - 2);
        QCOMPARE(sinStock, antesSinStock);
        QCOMPARE(lector.filas("SELECT Grupo, VALOR FROM TA_CONFIGURACION WHERE CLAVE = "
                              "'FECHAULTIMADEPURACION'"),
                 QStringList{"DATOS|31/12/2023"});
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w.close());
    }

    // Without the opening-balance voucher type the balances carry no number: a later purge
    // up to the same day sums them again and removes them, so the stock stays as it was.
    void withoutTheOpeningVoucherTypeAnotherPurgeKeepsTheStock()
    {
        Empresa empresa;
        Lector lector(empresa.db, empresa.archivo());
        empresa.ejecuta("DELETE FROM V_TA_CPTE WHERE CODIGO = 'SI'");
        const QStringList existenciasAntes = lector.existencias();
        QCOMPARE(existenciasAntes.filter(QRegularExpression("^A1\\|   1\\|L1\\|")),
                 QStringList{"A1|   1|L1||11.0000"});
        testsupport::ScriptedDialogs script;
        FrmDep &w = abreVentana();
        eligeEjercicio(w, "1");
        for (int vez = 1; vez <= 2; ++vez) {
            script.expectMsgBox(kConfirmacion, platform::vbYes)
                .expectMsgBox("DEBE DAR DE ALTA EN TABLA DE COMPROBANTES EL CODIGO SI",
                              platform::vbOK)
                .expectMsgBox(kExito, platform::vbOK);
            QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
            QVERIFY(script.allUsed());
            QCOMPARE(lector.existencias(), existenciasAntes);
            QCOMPARE(lector.filas("SELECT IDCOMPROBANTE, COUNT(*) FROM V_MV_STOCK WHERE TC = "
                                  "'SI' GROUP BY IDCOMPROBANTE"),
                     QStringList{"|3"});
        }
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w.close());
    }

    // A table that refuses its delete makes the whole run roll back: the company is exactly
    // as it was, operative dates included, and the user is told which step failed.
    void aFailingStepLeavesTheCompanyAsItWas()
    {
        Empresa empresa;
        Lector lector(empresa.db, empresa.archivo());
        QVERIFY(lector.ejecuta("CREATE TRIGGER niega BEFORE DELETE ON C_MV_CPTE BEGIN "
                               "SELECT RAISE(ABORT, 'tabla bloqueada'); END"));
        const QStringList antes = lector.todo();
        testsupport::ScriptedDialogs script;
        script.expectMsgBox(kConfirmacion, platform::vbYes)
            .expectMsgBox("falló el paso DepuraCCpte", platform::vbOK);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^purge statement refused: \"tabla bloqueada\""));
        FrmDep &w = abreVentana();
        eligeEjercicio(w, "1");
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        QVERIFY(script.allUsed());
        QCOMPARE(lector.todo(), antes);
        QVERIFY(w.CmdAceptar->isEnabled());
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w.close());
    }

    // Who may reach the window is the suite's concern: a user who is no administrator
    // purges as any other.
    void aUserWhoIsNoAdministratorPurges()
    {
        Empresa empresa(true, QStringLiteral("otro"));
        QVERIFY(!data::gDB().gEsAdmin);
        Lector lector(empresa.db, empresa.archivo());
        testsupport::ScriptedDialogs script;
        script.expectMsgBox(kConfirmacion, platform::vbYes).expectMsgBox(kExito, platform::vbOK);
        FrmDep &w = abreVentana();
        eligeEjercicio(w, "1");
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        QVERIFY(script.allUsed());
        QCOMPARE(lector.hastaEl(QStringLiteral("31/12/2023")), 0);
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w.close());
    }

    void refusalsPurgeNothing_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("anio");
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<bool>("confirma");
        QTest::newRow("empty year")
            << "demo"
            << "" << QStringList{"Debe informar el número de ejercicio a depurar"} << false;
        QTest::newRow("unknown year") << "demo"
                                      << "7" << QStringList{"Ejercicio inexistente!!!"} << false;
        QTest::newRow("not a number") << "demo"
                                      << "x1" << QStringList{"Ejercicio inexistente!!!"} << false;
        QTest::newRow("open year")
            << "demo"
            << "2" << QStringList{"El Ejercicio a depurar debe estar cerrado"} << false;
        QTest::newRow("answered No")
            << "demo"
            << "1" << QStringList{kConfirmacion, "Depuración Cancelada!!!"} << true;
    }
    void refusalsPurgeNothing()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, anio);
        QFETCH(QStringList, mensajes);
        QFETCH(bool, confirma);
        Empresa empresa(true, usuario);
        Lector lector(empresa.db, empresa.archivo());
        const QStringList antes = lector.todo();
        testsupport::ScriptedDialogs script;
        for (const QString &m : mensajes)
            script.expectMsgBox(m,
                                confirma && m == kConfirmacion ? platform::vbNo : platform::vbOK);
        FrmDep &w = abreVentana();
        eligeEjercicio(w, anio);
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        QVERIFY(script.allUsed());
        QCOMPARE(lector.todo(), antes);
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w.close());
    }

    void yearChosenWithEnterShowsItsEndDate()
    {
        Empresa empresa;
        testsupport::ScriptedDialogs script;
        FrmDep &w = abreVentana();
        eligeEjercicio(w, "1");
        QTest::keyClick(w.txtFields->lineEdit(), Qt::Key_Return);
        QCOMPARE(w.lblDesc->text(),
                 QStringLiteral("Ejercicio 2023  (Fecha Fin del Ejercicio: 31/12/2023)"));
        QVERIFY(!w.HayError());
        // Looked at by eye: the window as the user meets it.
        QVERIFY(w.grab().save(QCoreApplication::applicationDirPath() + "/FrmDep.png"));
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w.close());
    }

    // Without a closed year the cut-off is a typed date.
    void dateModeWithoutClosedYear()
    {
        Empresa empresa(false);
        Lector lector(empresa.db, empresa.archivo());
        QVERIFY(lector.ejecuta("UPDATE MV_EJERCICIOS SET Cierre = 0"));
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("Atención, No se ha detectado ningún ejercicio cerrado",
                            platform::vbOK);
        FrmDep &w = abreVentana();
        QVERIFY(!w.PorEjercicio);
        QVERIFY(!w.txtFields->isEnabled());
        QVERIFY(w.txtFecha->isEnabled());
        QVERIFY(w.grab().save(QCoreApplication::applicationDirPath() + "/FrmDep_fecha.png"));

        // "(" is a typed character, not the Down key that moves on and checks the date
        // (Qt's code for it is the platform's Down).
        w.txtFecha->setFocus();
        QTest::keyClick(w.txtFecha, '(');
        QVERIFY(!w.HayError());
        QCOMPARE(script.shown().size(), size_t(1));
        script.expectMsgBox("Debe ingresar una fecha válida!!!", platform::vbOK);
        QTest::keyClicks(w.txtFecha, "31/02/2005");
        QTest::keyClick(w.txtFecha, Qt::Key_Return);
        QVERIFY(w.HayError());
        script.expectMsgBox("Debe informar una fecha válida hasta donde quiere depurar!!!",
                            platform::vbOK);
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);

        w.txtFecha->clear();
        QTest::keyClicks(w.txtFecha, "30/06/2023");
        script.expectMsgBox(kConfirmacion, platform::vbYes).expectMsgBox(kExito, platform::vbOK);
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        QVERIFY(script.allUsed());
        // Up to the typed day only: the March sale and the June payment went, December stayed.
        QCOMPARE(lector.filas("SELECT COUNT(*) FROM MV_ASIENTOS WHERE FECHA <= '31/12/2023'"),
                 QStringList{"3"});
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w.close());
    }

    // A typed date is read once, shown in full in the confirmation, and every step purges up
    // to that same day: a two-digit year is not read one way by the check and another way by
    // the statements, and a date in another form never reaches them as text.
    void typedDateIsReadOnceAsShown_data()
    {
        QTest::addColumn<QString>("tecleada");
        QTest::addColumn<QString>("dia");
        QTest::newRow("two-digit year") << "31/12/35"
                                        << "31/12/1935";
        QTest::newRow("one-digit year") << "30/6/3"
                                        << "30/06/2003";
        QTest::newRow("year first") << "2023/06/30"
                                    << "30/06/2023";
    }
    void typedDateIsReadOnceAsShown()
    {
        QFETCH(QString, tecleada);
        QFETCH(QString, dia);
        Empresa empresa(false);
        Lector lector(empresa.db, empresa.archivo());
        QVERIFY(lector.ejecuta("UPDATE MV_EJERCICIOS SET Cierre = 0"));
        const QStringList quedan = lector.despuesDe(dia);
        testsupport::ScriptedDialogs script;
        script.expectMsgBox("No se ha detectado ningún ejercicio cerrado", platform::vbOK);
        FrmDep &w = abreVentana();
        w.txtFecha->setFocus();
        QTest::keyClicks(w.txtFecha, tecleada);
        QTest::keyClick(w.txtFecha, Qt::Key_Return);
        QVERIFY(!w.HayError());
        script.expectMsgBox(kConfirmacion, platform::vbYes).expectMsgBox(kExito, platform::vbOK);
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        QVERIFY(script.allUsed());
        // The confirmation is the same fixed text in either mode, with no date in it.
        QCOMPARE(script.shown().at(1).prompt, kConfirmacionEntera);
        QCOMPARE(lector.despuesDe(dia), quedan);
        QCOMPARE(lector.hastaEl(dia), 0);
        QCOMPARE(lector.filas("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = "
                              "'FECHAULTIMADEPURACION'"),
                 QStringList{dia});
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w.close());
    }

    // Every question, the missing opening-balance voucher type among them, is asked while
    // the company is free: another workstation can write while the user reads the box.
    void noBoxWaitsWhileTheCompanyIsLocked()
    {
        Empresa empresa;
        Lector lector(empresa.db, empresa.archivo());
        empresa.ejecuta("DELETE FROM V_TA_CPTE WHERE CODIGO = 'SI'");
        testsupport::ScriptedDialogs script;
        script.expectMsgBox(kConfirmacion, platform::vbYes)
            .expectMsgBox("DEBE DAR DE ALTA EN TABLA DE COMPROBANTES EL CODIGO SI", platform::vbOK)
            .expectMsgBox(kExito, platform::vbOK);
        EscribeMientrasEspera otra(script, lector);
        FrmDep &w = abreVentana();
        eligeEjercicio(w, "1");
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        QVERIFY(script.allUsed());
        QCOMPARE(otra.cajas(), 3);
        QCOMPARE(otra.bloqueadas, QStringList());
        // The run went on: the balances carry no voucher number.
        QCOMPARE(lector.filas("SELECT DISTINCT IDCOMPROBANTE FROM V_MV_STOCK WHERE TC = 'SI'"),
                 QStringList{""});
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w.close());
    }

    // A link lost half-way ends the run with nothing removed: no statement of the run is
    // repeated on a reopened link, where it would commit on its own.
    void aLostLinkMidRunPurgesNothing()
    {
        Empresa empresa;
        Lector lector(empresa.db, empresa.archivo());
        const QStringList antes = lector.todo();
        testsupport::ScriptedDialogs script;
        side_forms::Depuracion depuracion(data::gDB());
        int pasadas = 0;
        depuracion.entreLotes = [&] {
            if (++pasadas == 25) // among the journal passes
                data::gDB().gCnn().simulateLostLink();
        };
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^purge statement refused: .*General network "
                                                "error"));
        QVERIFY(depuracion.Ejecuta(QDate(2023, 12, 31)).has_value());
        QVERIFY(pasadas >= 25);
        QCOMPARE(lector.todo(), antes);
    }

    // A purge killed at any moment leaves the period whole or entirely purged (its journal
    // lines, applications, stock and vouchers, and the recorded purge date together), every other
    // row in place and the file sound. Half of the runs kill themselves between two batches inside
    // the transaction; the others are killed from outside after a random delay, wherever they are.
    void killedAnywhereThePurgeIsAllOrNothing()
    {
        EmpresaPrueba base(datosVolumen());
        const QDate corte(2023, 12, 31);
        QVERIFY(testsupport::copiaBase("EMPRESA", "PLANTILLA"));
        const QStringList antes = testsupport::volcado("PLANTILLA", kTablas);
        const auto purga = [&](const std::function<void()> &entreLotes) {
            data::DB_Dll &d = data::gDB();
            d.setgCnn(base.db.open(QStringLiteral("EMPRESA")));
            d.gEsAdmin = true;
            side_forms::Depuracion depuracion(d);
            depuracion.entreLotes = entreLotes;
            const bool hecha = !depuracion.Ejecuta(corte).has_value();
            data::resetInstances();
            return hecha;
        };

        // One run to its end gives the purged state and its batches; one in a child process,
        // how long a child takes (far longer than here: its caches start cold).
        int lotes = 0;
        QVERIFY(purga([&] { ++lotes; }));
        const QStringList despues = testsupport::volcado("EMPRESA", kTablas);
        QVERIFY(despues != antes);
        QVERIFY(testsupport::copiaBase("PLANTILLA", "EMPRESA"));
        QElapsedTimer reloj;
        reloj.start();
        QCOMPARE(testsupport::correEnHijo([&] { purga({}); }), testsupport::FinHijo::Termino);
        const qint64 micros = reloj.nsecsElapsed() / 1000;
        QCOMPARE(testsupport::volcado("EMPRESA", kTablas), despues);

        testsupport::Matanza matanza(lotes, std::chrono::microseconds(micros));
        int enteras = 0, purgadas = 0;
        for (int i = 0; i < 20; ++i) {
            QVERIFY(testsupport::copiaBase("PLANTILLA", "EMPRESA"));
            const testsupport::FinHijo fin = matanza.corre(i, [&](const auto &alPaso) {
                if (!purga(alPaso))
                    ::_exit(3);
            });
            const QString caso = QStringLiteral("run %1, seed %2").arg(i).arg(matanza.semilla());
            QVERIFY2(fin != testsupport::FinHijo::Fallo, qPrintable(caso));
            QVERIFY2(!matanza.propia(i) || fin == testsupport::FinHijo::Muerto, qPrintable(caso));
            QCOMPARE(testsupport::integridad("EMPRESA"), QStringLiteral("ok"));
            const QStringList quedo = testsupport::volcado("EMPRESA", kTablas);
            QVERIFY2(quedo == antes || quedo == despues, qPrintable(caso));
            // Killed inside the transaction: nothing of the run is left.
            QVERIFY2(!matanza.propia(i) || quedo == antes, qPrintable(caso));
            ++(quedo == antes ? enteras : purgadas);
        }
        qInfo("purge killed 20 times (seed %u): %d left whole, %d fully purged", matanza.semilla(),
              enteras, purgadas);
    }

    void nextOpeningVoucherNumber_data()
    {
        QTest::addColumn<QString>("mayor");
        QTest::addColumn<QString>("siguiente");
        QTest::newRow("none") << ""
                              << "000100000001X";
        QTest::newRow("seventh") << "000100000007X"
                                 << "000100000008X";
        QTest::newRow("carries") << "000300000099B"
                                 << "000300000100B";
    }
    void nextOpeningVoucherNumber()
    {
        QFETCH(QString, mayor);
        QFETCH(QString, siguiente);
        QCOMPARE(side_forms::Depuracion::SiguienteComprobanteSI(mayor), siguiente);
    }
};

PLANOR_TEST_CLASS(TstDepuracion)
#include "tst_depuracion.moc"
