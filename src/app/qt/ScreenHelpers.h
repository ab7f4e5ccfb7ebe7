#pragma once
// Small habits every screen shares: text boxes that select their whole text
// when they get the focus, and fixed dialogs centred on the screen.

class QLineEdit;
class QWidget;

// From now on, whenever the box gets the focus (by Tab, by a click or by the
// program), its whole text is selected, so typing replaces it.
void SelectAllOnFocus(QLineEdit *box);

// Fixes the widget at its size hint (unless already fixed) and centres it on
// the screen it will appear on.
void CentreOnScreen(QWidget *widget);

namespace kbz {
struct FileError;
namespace platform {
struct Platform;
}
} // namespace kbz
class QString;

// "This function is available to authorized users only.", the answer to a
// read-only user who presses a button that needs full access.
void ShowAccessDenied(const kbz::platform::Platform &platform, QWidget *parent);

// The system's description of a file failure, for the message boxes that put
// it after the program's own text.
QString FileErrorText(const kbz::FileError &error);
