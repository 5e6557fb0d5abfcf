// What the main window's save stores and tells when a value does not fit its column or the
// disk is full: a float custom field typed on "Mas Datos" is stored as the number typed or
// refused, in the company and in every copy; a full disk under the company or under its
// copies is told in Spanish, with what happened to the change.

#include "DiscoLleno.h"
#include "EmpresaGrupos.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "accounts/FrmPLANOR.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

using accounts::FrmPLANOR;

namespace {

// Every box shown, answered OK: the test then says which ones there must have been.
class Cajas final : public platform::DialogService {
public:
    Cajas() { platform::setDialogService(this); }
    ~Cajas() override { platform::setDialogService(nullptr); }
    int msgBox(const QString &prompt, int, const QString &title) override
    {
        textos << prompt;
        titulos << title;
        return platform::vbOK;
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &,
                                    const QString &) override
    {
        textos << prompt;
        titulos << QStringLiteral("<input>");
        return std::nullopt;
    }
    int execModal(QDialog &, const QString &name) override
    {
        textos << name;
        titulos << QStringLiteral("<modal>");
        return 0;
    }
    QString todas() const { return textos.join(QStringLiteral("\n---\n")); }
    QStringList textos, titulos;
};

const QString kCuenta = QStringLiteral("11010101");

QWidget *conFoco(FrmPLANOR &w)
{
    QWidget *f = QApplication::focusWidget();
    return f ? f : static_cast<QWidget *>(&w);
}

void escribeDescripcion(FrmPLANOR &w, const QString &texto)
{
    w.SSTab1->setCurrentIndex(0);
    QLineEdit *caja = w.txt(0);
    caja->setFocus();
    caja->selectAll();
    QTest::keyClicks(caja, texto);
}

// The custom field as the file keeps it, its value and SQLite's type, past the engine.
QString factorEnArchivo(const EmpresaGrupos &g, const QString &base)
{
    QString out;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "crudo");
        d.setDatabaseName(g.empresa.db.folder() + base + QStringLiteral(".sqlite"));
        if (d.open()) {
            QSqlQuery q(d);
            // The company's collation is the engine's: the code compared byte by byte.
            if (q.exec("SELECT P_Factor, typeof(P_Factor) FROM PLANOR "
                       "WHERE CODIGO = '11010101' COLLATE BINARY")
                && q.next())
                out = (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString())
                    + u'|' + q.value(1).toString();
        }
    }
    QSqlDatabase::removeDatabase("crudo");
    return out;
}

QString descripcion(const EmpresaGrupos &g, const QString &base)
{
    return g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010101'", base).toString();
}

} // namespace

