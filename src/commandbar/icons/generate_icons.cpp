// Draws the command bar's built-in icons as 64 x 64 PNG files in the current folder, each
// with its pixels beside it (".rgba"), the form the program reads.
// Built by hand when the pictures change:
//   g++ -std=c++20 -fPIC generate_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o gen
//   QT_QPA_PLATFORM=offscreen ./gen
// The pictures are white line drawings with one colour accent, on a transparent ground,
// drawn on a 24-unit grid.

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace {

// kLinea is the near-white default stroke colour; the other five are the single-colour accents.
const QColor kLinea(245, 245, 245);
const QColor kVerde(76, 196, 110);
const QColor kRojo(236, 88, 80);
const QColor kAzul(88, 166, 255);
const QColor kAmbar(255, 184, 64);
const QColor kVioleta(180, 140, 255);

// The default pen is 1.7 grid units wide. Round caps make a 0.1-unit line show as a dot, which the
// caja and unidadnegocio drawings use.
QPen Trazo(const QColor &c = kLinea, double ancho = 1.7)
{
    return QPen(c, ancho, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Guarda(const char *nombre, const std::function<void(QPainter &)> &dibujo)
{
    // Every icon starts as a fully transparent 64 x 64 premultiplied ARGB image.
    QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling by 64/24 (about 2.667) lets every drawing use the 24-unit grid. A 1.7 pen therefore
    // becomes about 4.5 pixels wide.
    p.scale(64.0 / 24.0, 64.0 / 24.0);
    p.setBrush(Qt::NoBrush);
    // Each drawing starts with no brush and the default pen. A lambda that changes them must set
    // them back before strokes that expect the defaults.
    p.setPen(Trazo());
    dibujo(p);
    p.end();
    img.save(QString::fromLatin1(nombre) + QStringLiteral(".png"));
    // The program ships the pixels as the PNG reads back, R G B A a byte each, row by
    // row: nothing to decode at start-up.
    const QImage leido = QImage(QString::fromLatin1(nombre) + QStringLiteral(".png"))
                             .convertToFormat(QImage::Format_RGBA8888);
    QFile pixeles(QString::fromLatin1(nombre) + QStringLiteral(".rgba"));
    // If the .rgba file cannot be opened, it is skipped. Otherwise each of the 64 rows contributes
    // width x 4 = 256 bytes, 16384 bytes in all, written row by row from constScanLine so no line
    // padding is included.
    if (pixeles.open(QIODevice::WriteOnly))
        for (int y = 0; y < leido.height(); ++y)
            pixeles.write(reinterpret_cast<const char *>(leido.constScanLine(y)),
                          leido.width() * 4);
}

// A sheet of paper with a folded corner.
void Hoja(QPainter &p)
{
    // The outline cuts the top-right corner from (14, 2.5) to (19, 7.5), and the polyline adds the
    // fold's inner edges.
    QPainterPath h;
    h.moveTo(5, 2.5);
    h.lineTo(14, 2.5);
    h.lineTo(19, 7.5);
    h.lineTo(19, 21.5);
    h.lineTo(5, 21.5);
    h.closeSubpath();
    p.drawPath(h);
    p.drawPolyline(QPolygonF({QPointF(14, 2.5), QPointF(14, 7.5), QPointF(19, 7.5)}));
}

// Draws a filled disc of radius r with a white plus whose arms reach half the radius each way; r =
// 5 gives arms 5 units long end to end.
void Mas(QPainter &p, QPointF c, double r, const QColor &color)
{
    // The painter is left with no brush and a white 1.5 pen, so callers draw this badge last.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(Trazo(QColor(255, 255, 255), 1.5));
    p.drawLine(QPointF(c.x() - r * 0.5, c.y()), QPointF(c.x() + r * 0.5, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r * 0.5), QPointF(c.x(), c.y() + r * 0.5));
}

// Four quadratic curves, each with its control point at the centre, form a four-pointed star with
// concave sides and tips r from the centre. The painter is left with no pen and a filled brush.
void Estrella(QPainter &p, QPointF c, double r, const QColor &color)
{
    QPainterPath s;
    s.moveTo(c.x(), c.y() - r);
    s.quadTo(c.x(), c.y(), c.x() + r, c.y());
    s.quadTo(c.x(), c.y(), c.x(), c.y() + r);
    s.quadTo(c.x(), c.y(), c.x() - r, c.y());
    s.quadTo(c.x(), c.y(), c.x(), c.y() - r);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(s);
}

} // namespace

int main(int argc, char **argv)
{
    // A GUI application object exists before any painting; the build note runs the program on the
    // offscreen platform.
    QGuiApplication app(argc, argv);

    // Each Guarda call writes <name>.png and <name>.rgba in the current folder.
    Guarda("nuevo", [](QPainter &p) {
        // The sheet is drawn 1.5 units to the left to make room for the badge, and the shift is
        // undone before the badge is drawn.
        p.translate(-1.5, 0);
        Hoja(p);
        p.translate(1.5, 0);
        Mas(p, QPointF(17.5, 17), 5, kVerde);
    });
    Guarda("borrar", [](QPainter &p) {
        p.drawLine(QPointF(3.5, 6), QPointF(20.5, 6));
        // Only the lid handle uses the red accent; the pen is reset before the bin body.
        p.setPen(Trazo(kRojo));
        p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(9, 3), QPointF(15, 3), QPointF(15, 6)}));
        p.setPen(Trazo());
        QPainterPath t;
        t.moveTo(5.5, 6);
        t.lineTo(6.8, 20.5);
        t.lineTo(17.2, 20.5);
        t.lineTo(18.5, 6);
        p.drawPath(t);
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
    });
    Guarda("reporte", [](QPainter &p) {
        Hoja(p);
        p.setPen(Trazo(kAzul, 2));
        p.drawLine(QPointF(8.5, 18), QPointF(8.5, 14));
        p.drawLine(QPointF(12, 18), QPointF(12, 11));
        p.drawLine(QPointF(15.5, 18), QPointF(15.5, 13));
    });
    Guarda("consultar", [](QPainter &p) {
        p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
        p.setPen(Trazo(kAzul, 2.6));
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
        // The translucent arc is a lens highlight. Qt angles are in sixteenths of a degree, so it
        // runs from 100° for 70°.
        p.setPen(Trazo(QColor(255, 255, 255, 150), 1.2));
        p.drawArc(QRectF(6, 6, 8, 8), 100 * 16, 70 * 16);
    });
    Guarda("planilla", [](QPainter &p) {
        // The green header band is filled first so the grid outline is stroked over it.
        p.setPen(Qt::NoPen);
        p.setBrush(kVerde);
        p.drawRoundedRect(QRectF(3, 4, 18, 4.5), 1.5, 1.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(Trazo());
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 1.5, 1.5);
        p.drawLine(QPointF(3, 12.5), QPointF(21, 12.5));
        p.drawLine(QPointF(3, 16.3), QPointF(21, 16.3));
        p.drawLine(QPointF(9, 8.5), QPointF(9, 20));
        p.drawLine(QPointF(15, 8.5), QPointF(15, 20));
    });
    Guarda("cancelar", [](QPainter &p) {
        p.setPen(Trazo(kAmbar, 1.9));
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.setPen(Trazo(kLinea, 1.9));
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
    });
    Guarda("grabar", [](QPainter &p) {
        QPainterPath d;
        d.moveTo(4, 3.5);
        d.lineTo(17, 3.5);
        d.lineTo(20.5, 7);
        d.lineTo(20.5, 20.5);
        d.lineTo(4, 20.5);
        d.closeSubpath();
        p.drawPath(d);
        p.setPen(Qt::NoPen);
        p.setBrush(kAzul);
        p.drawRect(QRectF(8, 3.5, 8, 5));
        p.setBrush(Qt::NoBrush);
        p.setPen(Trazo());
        p.drawRoundedRect(QRectF(7.5, 13, 9.5, 7.5), 0.8, 0.8);
    });
    Guarda("cerrar", [](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(13, 7), QPointF(13, 3.5), QPointF(4, 3.5),
                                  QPointF(4, 20.5), QPointF(13, 20.5), QPointF(13, 17)}));
        // The exit arrow is drawn in red at width 2, on top of the open door frame.
        p.setPen(Trazo(kRojo, 2));
        p.drawLine(QPointF(9, 12), QPointF(21, 12));
        p.drawPolyline(QPolygonF({QPointF(17, 8), QPointF(21, 12), QPointF(17, 16)}));
    });
    Guarda("cliente", [](QPainter &p) {
        p.drawEllipse(QPointF(12, 8), 4, 4);
        QPainterPath c;
        c.moveTo(4, 21);
        c.cubicTo(4, 15, 8, 14, 12, 14);
        c.cubicTo(16, 14, 20, 15, 20, 21);
        p.drawPath(c);
        p.setPen(Qt::NoPen);
        p.setBrush(kAzul);
        p.drawEllipse(QPointF(19, 5), 2, 2);
    });
    Guarda("pedido", [](QPainter &p) {
        p.drawRoundedRect(QRectF(5, 4, 14, 17.5), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(kAmbar);
        p.drawRoundedRect(QRectF(8.5, 2.5, 7, 3.5), 1, 1);
        p.setBrush(Qt::NoBrush);
        p.setPen(Trazo(kVerde, 1.5));
        p.drawPolyline(QPolygonF({QPointF(8, 11), QPointF(9.3, 12.3), QPointF(11.5, 10)}));
        p.drawPolyline(QPolygonF({QPointF(8, 16), QPointF(9.3, 17.3), QPointF(11.5, 15)}));
        p.setPen(Trazo(kLinea, 1.5));
        p.drawLine(QPointF(13, 11.3), QPointF(16, 11.3));
        p.drawLine(QPointF(13, 16.3), QPointF(16, 16.3));
    });
    Guarda("remito", [](QPainter &p) {
        p.drawRect(QRectF(2.5, 6, 11.5, 10.5));
        p.drawPolyline(QPolygonF({QPointF(14, 9), QPointF(18, 9), QPointF(21.5, 12.5),
                                  QPointF(21.5, 16.5), QPointF(14, 16.5)}));
        p.setPen(Qt::NoPen);
        p.setBrush(kAmbar);
        p.drawEllipse(QPointF(7, 18), 2.3, 2.3);
        p.drawEllipse(QPointF(17.5, 18), 2.3, 2.3);
    });
    Guarda("caja", [](QPainter &p) {
        p.drawRoundedRect(QRectF(2.5, 6.5, 19, 11), 1.5, 1.5);
        p.setPen(Trazo(kVerde, 1.8));
        p.drawEllipse(QPointF(12, 12), 3, 3);
        p.setPen(Trazo(kLinea, 1.5));
        // These 0.1-unit lines render as dots through the round caps.
        p.drawLine(QPointF(5.5, 9.5), QPointF(5.5, 9.6));
        p.drawLine(QPointF(18.5, 14.5), QPointF(18.5, 14.6));
        p.drawLine(QPointF(4, 20), QPointF(20, 20));
    });
    Guarda("unidadnegocio", [](QPainter &p) {
        p.drawRect(QRectF(4, 3.5, 10, 17));
        p.drawPolyline(QPolygonF({QPointF(14, 9), QPointF(20, 9), QPointF(20, 20.5)}));
        p.drawLine(QPointF(2.5, 20.5), QPointF(21.5, 20.5));
        p.setPen(Trazo(kAzul, 1.6));
        // Window dots in three rows of two, plus two on the side wing, each drawn as a 0.1-unit
        // line.
        for (double y : {7.0, 11.0, 15.0}) {
            p.drawLine(QPointF(7, y), QPointF(7.1, y));
            p.drawLine(QPointF(11, y), QPointF(11.1, y));
        }
        p.drawLine(QPointF(17, 13), QPointF(17.1, 13));
        p.drawLine(QPointF(17, 16.5), QPointF(17.1, 16.5));
    });
    Guarda("importar", [](QPainter &p) {
        p.drawPolyline(QPolygonF(
            {QPointF(3.5, 14), QPointF(3.5, 20.5), QPointF(20.5, 20.5), QPointF(20.5, 14)}));
        p.setPen(Trazo(kVerde, 2));
        p.drawLine(QPointF(12, 3), QPointF(12, 15));
        p.drawPolyline(QPolygonF({QPointF(7.5, 10.5), QPointF(12, 15), QPointF(16.5, 10.5)}));
    });
    Guarda("procesaria", [](QPainter &p) {
        Estrella(p, QPointF(10, 13), 8, kVioleta);
        Estrella(p, QPointF(18.5, 5.5), 3.5, kLinea);
        Estrella(p, QPointF(18.5, 18.5), 2.5, kLinea);
    });
    Guarda("pantalla", [](QPainter &p) {
        p.drawRoundedRect(QRectF(2.5, 4, 19, 12.5), 1.5, 1.5);
        p.drawLine(QPointF(12, 16.5), QPointF(12, 20));
        p.drawLine(QPointF(7.5, 20.5), QPointF(16.5, 20.5));
        p.setPen(Qt::NoPen);
        // An alpha of 170 makes the screen area a translucent blue.
        p.setBrush(QColor(kAzul.red(), kAzul.green(), kAzul.blue(), 170));
        p.drawRect(QRectF(5, 6.5, 14, 7.5));
    });
    Guarda("impresora", [](QPainter &p) {
        p.drawPolyline(
            QPolygonF({QPointF(6.5, 9), QPointF(6.5, 3), QPointF(17.5, 3), QPointF(17.5, 9)}));
        p.drawRoundedRect(QRectF(2.5, 9, 19, 8.5), 1.5, 1.5);
        p.setBrush(QColor(40, 40, 40, 0));
        p.drawRect(QRectF(6.5, 14, 11, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(kVerde);
        p.drawEllipse(QPointF(18.3, 12), 1.1, 1.1);
    });
    Guarda("compartir", [](QPainter &p) {
        p.drawLine(QPointF(7, 12), QPointF(17, 6));
        p.drawLine(QPointF(7, 12), QPointF(17, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(kAzul);
        p.drawEllipse(QPointF(6, 12), 3, 3);
        p.setBrush(kLinea);
        p.drawEllipse(QPointF(18, 5.5), 3, 3);
        p.drawEllipse(QPointF(18, 18.5), 3, 3);
    });
    Guarda("ajustes", [](QPainter &p) {
        QPainterPath g;
        const int dientes = 8;
        // The gear is 16 arcs-as-chords, each spanning π/8 around angle kπ/8, alternating between
        // radius 9.3 (teeth) and 7.2 (gaps). For example, k = 0 spans -π/16 to π/16 at 9.3, and
        // the lines joining the radii form the tooth flanks.
        for (int k = 0; k < dientes * 2; ++k) {
            const double a0 = (k - 0.5) * M_PI / dientes;
            const double a1 = (k + 0.5) * M_PI / dientes;
            const double r = (k % 2 == 0) ? 9.3 : 7.2;
            const QPointF p0(12 + r * std::cos(a0), 12 + r * std::sin(a0));
            const QPointF p1(12 + r * std::cos(a1), 12 + r * std::sin(a1));
            // Only the first point starts the path; every later point continues it, so the outline
            // is one closed shape.
            if (k == 0)
                g.moveTo(p0);
            else
                g.lineTo(p0);
            g.lineTo(p1);
        }
        g.closeSubpath();
        p.drawPath(g);
        // The amber hub circle is stroked after the gear outline.
        p.setPen(Trazo(kAmbar, 1.8));
        p.drawEllipse(QPointF(12, 12), 3, 3);
    });
    return 0;
}
