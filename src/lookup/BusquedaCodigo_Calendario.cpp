// The month calendar of the look-up control, shown instead of its list for date boxes.
#include "BusquedaCodigo.h"

#include "Fechas.h"
#include "platform/LimiteTecleo.h"
#include "Log.h"

#include "platform/ErrorSteps.h"
#include "platform/Vb.h"
#include "suite/UtilForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QToolButton>

#include <cmath>

namespace lookup {

namespace {

const char *const kColorDia = "colorDia";

// A list's text: the entry that holds it becomes the current one, as the list would show it.
void fijaTexto(QComboBox *lista, const QString &texto)
{
    const int i = lista->findText(texto, Qt::MatchFixedString);
    if (i >= 0)
        lista->setCurrentIndex(i);
    lista->setEditText(texto);
}

} // namespace

void BusquedaCodigo::construyeCalendario()
{
    m_calendar = new QFrame(this);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    m_calendar->setFrameShape(QFrame::NoFrame);
    m_calendar->setAutoFillBackground(true);
    m_calendar->setStyleSheet(QStringLiteral(
        "QFrame#Calendar { background: white; }"
        "QToolButton { background: white; border: 1px solid #d6d6d6; border-radius: 2px; }"
        "QToolButton:checked { background: #d3e5fb; border: 1px solid #3b78c4; }"
        "QToolButton:disabled { border: 1px solid #f0f0f0; }"));
    auto *g = new QGridLayout(m_calendar);
    g->setContentsMargins(Twips(120), Twips(60), Twips(120), Twips(120));
    g->setHorizontalSpacing(0);
    g->setVerticalSpacing(0);

    m_cmbMes = new QComboBox(m_calendar);
    m_cmbMes->setObjectName(QStringLiteral("CmbMes"));
    m_cmbMes->setEditable(true);
    m_cmbAño = new QComboBox(m_calendar);
    m_cmbAño->setObjectName(QStringLiteral("CmbAño"));
    m_cmbAño->setEditable(true);
    // A text typed into either list neither joins it nor lays out a month: only a choice
    // from the list does.
    for (QComboBox *lista : {m_cmbMes, m_cmbAño})
        lista->setInsertPolicy(QComboBox::NoInsert);
    g->addWidget(m_cmbMes, 0, 0, 1, 4);
    g->addWidget(m_cmbAño, 0, 4, 1, 3);
    g->setRowMinimumHeight(1, Twips(120));

    // Weeks begin on Sunday: LblDesc(6) "D" heads the first column.
    const char *const titulos[7] = {"L", "Ma", "Mi", "J", "V", "S", "D"};
    for (int i = 0; i < 7; ++i) {
        auto *l = new QLabel(QString::fromLatin1(titulos[i]), m_calendar);
        l->setObjectName(QStringLiteral("LblDesc%1").arg(i));
        l->setAlignment(Qt::AlignCenter);
        m_lblDesc[size_t(i)] = l;
        g->addWidget(l, 2, (i + 1) % 7);
    }

    m_grupoDias = new QButtonGroup(m_calendar);
    m_grupoDias->setExclusive(true);
    const int lado = std::max(Twips(360), fontMetrics().height() + 8);
    QFont negrita = font();
    negrita.setBold(true);
    for (int i = 0; i < 42; ++i) {
        auto *b = new QToolButton(m_calendar);
        b->setObjectName(QStringLiteral("OptDia%1").arg(i));
        b->setText(QStringLiteral("."));
        b->setCheckable(true);
        b->setFixedSize(lado, lado);
        b->setFont(negrita);
        m_grupoDias->addButton(b, i);
        m_optDia[size_t(i)] = b;
        g->addWidget(b, 3 + i / 7, i % 7);
        connect(b, &QToolButton::clicked, this, [this, i] { clickDia(i); });
    }
    connect(m_cmbMes, &QComboBox::activated, this, [this](int) {
        ArmarAlmanaque(Nromes(m_cmbMes->currentText()), m_cmbAño->currentText().toInt());
    });
    connect(m_cmbAño, &QComboBox::activated, this, [this](int) {
        ArmarAlmanaque(Nromes(m_cmbMes->currentText()), m_cmbAño->currentText().toInt());
    });
}

bool BusquedaCodigo::esEdicionDeLista(const QObject *objeto) const
{
    // Before the calendar is first shown its lists do not exist yet.
    for (const QComboBox *lista : {m_cmbMes, m_cmbAño})
        if (lista && (objeto == lista || objeto == lista->lineEdit()))
            return true;
    return false;
}

QAbstractButton *BusquedaCodigo::OptDia(int indice) const
{
    aseguraCalendario();
    return indice >= 0 && indice < int(m_optDia.size()) ? m_optDia[size_t(indice)] : nullptr;
}

void BusquedaCodigo::muestraCalendario(bool visible)
{
    m_modoFecha = visible;
    if (visible)
        aseguraCalendario();
    if (m_calendar)
        m_calendar->setVisible(visible);
    m_lst->setVisible(!visible);
    aplicaTamaño();
}

void BusquedaCodigo::CargarCalendario()
{
    // Setting the box's text searches, and a search in date mode comes back here.
    if (m_enCalendario)
        return;
    m_enCalendario = true;
    platform::SkipOnError(lcLookup(), "Calendar show", [&] { muestraCalendario(true); });
    platform::SkipOnError(lcLookup(), "Calendar text", [&] {
        platform::LimitaTecleo(m_txt, 10);
        m_txt->setText(Buscar);
    });
    platform::SkipOnError(lcLookup(), "Calendar caret", [&] {
        const int largo = int(m_txt->text().size());
        m_txt->setCursorPosition(m_selStartInicial <= largo ? int(m_selStartInicial) : largo);
    });
    platform::SkipOnError(lcLookup(), "Calendar first", [&] {
        if (m_cmbMes->count() >= 2)
            return;
        const QDate hoy = QDate::currentDate();
        CargarMesAño();
        ArmarAlmanaque(hoy.month(), hoy.year());
        Seleccionar(IndCaption(QString::number(hoy.day())), false);
        fijaTexto(m_cmbMes, NombreMes(hoy.month()));
        fijaTexto(m_cmbAño, QString::number(hoy.year()));
    });
    platform::SkipOnError(lcLookup(), "Calendar date", [&] {
        const auto fecha = platform::DateFromText(Buscar);
        if (!fecha || platform::Trim(Buscar).size() != 10)
            return;
        ArmarAlmanaque(fecha->month(), fecha->year());
        m_txt->setText(fecha->toString(QStringLiteral("dd/MM/yyyy")));
        Seleccionar(IndCaption(QString::number(fecha->day())), false);
        fijaTexto(m_cmbMes, NombreMes(fecha->month()));
        fijaTexto(m_cmbAño, QString::number(fecha->year()));
    });
    platform::SkipOnError(lcLookup(), "Calendar focus", [&] { m_txt->setFocus(); });
    m_enCalendario = false;
}

void BusquedaCodigo::CargarMesAño()
{
    aseguraCalendario();
    for (int m = 1; m <= 12; ++m)
        m_cmbMes->addItem(NombreMes(m));
    const QDate hoy = QDate::currentDate();
    fijaTexto(m_cmbMes, NombreMes(hoy.month()));
    for (int a = 1930; a <= 2049; ++a)
        m_cmbAño->addItem(QString::number(a));
    fijaTexto(m_cmbAño, QString::number(hoy.year()));
}

void BusquedaCodigo::colorDia(int indice, const QColor &color)
{
    QToolButton *b = m_optDia[size_t(indice)];
    if (b->property(kColorDia).value<QColor>() == color && b->property(kColorDia).isValid())
        return;
    b->setProperty(kColorDia, color);
    b->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

QColor BusquedaCodigo::colorDeDia(int indice) const
{
    return m_optDia[size_t(indice)]->property(kColorDia).value<QColor>();
}

void BusquedaCodigo::ArmarAlmanaque(int Mes, int año)
{
    aseguraCalendario();
    int desplazamiento = ColumnaPrimerDia(Mes, año);
    int dias = 0;
    // A month that cannot be read counts no day: every cell shows "." and nothing is chosen.
    if (desplazamiento < 0) {
        qCWarning(lcLookup) << "No month to lay out for" << Mes << año;
        desplazamiento = 0;
    } else {
        dias = CantidadDeDiasDelmes(Mes, año);
    }
    m_clickDia = false;
    m_grupoDias->setExclusive(false);
    for (int i = 0; i < 42; ++i) {
        QToolButton *b = m_optDia[size_t(i)];
        if (i >= desplazamiento && i <= desplazamiento + dias - 1) {
            const int dia = i - desplazamiento + 1;
            b->setText(QString::number(dia));
            b->setEnabled(true);
            const int semana = QDate(año, Mes, dia).dayOfWeek();
            colorDia(i, semana >= 6 ? QColor(255, 0, 0) : QColor(0, 0, 255));
        } else {
            b->setText(QStringLiteral("."));
            b->setEnabled(false);
            colorDia(i, QColor(0, 0, 0));
        }
        b->setChecked(false);
    }
    m_grupoDias->setExclusive(true);
    m_clickDia = true;
}

void BusquedaCodigo::Seleccionar(double DIA, bool Asignar)
{
    aseguraCalendario();
    const int indice = int(platform::RoundHalfEven(DIA));
    if (indice < 0 || indice > 41)
        platform::VbError::raise(platform::vbErrSubscriptOutOfRange,
                                 QStringLiteral("BusquedaCodigo"));
    for (int i = 0; i < 42; ++i)
        if (m_optDia[size_t(i)]->text() == QLatin1String("."))
            colorDia(i, QColor(0, 0, 0));
    if (Asignar) {
        const QColor c = colorDeDia(indice);
        if (c == QColor(255, 0, 0))
            colorDia(indice, QColor(0, 0, 255));
        else if (c == QColor(0, 0, 255))
            colorDia(indice, QColor(255, 0, 0));
    }
    m_clickDia = false;
    m_optDia[size_t(indice)]->setChecked(true);
    m_clickDia = true;
}

int BusquedaCodigo::IndCaption(const QString &Caption) const
{
    aseguraCalendario();
    for (int i = 0; i < 42; ++i)
        if (m_optDia[size_t(i)]->text().compare(Caption, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

QString BusquedaCodigo::NombreMes(int numero) const
{
    return NombreDeMes(numero);
}

int BusquedaCodigo::Nromes(const QString &nombre) const
{
    return NumeroDeMes(nombre.trimmed());
}

int BusquedaCodigo::CantidadDeDiasDelmes(int Mes, int año) const
{
    return DiasDelMes(Mes, año);
}

QString BusquedaCodigo::textoDia(int indice) const
{
    const QString caption = m_optDia[size_t(indice)]->text().remove(u' ');
    const QString dia = QStringLiteral("%1").arg(caption.toInt(), 2, 10, QLatin1Char('0'));
    const int mes = Nromes(m_cmbMes->currentText().remove(u' '));
    return dia + u'/' + QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0')) + u'/'
        + m_cmbAño->currentText().remove(u' ');
}

void BusquedaCodigo::clickDia(int indice)
{
    if (!m_clickDia)
        return;
    m_txt->setText(textoDia(indice));
    Seleccionar(IndCaption(m_optDia[size_t(indice)]->text()), false);
}

void BusquedaCodigo::dobleClickDia(int indice)
{
    m_txt->setText(textoDia(indice));
    ObtieneCodigo(false);
}

void BusquedaCodigo::ClsDatosOk(QLineEdit *Textos, int &KeyAscii)
{
    if (!Textos
        || Textos->property(suite::UtilForm::PropTag)
                .toString()
                .compare(QLatin1String("FECHA"), Qt::CaseInsensitive)
            != 0)
        return;
    const TextoConCursor r = MascaraFecha(Textos->text(), Textos->cursorPosition(),
                                          platform::LimiteTecleo(Textos), KeyAscii);
    Textos->setText(r.texto);
    Textos->setCursorPosition(r.cursor);
    KeyAscii = 0;
}

} // namespace lookup
