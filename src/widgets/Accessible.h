#pragma once
// What a screen reader needs beyond what the widgets tell it by themselves:
// a name for the windows that have no title, and value labels that read
// their value.

class QLabel;
class QString;
class QWidget;

namespace kbz::widgets {

// A window that shows no title is announced by its heading: the window's
// accessible name becomes the heading's text, the title bar stays as it is.
void NameAfterHeading(QWidget *window, const QLabel *heading);

// A label that shows a value (a date, a count, a status) beside its caption.
// A screen reader reads what the label shows, so the label carries no
// accessible name of its own: given one, the reader would say the name and
// never the value, and an empty value would not read as empty. The caption
// is tied to the value as its label, so the reader can say which value it is.
void MarkValueLabel(QLabel *value, QLabel *caption);

// The same for a value without a caption on the screen: `what` describes it.
void MarkValueLabel(QLabel *value, const QString &what);

} // namespace kbz::widgets
