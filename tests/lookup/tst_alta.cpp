// The direct add of a new code from the look-up control, on the demo company: the add
// question, the next code, the refused duplicate, the extra columns of two tables, the input
// settings of a new reason, and two workstations adding at once.

#include "EmpresaDemo.h"
#include "TestRegistry.h"

#include "lookup/AltaDirecta.h"
#include "lookup/BusquedaCodigo.h"
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QDate>
#include <QRegularExpression>
#include <QTest>

using lookup::BusquedaCodigo;

namespace {

// Types a description into an open look-up and clicks its add image.
void agrega(VentanaHost &w, const QString &texto)
{
    // The text is set directly, without key events, so the key-up trigger of the code box is not
    // involved.
    w.control->TxtBusqueda()->setText(texto);
    // A left click on the add image starts the direct add for the text in the search box.
    QTest::mouseClick(w.control->imgMas(), Qt::LeftButton);
}

} // namespace

class TstAlta : public QObject {
    Q_OBJECT

private slots:
    void primerCodigoYSiguiente()
    {
        EmpresaDemo e;
        // An emptied table, so the first code handed out is 1.
        e.ejecuta(QStringLiteral("DELETE FROM V_TA_ORIGEN"));
        testsupport::ScriptedDialogs dialogos;
        VentanaHost w(QStringLiteral("V_TA_Origen"));
        w.abre(QStringLiteral("Mercosur"));
        QVERIFY(w.control->imgMas()->isVisible());
        // Nothing in the emptied table matches "Mercosur".
        QCOMPARE(w.control->CantidadFilas(), 0);
        // Enter with more than four characters, nothing found and the right: the question.
        dialogos.expectMsgBox(QStringLiteral("Origen\r\nDesea dar de alta un registro nuevo?"),
                              platform::vbYes);
        // Return with "Mercosur" (8 characters) and no matching rows asks the question. Yes writes
        // the row and raises CodigoSeleccionado once.
        w.tecla(Qt::Key_Return);
        QVERIFY(dialogos.allUsed());
        QCOMPARE(dialogos.last().title, QStringLiteral("Aviso al operador"));
        QCOMPARE(w.eventos, 1);
        QCOMPARE(w.caja->text(), QStringLiteral("1"));
        // The code is stored right-aligned in four characters, and the host puts the trimmed code
        // in the box.
        QCOMPARE(
            e.valor("SELECT IDOrigen FROM V_TA_ORIGEN WHERE DESCRIPCION = 'Mercosur'").toString(),
            QStringLiteral("   1"));

        w.caja->clear();
        // The key click in the code box opens the look-up. The rest goes to the widget that then
        // has focus.
        QTest::keyClicks(w.caja, QStringLiteral("E"));
        w.escribe(QStringLiteral("xtrazona"));
        dialogos.expectMsgBox(QStringLiteral("Desea dar de alta"), platform::vbYes);
        // The greatest code is now 1, so this add takes 2.
        w.tecla(Qt::Key_Return);
        QCOMPARE(w.caja->text(), QStringLiteral("2"));
        QCOMPARE(
            e.valor("SELECT IDOrigen FROM V_TA_ORIGEN WHERE DESCRIPCION = 'Extrazona'").toString(),
            QStringLiteral("   2"));

        // No to the question: the typed text becomes the code, nothing is written.
        w.caja->clear();
        QTest::keyClicks(w.caja, QStringLiteral("Z"));
        w.escribe(QStringLiteral("ona Franca"));
        dialogos.expectMsgBox(QStringLiteral("Desea dar de alta"), platform::vbNo);
        w.tecla(Qt::Key_Return);
        QCOMPARE(w.caja->text(), QStringLiteral("Zona Franca"));
        // Still two rows, because answering No writes nothing.
        QCOMPARE(e.valor("SELECT COUNT(*) FROM V_TA_ORIGEN").toInt(), 2);

        // Four characters or fewer: the typed text is the code, without a question.
        w.caja->clear();
        QTest::keyClicks(w.caja, QStringLiteral("Z"));
        w.escribe(QStringLiteral("ona"));
        // "Zona" is four characters, so no question is asked.
        w.tecla(Qt::Key_Return);
        QCOMPARE(w.caja->text(), QStringLiteral("Zona"));
        QVERIFY(dialogos.allUsed());
    }

