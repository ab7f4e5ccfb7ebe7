/*
 * Builds and reads the date boxes: a kbz::Date becomes a QDate through its civil year, month and
 * day, and the day the box shows goes back through DateSerial.
 */
#include "widgets/DateBox.h"

#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QString>

namespace kbz::widgets {

namespace {

QDate ToQDate(kbz::Date day)
{
    const kbz::CivilDate c = kbz::ToCivil(kbz::WholeDay(day));
    return QDate(c.year, c.month, c.day);
}

} // namespace

QDateEdit *MakeDateBox(QWidget *parent, const QString &name, kbz::Date latest, QLabel *caption)
{
    auto *box = new QDateEdit(parent);
    box->setObjectName(name);
    // Month names in English, as every date the program shows.
    box->setLocale(QLocale::c());
    box->setDisplayFormat(QStringLiteral("dd MMM yyyy"));
    box->setCalendarPopup(true);
    box->setMinimumDate(QDate(1900, 1, 1));
    box->setMaximumDate(ToQDate(latest));
    box->setDate(ToQDate(latest));
    caption->setBuddy(box);
    return box;
}

void ShowLatest(QDateEdit *box, kbz::Date latest)
{
    // The maximum moves first: with an old maximum of 17 Jul 1998 and a latest of 18 Jul 1998,
    // setting the date first would clamp it to the 17th.
    box->setMaximumDate(ToQDate(latest));
    box->setDate(ToQDate(latest));
}

kbz::Date DateOf(const QDateEdit *box)
{
    const QDate d = box->date();
    return kbz::DateSerial(d.year(), d.month(), d.day());
}

} // namespace kbz::widgets
