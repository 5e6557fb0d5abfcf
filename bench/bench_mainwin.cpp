// Leaving the main window's code box on an existing account: the code check (settings,
// level length, the account's row, its parent title in the list) and the load of the row
// into every control of the panel. The raw side is a program reading the same row and its
// parent row with SQLite by the key's index (statement prepared once, every column
// converted to a value) and putting the row into the same controls: the boxes, options,
// checks and lists, the related account's name (one more read), the custom-field grid, and
// the account's node made current and scrolled to in the tree. Both run for each code in
// turn, so the percentiles compare them under the same machine load, and the raw side meets
// the panel as the window's side met it (the previous account's texts, the tree where it
// stood). Goal: at most 2x the raw side.
#include "LargeCompany.h"
#include "SinVentanas.h"

#include "accounts/FrmPLANOR.h"
#include "data/DB_Dll.h"
#include "startup/LBM_Common.h"
#include "suite/UtilForm.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using reloj = std::chrono::steady_clock;

double segundos(reloj::time_point desde)
{
    return std::chrono::duration<double>(reloj::now() - desde).count();
}

double percentil(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Postable active accounts spread evenly over the chart.
std::vector<QString> muestra(sqlite3 *h, size_t cuantas)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT CODIGO FROM PLANOR WHERE TITULO = 0 AND DADA_DE_BAJA = 0 "
                       "ORDER BY CODIGO",
                       -1, &st, nullptr);
    std::vector<QString> todas;
    while (sqlite3_step(st) == SQLITE_ROW)
        todas.push_back(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
    std::vector<QString> out;
    const size_t paso = std::max<size_t>(1, todas.size() / cuantas);
    for (size_t i = 0; i < todas.size() && out.size() < cuantas; i += paso)
        out.push_back(todas[i]);
    return out;
}

// The row of a code, every column converted, as a program reading it by the key would.
class LecturaCruda {
public:
    explicit LecturaCruda(sqlite3 *h)
    {
        sqlite3_prepare_v2(h, "SELECT * FROM PLANOR WHERE CODIGO = ?1", -1, &m_st, nullptr);
    }
    ~LecturaCruda() { sqlite3_finalize(m_st); }
    // A column's place in the row, by name (-1 when the table has none).
    int columna(const QString &nombre) const
    {
        for (int i = 0; i < sqlite3_column_count(m_st); ++i)
            if (nombre.compare(QString::fromUtf8(sqlite3_column_name(m_st, i)),
                               Qt::CaseInsensitive)
                == 0)
                return i;
        return -1;
    }
    std::vector<QString> nombres() const
    {
        std::vector<QString> r;
        for (int i = 0; i < sqlite3_column_count(m_st); ++i)
            r.push_back(QString::fromUtf8(sqlite3_column_name(m_st, i)));
        return r;
    }
    int lee(const QString &codigo, std::vector<QVariant> &fila)
    {
        const QByteArray c = codigo.toUtf8();
        sqlite3_bind_text(m_st, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
        int filas = 0;
        while (sqlite3_step(m_st) == SQLITE_ROW) {
            const int n = sqlite3_column_count(m_st);
            fila.assign(size_t(n), QVariant());
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(m_st, i)) {
                case SQLITE_INTEGER:
                    fila[size_t(i)] = qint64(sqlite3_column_int64(m_st, i));
                    break;
                case SQLITE_FLOAT:
                    fila[size_t(i)] = sqlite3_column_double(m_st, i);
                    break;
                case SQLITE_TEXT:
                    fila[size_t(i)] = QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(m_st, i)),
                        sqlite3_column_bytes(m_st, i));
                    break;
                default:
                    break;
                }
            }
            ++filas;
        }
        sqlite3_reset(m_st);
        return filas;
    }

private:
    sqlite3_stmt *m_st = nullptr;
};

QString textoDe(const std::vector<QVariant> &fila, int c)
{
    return c >= 0 && size_t(c) < fila.size() ? fila[size_t(c)].toString() : QString();
}

bool siDe(const std::vector<QVariant> &fila, int c)
{
    return c >= 0 && size_t(c) < fila.size() && fila[size_t(c)].toInt() != 0;
}

