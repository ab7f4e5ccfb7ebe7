// kbz-cli query-a: query A of the query screen (due, overdue, postponed),
// through the same engine and the same checks.

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/QueryOutput.h"

#include "query/QueryA.h"

#include <QRegularExpression>

namespace kbz::cli {

namespace {

// "3m", "10d", "1y": the number of the period box and the unit list.
std::optional<UsageError> ReadPeriod(const QString &text, QueryAParams &p)
{
    // The number and unit may have spaces around them, and the unit may be upper case, so " 3 M "
    // reads as 3 months. A fraction such as "3.5m", a number of more than six digits, or any other
    // unit is refused.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,6})\\s*([dmy])\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = form.match(text);
    if (!match.hasMatch())
        return UsageError{
            QStringLiteral("--period takes a number and a unit d, m or y (3m, 10d, 1y), not \"%1\"").arg(text)};
    p.Period = match.captured(1).toInt();
    // The regex admits only d, m or y, so after lowering the case anything that is not d or y must
    // be m.
    const QChar unit = match.captured(2).at(0).toLower();
    p.Unit = unit == QLatin1Char('d')   ? PeriodUnit::Days
             : unit == QLatin1Char('y') ? PeriodUnit::Years
                                        : PeriodUnit::Months;
    return std::nullopt;
}

std::optional<UsageError> ReadQueryA(const Invocation &call, QueryAParams &p)
{
    if (auto error = ReadQueryGroup(call, p.Group))
        return error;
    if (call.types) {
        // Each ticked slot stands for the word at the same position in the list below, md to pp,
        // and the five flags are taken from those slots in that order.
        bool ticked[5];
        if (auto error = ReadWordList(OptTypes, *call.types,
                                      {QStringLiteral("md"), QStringLiteral("sd"), QStringLiteral("mo"),
                                       QStringLiteral("so"), QStringLiteral("pp")},
                                      ticked))
            return error;
        p.MaintenanceDue = ticked[0];
        p.SurveyDue = ticked[1];
        p.MaintenanceOverdue = ticked[2];
        p.SurveyOverdue = ticked[3];
        p.MaintenancePostponed = ticked[4];
    }
    if (call.dept) {
        bool ticked[2];
        if (auto error = ReadWordList(OptDept, *call.dept, {QStringLiteral("deck"), QStringLiteral("engine")}, ticked))
            return error;
        p.Deck = ticked[0];
        p.Engine = ticked[1];
    }
    // The period is read last, and its result is returned as it is. Without --period, Period and
    // Unit keep the defaults QueryAParams was built with.
    if (call.period)
        return ReadPeriod(*call.period, p);
    return std::nullopt;
}

} // namespace

int RunQueryA(const Invocation &call)
{
    QueryAParams params; // the screen's defaults: md,sd, both departments, 3 months
    // Options are read before the file is loaded, so a malformed option exits with ExitUsage
    // without the database being opened.
    if (auto error = ReadQueryA(call, params)) {
        Complain(error->message);
        return ExitUsage;
    }
    auto db = LoadDatabase(call.file);
    if (!db)
        return ExitFile;
    // The parameters are checked against the loaded database before the running hours are added. A
    // refused search goes through RefuseSearch.
    if (auto message = ValidateQueryACommandLine(*db, params))
        return RefuseSearch(*message);

    // The loaded database is moved into AddHours, so only vessel->db is used from here on.
    const auto vessel = AddHours(call.file, std::move(*db), call.now);
    if (!vessel)
        return ExitFile;
    QueryState state;
    // The kbz:: qualification is needed because this function's own name, kbz::cli::RunQueryA,
    // would hide the engine's function of the same name inside this namespace.
    kbz::RunQueryA(vessel->db, params, call.now, state, {}, &vessel->limits);
    return ReportResult(call, vessel->db, state, "Query A", &PrintQueryAResults);
}

} // namespace kbz::cli
