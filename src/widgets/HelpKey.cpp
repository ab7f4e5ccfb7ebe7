#include "widgets/HelpKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace kbz::widgets {

namespace {

bool IsScreen(const QWidget *window)
{
    return window->objectName().startsWith(QLatin1String("frm"));
}

} // namespace

HelpKey::HelpKey(platform::Help *help) : help_(help)
{
    qApp->installEventFilter(this);
}

HelpKey::~HelpKey()
{
    qApp->removeEventFilter(this);
}

QString HelpKey::SectionOf(QWidget *widget)
{
    for (QWidget *window = widget ? widget->window() : nullptr; window;) {
        if (IsScreen(window))
            return window->objectName();
        QWidget *opener = window->parentWidget();
        window = opener ? opener->window() : nullptr;
    }
    return {};
}

bool HelpKey::eventFilter(QObject *watched, QEvent *event)
{
    // A key press reaches the window system's window before the widget with
    // the focus; it is taken at the widget, which knows its screen.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    QString section = SectionOf(static_cast<QWidget *>(watched));
    if (section.isEmpty())
        section = SectionOf(QApplication::activeWindow());
    help_->open(section);
    return true;
}

} // namespace kbz::widgets
