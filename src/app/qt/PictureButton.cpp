/*
 * Draws a push button whose picture sits centred above its caption instead of beside it. sizeHint
 * stacks the two sizes and lets the style add its frame. paintEvent has the style draw only the
 * bevel and focus, then paints the picture and the caption itself.
 */
#include "app/qt/PictureButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace {
constexpr int kGap = 2; // between picture and caption
constexpr int kPictureSize = 24;
} // namespace

PictureButton::PictureButton(const QIcon &icon, const QString &caption, QWidget *parent)
    : QPushButton(icon, caption, parent)
{
    // Every picture is drawn at 24 x 24, whatever sizes the icon holds.
    setIconSize(QSize(kPictureSize, kPictureSize));
}

QSize PictureButton::sizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    // For a caption 40 px wide and a 16 px font: width max(24, 40) + 8 = 48, height 24 + 2 + 16 =
    // 42.
    const QSize contents(std::max(iconSize().width(), metrics.horizontalAdvance(text())) + 8,
                         iconSize().height() + kGap + metrics.height());
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, this);
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the frame and the focus; the picture and the caption
    // are placed here, one above the other.
    QStyleOptionButton frame = option;
    // Without clearing text and icon, the style would also draw them side by side under the
    // stacked ones.
    frame.text.clear();
    frame.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, frame);

    QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Moves the contents by the style's pressed offset so they travel with the bevel.
    if (isDown() || isChecked())
        contents.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    const int textHeight = fontMetrics().height();
    // Centres the stack vertically: with contents 50 high and a stack of 42, it starts 4 px below
    // the top.
    const int top = contents.top() + (contents.height() - (iconSize().height() + kGap + textHeight)) / 2;

    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QRect pictureRect(contents.center().x() - iconSize().width() / 2 + 1, top, iconSize().width(),
                            iconSize().height());
    icon().paint(&painter, pictureRect, Qt::AlignCenter, mode);

    const QRect captionRect(contents.left(), top + iconSize().height() + kGap, contents.width(), textHeight);
    // A '&' in the caption underlines the next letter rather than showing itself.
    painter.drawItemText(captionRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text(),
                         QPalette::ButtonText);
}
