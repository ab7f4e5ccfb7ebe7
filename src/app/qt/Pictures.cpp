/*
 * Paints the program's pictures with QPainter onto transparent pixmaps. The emblem is laid out in
 * fractions of the requested size. Each button picture is drawn in 32-unit coordinates, and
 * ButtonPixmap scales these to the pixmap size. ButtonIcon gathers several sizes of one picture
 * into a QIcon.
 */
#include "app/qt/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

const QColor kNavy(0, 0, 128);
const QColor kBrass(184, 134, 11);
const QColor kWood(139, 90, 43);

QPixmap Blank(int size)
{
    // A new QPixmap's content is undefined, so it is filled transparent to keep the background
    // showing around the shapes.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

} // namespace

QPixmap EmblemPixmap(int size)
{
    QPixmap pm = Blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Every length is a fraction of s. At size 64 the disc radius is 30.08 and the ring pen 2.56.
    const qreal s = size;
    const QPointF c(s / 2, s / 2);

    // Navy disc with a brass ring.
    p.setPen(QPen(kBrass, s * 0.04));
    p.setBrush(kNavy);
    // Radius 0.47 plus half the 0.04 pen reaches 0.49 of the size, just inside the pixmap edge.
    p.drawEllipse(c, s * 0.47, s * 0.47);

    // Eight spokes ending in handles beyond the rim.
    p.setPen(QPen(kWood, s * 0.05, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < 8; ++k) {
        // Steps of 45 degrees; with y pointing down, k = 2 points straight down.
        const qreal a = k * M_PI / 4;
        const QPointF dir(qCos(a), qSin(a));
        // The spokes are drawn first so the rim and hub drawn later lie over them.
        p.drawLine(c + dir * (s * 0.08), c + dir * (s * 0.40));
    }
    // With no pen the handles are plain wood dots at the spokes' outer ends.
    p.setPen(Qt::NoPen);
    p.setBrush(kWood);
    for (int k = 0; k < 8; ++k) {
        const qreal a = k * M_PI / 4;
        const QPointF dir(qCos(a), qSin(a));
        p.drawEllipse(c + dir * (s * 0.40), s * 0.04, s * 0.04);
    }
    // The rim and the hub.
    p.setBrush(Qt::NoBrush);
    // Without a brush the rim covers only its ring, leaving the spokes inside visible.
    p.setPen(QPen(kWood, s * 0.06));
    p.drawEllipse(c, s * 0.28, s * 0.28);
    p.setPen(QPen(kBrass, s * 0.02));
    p.setBrush(kBrass);
    // The brass hub's radius equals the spokes' inner end, so it hides where they start.
    p.drawEllipse(c, s * 0.08, s * 0.08);
    p.setBrush(kNavy);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, s * 0.03, s * 0.03);
    return pm;
}

namespace {

// Each picture is drawn on a 32 x 32 grid.
void DrawBrowse(QPainter &p)
{
    // A small tree of three rows and a magnifying glass.
    p.setPen(QPen(Qt::darkGray, 1.5));
    // The branches end at y 14 and 22, the middles of the lower two boxes (11 + 3 and 19 + 3).
    p.drawLine(QPointF(6, 7), QPointF(6, 22));
    p.drawLine(QPointF(6, 14), QPointF(11, 14));
    p.drawLine(QPointF(6, 22), QPointF(11, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 0));
    p.drawRect(QRectF(3, 3, 7, 6));
    p.setBrush(QColor(255, 200, 0));
    p.drawRect(QRectF(11, 11, 7, 6));
    p.setBrush(QColor(220, 0, 0));
    p.drawRect(QRectF(11, 19, 7, 6));
    p.setPen(QPen(kNavy, 3, Qt::SolidLine, Qt::RoundCap));
    // A translucent lens lets the tree show through where the glass overlaps it.
    p.setBrush(QColor(200, 230, 255, 180));
    p.drawEllipse(QPointF(21, 17), 6, 6);
    p.drawLine(QPointF(25.5, 21.5), QPointF(30, 26));
}

void DrawQueries(QPainter &p)
{
    p.setPen(QPen(kNavy, 2));
    p.setBrush(QColor(255, 255, 210));
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(3, 3, 26, 20), 6, 6);
    QPolygonF tail;
    tail << QPointF(9, 22) << QPointF(7, 30) << QPointF(16, 22);
    bubble.addPolygon(tail);
    // simplified() merges the tail and the rounded box into one outline, so no pen line crosses
    // where they join.
    p.drawPath(bubble.simplified());
    QFont f(QStringLiteral("Serif"));
    // A pixel size in grid units makes the mark scale with the painter like the shapes.
    f.setPixelSize(17);
    f.setBold(true);
    p.setFont(f);
    // The mark is centred in the bubble's body, not its tail.
    p.drawText(QRectF(3, 3, 26, 20), Qt::AlignCenter, QStringLiteral("?"));
}

