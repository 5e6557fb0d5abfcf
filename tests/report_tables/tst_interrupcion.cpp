// The report work tables built by a process killed at any moment: other users' rows and the
// company's own tables stay as they were, the file stays sound, a user's work table holds
// part of what one whole build writes, and the next build gives the full result.

#include "EmpresaReportes.h"
#include "Interrupcion.h"
#include "TestRegistry.h"

#include "db/DemoCompany.h"
#include "rules/KXDLL.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

using rules::KXDLL;

namespace {

const QStringList kTrabajo{"AUX_MAYORES", "AUX_SALDOSMENSUALES", "AUX_SUBDIARIOS"};
const QStringList kPropias{"MV_ASIENTOS", "MV_ASIENTOSCCOSTO", "PLANOR", "TA_CONFIGURACION"};
const QString kEmpresa = QStringLiteral("EMPRESA");

// The main connection on the company, as the program holds it.
void abreEmpresa(const EmpresaReportes &e)
{
    data::DB_Dll &d = data::gDB();
    d.setgCnn(e.db.open(kEmpresa));
    d.gConnString = testsupport::TestDb::connectionString(kEmpresa);
    d.gEsAdmin = true;
    d.gUsuario = QStringLiteral("demo");
}

// One user's three work tables: every account's ledger, the monthly balances of both years
// and the sales sub-journal.
void generaTodo(const QString &usuario)
{
    KXDLL k;
    k.gUsuarioLogeado = usuario;
    QStringList centros;
    k.GeneraAuxiliarMayor("1", "01/01/1900", "31/12/2099", true, false, centros);
    k.GeneraAuxiliarSaldosMensuales("01/2023", "12/2024", false);
    QString desde = QStringLiteral("01/01/2023");
    k.GeneraAuxiliarSubdiarios(desde, "31/12/2024", "VT");
}

// A table's rows that meet a condition, sorted, read from the file itself.
QStringList filasDe(const QString &tabla, const QString &donde)
{
    QStringList filas =
        testsupport::leeArchivo(
            kEmpresa, QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" WHERE ") + donde)
            .value_or(QStringList{QStringLiteral("unreadable")});
    filas.sort();
    return filas;
}

// Whether every row of `filas` is one of `completas` (each as often as it stands there);
// both sorted.
bool parteDe(const QStringList &filas, const QStringList &completas)
{
    return std::includes(completas.begin(), completas.end(), filas.begin(), filas.end());
}

} // namespace

class TstInterrupcion : public QObject {
    Q_OBJECT
private slots:
    void killedAnywhereTheWorkTablesStayRight()
    {
        EmpresaReportes e(db::demoScripts(QStringLiteral("company")), false);
        const QString ana = QStringLiteral("Usuario = 'ana'");
        const QString otros = QStringLiteral("Usuario <> 'ana'");
        // Another user's tables, and this user's as one full build leaves them; the steps it
        // reports.
        generaTodo(QStringLiteral("otro"));
        int pasos = 0;
        report_tables::FijaAvance([&](const QString &) { ++pasos; });
        generaTodo(QStringLiteral("ana"));
        report_tables::FijaAvance({});
        data::resetInstances(); // no connection of this process crosses into a child
        const QStringList deOtros = testsupport::volcado(kEmpresa, kTrabajo, otros);
        const QStringList propias = testsupport::volcado(kEmpresa, kPropias);
        std::map<QString, QStringList> completas;
        for (const QString &t : kTrabajo) {
            completas[t] = filasDe(t, ana);
            QVERIFY2(!completas[t].isEmpty(), qPrintable(t));
        }
        QVERIFY(!filasDe(QStringLiteral("AUX_SUBDIARIOS"), otros).isEmpty());

        const auto construye = [&](const std::function<void(const QString &)> &alAvanzar) {
            abreEmpresa(e);
            report_tables::FijaAvance(alAvanzar);
            generaTodo(QStringLiteral("ana"));
        };
        QElapsedTimer reloj;
        reloj.start();
        QCOMPARE(testsupport::correEnHijo([&] { construye({}); }), testsupport::FinHijo::Termino);
        const qint64 micros = reloj.nsecsElapsed() / 1000;

        testsupport::Matanza matanza(pasos, std::chrono::microseconds(micros));
        int muertos = 0, terminados = 0;
        for (int i = 0; i < 20; ++i) {
            const testsupport::FinHijo fin = matanza.corre(
                i, [&](const auto &alPaso) { construye([&](const QString &) { alPaso(); }); });
            const QString caso = QStringLiteral("run %1, seed %2").arg(i).arg(matanza.semilla());
            QVERIFY2(fin != testsupport::FinHijo::Fallo, qPrintable(caso));
            QVERIFY2(!matanza.propia(i) || fin == testsupport::FinHijo::Muerto, qPrintable(caso));
            QCOMPARE(testsupport::integridad(kEmpresa), QStringLiteral("ok"));
            QCOMPARE(testsupport::volcado(kEmpresa, kTrabajo, otros), deOtros);
            QCOMPARE(testsupport::volcado(kEmpresa, kPropias), propias);
            // A build deletes its user's rows first and each of its writes stands or falls
            // whole: a killed one leaves some of the complete build's rows, nothing else.
            for (const QString &t : kTrabajo)
                QVERIFY2(parteDe(filasDe(t, ana), completas[t]), qPrintable(caso + ", " + t));
            ++(fin == testsupport::FinHijo::Muerto ? muertos : terminados);
        }
        qInfo("work tables built 20 times (seed %u): %d killed, %d ran to their end",
              matanza.semilla(), muertos, terminados);

        // The next build, in this process, gives the full tables.
        abreEmpresa(e);
        generaTodo(QStringLiteral("ana"));
        data::resetInstances();
        for (const QString &t : kTrabajo)
            QCOMPARE(filasDe(t, ana), completas[t]);
        QVERIFY(e.dialogos.shown().empty());
    }
};

PLANOR_TEST_CLASS(TstInterrupcion)
#include "tst_interrupcion.moc"
