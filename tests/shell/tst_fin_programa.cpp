// The end of the program, whichever way it comes: every connection it opened is closed, so
// the company's file alone holds every save.

#include "../account_detail/EmpresaAdicional.h"
#include "../accounts/EmpresaGrupos.h"
#include "../accounts/VentanaUtil.h"
#include "DiscoLleno.h"
#include "TestRegistry.h"

#include "ado/EmbeddedStore.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "shell/Mod_Planor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

// One value in a copy of the database file alone, without its log, as a user's backup of
// the file after the program ended holds it.
QString valorEnCopia(const QString &archivo, const char *sql, const QString &codigo)
{
    QTemporaryDir dir;
    const QString copia = dir.filePath("copia.sqlite");
    if (!QFile::copy(archivo, copia))
        return QStringLiteral("<no copy>");
    sqlite3 *h = nullptr;
    QString out = QStringLiteral("<unreadable>");
    if (sqlite3_open_v2(QFile::encodeName(copia).constData(), &h, SQLITE_OPEN_READWRITE, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray c = codigo.toUtf8();
            sqlite3_bind_text(st, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
            out = sqlite3_step(st) == SQLITE_ROW
                ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)))
                      .trimmed()
                : QStringLiteral("<no row>");
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

const char *const kDescripcion = "SELECT DESCRIPCION FROM PLANOR WHERE trim(CODIGO) = ?";

// Runs `cierre`, which ends the program, with the program's own end as it installs it;
// true when the program ended.
template <class F>
bool terminaCon(F &&cierre)
{
    bool terminado = false;
    platform::setEndProgramHook([&] {
        terminado = true;
        shell::CierraConexiones();
        throw platform::ProgramEnded();
    });
    try {
        cierre();
    } catch (const platform::ProgramEnded &) {
    }
    platform::setEndProgramHook([] { throw platform::ProgramEnded(); });
    return terminado;
}

} // namespace

class TstFinPrograma : public QObject {
    Q_OBJECT

private slots:
    // An account loaded through its look-up list (which opens a connection of its own),
    // changed and saved, then the program closed as a user closes it: a copy of DEMO.sqlite
    // alone holds the save, and no log is left beside the file.
    void fileAloneHoldsTheSaveAfterTheEnd_data()
    {
        QTest::addColumn<QString>("forma");
        QTest::newRow("CERRAR") << "CERRAR";
        QTest::newRow("close box") << "close box";
    }
    void fileAloneHoldsTheSaveAfterTheEnd()
    {
        QFETCH(QString, forma);
        EmpresaGrupos g; // the save is copied to the points of sale and the group too
        EmpresaDemo &e = g.empresa;
        accounts::FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010101");
        QVERIFY(w.lModifica());
        QLineEdit *nombre = w.txt(0);
        nombre->setFocus();
        nombre->selectAll();
        QTest::keyClicks(nombre, "Solo grabar");
        QTest::keyClick(nombre, Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010101'").toString(),
                 QString("Solo grabar"));

        QVERIFY(terminaCon([&] {
            if (forma == "CERRAR")
                ventana::clickEnBarra(w, "CERRAR");
            else
                w.close();
        }));
        for (const QString &base : QStringList{"DEMO"} + EmpresaGrupos::kDestinos) {
            const QString archivo = ado::EmbeddedStore::fileOf(base);
            QCOMPARE(valorEnCopia(archivo, kDescripcion, "11010101"), QString("Solo grabar"));
            QVERIFY2(!QFile::exists(archivo + "-wal"), qPrintable(base));
        }
    }

    // The company's disk full when the program closes: its saves cannot be written back
    // into the file. The user is told that they stay in the side log beside it and what to
    // do; the log is kept, and the next open reads the save.
    void fullDiskAtTheEnd()
    {
        testsupport::DiscoLleno disco;
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        accounts::FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010101");
        QLineEdit *nombre = w.txt(0);
        nombre->setFocus();
        nombre->selectAll();
        QTest::keyClicks(nombre, "Antes del disco lleno");
        QTest::keyClick(nombre, Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        disco.llena({QStringLiteral("DEMO")});
        e.dialogos.expectMsgBox("No hay espacio libre en el disco de la base de datos DEMO: los "
                                "últimos cambios grabados no se pasaron",
                                platform::vbOK);
        QVERIFY(terminaCon([&] { ventana::clickEnBarra(w, "CERRAR"); }));
        disco.libera();
        QVERIFY(e.dialogos.allUsed());
        const QString archivo = ado::EmbeddedStore::fileOf("DEMO");
        QVERIFY(QFile::exists(archivo + "-wal"));
        QCOMPARE(e.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010101'").toString(),
                 QString("Antes del disco lleno"));
    }

    // The additional-data window started alone: a save there, then its close box, which
    // ends the program. Every file alone holds the save.
    void detailWindowStartedAlone()
    {
        EmpresaAdicional e;
        account_detail::frmPLANORADIC &w = e.abreSola();
        adicional::escribe(w.txt(0), QStringLiteral("11030101003"));
        w.txt(w.IndiceDe(QLatin1String("CALLE")))->setText(QStringLiteral("Otra Calle"));
        QTest::keyClick(w.txt(1), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(terminaCon([&] { w.close(); }));
        for (const QString &base : QStringList{"DEMO"} + EmpresaAdicional::kDestinos) {
            const QString archivo = ado::EmbeddedStore::fileOf(base);
            QCOMPARE(valorEnCopia(archivo, "SELECT CALLE FROM PLANORADIC WHERE trim(CODIGO) = ?",
                                  "11030101003"),
                     QString("Otra Calle"));
            QVERIFY2(!QFile::exists(archivo + "-wal"), qPrintable(base));
        }
    }
};

PLANOR_TEST_CLASS(TstFinPrograma)
#include "tst_fin_programa.moc"
