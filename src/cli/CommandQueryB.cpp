// kbz-cli query-b: query B of the query screen (work done between two
// dates), through the same engine and the same checks.

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/DateOption.h"
#include "cli/QueryOutput.h"

#include "query/QueryB.h"

namespace kbz::cli {

namespace {

// A real day read into the screen's day box, month list and year box, so
// that the screen's own checks judge it: a year before 1900 and a period
// that ends before it starts get the screen's messages.
std::optional<UsageError> ReadDate(Option option, const QString &text, DateFields &fields, Date *read = nullptr)
{
    const auto day = ReadDateOption(option, text, DateForm::Day);
    if (const auto *message = std::get_if<QString>(&day))
        return UsageError{*message};
    fields = DateFieldsOf(std::get<Date>(day));
    if (read)
        *read = std::get<Date>(day);
    return std::nullopt;
}

std::optional<UsageError> ReadQueryB(const Invocation &call, QueryBEntry &e)
{
    if (auto error = ReadQueryGroup(call, e.Group))
        return error;
    if (call.types) {
        bool ticked[2];
        if (auto error = ReadWordList(OptTypes, *call.types, {QStringLiteral("lm"), QStringLiteral("ls")}, ticked))
            return error;
        e.MaintenanceDone = ticked[0];
        e.SurveysDone = ticked[1];
    }
    if (call.dept) {
        bool ticked[2];
        if (auto error = ReadWordList(OptDept, *call.dept, {QStringLiteral("deck"), QStringLiteral("engine")}, ticked))
            return error;
        e.Deck = ticked[0];
        e.Engine = ticked[1];
    }
    // The screen opens on the month up to today.
    const QueryPeriodDates period = DefaultQueryBPeriod(call.now);
    e.From = DateFieldsOf(period.From);
    e.To = DateFieldsOf(period.To);
    if (call.from)
        if (auto error = ReadDate(OptFrom, *call.from, e.From))
            return error;
    if (call.to) {
        Date to = 0.0;
        if (auto error = ReadDate(OptTo, *call.to, e.To, &to))
            return error;
        // A period given by its end alone is the month up to that day, as
        // the one the screen opens on ends today.
        if (!call.from)
            e.From = DateFieldsOf(DefaultQueryBPeriod(to).From);
    }
    return std::nullopt;
}

} // namespace

int RunQueryB(const Invocation &call)
{
    QueryBEntry entry;
    if (auto error = ReadQueryB(call, entry)) {
        Complain(error->message);
        return ExitUsage;
    }
    const auto db = LoadDatabase(call.file);
    if (!db)
        return ExitFile;
    const auto params = ValidateQueryBCommandLine(*db, entry);
    if (!params)
        return RefuseSearch(params.error());

    QueryState state;
    kbz::RunQueryB(*db, *params, state);
    return ReportResult(call, *db, state, "Query B", &PrintQueryBResults);
}

} // namespace kbz::cli