// The row put into the window's controls as a program of its own would: the columns found
// by name once, each control set from its column.
class PanelCrudo {
public:
    PanelCrudo(accounts::FrmPLANOR &w, const LecturaCruda &lectura) : m_w(w)
    {
        for (int i = 0; i < w.txtfields.size(); ++i)
            if (w.txt(i))
                m_cajas.emplace_back(
                    w.txt(i),
                    lectura.columna(
                        w.txt(i)->property(suite::UtilForm::PropDataField).toString()));
        for (const char *c : {"TITULO", "DV", "usaccostoS", "AJUSTE", "INDICE", "BLOQUEO",
                              "CajayBanco", "BIENES", "Moneda", "CuentaPrincipal",
                              "PideVencimiento", "libro_iva_compras", "libro_iva_ventas"})
            m_col.push_back(lectura.columna(QString::fromLatin1(c)));
        const std::vector<QString> nombres = lectura.nombres();
        for (size_t i = 0; i < nombres.size(); ++i)
            if (nombres[i].startsWith(QLatin1String("P_"), Qt::CaseInsensitive))
                m_personalizados.emplace_back(nombres[i], int(i));
    }
    void llena(const std::vector<QVariant> &fila, LecturaCruda &lectura,
               std::vector<QVariant> &relacionada, const QModelIndex &nodo)
    {
        for (const auto &[caja, c] : m_cajas)
            caja->setText(textoDe(fila, c));
        m_w.TxtCodigo->setText(m_w.txt(1)->text());
        const bool titulo = siDe(fila, m_col[0]);
        m_w.OptTipoCuenta[titulo ? 1 : 0]->setChecked(true);
        m_w.LblDV->setText(titulo ? QString() : textoDe(fila, m_col[1]));
        m_w.chkCCostos->setChecked(siDe(fila, m_col[2]));
        m_w.CHKAjustable->setChecked(siDe(fila, m_col[3]));
        m_w.CmbIndices->setCurrentIndex(
            std::min(m_w.CmbIndices->count() - 1, textoDe(fila, m_col[4]).toInt()));
        m_w.ChkBloqueo->setChecked(siDe(fila, m_col[5]));
        m_w.ChkCyB->setChecked(siDe(fila, m_col[6]));
        m_w.ChkBdu->setChecked(siDe(fila, m_col[7]));
        m_w.CmbMoneda->setCurrentIndex(
            std::min(m_w.CmbMoneda->count() - 1, textoDe(fila, m_col[8]).toInt()));
        const QString otra = textoDe(fila, m_col[9]).trimmed();
        m_w.LblDescRelacionado->setText(
            !otra.isEmpty() && lectura.lee(otra, relacionada) > 0
                ? textoDe(relacionada, lectura.columna(QStringLiteral("DESCRIPCION")))
                : QString());
        m_w.ChkVto->setChecked(siDe(fila, m_col[10]));
        const int libro = siDe(fila, m_col[11]) ? 0 : siDe(fila, m_col[12]) ? 1 : 2;
        m_w.optLibros[size_t(libro)]->setChecked(true);
        QTableWidget *grilla = m_w.MSFlexGrid1;
        grilla->setRowCount(0);
        for (const auto &[nombre, c] : m_personalizados) {
            const int r = grilla->rowCount();
            grilla->insertRow(r);
            grilla->setItem(r, 0, new QTableWidgetItem(nombre));
            grilla->setItem(r, 1, new QTableWidgetItem(textoDe(fila, c).trimmed()));
        }
        if (grilla->rowCount() > 0)
            grilla->setCurrentCell(0, 1);
        if (nodo.isValid()) {
            m_w.TreeV->setCurrentIndex(nodo);
            m_w.TreeV->scrollTo(nodo);
        }
    }

private:
    accounts::FrmPLANOR &m_w;
    std::vector<std::pair<QLineEdit *, int>> m_cajas;
    std::vector<int> m_col;
    std::vector<std::pair<QString, int>> m_personalizados;
};

// The texts of the panel and where the tree stands, taken as the window's side meets them
// and put back before the raw side fills the panel: both sides change the same texts from
// the same ones (a box given the text it already shows lays nothing out again) and scroll
// the tree from the same place.
class EstadoPanel {
public:
    explicit EstadoPanel(accounts::FrmPLANOR &w) : m_w(w)
    {
        for (int i = 0; i < w.txtfields.size(); ++i)
            if (w.txt(i))
                m_cajas.emplace_back(w.txt(i), QString());
        m_cajas.emplace_back(w.TxtCodigo, QString());
        m_etiquetas = {{w.LblDV, QString()}, {w.LblDescRelacionado, QString()}};
    }
    void toma()
    {
        for (auto &[caja, texto] : m_cajas)
            texto = caja->text();
        for (auto &[etiqueta, texto] : m_etiquetas)
            texto = etiqueta->text();
        m_desplazamiento = m_w.TreeV->verticalScrollBar()->value();
    }
    void repone()
    {
        for (auto &[caja, texto] : m_cajas)
            caja->setText(texto);
        for (auto &[etiqueta, texto] : m_etiquetas)
            etiqueta->setText(texto);
        m_w.TreeV->verticalScrollBar()->setValue(m_desplazamiento);
    }

private:
    accounts::FrmPLANOR &m_w;
    std::vector<std::pair<QLineEdit *, QString>> m_cajas;
    std::vector<std::pair<QLabel *, QString>> m_etiquetas;
    int m_desplazamiento = 0;
};

