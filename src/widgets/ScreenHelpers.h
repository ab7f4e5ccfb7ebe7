#pragma once
// The small habits every screen shares, whatever its subsystem: how a label,
// a heading and a text box are made, the file's text on the screen, the
// hourglass, fixed dialogs centred on the screen, and the common messages.
// One home, so no screen writes them again.

#include <QString>

#include <initializer_list>
#include <string>
#include <string_view>

class QEvent;
class QLabel;
class QLineEdit;
class QWidget;

#include "platform/Platform.h"

namespace kbz {
struct FileError;
class Printer;
} // namespace kbz

namespace kbz::widgets {

// The database file's bytes (Windows-1252) as screen text, and back. The
// conversion is lossless both ways; embedded NULs survive.
QString FromFile(std::string_view bytes);
std::string ToFile(const QString &text);

// A label with its control name. It shows its text as plain text, always:
// the text may be the user's (a description, a remark), never markup.
QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text = {});
// A note, shown only while the running hours cannot be read (unreadable:
// why, empty when they can), that says what the screen cannot judge
// without them: an item maintained by running hours may be due sooner than
// the calendar alone shows.
QLabel *MakeHoursUnknownNote(QWidget *parent, const std::string &unreadable, const QString &text);
// A screen's title line: bold, larger, centred.
QLabel *MakeHeading(QWidget *parent, const QString &name, const QString &text);

// A text box with its control name that selects its whole text on focus.
// A maxLength of 0 leaves the length open (the screen limits it otherwise).
// The first form makes the caption label the box's buddy, which names the
// box for a screen reader (and gives it the caption's mnemonic); the second
// names it directly.
QLineEdit *MakeBox(QWidget *parent, const QString &name, int maxLength, QLabel *caption);
QLineEdit *MakeBox(QWidget *parent, const QString &name, int maxLength, const QString &accessibleName);

// From now on, whenever the box gets the focus (by Tab, by a click or by the
// program), its whole text is selected, so typing replaces it.
void SelectAllOnFocus(QLineEdit *box);

// A hidden control keeps its place, so nothing moves when it comes and goes.
void KeepPlaceWhenHidden(QWidget *widget);

// True when the event is the focus leaving a control for another control of
// the same screen: only that counts as leaving a box; a message box or
// another window taking the focus (the screen's window losing activation, a
// pop-up opening) does not.
bool FocusMovedWithinScreen(const QEvent *event);

// Enables or disables a group of controls together.
void SetEnabled(std::initializer_list<QWidget *> widgets, bool enabled);

// Fixes the widget at its size hint (unless already fixed) and centres it on
// the screen it will appear on.
void CentreOnScreen(QWidget *widget);

// One of the core's messages in a box: a question with Yes and No (Yes the
// default), anything else with OK.
platform::MsgAnswer ShowMessage(const platform::Platform &platform, QWidget *parent, const Message &message);

// "This function is available to authorized users only.", the answer to a
// read-only user who presses a button that needs full access.
void ShowAccessDenied(const kbz::platform::Platform &platform, QWidget *parent);

// The system's description of a file failure, for the message boxes that put
// it after the program's own text.
QString FileErrorText(const kbz::FileError &error);

// Where a printout went, for the line a screen shows once it has printed:
// "Printed to " and the printer's queue, or the PDF file's path.
QString PrintedToText(const kbz::Printer &printer);
// The label of that line: empty until a printout has gone. Its text is its
// accessible name, so a screen reader hears the line as it changes.
QLabel *MakePrintedToLabel(QWidget *parent);
// Shows where the printout went (printer set) or clears the line (nullptr).
void ShowPrintedTo(QLabel *label, const kbz::Printer *printer);

// The hourglass for as long as the object lives, or until restore(). Message
// boxes shown meanwhile get the normal pointer (the Qt message boxes step in
// front of the hourglass), so a screen need not take it down around one.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
    void restore();

private:
    bool active_ = true;
};

} // namespace kbz::widgets
