#include "widgets/WindowPlace.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QWidget>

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

// True when the window's title bar, at that place, would lie on a screen
// that is there now: a place on a screen since unplugged is not taken back.
bool OnAScreen(const QPoint &position, const QSize &size)
{
    const QRect titleBar(position, QSize(size.width(), 24));
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(titleBar))
            return true;
    return false;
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
    const QStringList parts = QString::fromLatin1(text).split(QLatin1Char(' '));
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int n = 0; n < 4; ++n) {
        bool ok = false;
        values[n] = parts[n].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return WindowPlace{QPoint(values[0], values[1]), QSize(values[2], values[3])};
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
    const std::optional<WindowPlace> kept = ReadWindowPlace(platform.settings->value(key));
    window->resize(kept ? kept->size.expandedTo(usual) : usual);
    if (kept && OnAScreen(kept->position, window->size())) {
        window->move(kept->position);
    } else {
        QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    window->installEventFilter(new PlaceKeeper(window, platform.settings, key));
}

} // namespace kbz::widgets