    void duplicadoYTextoVacio()
    {
        EmpresaDemo e;
        testsupport::ScriptedDialogs dialogos;
        VentanaHost w(QStringLiteral("V_TA_Unidad"));
        // Opens the look-up on the units table.
        w.abre(QStringLiteral("l"));
        // The description as the database compares it (any case, outer blanks).
        dialogos.expectMsgBox(
            QStringLiteral("El detalle ingresado ya existe, seleccionelo de la lista"),
            platform::vbOK);
        // "  LITRO " matches an existing description despite case and blanks. The add is refused
        // with an OK-only message, the search text stays, no selection event fires, and the table
        // keeps 4 rows.
        agrega(w, QStringLiteral("  LITRO "));
        QVERIFY(dialogos.allUsed());
        QCOMPARE(dialogos.last().buttons, int(platform::vbOKOnly));
        QCOMPARE(w.control->TxtBusqueda()->text(), QStringLiteral("  LITRO "));
        QCOMPARE(w.eventos, 0);
        QCOMPARE(e.valor("SELECT COUNT(*) FROM V_TA_UNIDAD").toInt(), 4);
        // Rows that merely contain the text do not stop the add; blanks alone do nothing.
        agrega(w, QStringLiteral("   "));
        // Blanks alone add nothing.
        QCOMPARE(e.valor("SELECT COUNT(*) FROM V_TA_UNIDAD").toInt(), 4);
        // "Lit" is only part of an existing description, so it is added as a fifth row.
        agrega(w, QStringLiteral("Lit"));
        QCOMPARE(e.valor("SELECT COUNT(*) FROM V_TA_UNIDAD").toInt(), 5);
        // Codes "  UN" and the like read as 0, so the first numeric code is 1.
        QCOMPARE(e.valor("SELECT IDUnidad FROM V_TA_UNIDAD WHERE DESCRIPCION = 'Lit'").toString(),
                 QStringLiteral("   1"));
    }

