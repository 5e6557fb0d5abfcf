#include "ExportadorPlanilla.h"

#include "BibliotecaDiferida.h"
#include "ado/Ado.h"
#include "platform/Dialogs.h"
#include "platform/Vb.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>

#include <cmath>

#ifdef PLANOR_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace suite {

namespace {

bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Values as the sheet keeps them: dates and numbers that the engine handed over as text
// get their type back from the column's declared type.
QVariant typedValue(const QVariant &value, int adoType)
{
    if (value.isNull() || value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    switch (adoType) {
    case ado::adDate:
    case ado::adDBDate:
    case ado::adDBTimeStamp:
        if (const auto dt = platform::DateTimeFromText(text))
            return dt->time() == QTime(0, 0) ? QVariant(dt->date()) : QVariant(*dt);
        return value;
    case ado::adBoolean:
        return platform::Val(text) != 0;
    case ado::adSmallInt:
    case ado::adInteger:
    case ado::adTinyInt:
    case ado::adBigInt:
    case ado::adSingle:
    case ado::adDouble:
    case ado::adCurrency:
    case ado::adDecimal:
    case ado::adNumeric: {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        return ok ? QVariant(d) : value;
    }
    default:
        return value;
    }
}

// Sheet names: at most 31 characters, none of []:*?/\ and no apostrophe at either end.
QString sheetName(const QString &titulo)
{
    QString name;
    for (const QChar c : titulo)
        if (!QStringLiteral("[]:*?/\\").contains(c) && c.unicode() >= 32)
            name += c;
    name = name.trimmed();
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    name = name.left(31).trimmed();
    while (name.endsWith(u'\''))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Hoja1") : name;
}

#ifdef PLANOR_HAVE_XLSXWRITER
// The functions of libxlsxwriter the workbook writer calls; the library is opened at
// their first use.
struct Xlsx {
    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::workbook_validate_sheet_name) workbook_validate_sheet_name = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_boolean) worksheet_write_boolean = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_freeze_panes) worksheet_freeze_panes = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
};

// The table, or null with the reason in `fallo` when the library cannot be loaded.
const Xlsx *xlsx(QString *fallo)
{
    static Xlsx f;
    *fallo = bibliotecaXlsx().carga({
        PLANOR_SIMBOLO(f, workbook_new),
        PLANOR_SIMBOLO(f, workbook_validate_sheet_name),
        PLANOR_SIMBOLO(f, workbook_add_worksheet),
        PLANOR_SIMBOLO(f, workbook_add_format),
        PLANOR_SIMBOLO(f, format_set_bold),
        PLANOR_SIMBOLO(f, format_set_num_format),
        PLANOR_SIMBOLO(f, worksheet_write_string),
        PLANOR_SIMBOLO(f, worksheet_write_boolean),
        PLANOR_SIMBOLO(f, worksheet_write_number),
        PLANOR_SIMBOLO(f, worksheet_write_datetime),
        PLANOR_SIMBOLO(f, worksheet_set_column),
        PLANOR_SIMBOLO(f, worksheet_freeze_panes),
        PLANOR_SIMBOLO(f, workbook_close),
        PLANOR_SIMBOLO(f, lxw_strerror),
    });
    return fallo->isEmpty() ? &f : nullptr;
}
#endif

} // namespace

QString TextoCelda(const QVariant &valor)
{
    if (valor.isNull() || !valor.isValid())
        return QString();
    QLocale locale;
    switch (valor.typeId()) {
    case QMetaType::QDate:
        return valor.toDate().toString("dd/MM/yyyy");
    case QMetaType::QDateTime:
        return valor.toDateTime().toString("dd/MM/yyyy HH:mm:ss");
    case QMetaType::Bool:
        return valor.toBool() ? QStringLiteral("Sí") : QStringLiteral("No");
    case QMetaType::Double:
    case QMetaType::Float:
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(valor.toDouble(), 'f', QLocale::FloatingPointShortest);
    default:
        return valor.toString();
    }
}

DatosPlanilla LeeConsultaPlanilla(const QString &sql, const QString &conexion)
{
    DatosPlanilla datos;
    ado::Connection cn;
    cn.Open(conexion);
    ado::Recordset rs;
    rs.Open(sql, cn, ado::adOpenForwardOnly, ado::adLockReadOnly);
    if (rs.State() != ado::adStateOpen)
        return datos;
    const int columns = rs.fieldCount();
    for (int c = 0; c < columns; ++c)
        datos.encabezados << rs.Fields(c).Name();
    while (!rs.EOF_()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            ado::Field &f = rs.Fields(c);
            row << typedValue(f.Value(), f.Type());
        }
        datos.filas << row;
        rs.MoveNext();
    }
    rs.Close();
    cn.Close();
    return datos;
}

