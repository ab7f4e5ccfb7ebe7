#pragma once
// The options of kbz-cli that take a date (--from, --to) or a date and time
// (--now): one reading and one message for a text that is no such thing, so
// that every command answers a mistyped date in the same words.

#include "cli/Commands.h"

#include "model/Dates.h"

#include <QString>

#include <variant>

namespace kbz::cli {

enum class DateForm {
    Day,       // YYYY-MM-DD
    DayOrTime, // YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS]
};

// The option's text (spaces around it ignored) as a real day, or a real
// moment for DayOrTime, within the years a date can hold (100 to 9999); else
// the message for stderr, which names the option, the forms it takes and the
// text as given.
std::variant<Date, QString> ReadDateOption(Option option, const QString &text, DateForm form);

// That message alone.
QString BadDateMessage(Option option, const QString &text, DateForm form);

} // namespace kbz::cli
