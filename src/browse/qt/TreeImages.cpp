#include "browse/qt/TreeImages.h"

#include "model/StatusRules.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kGreen(0, 128, 0);
const QColor kRed(192, 0, 0);
const QColor kDarkBlue(0, 0, 128);
const QColor kTeal(0, 128, 128);
const QColor kBookRed(200, 16, 16);
const QColor kBookSpine(128, 0, 0);
const QColor kPages(240, 236, 220);

// Every picture is laid out on a 32 x 32 grid; the painter scales it to the
// size asked for, and pen widths are chosen so that no line falls below one
// pixel at 16.

QPolygonF Octagon()
{
    // A regular octagon filling the grid, flat sides up, down and sideways.
    const qreal c = 16.0;
    const qreal r = 15.5 / qCos(M_PI / 8); // circumradius for an apothem of 15.5
    QPolygonF poly;
    for (int k = 0; k < 8; ++k) {
        const qreal a = M_PI / 8 + k * M_PI / 4;
        poly << QPointF(c + r * qCos(a), c + r * qSin(a));
    }
    return poly;
}

QFont LetterFont(qreal pixelSize)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(qRound(pixelSize));
    return font;
}

// White letters centred in a rectangle of the grid, drawn as a path so that
// they scale with the painter like everything else.
void DrawLetters(QPainter &p, const QRectF &box, const QString &letters, qreal pixelSize)
{
    QPainterPath path;
    // Laid out at four times the size and scaled down, so the outline is not
    // distorted by hinting for a tiny pixel size.
    const QFont font = LetterFont(pixelSize * 4);
    path.addText(0, 0, font, letters);
    const QRectF bounds = path.boundingRect();
    const qreal scale = 0.25;
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(scale, scale);
    t.translate(-bounds.center().x(), -bounds.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawPath(t.map(path));
}

void DrawOk(QPainter &p)
{
    p.setPen(QPen(kBlack, 2.2));
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(16, 16), 14.2, 14.2);
    QPainterPath tick;
    tick.moveTo(8.5, 16.5);
    tick.lineTo(13.5, 22.0);
    tick.lineTo(23.5, 9.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBlack, 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
}

// At small sizes the sign's inner ring is left out: it would eat the room the
// letters need to stay readable.
void DrawOctagon(QPainter &p, const QColor &fill, const QString &letters, qreal letterSize, bool small)
{
    p.setPen(QPen(fill.darker(150), 1.2));
    p.setBrush(fill);
    p.drawPolygon(Octagon());
    if (small) {
        DrawLetters(p, QRectF(2, 2, 28, 28), letters, letterSize * 1.25);
        return;
    }
    // A thin white ring inside the edge, as on a road sign.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kWhite, 1.3));
    QTransform inner;
    inner.translate(16, 16);
    inner.scale(0.84, 0.84);
    inner.translate(-16, -16);
    p.drawPolygon(inner.map(Octagon()));
    DrawLetters(p, QRectF(4, 4, 24, 24), letters, letterSize);
}

void DrawFramedSquare(QPainter &p, const QColor &fill, const QString &letter)
{
    p.setPen(QPen(fill.darker(160), 1.0));
    p.setBrush(fill);
    p.drawRect(QRectF(1.5, 1.5, 29, 29));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kWhite, 2.0));
    p.drawRect(QRectF(6, 6, 20, 20));
    DrawLetters(p, QRectF(6, 6, 20, 20), letter, 14);
}

void DrawBook(QPainter &p)
{
    // A closed book lying slightly turned: the cover, the page block showing
    // at the bottom and right, a darker spine and a clasp band.
    p.setPen(QPen(kBookSpine.darker(130), 1.0));
    p.setBrush(kPages);
    QPolygonF pages;
    pages << QPointF(9, 6) << QPointF(29, 4) << QPointF(30, 26) << QPointF(10, 29);
    p.drawPolygon(pages);
    p.setPen(QPen(QColor(170, 160, 140), 0.8));
    for (qreal d = 1.6; d < 4.5; d += 1.4)
        p.drawLine(QPointF(10 + d * 0.2, 29 - d), QPointF(29.6 - d * 0.1, 26 - d));
    p.setPen(QPen(kBookSpine.darker(130), 1.0));
    p.setBrush(kBookRed);
    QPolygonF cover;
    cover << QPointF(6, 4) << QPointF(27, 2) << QPointF(27.5, 22.5) << QPointF(7, 25.5);
    p.drawPolygon(cover);
    p.setBrush(kBookSpine);
    QPolygonF spine;
    spine << QPointF(2, 6) << QPointF(6, 4) << QPointF(7, 25.5) << QPointF(10, 29) << QPointF(3, 29.5);
    p.drawPolygon(spine);
    // A gold title label on the cover.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 190, 60));
    QPolygonF label;
    label << QPointF(11, 8.5) << QPointF(23, 7.4) << QPointF(23.2, 11.6) << QPointF(11.2, 12.8);
    p.drawPolygon(label);
}

} // namespace

QPixmap TreeImagePixmap(int image, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    if (image < 1 || image > 7)
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    const bool small = size < 24;
    switch (image) {
    case 1:
        DrawOk(p);
        break;
    case 2:
        DrawOctagon(p, kGreen, QStringLiteral("M"), 17, small);
        break;
    case 3:
        DrawOctagon(p, kRed, QStringLiteral("S"), 17, small);
        break;
    case 4:
        DrawOctagon(p, kDarkBlue, QStringLiteral("MP"), 13, small);
        break;
    case 5:
        DrawFramedSquare(p, kDarkBlue, QStringLiteral("M"));
        break;
    case 6:
        DrawFramedSquare(p, kTeal, QStringLiteral("S"));
        break;
    case 7:
        DrawBook(p);
        break;
    }
    return pm;
}

QIcon TreeImageIcon(int image)
{
    QIcon icon;
    for (int size : {16, 32}) {
        icon.addPixmap(TreeImagePixmap(image, size), QIcon::Normal);
        // The same drawing when the tree or the screen is disabled: a grey
        // icon would hide the status while the screen is busy.
        icon.addPixmap(TreeImagePixmap(image, size), QIcon::Disabled);
    }
    return icon;
}

QString TreeImageCaption(int image)
{
    switch (image) {
    case kbz::ImageOK:
        return QStringLiteral("Status OK");
    case kbz::ImageMaintOverdue:
        return QStringLiteral("Maintenance overdue");
    case kbz::ImageSurveyOverdue:
        return QStringLiteral("Survey overdue");
    case kbz::ImagePostponed:
        return QStringLiteral("Maintenance postponed");
    case kbz::ImageMainGroup:
        return QStringLiteral("Main group");
    case kbz::ImageSubGroup:
        return QStringLiteral("Sub group");
    case kbz::ImageDatabase:
        return QStringLiteral("Database");
    default:
        return {};
    }
}
