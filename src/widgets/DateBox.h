#pragma once
// The date boxes of the screens that take a day (a reading's, a counter's
// start, a meter's replacement): a day shown as "17 Jul 1998", picked from a
// calendar or typed, never later than the day given.

#include "model/Dates.h"

class QDateEdit;
class QLabel;
class QString;
class QWidget;

namespace kbz::widgets {

// A date box with its control name, showing `latest`, which is also the
// latest day it takes. The caption label is the box's buddy, which names
// the box for a screen reader and gives it the caption's mnemonic.
QDateEdit *MakeDateBox(QWidget *parent, const QString &name, kbz::Date latest, QLabel *caption);
// Sets the box back to `latest`, which becomes the latest day it takes:
// the day moves on while a screen stays open.
void ShowLatest(QDateEdit *box, kbz::Date latest);

// The day the box shows.
kbz::Date DateOf(const QDateEdit *box);

} // namespace kbz::widgets
