// Translating typical statements of the system from SQL Server to SQLite: time per
// statement; and the Oracle translation over its fuzz corpus.
#include "ado/SqliteTranslator.h"
#include "data/DB_Dll.h"
#include "platform/VbError.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <stdexcept>

namespace {

const char *const kStatements[] = {
    "SELECT * FROM PLANOR WHERE CODIGO = '11010201'",
    "SELECT * FROM PLANOR with(nolock) WHERE SUBSTRING(CODIGO,1,4) = '1101' "
    "AND LEN(CODIGO) > 4",
    "SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM MV_ASIENTOS WHERE MES_OPERATIVO = 3 "
    "AND PERIODO = '2' AND (TIPO_REG = '\xc3\xbfRS' OR TIPO_REG = '') ",
    "SELECT TOP 1 *  FROM MV_ASIENTOS WHERE TIPO_REG = '  VT' AND  TC = '  FA' AND "
    "SUCURSAL = '0001' AND NUMERO = '00000012' AND LETRA = 'A' and Fecha = '15/03/2024'",
    "SELECT * FROM MV_CONTROL_AS_RES WHERE SUBDIARIO = '  VT' AND ID = 3 AND "
    "MONTH(FECHA_DESDE) = 3 AND CONVERT(INT,PERIODO) = 2",
    "UPDATE PLANOR SET DESCRIPCION = 'Banco Naci\xc3\xb3n Cta. Cte.',BLOQUEO = '0',"
    "Moneda = '   1' WHERE CODIGO = '11010201'",
};
constexpr int kCount = int(sizeof kStatements / sizeof kStatements[0]);

void BM_TranslateStatement(benchmark::State &state)
{
    const QString sql = QString::fromUtf8(kStatements[state.range(0)]);
    if (!ado::translateForSqlite(sql).ok())
        state.SkipWithError("statement not translated");
    for (auto _ : state)
        benchmark::DoNotOptimize(ado::translateForSqlite(sql));
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_TranslateStatement)->DenseRange(0, kCount - 1)->Unit(benchmark::kMicrosecond);

namespace {

// The Oracle translation over every statement of its fuzz corpus, one pass a iteration:
// the measure of its speed on odd input, which the corpus test only runs for its answers.
void BM_OracleTranslateCorpus(benchmark::State &state)
{
    const QDir dir(QStringLiteral(PLANOR_ORACLE_CORPUS));
    QStringList texts;
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            texts << QString::fromUtf8(f.readAll());
    }
    if (texts.isEmpty())
        state.SkipWithError("corpus not found");
    data::DB_Dll db;
    db.gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=X;");
    for (auto _ : state) {
        for (const QString &text : texts) {
            try {
                QString out = db.ORACLE_Dicc(text);
                benchmark::DoNotOptimize(out);
            } catch (const platform::VbError &) {
                // A refused text is an answer too; its time counts.
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}

} // namespace

BENCHMARK(BM_OracleTranslateCorpus)->Unit(benchmark::kMillisecond);
