// kbz-cli query-b: query B of the query screen (work done between two
// dates), through the same engine and the same checks.

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/QueryOutput.h"

#include "query/QueryB.h"

#include <QRegularExpression>

namespace kbz::cli {

namespace {

// YYYY-MM-DD read into the screen's day box, month list and year box, so
// that the screen's checks judge it: a year before 1900, the 31st of April
// and the like get the screen's messages.
std::optional<UsageError> ReadDate(const char *option, const QString &text, DateFields &fields)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const auto match = form.match(text.trimmed());
    if (!match.hasMatch())
        return UsageError{QStringLiteral("--%1 takes a date YYYY-MM-DD, not \"%2\"").arg(QLatin1String(option), text)};
    fields.Year = match.captured(1).toStdString();
    fields.Month = match.captured(2).toInt();
    fields.Day = match.captured(3).toStdString();
    return std::nullopt;
}

std::optional<UsageError> ReadQueryB(const Invocation &call, QueryBEntry &e)
{
    if (auto error = ReadQueryGroup(call, e.Group))
        return error;
    if (call.types) {
        bool ticked[2];
        if (auto error = ReadWordList(QStringLiteral("types"), *call.types,
                                      {QStringLiteral("lm"), QStringLiteral("ls")}, ticked))
            return error;
        e.MaintenanceDone = ticked[0];
        e.SurveysDone = ticked[1];
    }
    if (call.dept) {
        bool ticked[2];
        if (auto error = ReadWordList(QStringLiteral("dept"), *call.dept,
                                      {QStringLiteral("deck"), QStringLiteral("engine")}, ticked))
            return error;
        e.Deck = ticked[0];
        e.Engine = ticked[1];
    }
    // The screen opens on the month up to today.
    const QueryPeriodDates period = DefaultQueryBPeriod(call.now);
    e.From = DateFieldsOf(period.From);
    e.To = DateFieldsOf(period.To);
    if (call.from)
        if (auto error = ReadDate("from", *call.from, e.From))
            return error;
    if (call.to)
        if (auto error = ReadDate("to", *call.to, e.To))
            return error;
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