bool EscribeXlsx(const QString &ruta, const DatosPlanilla &datos, const QString &titulo,
                 QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
#ifndef PLANOR_HAVE_XLSXWRITER
    Q_UNUSED(ruta);
    Q_UNUSED(datos);
    Q_UNUSED(titulo);
    return fail(QStringLiteral("La exportación a Excel no está disponible en esta instalación."));
#else
    constexpr int maxRows = 1048576;
    constexpr int maxColumns = 16384;
    constexpr int maxText = 32767;
    if (datos.filas.size() + 1 > maxRows)
        return fail(QStringLiteral("La consulta tiene más filas de las que admite una hoja "
                                   "de Excel."));
    if (datos.encabezados.size() > maxColumns)
        return fail(QStringLiteral("La consulta tiene más columnas de las que admite una "
                                   "hoja de Excel."));

    QString fallo;
    const Xlsx *x = xlsx(&fallo);
    if (!x)
        return fail(fallo);
    lxw_workbook *book = x->workbook_new(QFile::encodeName(ruta).constData());
    if (!book)
        return fail(QStringLiteral("No se pudo crear el archivo."));
    QByteArray name = sheetName(titulo).toUtf8();
    if (x->workbook_validate_sheet_name(book, name.constData()) != LXW_NO_ERROR)
        name = "Hoja1";
    lxw_worksheet *sheet = x->workbook_add_worksheet(book, name.constData());
    lxw_format *bold = x->workbook_add_format(book);
    x->format_set_bold(bold);
    lxw_format *dateFormat = x->workbook_add_format(book);
    x->format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format *dateTimeFormat = x->workbook_add_format(book);
    x->format_set_num_format(dateTimeFormat, "dd/mm/yyyy hh:mm:ss");

    const int columns = int(datos.encabezados.size());
    QList<int> widths(columns, 8);
    auto widen = [&](int c, int chars) {
        if (c < columns)
            widths[c] = qBound(widths[c], chars + 2, 60);
    };
    auto text = [](const QString &s) { return s.left(maxText).toUtf8(); };

    lxw_error status = LXW_NO_ERROR;
    auto keep = [&](lxw_error e) {
        if (status == LXW_NO_ERROR && e != LXW_NO_ERROR)
            status = e;
    };
    for (int c = 0; c < columns; ++c) {
        const QByteArray header = text(datos.encabezados[c]);
        keep(x->worksheet_write_string(sheet, 0, lxw_col_t(c), header.constData(), bold));
        widen(c, int(datos.encabezados[c].size()));
    }
    for (int r = 0; r < datos.filas.size(); ++r) {
        const QVariantList &row = datos.filas[r];
        const lxw_row_t xr = lxw_row_t(r + 1);
        for (int c = 0; c < row.size() && c < maxColumns; ++c) {
            const QVariant &v = row[c];
            const lxw_col_t xc = lxw_col_t(c);
            if (v.isNull() || !v.isValid())
                continue;
            const int type = v.typeId();
            if (type == QMetaType::Bool) {
                keep(x->worksheet_write_boolean(sheet, xr, xc, v.toBool(), nullptr));
            } else if (isNumberType(type)) {
                const double d = v.toDouble();
                if (std::isfinite(d))
                    keep(x->worksheet_write_number(sheet, xr, xc, d, nullptr));
                widen(c, int(TextoCelda(v).size()));
            } else if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
                const QDateTime dt =
                    type == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
                const bool withTime = type == QMetaType::QDateTime && dt.time() != QTime(0, 0);
                if (!dt.isValid())
                    continue;
                if (dt.date().year() < 1900) {
                    // Excel holds no date before 1900: keep the text.
                    keep(x->worksheet_write_string(sheet, xr, xc, text(TextoCelda(v)).constData(),
                                                   nullptr));
                } else {
                    lxw_datetime fecha{
                        dt.date().year(),   dt.date().month(),
                        dt.date().day(),    dt.time().hour(),
                        dt.time().minute(), dt.time().second() + dt.time().msec() / 1000.0};
                    keep(x->worksheet_write_datetime(sheet, xr, xc, &fecha,
                                                     withTime ? dateTimeFormat : dateFormat));
                }
                widen(c, withTime ? 19 : 10);
            } else {
                const QString s = v.toString();
                if (s.isEmpty())
                    continue;
                keep(x->worksheet_write_string(sheet, xr, xc, text(s).constData(), nullptr));
                widen(c, int(s.size()));
            }
        }
    }
    for (int c = 0; c < columns; ++c)
        x->worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    x->worksheet_freeze_panes(sheet, 1, 0);

    const lxw_error closed = x->workbook_close(book);
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status != LXW_NO_ERROR) {
        QFile::remove(ruta);
        return fail(QString::fromUtf8(x->lxw_strerror(status)));
    }
    return true;
