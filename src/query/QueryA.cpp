/*
 * Runs query A. RunQueryA copies the screen's choices into QueryFlags slots 1 to 7, then visits
 * each item in the group choice. StatusCodeAndDates sums weighted codes for the item and keeps the
 * due dates it decided on, and StatusText turns that sum into the status column from those same
 * dates. QueryMaintDue gives the maintenance due date, and takes the earlier of the calendar date
 * and an hour-limit day when one is passed in. ValidateQueryA repeats the screen's checks, and
 * ValidateQueryACommandLine adds the ones that typed options need.
 */
#include "query/QueryA.h"

#include "model/StatusRules.h"
#include "query/ScopeWalk.h"

#include <algorithm>

namespace kbz {

namespace {

// The weights are chosen so that every sum that can occur maps back to one set of reasons. For
// example, survey due with maintenance overdue is 2 + 10 = 12.
constexpr int kMd = 1;
constexpr int kSd = 2;
constexpr int kMo = 10;
constexpr int kSo = 20;
constexpr int kPp = 40;

Message Warning(std::string text, std::string title)
{
    return {std::move(text), std::move(title), MessageIcon::Warning};
}

// The due dates an item's code was decided on, kept for its status text so
// that a listed item's dates are worked out once.
struct ItemDueDates {
    // A value of 0.0 means the date was not worked out. A date is filled in only when a flag that
    // tests it is set, and a code part that needs a date is only added after that date is filled
    // in.
    Date maint = 0.0;
    Date survey = 0.0;
};

int StatusCodeAndDates(const MaintenanceItem &item, const HourLimit *hours, const QueryFlagTable &flags, Date now,
                       Date windowEnd, ItemDueDates &dates)
{
    const bool deck = IsTrue(item.DeckDept);
    // The department filter comes first: flags[6] is deck and flags[7] is engine. An item of an
    // unwanted department returns 0 before any date is worked out.
    if (deck ? !flags[6] : !flags[7])
        return 0;
    int code = 0;
    if (flags[1] || flags[3]) {
        dates.maint = QueryMaintDue(item, hours);
        // Due means strictly after now and strictly before windowEnd. Overdue means on or before
        // now. A single date therefore never counts as both due and overdue, and a date exactly at
        // windowEnd is not listed.
        if (flags[1] && dates.maint > now && dates.maint < windowEnd)
            code += kMd;
        if (flags[3] && dates.maint <= now)
            code += kMo;
    }
    // Only surveyable items are tested for survey due or overdue.
    if ((flags[2] || flags[4]) && IsTrue(item.Surveyable)) {
        dates.survey = SurveyDue(item);
        if (flags[2] && dates.survey > now && dates.survey < windowEnd)
            code += kSd;
        if (flags[4] && dates.survey <= now)
            code += kSo;
    }
    // Pp depends only on the postponement, not on any due date.
    if (flags[5] && IsPostponed(item))
        code += kPp;
    return code;
}

std::string StatusText(int code, const MaintenanceItem &item, const ItemDueDates &due)
{
    std::string s;
    s.reserve(40);
    auto date = [&](const char *label, Date d) {
        s += label;
        AppendDdMmYyyy(s, d);
    };
    // Shows the last maintenance date and then the months, for example "Lm:05/03/2024  Pp:3".
    auto postponed = [&](const char *lmLabel) {
        date(lmLabel, item.LastMaintenance);
        s += "  Pp:";
        s += std::to_string(item.PostponeMonths);
    };
    // Pp together with Md or Mo, for example 41, has no case and falls to the default text.
    // ValidateQueryACommandLine refuses that combination.
    switch (code) {
    case kMd:
        date("Md:", due.maint);
        break;
    case kSd:
        date("Sd:", due.survey);
        break;
    case kSd + kMd:
        date("Sd:", due.survey);
        date("  Md:", due.maint);
        break;
    case kMo:
        date("Mo:", due.maint);
        break;
    case kSd + kMo:
        date("Sd:", due.survey);
        date("  Mo:", due.maint);
        break;
    case kSo:
        date("So:", due.survey);
        break;
    case kSo + kMd:
        date("So:", due.survey);
        date("  Md:", due.maint);
        break;
    case kSo + kMo:
        date("So:", due.survey);
        date("  Mo:", due.maint);
        break;
    case kPp:
        postponed("Lm:");
        break;
    case kPp + kSd:
        date("Sd:", due.survey);
        postponed("  LM:");
        break;
    case kPp + kSo:
        date("So:", due.survey);
        postponed("  LM:");
        break;
    default:
        s = "Invalid status";
        break;
    }
    return s;
}

} // namespace

const char *PeriodUnitCode(PeriodUnit unit)
{
    switch (unit) {
    case PeriodUnit::Days:
        return "d";
    case PeriodUnit::Months:
        return "m";
    case PeriodUnit::Years:
        return "yyyy";
    }
    // Reached only for a value outside the three enumerators.
    return "m";
}

std::optional<Message> ValidateQueryA(const QueryAParams &p)
{
    // The checks run in the screen's order, and only the first failure is reported.
    if (!p.MaintenanceDue && !p.SurveyDue && !p.MaintenanceOverdue && !p.SurveyOverdue && !p.MaintenancePostponed)
        return Warning("No Query type selected", "Search error");
    if (!p.Deck && !p.Engine)
        return Warning("No Query department selected", "Search error");
    // Asked for even when only overdue or postponed items are wanted.
    if (p.Period == 0)
        return Warning("Query period must be greater that zero", "Query Error");
    return std::nullopt;
}

std::optional<Message> ValidateQueryACommandLine(const VesselDatabase &db, const QueryAParams &p)
{
    if (auto message = ValidateQueryA(p))
        return message;
    if (p.MaintenancePostponed && (p.MaintenanceDue || p.MaintenanceOverdue))
        return Warning("Maintenance postponed (pp) cannot be combined with maintenance due (md) or maintenance "
                       "overdue (mo).\rThe query screen clears those two when postponed maintenance is asked for.",
                       "Search error");
    // A period of 0 has already been refused by ValidateQueryA, so this adds the negative values
    // and those above 99.
    if (p.Period < 0 || p.Period > 99)
        return Warning("Query period must be from 1 to 99", "Query Error");
    return ValidateQueryGroup(db, p.Group);
}

Date QueryMaintDue(const MaintenanceItem &item, const HourLimit *hours)
{
    // Example: last maintenance 15 January, interval 6 and postponed 2 gives AddMonths(…, 8) = 15
    // September. Taking off one day gives 14 September.
    const int months = item.MaintInterval + (IsPostponed(item) ? item.PostponeMonths : 0);
    const Date calendar = AddMonths(item.LastMaintenance, months) - 1.0;
    if (!hours)
        return calendar;
    // A postponement defers the hour due as it defers the date.
    const auto &day = IsPostponed(item) ? hours->postponedDay : hours->day;
    // With no hour day for the item, the calendar date stands. Otherwise the earlier of the two is
    // used.
    return day ? std::min(calendar, *day) : calendar;
}

// Days are added straight to the date serial. Years are counted as 12 calendar months each. An
// unknown unit leaves the window empty, ending at now.
Date WindowEnd(Date now, int period, PeriodUnit unit)
{
    switch (unit) {
    case PeriodUnit::Days:
        return now + period;
    case PeriodUnit::Months:
        return AddMonths(now, period);
    case PeriodUnit::Years:
        return AddMonths(now, 12 * period);
    }
    return now;
}

int QueryStatusCode(const MaintenanceItem &item, const QueryFlagTable &flags, Date now, Date windowEnd,
                    const HourLimit *hours)
{
    ItemDueDates dates;
    return StatusCodeAndDates(item, hours, flags, now, windowEnd, dates);
}

std::string QueryAStatusText(int code, const MaintenanceItem &item, const HourLimit *hours)
{
    // Works out both due dates again, because only the code is passed in here. RunQueryA instead
    // reuses the dates that decided the code.
    return StatusText(code, item, {QueryMaintDue(item, hours), SurveyDue(item)});
}

void RunQueryA(const VesselDatabase &db, const QueryAParams &p, Date now, QueryState &state,
               const QueryProgress &progress, const HourLimits *hours)
{
    state.QueryFlags[1] = p.MaintenanceDue;
    state.QueryFlags[2] = p.SurveyDue;
    state.QueryFlags[3] = p.MaintenanceOverdue;
    state.QueryFlags[4] = p.SurveyOverdue;
    state.QueryFlags[5] = p.MaintenancePostponed;
    state.QueryFlags[6] = p.Deck;
    state.QueryFlags[7] = p.Engine;
    state.QueryPeriodUnit = PeriodUnitCode(p.Unit);
    // The period is clamped to 0..255 so that it fits the byte-sized state field.
    state.QueryPeriod = static_cast<std::uint8_t>(std::clamp(p.Period, 0, 255));
    state.ScopeItemCount = static_cast<std::int16_t>(CountScopeItems(db, p.Group));
    state.MatchCount = 0;

    // A copy of the flags just stored, so the search tests exactly what the state records.
    const QueryFlagTable flags = state.QueryFlags;
    const Date windowEnd = WindowEnd(now, p.Period, p.Unit);
    // An empty limits table is treated as none, so only the calendar counts. Each item's limit is
    // looked up by its position.
    const HourLimits *limits = hours && !hours->empty() ? hours : nullptr;
    detail::CollectRows(
        db, p.Group, state, progress, [&](const MaintenanceItem &item, ItemPos pos, std::string &status) {
            ItemDueDates dates;
            const int code = StatusCodeAndDates(item, limits ? limits->at(pos) : nullptr, flags, now, windowEnd, dates);
            // A zero code returns false, so the item gets no status and is not taken as a match.
            if (code == 0)
                return false;
            status = StatusText(code, item, dates);
            return true;
        });
}

} // namespace kbz
