#include "widgets/WindowPlace.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace kbz::widgets {

namespace {

// Keeps the window's place each time it is hidden: a dialog hides as it
// closes, whichever button or key closes it.
class PlaceKeeper final : public QObject {
public:
    PlaceKeeper(QWidget *window, platform::Settings *settings, QString key)
        : QObject(window), window_(window), settings_(settings), key_(std::move(key))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::Hide && !event->spontaneous())
            settings_->setValue(key_, WindowPlaceText({window_->pos(), window_->size()}));
        return false;
    }

private:
    QWidget *window_;
    platform::Settings *settings_;
    QString key_;
};

// The strip along the top of a window frame that the user takes hold of to
// move the window: a kept place counts only while enough of it is on a
// screen to be grabbed.
constexpr qint64 kTitleBarHeight = 24;
constexpr qint64 kTitleBarGrip = 100;

// The part of a span [from, from + length) that lies within [lo, hi), in
// wide arithmetic: a kept place comes from the settings, which anyone may
// have edited.
qint64 Overlap(qint64 from, qint64 length, qint64 lo, qint64 hi)
{
    return std::max<qint64>(0, std::min(from + length, hi) - std::max(from, lo));
}

// How much of the title bar of a frame of that width, at that place, lies
// on the area: the width on it if the whole strip's height is, else none.
qint64 TitleBarOn(const QRect &area, const QPoint &position, qint64 width)
{
    const qint64 top = position.y();
    if (top < area.top() || top + kTitleBarHeight > qint64(area.top()) + area.height())
        return 0;
    return Overlap(position.x(), width, area.left(), qint64(area.left()) + area.width());
}

// The screen that holds most of the kept title bar, if any holds some of it.
QScreen *ScreenHolding(const QPoint &position, qint64 width)
{
    QScreen *best = nullptr;
    qint64 most = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const qint64 across = Overlap(position.x(), width, area.left(), qint64(area.left()) + area.width());
        const qint64 down = Overlap(position.y(), kTitleBarHeight, area.top(), qint64(area.top()) + area.height());
        if (across * down > most) {
            most = across * down;
            best = screen;
        }
    }
    return best;
}

// A frame edge put back within [lo, hi - length] where it fits, else at lo:
// the top-left, and with it the title bar's grip, stays on the screen.
int Within(qint64 edge, qint64 length, qint64 lo, qint64 hi)
{
    return int(std::max(lo, std::min(edge, hi - length)));
}

// Sizes and places the window, laid out at its usual size, as it was kept,
// as far as the screens there now allow; else at its usual size in the
// middle of its screen.
void PutInPlace(QWidget *window, const QSize &usual, const std::optional<WindowPlace> &kept)
{
    // The frame adds the title bar and borders around the window's own
    // size, where the window system has told it already.
    const QSize frameExtra = window->frameGeometry().size() - window->size();

    // A window left on a screen since unplugged opens on the screen it was
    // opened from, and no larger than that screen has room for: a window
    // enlarged on a large monitor would otherwise open on a small one with
    // its title bar and its buttons out of reach.
    QScreen *screen = kept ? ScreenHolding(kept->position, qint64(kept->size.width()) + frameExtra.width()) : nullptr;
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = kept ? kept->size.boundedTo(area.size() - frameExtra).expandedTo(usual) : usual;
    window->resize(size);

    const qint64 frameWidth = qint64(size.width()) + frameExtra.width();
    const qint64 frameHeight = qint64(size.height()) + frameExtra.height();
    if (kept && TitleBarOn(area, kept->position, frameWidth) >= std::min(kTitleBarGrip, frameWidth)) {
        window->move(kept->position);
        return;
    }
    // Centred; and a frame larger than the screen goes to the screen's top
    // left rather than above and left of it.
    const qint64 right = qint64(area.left()) + area.width();
    const qint64 bottom = qint64(area.top()) + area.height();
    const qint64 left = qint64(area.left()) + (qint64(area.width()) - frameWidth) / 2;
    const qint64 top = qint64(area.top()) + (qint64(area.height()) - frameHeight) / 2;
    window->move(Within(left, frameWidth, area.left(), right), Within(top, frameHeight, area.top(), bottom));
}

} // namespace

QString WindowPlaceKey(const QWidget *window, const std::string &user)
{
    // A key part may not hold the separators of a settings key.
    QString who = QString::fromStdString(user);
    who.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (who.isEmpty())
        who = QStringLiteral("_");
    return QStringLiteral("windows/%1/%2").arg(who, window->objectName());
}

QByteArray WindowPlaceText(const WindowPlace &place)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(place.position.x())
        .arg(place.position.y())
        .arg(place.size.width())
        .arg(place.size.height())
        .toLatin1();
}

std::optional<WindowPlace> ReadWindowPlace(const QByteArray &text)
{
    // Past these a place is no screen's, however many are joined: such a
    // text was not written by a window closing, and taking it would open a
    // window nobody could reach or one larger than any display.
    constexpr qint64 kFarthest = 100000;
    constexpr qint64 kLargest = 100000;
    const QStringList parts = QString::fromLatin1(text).split(QLatin1Char(' '));
    if (parts.size() != 4)
        return std::nullopt;
    qint64 values[4];
    for (int n = 0; n < 4; ++n) {
        bool ok = false;
        values[n] = parts[n].toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    for (int n = 0; n < 2; ++n)
        if (values[n] < -kFarthest || values[n] > kFarthest)
            return std::nullopt;
    for (int n = 2; n < 4; ++n)
        if (values[n] <= 0 || values[n] > kLargest)
            return std::nullopt;
    return WindowPlace{QPoint(int(values[0]), int(values[1])), QSize(int(values[2]), int(values[3]))};
}

void MakeResizable(QWidget *window, const platform::Platform &platform, const std::string &user)
{
    const QSize usual = window->size();
    // Set from nothing, so that the window's layout takes it as the window's
    // own minimum: a minimum equal to the one the layout last set would count
    // as the layout's, which it lowers again when its contents allow.
    window->setMinimumSize(0, 0);
    window->setMinimumSize(usual);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->setSizeGripEnabled(true);

    const QString key = WindowPlaceKey(window, user);
    PutInPlace(window, usual, ReadWindowPlace(platform.settings->value(key)));
    window->installEventFilter(new PlaceKeeper(window, platform.settings, key));
}

} // namespace kbz::widgets
