// Reading a 30 MB JSON text into the module's dictionaries and lists, against RapidJSON's DOM
// parse and QJsonDocument on the same text. Throughput is counted in bytes of the UTF-8 text.
#include "json/JSON.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#if __has_include(<rapidjson/document.h>)
#include <rapidjson/document.h>
#define PLANOR_HAVE_RAPIDJSON 1
#endif

namespace {

// Objects, arrays, strings with escapes and numbers, about 30 MB.
const QByteArray &jsonText()
{
    static const QByteArray text = [] {
        QByteArray out;
        out.reserve(31 * 1024 * 1024);
        out += "[";
        for (int i = 0; out.size() < 30 * 1024 * 1024; ++i) {
            if (i > 0)
                out += ",\n";
            out += "{\"codigo\":\"" + QByteArray::number(100000 + i)
                + "\",\"descripcion\":\"Cuenta \\\"" + QByteArray::number(i)
                + "\\\" de prueba\\n\\u00e1rbol\",\"importe\":" + QByteArray::number(i % 997) + "."
                + QByteArray::number(i % 100) + ",\"activa\":" + (i % 3 ? "true" : "false")
                + ",\"padre\":null,\"niveles\":[1,1,2,2,2,3],\"datos\":{\"moneda\":\"   1\","
                  "\"indice\":"
                + QByteArray::number(i % 12) + ",\"tasa\":1.5e-2}}";
        }
        out += "]";
        return out;
    }();
    return text;
}

void BM_JsonModule(benchmark::State &state)
{
    const QString text = QString::fromUtf8(jsonText());
    for (auto _ : state) {
        json::Value v = json::ParseJsonText(text);
        benchmark::DoNotOptimize(v);
    }
    if (!json::ParserErrorText().isEmpty())
        state.SkipWithError("the text did not read cleanly");
    state.SetBytesProcessed(int64_t(state.iterations()) * jsonText().size());
}

// The same, counting the conversion of the UTF-8 bytes into the text the module reads.
void BM_JsonModuleFromUtf8(benchmark::State &state)
{
    for (auto _ : state) {
        json::Value v = json::ParseJsonText(QString::fromUtf8(jsonText()));
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * jsonText().size());
}

void BM_QJsonDocument(benchmark::State &state)
{
    for (auto _ : state) {
        QJsonDocument d = QJsonDocument::fromJson(jsonText());
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * jsonText().size());
}

#ifdef PLANOR_HAVE_RAPIDJSON
void BM_RapidJsonDom(benchmark::State &state)
{
    const QByteArray &text = jsonText();
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(text.constData(), size_t(text.size()));
        if (d.HasParseError())
            state.SkipWithError("RapidJSON refused the text");
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_RapidJsonDom)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK(BM_JsonModule)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonModuleFromUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QJsonDocument)->Unit(benchmark::kMillisecond);
