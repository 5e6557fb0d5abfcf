// The account store on a company of its own: an account found by its code as the rules find
// it (a code stored with blanks before it too), what a typed code is, the deeper accounts of
// a code compared with the condition read over the whole table, and a change written only
// over the row as it was loaded.

#include "EmpresaPrueba.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"
#include "ado/SqliteTranslator.h"
#include "chart/AccountStore.h"
#include "data/DB_Dll.h"
#include "startup/Sentencias.h"

#include <QTest>

#include <sqlite3.h>

using chart::AccountStore;
using chart::CodeAnswer;

namespace {

QString cuenta(const QString &codigo, const QString &descripcion, bool titulo = false,
               bool baja = false)
{
    return QStringLiteral("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, DADA_DE_BAJA) "
                          "VALUES ('%1', '%2', %3, %4)")
        .arg(codigo, descripcion)
        .arg(int(titulo))
        .arg(int(baja));
}

// A company with the main connection open on it.
class EmpresaCuentas : public EmpresaPrueba {
public:
    explicit EmpresaCuentas(const QStringList &datos) : EmpresaPrueba(datos, false)
    {
        testsupport::abreConexionPrincipal(db, QStringLiteral("EMPRESA"));
    }
    testsupport::ScriptedDialogs dialogos;
};

// Codes whose order in the key is not that of their beginnings: accents sort after the
// letters, so 1É lies between 1E and 1E01; codes ending in 9 and in letters; a code under a
// code of another case.
// Codes whose order in the key is not that of their beginnings: accents sort after the
// letters, so 1É lies between 1E and 1E01; codes ending in 9, in letters, in Z (which
// nothing follows among the letters) and in N (Ñ is a letter of its own after it); a code
// under a code of another case.
const QStringList kCodigos = {"1",    "11",   "1101", "110101", "1109", "110901", "11A",
                              "11A1", "11Z",  "11Z1", "1E",     "1É",   "1É01",   "1E01",
                              "1e02", "19",   "1901", "1A",     "1N",   "1N01",   "1Ñ",
                              "1Ñ01", "1n02", "1Z",   "1Z01",   "1ZZ",  "1ZZ01",  "2",
                              "2001", "29",   "Y",    "Y1",     "Z",    "Z1"};

} // namespace

class TstAccountStore : public QObject {
    Q_OBJECT

private slots:
    void findsTheAccountOfACode()
    {
        EmpresaCuentas e({cuenta("11010101", "Caja"), cuenta(" 11010188", "Con blancos"),
                          cuenta("11010196", "Retirada", false, true)});
        const chart::AccountRow caja = AccountStore::find(QStringLiteral(" 11010101 "));
        QVERIFY(caja.found());
        QCOMPARE(caja.code(), QStringLiteral("11010101"));
        QCOMPARE(caja.value(QStringLiteral("descripcion")).toString(), QStringLiteral("Caja"));
        // Stored with blanks before it: the same account, its stored code kept for writes.
        const chart::AccountRow blancos = AccountStore::find(QStringLiteral("11010188"));
        QVERIFY(blancos.found());
        QCOMPARE(blancos.storedCode(), QStringLiteral(" 11010188"));
        QCOMPARE(AccountStore::text(QStringLiteral("11010188"), QStringLiteral("DESCRIPCION")),
                 QStringLiteral("Con blancos"));
        // Not found: no row, but the table's columns, custom ones among them.
        const chart::AccountRow nueva = AccountStore::find(QStringLiteral("11010199"));
        QVERIFY(!nueva.found());
        QVERIFY(nueva.hasColumn(QStringLiteral("P_CodigoAFIP")));
        // A column is named in any case, and only by its whole name.
        QVERIFY(nueva.hasColumn(QStringLiteral("p_cODIGOafip")));
        for (const char *otro : {"P_CodigoAFI", "P_CodigoAFIX", "P-CodigoAFIP", "DESCRIPCIÓN"})
            QVERIFY2(!nueva.hasColumn(QString::fromUtf8(otro)), otro);
        QVERIFY_THROWS_EXCEPTION(platform::VbError, nueva.value(QStringLiteral("CODIGO")));
        QCOMPARE(AccountStore::text(QStringLiteral("11010199"), QStringLiteral("DESCRIPCION")),
                 QString());
        QVERIFY(AccountStore::exists(QStringLiteral("11010196")));
        QVERIFY(!AccountStore::activeCodeExists(QStringLiteral("11010196")));
        QVERIFY(AccountStore::activeCodeExists(QStringLiteral("11010101")));
    }