    void siguienteCodigo_data()
    {
        QTest::addColumn<QStringList>("codigos");
        QTest::addColumn<QString>("esperado");
        // The greatest code is 12, so the next is 13, stored right-aligned as "  13".
        QTest::newRow("7 and 12") << QStringList{"   7", "  12"} << "  13";
        // The row name says codes with a leading zero or a letter are ignored, so 7 stays the
        // greatest and 8 follows.
        QTest::newRow("zero and letter ignored") << QStringList{"   7", "0099", "X999"} << "   8";
        // The five-digit code after it is tried as it is, and does not fit the column.
        QTest::newRow("four nines") << QStringList{"   7", "9999"} << "";
    }
    void siguienteCodigo()
    {
        QFETCH(QStringList, codigos);
        QFETCH(QString, esperado);
        EmpresaDemo e;
        // The table is emptied so that only the row's codes are present.
        e.ejecuta(QStringLiteral("DELETE FROM V_TA_DESTINO"));
        for (const QString &c : codigos)
            e.ejecuta(QStringLiteral("INSERT INTO V_TA_DESTINO (IDDestino, DESCRIPCION) "
                                     "VALUES ('%1', 'D%1')")
                          .arg(c));
        testsupport::ScriptedDialogs dialogos;
        VentanaHost w(QStringLiteral("V_TA_DESTINO"));
        w.abre(QStringLiteral("n"));
        // The failing case expects an OK message quoting the statement, and a logged warning.
        // ignoreMessage must be set before the add that logs it.
        if (esperado.isEmpty()) {
            dialogos.expectMsgBox(QStringLiteral("VALUES ('10000','Nuevo destino"),
                                  platform::vbOK);
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^Direct add on \"V_TA_DESTINO\" failed: "
                                                    "\"String or binary data would be "
                                                    "truncated"));
        }
        agrega(w, QStringLiteral("Nuevo destino"));
        QVERIFY(dialogos.allUsed());
        if (esperado.isEmpty()) {
            // The failed insert leaves only the row's own codes.
            QCOMPARE(e.valor("SELECT COUNT(*) FROM V_TA_DESTINO").toInt(), codigos.size());
            return;
        }
        QCOMPARE(e.valor("SELECT IDDestino FROM V_TA_DESTINO WHERE DESCRIPCION = "
                         "'Nuevo destino'")
                     .toString(),
                 esperado);
        // The code box receives the code without its padding.
        QCOMPARE(w.caja->text(), esperado.trimmed());
    }

    void descripcionLimpia()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("V_TA_Rubros"));
        w.abre(QStringLiteral("c"));
        // The comma and the apostrophe are removed from the description before it is stored.
        agrega(w, QStringLiteral("Cafetería, O'Brien"));
        const QString guardada =
            e.valor("SELECT DESCRIPCION FROM V_TA_RUBROS WHERE IDRubro = '   4'").toString();
        QCOMPARE(guardada.trimmed(), QStringLiteral("Cafetería OBrien"));
        // The stored description is padded with blanks to 48 characters.
        QCOMPARE(guardada.size(), 48);
    }

    // Tables with extra columns get fixed values: for the condition table 1 day, "VC", a 100
    // maximum discount and today's date.
    void columnasFijas()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("V_TA_Cpra_Vta"));
        w.abre(QStringLiteral("c"));
        agrega(w, QStringLiteral("Contado Anticipado"));
        QCOMPARE(w.caja->text(), QStringLiteral("4"));
        QCOMPARE(e.valor("SELECT CantidadDias FROM V_TA_CPRA_VTA WHERE IDCOND_CPRA_VTA = '   4'")
                     .toInt(),
                 1);
        QCOMPARE(e.valor("SELECT HabilitadoPara FROM V_TA_CPRA_VTA WHERE IDCOND_CPRA_VTA = '   4'")
                     .toString(),
                 QStringLiteral("VC"));
        QCOMPARE(e.valor("SELECT DtoMaximo FROM V_TA_CPRA_VTA WHERE IDCOND_CPRA_VTA = '   4'")
                     .toDouble(),
                 100.0);
        QCOMPARE(e.valor("SELECT FechaHora_Grabacion FROM V_TA_CPRA_VTA "
                         "WHERE IDCOND_CPRA_VTA = '   4'")
                     .toDate(),
                 QDate::currentDate());
        // Today reaches the statement in the one form every server reads alike, whatever
        // the session's date order: a login whose order is month first (us_english) keeps
        // today.
        {
            // A separate connection whose session reads dates month first, for the direct call
            // below.
            const auto cn = e.db.open(QStringLiteral("EMPRESA"));
            cn->Execute(QStringLiteral("SET DATEFORMAT mdy"));
            // The add is called directly on that connection, so the statement text can be
            // inspected.
            const lookup::ResultadoAlta r = lookup::EjecutaAltaDirecta(
                *cn,
                {QStringLiteral("Contado Diferido"), QStringLiteral("V_TA_Cpra_Vta"),
                 QStringLiteral("IDCOND_CPRA_VTA"), QStringLiteral("DESCRIPCION"), QString(), 4});
            QCOMPARE(r.estado, lookup::ResultadoAlta::Hecho);
            // The statement ends with today as 'yyyy-MM-ddT00:00:00'.
            QVERIFY2(r.sentencia.endsWith(
                         u'\'' + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                         + QStringLiteral("T00:00:00')")),
                     qPrintable(r.sentencia));
            // Reading the date back through the same month-first session still gives today.
            QCOMPARE(cn->Execute(QStringLiteral("SELECT FechaHora_Grabacion FROM V_TA_CPRA_VTA "
                                                "WHERE IDCOND_CPRA_VTA = '")
                                 + r.codigo + "'")
                         .Fields(0)
                         .Value()
                         .toDate(),
                     QDate::currentDate());
        }

        VentanaHost m(QStringLiteral("V_MA_MANTENIMIENTOS"));
        // The account is set with outer blanks, yet the row is found under '11010101' without
        // them.
        m.control->Cuenta = QStringLiteral(" 11010101 ");
        m.abre(QStringLiteral("s"));
        agrega(m, QStringLiteral("Service 30.000 km"));
        // This table's code is right-aligned in 25 characters: 24 blanks and the digit.
        QCOMPARE(
            e.valor("SELECT CODIGO FROM V_MA_MANTENIMIENTOS WHERE CUENTA = '11010101'").toString(),
            QString(24, u' ') + u'3');
        QCOMPARE(m.caja->text(), QStringLiteral("3"));
    }

    void motivoConSettings()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("V_TA_MotivoVta"));
        w.abre(QStringLiteral("v"));
        // A new sales reason also gets input settings, one row per CondIva from 1 to 8.
        agrega(w, QStringLiteral("Venta Exportación"));
        QCOMPARE(w.caja->text(), QStringLiteral("3"));
        QCOMPARE(
            e.valor("SELECT COUNT(*) FROM V_TA_INPUT_VENTAS WHERE IdMotivoVta = '   3'").toInt(),
            8);
        QCOMPARE(e.valor("SELECT MIN(CondIva) FROM V_TA_INPUT_VENTAS WHERE IdMotivoVta = '   3'")
                     .toString(),
                 QStringLiteral("   1"));
        QCOMPARE(e.valor("SELECT MAX(CondIva) FROM V_TA_INPUT_VENTAS WHERE IdMotivoVta = '   3'")
                     .toString(),
                 QStringLiteral("   8"));
        // Every row carries the template's settings.
        const QString cuenta =
            e.valor("SELECT V_DFI_CTAVTA FROM V_TA_INPUT_VENTAS WHERE IdMotivoVta = '   1' "
                    "AND CondIva = '   1'")
                .toString();
        QVERIFY(!cuenta.isEmpty());
        QCOMPARE(e.valor(QStringLiteral("SELECT COUNT(*) FROM V_TA_INPUT_VENTAS WHERE "
                                        "IdMotivoVta = '   3' AND V_DFI_CTAVTA = '%1' AND "
                                        "Otros = '1'")
                             .arg(cuenta))
                     .toInt(),
                 8);

        // With no settings to copy, the reason alone.
        e.ejecuta(QStringLiteral("DELETE FROM V_TA_INPUT_COMPRAS"));
        // The purchase settings were deleted, so there is no template to copy.
        VentanaHost c(QStringLiteral("V_TA_MotivoCpra"));
        c.abre(QStringLiteral("c"));
        agrega(c, QStringLiteral("Compra de Bienes de Uso"));
        QCOMPARE(c.caja->text(), QStringLiteral("3"));
        // With no template, only the reason is added and no settings rows appear.
        QCOMPARE(e.valor("SELECT COUNT(*) FROM V_TA_INPUT_COMPRAS").toInt(), 0);
    }

    void altaQueFalla()
    {
        EmpresaDemo e;
        // Codes "   1" and "   B": the greatest reads as 0, so the add would take the taken
        // code 1 every time.
        e.ejecuta(QStringLiteral("INSERT INTO V_TA_CATEGORIA (IDCATEGORIA, DESCRIPCION) "
                                 "VALUES ('   1', 'Uno')"));
        // The failed insert shows the fixed error text, then the table name and the statement.
        testsupport::ScriptedDialogs dialogos;
        VentanaHost w(QStringLiteral("V_TA_CATEGORIA"));
        w.abre(QStringLiteral("c"));
        dialogos.expectMsgBox(
            QStringLiteral("ERROR EN EL ALTA DIRECTA, UTILICE LA OPCION DEL MENÚ "
                           "CORRESPONDIENTE.\r\nV_TA_CATEGORIAINSERT INTO V_TA_CATEGORIA"),
            platform::vbOK);
        // The warning is registered before the add that logs it.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Direct add on \"V_TA_CATEGORIA\" failed: "
                                                "\"Violation of PRIMARY KEY"));
        agrega(w, QStringLiteral("Categoría Nueva"));
        QVERIFY(dialogos.allUsed());
        // After the failure no selection event fires, the typed text stays, and no row is written.
        QCOMPARE(w.eventos, 0);
        QCOMPARE(w.control->TxtBusqueda()->text(), QStringLiteral("Categoría Nueva"));
        // Three rows, the same count as before the failed add.
        QCOMPARE(e.valor("SELECT COUNT(*) FROM V_TA_CATEGORIA").toInt(), 3);
    }

    void dosAltasALaVez()
    {
        EmpresaDemo e;
        // Two windows on the same table, as two workstations would have.
        VentanaHost a(QStringLiteral("V_TA_DESTINO"));
        VentanaHost b(QStringLiteral("V_TA_DESTINO"));
        a.abre(QStringLiteral("t"));
        b.abre(QStringLiteral("t"));
        // B's whole add slips in between A's reading of the greatest code and A's insert.
        bool hecho = false;
        // The hook runs before an insert. The flag lets it run only once, because B's own add
        // passes through the same hook.
        lookup::FijaAntesDeInsertar([&] {
            if (hecho)
                return;
            hecho = true;
            agrega(b, QStringLiteral("Tránsito B"));
        });
        agrega(a, QStringLiteral("Tránsito A"));
        // An empty function clears the hook so that later adds are not affected.
        lookup::FijaAntesDeInsertar({});
        QVERIFY(hecho);
        // B inserted first and took 3. A still ended with 4, not with the code it read before B's
        // insert.
        QCOMPARE(b.caja->text(), QStringLiteral("3"));
        QCOMPARE(a.caja->text(), QStringLiteral("4"));
        QCOMPARE(e.valor("SELECT IDDestino FROM V_TA_DESTINO WHERE DESCRIPCION = 'Tránsito A'")
                     .toString(),
                 QStringLiteral("   4"));
        // Two existing rows plus the two adds.
        QCOMPARE(e.valor("SELECT COUNT(*) FROM V_TA_DESTINO").toInt(), 4);
    }
};

PLANOR_TEST_CLASS(TstAlta)
#include "tst_alta.moc"
