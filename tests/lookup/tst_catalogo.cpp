// The table catalogue, the add-right table, the search statements and the fixed-width code:
// plain functions checked without a window.

#include "TestRegistry.h"

#include "lookup/Catalogo.h"
#include "lookup/CatalogoTablas.h"
#include "lookup/Fechas.h"

#include <QTest>

using namespace lookup;

// Each slot named with a _data suffix fills a table of rows, and QtTest runs the slot of the same
// name once per row, reading each column back through QFETCH.
class TstCatalogo : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the name handed to the catalogue, then the expected table, description
    // column, code column, extra filter and answer, and last the name left in the caller's string
    // after both stages.
    void columnas_data()
    {
        QTest::addColumn<QString>("tb");
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("descripcion");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<bool>("respuesta");
        QTest::addColumn<QString>("tbDespues");
        // A lower-case name still reaches its row, and the table keeps the case it was given.
        QTest::newRow("rubros lower") << "v_ta_rubros"
                                      << "v_ta_rubros"
                                      << "DESCRIPCION"
                                      << "IDrubro"
                                      << "" << true << "v_ta_rubros";
        QTest::newRow("bancos") << "V_TA_Bancos"
                                << "V_TA_Bancos"
                                << "DESCRIPCION"
                                << "IDBanco"
                                << "" << true << "V_TA_Bancos";
        QTest::newRow("cajas") << "V_TA_Cajas"
                               << "V_TA_Cajas"
                               << "DESCRIPCION"
                               << "IDCajas"
                               << "" << true << "V_TA_Cajas";
        QTest::newRow("cpra vta") << "V_TA_Cpra_Vta"
                                  << "V_TA_Cpra_Vta"
                                  << "DESCRIPCION"
                                  << "IDCOND_CPRA_VTA"
                                  << "" << true << "V_TA_Cpra_Vta";
        QTest::newRow("tecnicos") << "V_TA_Tecnicos"
                                  << "V_TA_Tecnicos"
                                  << "NOMBRE"
                                  << "IDTecnico"
                                  << "" << true << "V_TA_Tecnicos";
        QTest::newRow("titulos") << "P_TA_TITULOs"
                                 << "P_TA_TITULOs"
                                 << "Descripcion"
                                 << "IDTITULO"
                                 << "" << true << "P_TA_TITULOs";
        QTest::newRow("areas") << "P_TA_Areas"
                               << "P_TA_Areas"
                               << "Descripcion"
                               << "IDAreas"
                               << "" << true << "P_TA_Areas";
        QTest::newRow("funciones") << "P_TA_Funciones"
                                   << "P_TA_Funciones"
                                   << "DESCRIPCION"
                                   << "IDFunciones"
                                   << "" << true << "P_TA_Funciones";
        // The prefixed name is rewritten to the shared table, both in the state and in the
        // caller's string.
        QTest::newRow("fis") << "FIS_TA_ESTADOS"
                             << "TA_ESTADOS"
                             << "DESCRIPCION"
                             << "CODIGO"
                             << "" << true << "TA_ESTADOS";
        QTest::newRow("comprobantes 1") << "TA_COMPROBANTES_1"
                                        << "TA_COMPROBANTES"
                                        << "DESCRIPCION"
                                        << "CODIGO"
                                        << "" << true << "TA_COMPROBANTES";
        QTest::newRow("tc") << "TC"
                            << "TA_COMPROBANTES"
                            << "DESCRIPCION"
                            << "CODIGO"
                            << "" << true << "TA_COMPROBANTES";
        // The state keeps the name it had while the caller's string is renamed, so the two can
        // differ after the stages.
        QTest::newRow("cpte") << "V_TA_Cpte"
                              << "V_TA_Cpte"
                              << "Descripcion"
                              << "Codigo"
                              << "" << true << "VT_TA_Cpte";
        // The reverse of the row above: the state searches another table while the caller's string
        // keeps the name it was given.
        QTest::newRow("serie") << "SERIE"
                               << "VT_MP_PAGOS"
                               << "Descripcion"
                               << "CodigoOpcional"
                               << "" << true << "SERIE";
        QTest::newRow("planor") << "PLANOR"
                                << "PLANOR"
                                << "Descripcion"
                                << "Codigo"
                                << " and Dada_De_Baja = 0 " << true << "PLANOR";
        // A suffix after a slash keeps the PLANOR table but swaps in a stricter filter, and the
        // caller's string keeps the whole suffixed name.
        QTest::newRow("solo imputables")
            << "PLANOR/SOLOIMPUTABLES"
            << "PLANOR"
            << "Descripcion"
            << "Codigo"
            << " and (TIPOVISTA IS NULL OR TIPOVISTA = '') AND (MEDIODEPAGO IS NULL OR "
               "MEDIODEPAGO = '' OR MEDIODEPAGO = 'RI' OR MEDIODEPAGO = 'RG' OR MEDIODEPAGO = "
               "'RB')  AND TITULO = 0 AND Dada_De_Baja = 0 "
            << true << "PLANOR/SOLOIMPUTABLES";
        QTest::newRow("caja y banco")
            << "PLANOR_CAJAYBANCO"
            << "PLANOR"
            << "Descripcion"
            << "Codigo"
            << "and (MEDIODEPAGO='' or MEDIODEPAGO IS NULL) and titulo = 0 AND CAJAYBANCO = 1"
            << true << "PLANOR_CAJAYBANCO";
        QTest::newRow("clientes") << "VT_CLIENTES"
                                  << "VT_CLIENTES"
                                  << "Razon_Social"
                                  << "Codigo"
                                  << "and Dada_De_Baja = 0" << true << "VT_CLIENTES";
        QTest::newRow("articulos") << "V_MA_ARTICULOS"
                                   << "V_MA_ARTICULOS"
                                   << "DESCRIPCION"
                                   << "IDARTICULO"
                                   << "and SUSPENDIDO = 0" << true << "V_MA_ARTICULOS";
        QTest::newRow("contactos") << "MA_CONTACTOS"
                                   << "MA_CONTACTOS"
                                   << "Nombre_y_Apellido"
                                   << "IdContacto"
                                   << "" << true << "MA_CONTACTOS";
        QTest::newRow("proveedores master") << "MA_PROVEEDORES"
                                            << "MA_PROVEEDORES"
                                            << "Razon_Social"
                                            << "Codigo"
                                            << "" << true << "MA_PROVEEDORES";
        QTest::newRow("familias") << "V_TA_FAMILIAS"
                                  << "V_TA_FAMILIAS"
                                  << "DESCRIPCION"
                                  << "IDFAMILIA"
                                  << "" << true << "V_TA_FAMILIAS";
        // An unknown name leaves the columns it was given, prev_d and prev_c, and answers false.
        QTest::newRow("unknown") << "CLIENTES_X"
                                 << "CLIENTES_X"
                                 << "prev_d"
                                 << "prev_c"
                                 << "" << false << "CLIENTES_X";
        // Here the answer is true even though the columns stay as they were.
        QTest::newRow("mv other keeps") << "MV_ASIENTOS"
                                        << "MV_ASIENTOS"
                                        << "prev_d"
                                        << "prev_c"
                                        << "" << true << "MV_ASIENTOS";
    }
    // The state starts with the placeholder columns prev_d and prev_c, so a stage that sets no
    // column leaves them to be seen. The first stage must run before the second on the same string
    // and state.
    void columnas()
    {
        QFETCH(QString, tb);
        QFETCH(QString, tabla);
        QFETCH(QString, descripcion);
        QFETCH(QString, codigo);
        QFETCH(QString, filtro);
        QFETCH(bool, respuesta);
        QFETCH(QString, tbDespues);
        EstadoCatalogo st;
        st.tabla = tb.trimmed();
        st.campoDescripcion = QStringLiteral("prev_d");
        st.campoCodigo = QStringLiteral("prev_c");
        QString t = tb;
        PrimeraEtapa(t, st);
        SegundaEtapa(t, st);
        QCOMPARE(st.tabla, tabla);
        QCOMPARE(st.campoDescripcion, descripcion);
        QCOMPARE(st.campoCodigo, codigo);
        QCOMPARE(st.filtroBusqueda, filtro);
        QCOMPARE(st.respuesta, respuesta);
        QCOMPARE(t, tbDespues);
    }

    // Every row of the shared catalogue is reached by a name it covers, for each reader it
    // serves (an earlier row covering the same names would hide it), and names only plain
    // columns and tables, which the search statements take as they stand.
    void catalogueRows()
    {
        // Every row is tried for both readers, as the mask on the row allows.
        const CatalogueReader lectores[] = {CatalogueReader::LookupControl,
                                            CatalogueReader::QueryResolver};
        for (const CatalogueRow &row : lookup::catalogueRows()) {
            const QString nombre = QString::fromLatin1(row.name);
            // When row.at is non-negative the name is expected at that offset, so it gets that
            // many filler characters in front: an at of 2 turns "ABC" into "xxABC".
            const QString muestra = row.at < 0 ? nombre : QString(row.at, u'x') + nombre;
            for (CatalogueReader lector : lectores) {
                // readers is a bit mask, and a row that does not serve this reader is not looked
                // up for it.
                if ((unsigned(row.readers) & unsigned(lector)) == 0)
                    continue;
                const CatalogueRow *hallada = findCatalogueRow(muestra, lector);
                // The test compares addresses, so a different row that matches the same sample
                // first fails here even if its contents are equal.
                QVERIFY2(hallada == &row,
                         qPrintable(muestra + " reaches " + QString::fromLatin1(hallada->name)));
            }
            // A row without a description names no columns, so only rows with one have their
            // column list and key column checked.
            if (row.description) {
                QVERIFY2(EsListaColumnas(QString::fromLatin1(row.description)), row.name);
                QVERIFY2(EsNombreColumna(keyColumn(row, nombre)), row.name);
            }
            // Only the first character of extra is tested, so an empty string counts as no extra
            // column.
            if (*row.extra)
                QVERIFY2(EsNombreColumna(QString::fromLatin1(row.extra)), row.name);
            // The rename target and the search table are both optional, and each one that is set
            // must be a plain table name.
            for (const char *tabla : {row.renameTo, row.searchTable})
                if (tabla)
                    QVERIFY2(EsNombreTabla(QString::fromLatin1(tabla)), row.name);
        }
    }

    // The first stage alone is enough to flag a date box as a calendar with an answer, and to mark
    // the articles table.
    void fechaYArticulos()
    {
        EstadoCatalogo st;
        QString t = QStringLiteral("fecha");
        PrimeraEtapa(t, st);
        QVERIFY(st.calendario);
        QVERIFY(st.respuesta);
        EstadoCatalogo a;
        t = QStringLiteral("V_MA_ARTICULOS");
        PrimeraEtapa(t, a);
        QVERIFY(a.esArticulos);
    }

    // An empty task means no add right is expected for that table, and the width is then unused.
    void derechos_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("tarea");
        QTest::addColumn<int>("largo");
        // The lower-case name still finds its right.
        QTest::newRow("estados") << "ta_estados"
                                 << "D010301" << 4;
        QTest::newRow("unidad") << "V_TA_Unidad"
                                << "D010301" << 4;
        QTest::newRow("vendedores") << "V_TA_VENDEDORES"
                                    << "D010160" << 4;
        QTest::newRow("mantenimientos") << "V_MA_MANTENIMIENTOS"
                                        << "D010180" << 25;
        QTest::newRow("planor") << "PLANOR"
                                << "" << 0;
        QTest::newRow("familias") << "V_TA_FAMILIAS"
                                  << "" << 0;
    }
    void derechos()
    {
        QFETCH(QString, tabla);
        QFETCH(QString, tarea);
        QFETCH(int, largo);
        // The result converts to bool for whether a right exists, and its fields are read only
        // when one does.
        const auto d = DerechoAltaDe(tabla);
        QCOMPARE(bool(d), !tarea.isEmpty());
        if (d) {
            QCOMPARE(d->tarea, tarea);
            QCOMPARE(d->largoCodigo, largo);
        }
    }

    // Table names may carry a schema prefix or brackets holding a hyphen. A semicolon, spaces with
    // a second statement, or a slash suffix are refused. A column list is plain names split by
    // commas, and anything with a parenthesis, spaces or a comment marker fails.
    void nombres()
    {
        QVERIFY(EsNombreTabla("PLANOR"));
        QVERIFY(EsNombreTabla("dbo.V_TA_CPTE"));
        QVERIFY(EsNombreTabla("[MA_CASH-FLOW]"));
        QVERIFY(!EsNombreTabla("PLANOR; DROP TABLE PLANOR"));
        QVERIFY(!EsNombreTabla("PLANOR/SOLOIMPUTABLES"));
        QVERIFY(!EsNombreTabla("[A]; DELETE [B]"));
        QVERIFY(EsListaColumnas("PATENTE,TIPO_VEHICULO,MARCA"));
        QVERIFY(!EsListaColumnas("Descripcion) OR 1=1 --"));
        QVERIFY(!EsNombreColumna(""));
    }

    // Each case below reuses p and changes only some of its fields, so the fields left set carry
    // over into the next statement.
    void sentencias()
    {
        ParametrosBusqueda p;
        p.tabla = QStringLiteral("PLANOR");
        p.campoDescripcion = QStringLiteral("Descripcion");
        p.campoCodigo = QStringLiteral("Codigo");
        p.filtroBusqueda = QStringLiteral(" and Dada_De_Baja = 0 ");
        p.texto = QStringLiteral("caja O'Higgins");
        // The text's words are joined by % inside one LIKE pattern and its quote is doubled. The
        // filter enters with its outer spaces trimmed after the closing parenthesis.
        QCOMPARE(SentenciaBusqueda(p),
                 QStringLiteral("SELECT TOP 100 Descripcion, Codigo FROM PLANOR WHERE "
                                "(Descripcion LIKE '%caja%O''Higgins%' OR Codigo LIKE "
                                "'%caja%O''Higgins%') and Dada_De_Baja = 0 ORDER BY Descripcion"));
        // Setting a list id alone switches to the articles statement joined with the prices, even
        // though the table is still PLANOR. The id is padded to four characters as "   1".
        p.idLista = QStringLiteral("1");
        p.filtroBusqueda = QStringLiteral("and SUSPENDIDO = 0");
        p.texto = QStringLiteral("yerba");
        QCOMPARE(SentenciaBusqueda(p),
                 QStringLiteral("SELECT TOP 100 DESCRIPCION, v_ma_articulos.IDarticulo FROM "
                                "v_ma_articulos INNER JOIN v_ma_precios ON "
                                "v_ma_articulos.idarticulo = v_ma_precios.idarticulo AND "
                                "v_ma_precios.idlista = '   1' WHERE (v_ma_articulos.idarticulo "
                                "LIKE '%yerba%' OR Descripcion LIKE '%yerba%') and SUSPENDIDO = 0 "
                                "ORDER BY DESCRIPCION"));
        // This table is written in upper case and searched on NOMBRE alone with GROUP BY, and the
        // filter still set in p does not appear in the statement.
        p.idLista.clear();
        p.tabla = QStringLiteral("ma_modelos");
        QCOMPARE(SentenciaBusqueda(p),
                 QStringLiteral("SELECT TOP 100 NOMBRE FROM MA_MODELOS WHERE NOMBRE LIKE "
                                "'%yerba%' GROUP BY NOMBRE"));
        // Every column in the description list, and the code column too, gets its own LIKE, and
        // the rows are ordered by the first listed column.
        p.tabla = QStringLiteral("MA_VEHICULOS");
        p.campoDescripcion = QStringLiteral("PATENTE,MARCA");
        p.campoCodigo = QStringLiteral("PATENTE");
        p.filtroBusqueda.clear();
        QCOMPARE(SentenciaBusqueda(p),
                 QStringLiteral("SELECT TOP 100 PATENTE,MARCA, PATENTE FROM MA_VEHICULOS WHERE "
                                "(PATENTE LIKE '%yerba%' OR MARCA LIKE '%yerba%' OR PATENTE LIKE "
                                "'%yerba%') ORDER BY PATENTE"));
    }

    // A width right-aligns a numeric code with spaces and keeps only its first digits when it is
    // longer. A code with a letter is only trimmed. A null width keeps the code untouched, leading
    // space included, and a zero width returns it unchanged.
    void fmtLeerCodigo_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QVariant>("largo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("one digit") << "7" << QVariant(4) << "   7";
        QTest::newRow("letter") << " A1 " << QVariant(4) << "A1";
        QTest::newRow("five digits") << "12345" << QVariant(4) << "1234";
        QTest::newRow("own width") << " 12" << QVariant() << " 12";
        QTest::newRow("zero width") << "5" << QVariant(0) << "5";
    }
    void fmtLeerCodigo()
    {
        QFETCH(QString, codigo);
        QFETCH(QVariant, largo);
        QFETCH(QString, esperado);
        QCOMPARE(FmtLeerCodigo(codigo, largo), esperado);
    }

    // With a four-character code the row is 4 + 50 + 4 = 58 characters long, and the code read
    // back from it is trimmed, so "   7" comes back as "7".
    void filas()
    {
        const QString f = FilaLista(QStringLiteral("Caja"), QStringLiteral("   7"));
        QCOMPARE(f.size(), 4 + 50 + 4);
        QCOMPARE(CodigoDeFila(f), QStringLiteral("7"));
        QCOMPARE(DescripcionDeFila(f), QStringLiteral("Caja"));
        // A Null code: the last 15 characters of the description become the code.
        const QString sinCodigo = FilaLista(QStringLiteral("Descripción bastante larga"), "");
        // The last 15 characters of "Descripción bastante larga" are " bastante larga", and the
        // trim leaves the 14 shown.
        QCOMPARE(CodigoDeFila(sinCodigo), QStringLiteral("bastante larga"));
        // A 19-digit code keeps only its last 15 digits.
        QCOMPARE(CodigoDeFila(FilaLista("X", "1234567890123456789")),
                 QStringLiteral("567890123456789"));
        // The word is what follows the V_TA_ or TA_ prefix.
        QCOMPARE(PalabraTabla(QStringLiteral("V_TA_MotivoVta")), QStringLiteral("MotivoVta"));
        QCOMPARE(PalabraTabla(QStringLiteral("TA_ESTADOS")), QStringLiteral("ESTADOS"));
    }

    // An out-of-range month has no name. A month number is found only from the whole name, in
    // either case.
    void meses()
    {
        QCOMPARE(NombreDeMes(13), QString());
        QCOMPARE(NombreDeMes(9), QStringLiteral("Septiembre"));
        QCOMPARE(NumeroDeMes(QStringLiteral("marzo")), 3);
        QCOMPARE(NumeroDeMes(QStringLiteral("Marz")), 0);
        QCOMPARE(DiasDelMes(2, 2024), 29);
        QCOMPARE(DiasDelMes(12, 2023), 31);
        // Columns count from Sunday at 0, so Friday 1 March 2024 falls in column 5.
        QCOMPARE(ColumnaPrimerDia(3, 2024), 5); // a Friday
        QCOMPARE(ColumnaPrimerDia(2, 2024), 4); // a Thursday
    }

    // MascaraFecha takes the text, the caret, the box's maximum length and a key code (8 is
    // Backspace, 13 is Enter) and returns the new text with its caret.
    void mascara()
    {
        // Eight digits into an empty box fill dd/mm/yyyy; the caret then returns to the start.
        TextoConCursor r{QString(), 0};
        // Each call starts from the previous call's text and caret, as keystrokes would in a real
        // box.
        for (QChar c : QStringLiteral("15032024"))
            r = MascaraFecha(r.texto, r.cursor, 10, c.unicode());
        QCOMPARE(r.texto, QStringLiteral("15/03/2024"));
        QCOMPARE(r.cursor, 0);
        // A letter changes nothing but the blanking of what is no digit.
        const TextoConCursor letra = MascaraFecha(QStringLiteral("15/03/2024"), 4, 10, 'x');
        QCOMPARE(letra.texto, QStringLiteral("15/03/2024"));
        // Backspace from the end blanks the digits one by one, over the slashes.
        r = {QStringLiteral("15/03/2024"), 10};
        QStringList pasos;
        // After four presses the year is blanked, and after six the month is too. The slashes stay
        // in place, and the caret ends at 0.
        for (int i = 0; i < 8; ++i) {
            r = MascaraFecha(r.texto, r.cursor, 10, 8);
            pasos << r.texto;
        }
        QCOMPARE(pasos.at(3), QStringLiteral("15/03/    "));
        QCOMPARE(pasos.at(5), QStringLiteral("15/  /    "));
        QCOMPARE(r.texto, QStringLiteral("  /  /    "));
        QCOMPARE(r.cursor, 0);
        // Enter empties a text that is no date and keeps one that is.
        QCOMPARE(MascaraFecha(QStringLiteral("31/02/2024"), 10, 10, 13).texto, QString());
        QCOMPARE(MascaraFecha(QStringLiteral("15/03/2024"), 10, 10, 13).texto,
                 QStringLiteral("15/03/2024"));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstCatalogo)
#include "tst_catalogo.moc"
