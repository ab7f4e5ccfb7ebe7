#pragma once
// F1 on any screen opens the user manual at that screen's section. One
// filter on the application sees every key press, so no screen carries code
// of its own for it: the section is the form name (the objectName) of the
// screen the key was pressed in, or, in a message box or a window of no form
// name, of the screen that opened it.

#include "platform/Platform.h"

#include <QObject>
#include <QString>

class QWidget;

namespace kbz::widgets {

class HelpKey final : public QObject {
public:
    // Filters the application's events while it lives.
    explicit HelpKey(platform::Help *help);
    ~HelpKey() override;

    // The form name of the screen a widget is in; empty when it is in none.
    static QString SectionOf(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    platform::Help *help_;
};

} // namespace kbz::widgets
