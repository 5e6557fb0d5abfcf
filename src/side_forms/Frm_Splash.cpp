#include "Frm_Splash.h"

#include "rules/KXDLL.h"
#include "startup/UtilVentanas.h"
#include "suite/ArchivoIni.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>

namespace side_forms {

QString NombreProducto()
{
    return suite::archivoIni().LeeValorIni(QStringLiteral("kx000pr.ini"),
                                           QStringLiteral("Producto"), QStringLiteral("Nombre"),
                                           QStringLiteral("Plan General de Cuentas"));
}

QString TextoVersion()
{
    // The rule class's version is empty unless a caller of the suite sets it, which no
    // window of this program does: "Versión " then named no version at all, so the
    // program's own stands in for it.
    return QStringLiteral("Versión ")
        + (rules::gProductVersion.isEmpty() ? QCoreApplication::applicationVersion()
                                            : rules::gProductVersion);
}

namespace {

QLabel *nombreProducto(QWidget *padre, Qt::Alignment alineacion)
{
    auto *l = new QLabel(NombreProducto(), padre);
    l->setObjectName(QStringLiteral("lblProductName"));
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSize(18);
    f.setBold(true);
    f.setItalic(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    l->setAlignment(alineacion | Qt::AlignVCenter);
    l->setWordWrap(true);
    return l;
}

QLabel *version(QWidget *padre)
{
    auto *l = new QLabel(TextoVersion(), padre);
    l->setObjectName(QStringLiteral("lblVersion"));
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(12);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("background: transparent;"));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel *imagen(QWidget *padre, int alto)
{
    auto *l = new QLabel(padre);
    l->setObjectName(QStringLiteral("Image1"));
    l->setPixmap(startup::IconoPrograma().scaled(alto, alto, Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation));
    l->setStyleSheet(QStringLiteral("background: transparent;"));
    return l;
}

} // namespace

Frm_Splash::Frm_Splash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Frm_Splash"));
    lblProductName = nombreProducto(this, Qt::AlignLeft);
    lblVersion = version(this);
    Image1 = imagen(this, fontMetrics().height() * 7);
    auto *g = new QGridLayout(this);
    g->setContentsMargins(fontMetrics().height(), fontMetrics().height(), fontMetrics().height(),
                          fontMetrics().height());
    g->addWidget(lblProductName, 0, 0, 1, 2);
    g->addWidget(lblVersion, 1, 1, Qt::AlignRight | Qt::AlignTop);
    g->addWidget(Image1, 1, 0, 2, 1, Qt::AlignLeft | Qt::AlignBottom);
    g->setColumnStretch(1, 1);
    resize(AnchoTexto(this, 82), fontMetrics().height() * 14);
    m_pintor.AsignaFormulario(this);
    for (int c = 0; c < 3; ++c) {
        m_pintor.PrimerColor(c, c == 2 ? 255 : 0);
        m_pintor.SegundoColor(c, c == 0 ? 255 : 240);
    }
    m_pintor.TipoDegradado(0);
    Centra(this);
}

void Frm_Splash::paintEvent(QPaintEvent *)
{
    m_pintor.PintaDegradado();
}

void Frm_Splash::mousePressEvent(QMouseEvent *)
{
    close();
}

void Frm_Splash::keyPressEvent(QKeyEvent *)
{
    close();
}

} // namespace side_forms
