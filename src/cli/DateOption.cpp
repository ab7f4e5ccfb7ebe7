/*
 * Turns the text of a date option into a Date, or into the one message every command prints for a
 * mistyped date. ReadDateOption trims the text and picks the day-only or the day-or-time parser by
 * the form; on failure it passes the untrimmed text to BadDateMessage, so the message quotes the
 * text exactly as typed.
 */
#include "cli/DateOption.h"

namespace kbz::cli {

QString BadDateMessage(Option option, const QString &text, DateForm form)
{
    const QString what = form == DateForm::Day
                             ? QStringLiteral("a real date, YYYY-MM-DD")
                             : QStringLiteral("a real date and time, YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS]");
    return QStringLiteral("--%1 takes %2 with the year from 100 to 9999, not \"%3\"")
        .arg(QLatin1String(OptionOf(option).name), what, text);
}

std::variant<Date, QString> ReadDateOption(Option option, const QString &text, DateForm form)
{
    const std::string typed = text.trimmed().toStdString();
    const auto date = form == DateForm::Day ? ParseIsoDate(typed) : ParseIsoDateTime(typed);
    if (!date)
        return BadDateMessage(option, text, form);
    return *date;
}

} // namespace kbz::cli