void DrawEdit(QPainter &p)
{
    // Lined paper with a pencil across it.
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 3, 19, 25));
    p.setPen(QPen(QColor(120, 150, 220), 1));
    // Four ruled lines, at y 9, 14, 19 and 24.
    for (int y = 9; y <= 24; y += 5)
        p.drawLine(QPointF(7, y), QPointF(20, y));
    // save and restore keep the pencil's own frame from affecting the scale set in ButtonPixmap.
    p.save();
    p.translate(22, 18);
    // In the pencil's frame the body runs from -10 to 8 along x, the eraser from 8 to 11, and the
    // point to -15, toward the paper.
    p.rotate(-45);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(250, 200, 40));
    p.drawRect(QRectF(-10, -2.5, 18, 5));
    p.setBrush(QColor(240, 150, 150));
    p.drawRect(QRectF(8, -2.5, 3, 5));
    QPolygonF tip;
    tip << QPointF(-10, -2.5) << QPointF(-15, 0) << QPointF(-10, 2.5);
    p.setBrush(QColor(240, 220, 180));
    p.drawPolygon(tip);
    p.restore();
}

void DrawPrint(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    // The printer body drawn next hides this sheet's lower part; the sheet drawn after it lies in
    // front.
    p.drawRect(QRectF(9, 3, 14, 10)); // paper in
    p.setBrush(QColor(160, 160, 170));
    p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 19, 16, 10)); // paper out
    p.setPen(QPen(Qt::darkGray, 1));
    p.drawLine(QPointF(11, 23), QPointF(21, 23));
    p.drawLine(QPointF(11, 26), QPointF(19, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 180, 0));
    p.drawEllipse(QPointF(25, 15.5), 1.5, 1.5);
}

void DrawBackup(QPainter &p)
{
    // A floppy disk.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(40, 60, 140));
    QPolygonF body;
    // The body has its top-right corner cut off.
    body << QPointF(4, 4) << QPointF(25, 4) << QPointF(28, 7) << QPointF(28, 28) << QPointF(4, 28);
    p.drawPolygon(body);
    p.setBrush(QColor(200, 200, 205));
    p.drawRect(QRectF(9, 4, 13, 9));
    p.setBrush(QColor(40, 60, 140));
    p.drawRect(QRectF(17, 5.5, 3, 6));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 16, 18, 12));
    p.setPen(QPen(QColor(200, 0, 0), 1));
    p.drawLine(QPointF(9, 20), QPointF(23, 20));
    p.drawLine(QPointF(9, 24), QPointF(23, 24));
}

void DrawStatus(QPainter &p)
{
    // A bar chart.
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(4, 3), QPointF(4, 28));
    p.drawLine(QPointF(4, 28), QPointF(29, 28));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0, 160, 0));
    // Each bar's top plus its height is 28, so all stand on the axis.
    p.drawRect(QRectF(7, 12, 5, 16));
    p.setBrush(QColor(230, 180, 0));
    p.drawRect(QRectF(14, 18, 5, 10));
    p.setBrush(QColor(210, 0, 0));
    p.drawRect(QRectF(21, 6, 5, 22));
}

void DrawExit(QPainter &p)
{
    // An open door with an arrow leaving through it.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(90, 60, 30));
    p.drawRect(QRectF(4, 3, 14, 26));
    p.setBrush(QColor(190, 140, 80));
    QPolygonF door;
    // The panel's right edge runs past the frame to y 31, so the door looks swung open.
    door << QPointF(4, 3) << QPointF(12, 6) << QPointF(12, 31) << QPointF(4, 29);
    p.drawPolygon(door);
    p.setPen(QPen(QColor(200, 0, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(15, 16), QPointF(28, 16));
    p.drawLine(QPointF(23, 11), QPointF(28, 16));
    p.drawLine(QPointF(23, 21), QPointF(28, 16));
}

void DrawOk(QPainter &p)
{
    p.setPen(QPen(QColor(0, 150, 0), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPolygonF tick;
    tick << QPointF(6, 17) << QPointF(13, 25) << QPointF(27, 7);
    p.drawPolyline(tick);
}

QPixmap ButtonPixmap(ButtonPicture which, int size)
{
    QPixmap pm = Blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Size 16 gives a factor of 0.5, so a 2-unit pen draws 1 pixel wide.
    p.scale(size / 32.0, size / 32.0);
    // A value outside the enum matches no case and leaves the pixmap blank.
    switch (which) {
    case ButtonPicture::Browse:
        DrawBrowse(p);
        break;
    case ButtonPicture::Queries:
        DrawQueries(p);
        break;
    case ButtonPicture::Edit:
        DrawEdit(p);
        break;
    case ButtonPicture::Print:
        DrawPrint(p);
        break;
    case ButtonPicture::Backup:
        DrawBackup(p);
        break;
    case ButtonPicture::Status:
        DrawStatus(p);
        break;
    case ButtonPicture::Exit:
        DrawExit(p);
        break;
    case ButtonPicture::Ok:
        DrawOk(p);
        break;
    }
    return pm;
}

} // namespace

QIcon ButtonIcon(ButtonPicture which)
{
    QIcon icon;
    // QIcon picks the stored pixmap that best fits the size asked for, so a 24 px button gets a
    // picture drawn at 24 rather than a rescaled one.
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(ButtonPixmap(which, size));
    return icon;
}
