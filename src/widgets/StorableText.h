#pragma once
// Text boxes whose text goes into the database file refuse, as it is typed
// or pasted, a character that the file cannot hold (see model/TextEntry.h):
// the box keeps the text it had and a message names the character.

class QLineEdit;
class QString;
class QWidget;

namespace kbz::platform {
struct Platform;
}

namespace kbz::widgets {

// `what` begins the message: "Item name", "Remarks", ... The message box
// belongs to `parent`. Text the program puts into the box is never refused.
void RefuseUnstorableText(QLineEdit *box, const QString &what, const kbz::platform::Platform &platform,
                          QWidget *parent);

} // namespace kbz::widgets