class TstDiscoYTipos : public QObject {
    Q_OBJECT

private slots:
    // A float field takes a number as the number it is; text, or a number beyond a float's
    // range, is refused naming the field where it is typed and again at the save, before
    // anything is written anywhere.
    void campoFlotante_data()
    {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("guardado"); // empty: refused
        QTest::newRow("letters") << "abc"
                                 << "";
        QTest::newRow("a number with a tail") << "1.5e3x"
                                              << "";
        QTest::newRow("beyond a float") << "1e400"
                                        << "";
        QTest::newRow("beyond a float, negative") << "-1e400"
                                                  << "";
        QTest::newRow("an exponent") << "1.5e3"
                                     << "1500|real";
        QTest::newRow("a decimal") << "0.25"
                                   << "0.25|real";
    }
    void campoFlotante()
    {
        QFETCH(QString, tecleado);
        QFETCH(QString, guardado);
        const QString columna = QStringLiteral("ALTER TABLE PLANOR ADD P_Factor float NULL");
        EmpresaGrupos g({columna});
        for (const QString &b : EmpresaGrupos::kDestinos)
            g.ejecuta(columna, b);
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, kCuenta);
        escribeDescripcion(w, QStringLiteral("Caja con factor"));
        Cajas cajas;
        ventana::escribeCampo(w, QStringLiteral("P_Factor"), tecleado);
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        if (guardado.isEmpty()) {
            QCOMPARE(cajas.textos.size(), 2);
            for (const QString &texto : std::as_const(cajas.textos))
                QVERIFY2(texto.startsWith(QStringLiteral("El valor ingresado en P_Factor ")),
                         qPrintable(cajas.todas()));
            QVERIFY(w.lHayError());
            for (const QString &b : QStringList{"DEMO"} + EmpresaGrupos::kDestinos) {
                QCOMPARE(factorEnArchivo(g, b), QStringLiteral("<null>|null"));
                QVERIFY2(descripcion(g, b) != QStringLiteral("Caja con factor"), qPrintable(b));
            }
        } else {
            QVERIFY2(cajas.textos.isEmpty(), qPrintable(cajas.todas()));
            QVERIFY(!w.lHayError());
            for (const QString &b : QStringList{"DEMO"} + EmpresaGrupos::kDestinos) {
                QCOMPARE(factorEnArchivo(g, b), guardado);
                QCOMPARE(descripcion(g, b), QStringLiteral("Caja con factor"));
            }
        }
    }

    // The company's disk full at the save: a box says so, in Spanish, with the server's
    // number, and the save's guard then tells the error row lost with it; nothing is written
    // anywhere and the panel keeps what was typed. With room again the same save goes
    // through everywhere.
    void discoLlenoAlGrabar()
    {
        testsupport::DiscoLleno disco;
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const QString antes = descripcion(g, "DEMO");
        ventana::escribeCodigo(w, kCuenta);
        escribeDescripcion(w, QStringLiteral("Caja sin espacio"));
        {
            Cajas cajas;
            disco.llena({QStringLiteral("DEMO")});
            QTest::keyClick(conFoco(w), Qt::Key_F2);
            disco.libera();
            QVERIFY(disco.rechazadas() > 0);
            // The batch's message; then the save's error guard tells that its error row
            // could not be written either, which the batch raised to it.
            QCOMPARE(cajas.textos.size(), 2);
            QVERIFY(cajas.textos.value(1).contains(QStringLiteral("No hay espacio libre")));
            const QString texto = cajas.textos.value(0);
            QVERIFY2(texto.startsWith(QStringLiteral(
                         "1105 : No hay espacio libre en el disco de la base de datos DEMO: no "
                         "se grabó nada. Libere espacio en el disco y vuelva a intentarlo.")),
                     qPrintable(texto));
            // The engine's words only as the detail below.
            QVERIFY2(texto.indexOf(QStringLiteral("database or disk is full"))
                         > texto.indexOf(QStringLiteral("\r\n\r\nDetalle: ")),
                     qPrintable(texto));
            QCOMPARE(cajas.titulos.value(0), QStringLiteral("Aviso al Operador!"));
        }
        QVERIFY(w.lHayError());
        QCOMPARE(w.txt(0)->text(), QStringLiteral("Caja sin espacio"));
        for (const QString &b : QStringList{"DEMO"} + EmpresaGrupos::kDestinos)
            QCOMPARE(descripcion(g, b), antes);

        Cajas cajas;
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY2(cajas.textos.isEmpty(), qPrintable(cajas.todas()));
        for (const QString &b : QStringList{"DEMO"} + EmpresaGrupos::kDestinos)
            QCOMPARE(descripcion(g, b), QStringLiteral("Caja sin espacio"));
    }

    // The company's file may not be written by this user: the save tells so in Spanish,
    // with the cause and what to do, instead of the engine's words; nothing is written
    // anywhere and the panel keeps what was typed.
    void baseDeSoloLecturaAlGrabar()
    {
        testsupport::DiscoLleno disco;
        disco.soloLectura({QStringLiteral("DEMO")});
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const QString antes = descripcion(g, "DEMO");
        ventana::escribeCodigo(w, kCuenta);
        escribeDescripcion(w, QStringLiteral("Caja sin permiso"));
        {
            Cajas cajas;
            QTest::keyClick(conFoco(w), Qt::Key_F2);
            QVERIFY2(!cajas.textos.isEmpty(), "no box");
            const QString texto = cajas.textos.value(0);
            QVERIFY2(texto.startsWith(QStringLiteral(
                         "3906 : La base de datos DEMO es de solo lectura para este usuario: no "
                         "se grabó nada. Dé permiso de escritura a su archivo")),
                     qPrintable(cajas.todas()));
            // As for a full disk, the save's guard then tells the error row lost with it:
            // in the same words, never the engine's alone.
            QCOMPARE(cajas.textos.size(), 2);
            QVERIFY(cajas.textos.value(1).contains(QStringLiteral("es de solo lectura")));
        }
        disco.libera();
        QVERIFY(w.lHayError());
        QCOMPARE(w.txt(0)->text(), QStringLiteral("Caja sin permiso"));
        for (const QString &b : QStringList{"DEMO"} + EmpresaGrupos::kDestinos)
            QCOMPARE(descripcion(g, b), antes);
    }

    // The copies' disks full after the company committed: the user reads that their disk
    // is full and that the change waits, never that they could not be reached; the next
    // save, with room again, brings them the change.
    void discoLlenoEnLasCopias()
    {
        testsupport::DiscoLleno disco;
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, kCuenta);
        escribeDescripcion(w, QStringLiteral("Caja de la empresa"));
        {
            Cajas cajas;
            disco.llena(EmpresaGrupos::kDestinos);
            QTest::keyClick(conFoco(w), Qt::Key_F2);
            disco.libera();
            QVERIFY(disco.rechazadas() > 0);
            // A point of sale is opened at the save, which its full disk stops at once.
            QVERIFY2(cajas.todas().contains(QStringLiteral(
                         "No hay espacio libre en el disco de la base de datos del Punto de "
                         "ventas ")),
                     qPrintable(cajas.todas()));
            // The group, opened as a point of sale is, tells its full disk the same way.
            QVERIFY2(cajas.todas().contains(QStringLiteral(
                         "No hay espacio libre en el disco de la base de datos del grupo de "
                         "empresas DEMO_GRUPO")),
                     qPrintable(cajas.todas()));
            for (qsizetype i = 0; i < cajas.textos.size(); ++i) {
                const QString &t = cajas.textos.at(i);
                QVERIFY2(t.startsWith(QStringLiteral("No hay espacio libre en el disco de la "
                                                     "base de datos ")),
                         qPrintable(cajas.todas()));
                QVERIFY2(t.contains(QStringLiteral("Quedó pendiente y se grabará en una próxima "
                                                   "grabación")),
                         qPrintable(t));
                QVERIFY2(!t.contains(QStringLiteral("No se pudo conectar")), qPrintable(t));
                QVERIFY2(!t.contains(QStringLiteral("disk is full")), qPrintable(t));
            }
        }
        QVERIFY(!w.lHayError());
        QCOMPARE(descripcion(g, "DEMO"), QStringLiteral("Caja de la empresa"));
        for (const QString &b : EmpresaGrupos::kDestinos)
            QVERIFY2(descripcion(g, b) != QStringLiteral("Caja de la empresa"), qPrintable(b));

        Cajas cajas;
        ventana::escribeCodigo(w, QStringLiteral("11010102"));
        escribeDescripcion(w, QStringLiteral("Otra caja"));
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY2(cajas.textos.isEmpty(), qPrintable(cajas.todas()));
        for (const QString &b : EmpresaGrupos::kDestinos)
            QCOMPARE(descripcion(g, b), QStringLiteral("Caja de la empresa"));
        QCOMPARE(g.valor("SELECT COUNT(*) FROM AUX_REPLICA_PENDIENTE").toInt(), 0);
    }
};

PLANOR_TEST_CLASS(TstDiscoYTipos)
#include "tst_disco_y_tipos.moc"