    void answersATypedCode_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("bienFormado");
        QTest::addColumn<int>("respuesta");
        QTest::newRow("in use") << "11010101" << true << int(CodeAnswer::Kind::Existing);
        QTest::newRow("blanks before it") << "11010188" << true << int(CodeAnswer::Kind::Existing);
        QTest::newRow("retired") << "11010196" << true << int(CodeAnswer::Kind::Retired);
        QTest::newRow("new") << "11010199" << true << int(CodeAnswer::Kind::New);
        QTest::newRow("not of the chart's form")
            << "11010101" << false << int(CodeAnswer::Kind::Refused);
    }
    void answersATypedCode()
    {
        QFETCH(QString, codigo);
        QFETCH(bool, bienFormado);
        QFETCH(int, respuesta);
        EmpresaCuentas e({cuenta("11010101", "Caja"), cuenta(" 11010188", "Con blancos"),
                          cuenta("11010196", "Retirada", false, true)});
        const CodeAnswer a = AccountStore::answerCode(codigo, bienFormado);
        QCOMPARE(int(a.kind), respuesta);
        QCOMPARE(a.row.found(),
                 respuesta == int(CodeAnswer::Kind::Existing)
                     || respuesta == int(CodeAnswer::Kind::Retired));
    }

    // The deeper accounts of every code (and of codes not in the chart) are those the
    // condition finds read over the whole table, without the key's range.
    void deeperAccountsAsTheWholeTableHasThem()
    {
        QStringList datos;
        for (const QString &c : kCodigos)
            datos << cuenta(c, QStringLiteral("Cuenta ") + c);
        EmpresaCuentas e(datos);
        const QStringList preguntas =
            kCodigos + QStringList{"3", "11B", "190", "1E0", "ZZ", "1Ñ0"};
        for (const QString &codigo : preguntas) {
            ado::Recordset rs;
            const bool hay = AccountStore::openDeeper(codigo, rs);
            const int n = int(codigo.size());
            const bool enLaTabla =
                e.valor(QStringLiteral("SELECT COUNT(*) FROM PLANOR WHERE SUBSTRING(CODIGO, 1, "
                                       "%1) = '%2' AND LEN(CODIGO) > %1")
                            .arg(n)
                            .arg(codigo))
                    .toInt()
                > 0;
            QVERIFY2(hay == enLaTabla, qPrintable(codigo));
            if (hay)
                QVERIFY2(rs.value(QStringLiteral("CODIGO"))
                             .toString()
                             .startsWith(codigo, Qt::CaseInsensitive),
                         qPrintable(codigo));
        }
    }

    // The deeper accounts are read from a range of the key whatever the code ends in: a
    // code of a title is asked on every save of a postable account, and a scan from the code
    // to the end of the chart takes milliseconds on a large one.
    void deeperAccountsReadFromARangeOfTheKey()
    {
        EmpresaCuentas e({cuenta("1", "Activo", true)});
        const QByteArray archivo = ado::EmbeddedStore::fileOf(QStringLiteral("EMPRESA")).toUtf8();
        sqlite3 *h = nullptr;
        // Without the counts of this nearly empty chart the planner takes the table as large.
        QCOMPARE(sqlite3_open(archivo, &h), SQLITE_OK);
        QCOMPARE(sqlite3_exec(h, "DELETE FROM sqlite_stat1 WHERE tbl = 'PLANOR'", nullptr, nullptr,
                              nullptr),
                 SQLITE_OK);
        sqlite3_close(h);
        QCOMPARE(sqlite3_open(archivo, &h), SQLITE_OK);
        ado::registerSqlServerFunctions(h);
        for (const char *codigo : {"1101", "1109", "11A", "11Z", "1É", "1ZÑ"}) {
            // The values written in as the engine's translation takes them, as literals.
            const startup::BoundStatement leida =
                AccountStore::deeperRead(QString::fromUtf8(codigo));
            QString texto;
            int valor = 0;
            for (const QChar c : leida.texto)
                texto += c == u'?' ? u'\'' + leida.valores.at(valor++).toString() + u'\'' : c;
            const ado::Translation t = ado::translateForSqlite(texto);
            QVERIFY2(t.ok() && t.statements.size() == 1, qPrintable(t.error));
            sqlite3_stmt *st = nullptr;
            QCOMPARE(sqlite3_prepare_v2(h, ("EXPLAIN QUERY PLAN " + t.statements.first()).toUtf8(),
                                        -1, &st, nullptr),
                     SQLITE_OK);
            QString plan;
            while (sqlite3_step(st) == SQLITE_ROW)
                plan +=
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
            sqlite3_finalize(st);
            QVERIFY2(plan.contains(QLatin1String("CODIGO>? AND CODIGO<?")),
                     qPrintable(QString::fromUtf8(codigo) + QLatin1String(": ") + plan));
        }
        sqlite3_close(h);
    }

    // A change is written only over the row as it was loaded, never over another account's;
    // a new row needs no guard.
    void changeWrittenOverTheLoadedRowOnly()
    {
        EmpresaCuentas e({cuenta("11010101", "Caja"), cuenta(" 11010188", "Con blancos")});
        const auto escribe = [](const std::vector<startup::BoundStatement> &lote) {
            return startup::EjecutaLoteLigado(lote, {false, startup::kFilaCambiada, {}}).number;
        };
        chart::AccountWrite w;
        w.code = QStringLiteral("11010188");
        const chart::AccountRow cargada = AccountStore::find(w.code);
        w.loaded = &cargada;
        w.columns = {{QStringLiteral("DESCRIPCION"), QStringLiteral("Cambiada")},
                     {QStringLiteral("INDICE"), 2},
                     {QStringLiteral("MedioDePago"), QVariant()}};
        QCOMPARE(escribe(AccountStore::saveStatements(w)), 0L);
        QCOMPARE(e.filas("SELECT CODIGO, DESCRIPCION, INDICE, MedioDePago FROM PLANOR WHERE "
                         "DESCRIPCION = 'Cambiada'"),
                 QStringList{" 11010188|Cambiada|2|<null>"});
        // The row as loaded before that change is no longer there: nothing is written.
        w.columns = {{QStringLiteral("DESCRIPCION"), QStringLiteral("Otra vez")}};
        QCOMPARE(escribe(AccountStore::saveStatements(w)), startup::kFilaCambiada);
        QCOMPARE(e.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = ' 11010188'").toString(),
                 QStringLiteral("Cambiada"));
        // A change of another account than the one loaded, or of none loaded, writes nothing.
        const chart::AccountRow otra = AccountStore::find(QStringLiteral("11010101"));
        for (const chart::AccountRow *desde :
             {&otra, static_cast<const chart::AccountRow *>(nullptr)}) {
            w.loaded = desde;
            w.columns = {{QStringLiteral("DESCRIPCION"), QStringLiteral("Ajena")}};
            QCOMPARE(escribe(AccountStore::saveStatements(w)), startup::kFilaCambiada);
        }
        QCOMPARE(e.filas("SELECT DESCRIPCION FROM PLANOR ORDER BY DESCRIPCION"),
                 (QStringList{"Caja", "Cambiada"}));
        // A new row.
        chart::AccountWrite nueva;
        nueva.isNew = true;
        nueva.code = QStringLiteral("11010199");
        nueva.columns = {{QStringLiteral("Codigo"), QStringLiteral("11010199")},
                         {QStringLiteral("DESCRIPCION"), QStringLiteral("Nueva O'Higgins")},
                         {QStringLiteral("TITULO"), 0}};
        QCOMPARE(AccountStore::saveStatements(nueva).size(), size_t(1));
        QCOMPARE(escribe(AccountStore::saveStatements(nueva)), 0L);
        QCOMPARE(e.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010199'").toString(),
                 QStringLiteral("Nueva O'Higgins"));
    }

    // A delete removes the row loaded for its code and nothing else: with another account's
    // row, none loaded, the row changed since (its name, only its case, a flag) or gone
    // since, it is refused as a change is.
    void deleteRemovesTheLoadedRowOnly()
    {
        EmpresaCuentas e({cuenta("11010101", "Caja"), cuenta("11010102", "Dolares"),
                          cuenta(" 11010188", "Con blancos")});
        const auto borra = [](const std::vector<startup::BoundStatement> &lote) {
            return startup::EjecutaLoteLigado(lote, {false, startup::kFilaCambiada, {}}).number;
        };
        const chart::AccountRow caja = AccountStore::find(QStringLiteral("11010101"));
        for (const chart::AccountRow &desde : {caja, AccountStore::columns()})
            QCOMPARE(borra(AccountStore::deleteStatements(QStringLiteral("11010102"), desde)),
                     startup::kFilaCambiada);
        QCOMPARE(e.valor("SELECT COUNT(*) FROM PLANOR").toInt(), 3);
        for (const char *cambio :
             {"DESCRIPCION = 'Caja Chica'", "DESCRIPCION = 'CAJA CHICA'", "BLOQUEO = 1"}) {
            const chart::AccountRow antes = AccountStore::find(QStringLiteral("11010102"));
            e.ejecuta(QStringLiteral("UPDATE PLANOR SET %1 WHERE CODIGO = '11010102'")
                          .arg(QLatin1String(cambio)));
            QCOMPARE(borra(AccountStore::deleteStatements(QStringLiteral("11010102"), antes)),
                     startup::kFilaCambiada);
            QCOMPARE(e.valor("SELECT COUNT(*) FROM PLANOR").toInt(), 3);
        }
        // Its own row, a code stored with blanks before it too.
        const chart::AccountRow blancos = AccountStore::find(QStringLiteral("11010188"));
        QCOMPARE(borra(AccountStore::deleteStatements(QStringLiteral("11010188"), blancos)), 0L);
        QCOMPARE(borra(AccountStore::deleteStatements(QStringLiteral("11010101"), caja)), 0L);
        QCOMPARE(e.filas("SELECT CODIGO FROM PLANOR"), QStringList{"11010102"});
        // Deleted meanwhile: refused.
        QCOMPARE(borra(AccountStore::deleteStatements(QStringLiteral("11010101"), caja)),
                 startup::kFilaCambiada);
    }

    // The guard compares a loaded text exactly: another workstation's change of case or of
    // trailing blanks alone is a change; the text as loaded, blanks and all, is not.
    void guardComparesTextsExactly_data()
    {
        QTest::addColumn<QString>("otra");
        QTest::addColumn<bool>("cambiada");
        QTest::newRow("mayusculas") << "KILL 8" << true;
        QTest::newRow("blanco al final") << "Kill 8 " << true;
        QTest::newRow("blanco al principio") << " Kill 8" << true;
        QTest::newRow("acento") << "Kíll 8" << true;
        QTest::newRow("igual") << "Kill 8" << false;
    }
    void guardComparesTextsExactly()
    {
        QFETCH(QString, otra);
        QFETCH(bool, cambiada);
        EmpresaCuentas e({cuenta("11010101", "Kill 8")});
        chart::AccountWrite w;
        w.code = QStringLiteral("11010101");
        const chart::AccountRow cargada = AccountStore::find(w.code);
        w.loaded = &cargada;
        w.columns = {{QStringLiteral("DESCRIPCION"), QStringLiteral("Desde A")}};
        e.ejecuta(QStringLiteral("UPDATE PLANOR SET DESCRIPCION = '%1' WHERE CODIGO = '11010101'")
                      .arg(otra));
        const long numero = startup::EjecutaLoteLigado(AccountStore::saveStatements(w),
                                                       {false, startup::kFilaCambiada, {}})
                                .number;
        QCOMPARE(numero, cambiada ? startup::kFilaCambiada : 0L);
        QCOMPARE(e.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010101'").toString(),
                 cambiada ? otra : QStringLiteral("Desde A"));
    }

    // The titles read again are compared with the list kept from the last read: the same
    // titles give nothing to rebuild; any change, however small, gives the titles as read.
    void titlesComparedWithTheListKept_data()
    {
        QTest::addColumn<QString>("cambio");
        QTest::newRow("nada") << QString();
        QTest::newRow("mayusculas")
            << "UPDATE PLANOR SET DESCRIPCION = 'ACTIVO' WHERE CODIGO = '1'";
        QTest::newRow("acento") << "UPDATE PLANOR SET DESCRIPCION = 'Credito' WHERE CODIGO = '12'";
        QTest::newRow("blanco al final")
            << "UPDATE PLANOR SET DESCRIPCION = 'Caja ' WHERE CODIGO = '11'";
        QTest::newRow("otro codigo") << "UPDATE PLANOR SET CODIGO = '13' WHERE CODIGO = '12'";
        QTest::newRow("nuevo en medio") << cuenta("115", "Bancos", true);
        QTest::newRow("nuevo al final") << cuenta("3", "Resultados", true);
        QTest::newRow("quitado al final") << "DELETE FROM PLANOR WHERE CODIGO = '2'";
        QTest::newRow("quitado en medio") << "DELETE FROM PLANOR WHERE CODIGO = '11'";
        QTest::newRow("retirado") << "UPDATE PLANOR SET DADA_DE_BAJA = 1 WHERE CODIGO = '12'";
        QTest::newRow("sin descripcion")
            << "UPDATE PLANOR SET DESCRIPCION = NULL WHERE CODIGO = '2'";
        QTest::newRow("todos quitados") << "DELETE FROM PLANOR WHERE TITULO = 1";
    }
    void titlesComparedWithTheListKept()
    {
        QFETCH(QString, cambio);
        EmpresaCuentas e({cuenta("1", "Activo", true), cuenta("11", "Caja", true),
                          cuenta("1101", "Caja chica"), cuenta("12", "Crédito", true),
                          cuenta("2", "Pasivo", true)});
        const chart::Shown todas{};
        // The titles as the browse lists read them, held as the window keeps them.
        const auto leidas = [&] {
            chart::ListedAccounts filas;
            for (const chart::ListedAccount &f : AccountStore::shownAccounts(todas, true))
                filas.append(f);
            return filas;
        };
        const auto textos = [](const chart::ListedAccounts &filas) {
            QStringList out;
            for (qsizetype i = 0; i < filas.size(); ++i) {
                const chart::ListedAccount f = filas.at(i);
                out << f.code + '|' + f.description + '|' + (f.title ? "1" : "0");
            }
            return out;
        };
        const chart::ListedAccounts guardadas = leidas();
        QCOMPARE(guardadas.size(), 4);
        if (!cambio.isEmpty())
            e.ejecuta(cambio);
        const std::optional<chart::ListedAccounts> distintas =
            AccountStore::shownTitlesUnlike(todas, guardadas);
        QCOMPARE(distintas.has_value(), !cambio.isEmpty());
        if (distintas)
            QCOMPARE(textos(*distintas), textos(leidas()));
        // Nothing kept: the titles as read, even the same ones; kept as read, they are the same.
        const chart::ListedAccounts propias = AccountStore::shownTitlesUnlike(todas, {}).value();
        QCOMPARE(textos(propias), textos(leidas()));
        QCOMPARE(AccountStore::shownTitlesUnlike(todas, propias).has_value(), propias.empty());
    }

    // The titles are held as stored: each text comes back as the browse lists read it
    // (accents, characters beyond Latin-1, blanks and Null alike), and read again unchanged
    // they are the same list.
    void titlesKeepTheirStoredTexts_data()
    {
        QTest::addColumn<QString>("descripcion");
        QTest::newRow("acentos") << "'Crédito ñandú'";
        QTest::newRow("mas alla de latin-1") << "'Caja € Ελλάδα 日本'";
        QTest::newRow("blancos") << "'  Caja  '";
        QTest::newRow("vacia") << "''";
        QTest::newRow("nula") << "NULL";
    }
    void titlesKeepTheirStoredTexts()
    {
        QFETCH(QString, descripcion);
        EmpresaCuentas e({cuenta("1", "Activo", true), cuenta("11", "Caja", true),
                          "INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, DADA_DE_BAJA) "
                          "VALUES ('1É', "
                              + descripcion + ", 1, 0)",
                          cuenta("2", "Pasivo", true)});
        const chart::Shown todas{};
        const std::vector<chart::ListedAccount> listadas =
            AccountStore::shownAccounts(todas, true);
        const chart::ListedAccounts leidas = AccountStore::shownTitlesUnlike(todas, {}).value();
        QCOMPARE(leidas.size(), qsizetype(listadas.size()));
        for (qsizetype i = 0; i < leidas.size(); ++i) {
            QCOMPARE(leidas.code(i), listadas[size_t(i)].code);
            QCOMPARE(leidas.description(i), listadas[size_t(i)].description);
            QCOMPARE(leidas.codeText(i), QUtf8StringView(listadas[size_t(i)].code.toUtf8()));
            QVERIFY(leidas.title(i));
        }
        QVERIFY(!AccountStore::shownTitlesUnlike(todas, leidas));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstAccountStore)
#include "tst_accountstore.moc"