#endif
}

VentanaPlanilla::VentanaPlanilla(const DatosPlanilla &datos, const QString &titulo,
                                 QWidget *parent)
    : QMainWindow(parent), m_datos(datos), m_titulo(titulo)
{
    setObjectName("VentanaPlanilla");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(titulo.isEmpty() ? QStringLiteral("Planilla") : titulo);

    m_tabla = new QTableWidget(int(datos.filas.size()), int(datos.encabezados.size()), this);
    m_tabla->setHorizontalHeaderLabels(datos.encabezados);
    m_tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabla->setAlternatingRowColors(true);
    m_tabla->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_tabla->verticalHeader()->setDefaultSectionSize(m_tabla->fontMetrics().height() + 8);
    QFont headerFont = m_tabla->horizontalHeader()->font();
    headerFont.setBold(true);
    m_tabla->horizontalHeader()->setFont(headerFont);
    m_tabla->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int r = 0; r < datos.filas.size(); ++r) {
        const QVariantList &row = datos.filas[r];
        for (int c = 0; c < row.size() && c < datos.encabezados.size(); ++c) {
            auto *item = new QTableWidgetItem(TextoCelda(row[c]));
            item->setData(Qt::UserRole, row[c]);
            if (isNumberType(row[c].typeId()))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_tabla->setItem(r, c, item);
        }
    }
    m_tabla->resizeColumnsToContents();
    for (int c = 0; c < m_tabla->columnCount(); ++c)
        m_tabla->setColumnWidth(c, qMin(m_tabla->columnWidth(c) + 12, 420));
    m_tabla->horizontalHeader()->setStretchLastSection(true);
    setCentralWidget(m_tabla);

    auto *bar = addToolBar(QStringLiteral("Planilla"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_guardar = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                               QStringLiteral("Guardar como Excel…"));
    m_guardar->setObjectName("GuardarComoExcel");
    m_guardar->setShortcut(QKeySequence::Save);
    connect(m_guardar, &QAction::triggered, this, [this] { GuardarComoExcel(); });

    m_estado = new QLabel(this);
    const qsizetype n = datos.filas.size();
    m_estado->setText(n == 1 ? QStringLiteral("1 fila") : QStringLiteral("%1 filas").arg(n));
    statusBar()->addWidget(m_estado);

    resize(900, 560);
}

bool VentanaPlanilla::GuardarComoExcel()
{
    QFileDialog dialog(this, QStringLiteral("Guardar como Excel"));
    dialog.setObjectName("GuardarPlanilla");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Libro de Excel (*.xlsx)"));
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    QString base = sheetName(m_titulo);
    for (const QChar c : QStringLiteral("\"<>|"))
        base.remove(c);
    dialog.selectFile(base + QStringLiteral(".xlsx"));
    if (platform::ExecModal(dialog) != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().trimmed().isEmpty())
        return false;
    QString path = chosen.front();
    if (QFileInfo(path).suffix().compare("xlsx", Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");

    QString why;
    if (!EscribeXlsx(path, m_datos, m_titulo, &why)) {
        platform::MsgBox(QStringLiteral("No se pudo guardar la planilla en %1.\n%2")
                             .arg(QDir::toNativeSeparators(path), why),
                         platform::vbExclamation, QStringLiteral("Guardar como Excel"));
        return false;
    }
    statusBar()->showMessage(QStringLiteral("Guardada en %1").arg(QDir::toNativeSeparators(path)),
                             8000);
    return true;
}

void ExportadorPlanilla::MuestraPlanilla(const QString &sql, const QString &conexion,
                                         const QString &titulo)
{
    const QString text = conexion.trimmed().isEmpty() ? m_conexion : conexion;
    MuestraDatos(LeeConsultaPlanilla(sql, text), titulo);
}

VentanaPlanilla *ExportadorPlanilla::MuestraDatos(const DatosPlanilla &datos,
                                                  const QString &titulo)
{
    auto *window = new VentanaPlanilla(datos, titulo);
    window->show();
    window->raise();
    m_ultima = window;
    return window;
}

ExportadorPlanilla &exportadorPlanilla()
{
    static ExportadorPlanilla instance;
    return instance;
}

} // namespace suite