// The parent of a code: the code cut at the cumulative length of the level above.
QString padre(const QString &codigo, const startup::EstructuraNiveles &niveles)
{
    int largo = 0;
    for (qint16 l : niveles.largos)
        if (l < codigo.size())
            largo = std::max<int>(largo, l);
    return codigo.left(largo);
}

void BM_LeaveCodeBoxOnAnAccount(benchmark::State &state)
{
    const int cuentas = int(state.range(0));
    data::resetInstances();
    bench::openAsProgram(cuentas, platform::vbCancel);
    // Every box is counted: the checks of existing accounts must show none.
    bench::SinVentanas cajas;
    platform::setDialogService(&cajas);

    sqlite3 *h = bench::openRaw(cuentas);
    const std::vector<QString> codigos = muestra(h, 400);
    LecturaCruda cruda(h);
    {
        accounts::FrmPLANOR w;
        w.Form_Load();
        const startup::EstructuraNiveles niveles = startup::EstructuraActual();
        std::vector<double> capa, crudo;
        std::vector<QVariant> fila, filaPadre, relacionada;
        PanelCrudo panel(w, cruda);
        EstadoPanel previo(w);
        long cargadas = 0;
        size_t i = 0;
        for (auto _ : state) {
            const QString &codigo = codigos[i++ % codigos.size()];
            state.PauseTiming();
            w.TxtCodigo->setText(codigo);
            previo.toma();
            state.ResumeTiming();
            auto t0 = reloj::now();
            w.TxtCodigo_LostFocus();
            capa.push_back(segundos(t0));
            state.PauseTiming();
            cargadas += w.lModifica() && !w.txt(0)->text().isEmpty() ? 1 : 0;
            // The raw side makes the same node current: it is taken from the window's run
            // (a program of its own would find it by its key) and left first.
            const QPersistentModelIndex nodo = w.TreeV->currentIndex();
            w.TreeV->setCurrentIndex(QModelIndex());
            previo.repone();
            t0 = reloj::now();
            int filas = cruda.lee(codigo, fila) + cruda.lee(padre(codigo, niveles), filaPadre);
            panel.llena(fila, cruda, relacionada, nodo);
            crudo.push_back(segundos(t0));
            benchmark::DoNotOptimize(filas);
            state.ResumeTiming();
        }
        state.counters["codes"] = double(capa.size());
        state.counters["loaded"] = double(cargadas);
        state.counters["p50_us"] = percentil(capa, 0.5) * 1e6;
        state.counters["raw_p50_us"] = percentil(crudo, 0.5) * 1e6;
        state.counters["p95_us"] = percentil(capa, 0.95) * 1e6;
        state.counters["raw_p95_us"] = percentil(crudo, 0.95) * 1e6;
        state.counters["x_raw_p50"] = percentil(capa, 0.5) / percentil(crudo, 0.5);
        state.counters["x_raw_p95"] = percentil(capa, 0.95) / percentil(crudo, 0.95);
        double suma = 0, sumaCruda = 0;
        for (double d : capa)
            suma += d;
        for (double d : crudo)
            sumaCruda += d;
        state.counters["x_raw_total"] = suma / sumaCruda;
        state.counters["peak_MB"] = bench::megabytes(bench::peakMemoryOf([&] {
            for (size_t k = 0; k < 50; ++k) {
                w.TxtCodigo->setText(codigos[k % codigos.size()]);
                w.TxtCodigo_LostFocus();
            }
        }));
        state.counters["raw_peak_MB"] = bench::megabytes(bench::peakMemoryOf([&] {
            for (size_t k = 0; k < 50; ++k) {
                const QString &c = codigos[k % codigos.size()];
                cruda.lee(c, fila);
                cruda.lee(padre(c, niveles), filaPadre);
                panel.llena(fila, cruda, relacionada, QModelIndex());
            }
        }));
    }
    sqlite3_close(h);
    data::resetInstances();
    platform::setDialogService(nullptr);
    if (cajas.shown > 0)
        state.SkipWithError("a box was shown while the codes were checked");
}

} // namespace

BENCHMARK(BM_LeaveCodeBoxOnAnAccount)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);
