#pragma once
// Query A: the items whose maintenance or survey falls due within a period,
// is overdue, or whose maintenance is postponed. The engine reads the
// database, changes nothing in it, and writes the query state: the flags of
// the search, the period, the counts and the result rows.

#include "model/HourLimits.h"
#include "model/QueryState.h"
#include "model/VesselDatabase.h"
#include "query/QueryCommon.h"

#include <optional>
#include <string>

namespace kbz {

enum class PeriodUnit { Days, Months, Years };

// QueryPeriodUnit of a unit: "d", "m" or "yyyy".
const char *PeriodUnitCode(PeriodUnit unit);

// What the query A screen holds when Search is pressed; the defaults are the
// screen's state when it opens.
struct QueryAParams {
    bool MaintenanceDue = true;        // Check1, QueryFlags 1
    bool SurveyDue = true;             // Check2, QueryFlags 2
    bool MaintenanceOverdue = false;   // Check3, QueryFlags 3
    bool SurveyOverdue = false;        // Check4, QueryFlags 4
    bool MaintenancePostponed = false; // Check5, QueryFlags 5
    bool Deck = true;                  // Check6, QueryFlags 6
    bool Engine = true;                // Check7, QueryFlags 7
    int Period = 3;                    // Text1 read by PeriodFromText
    PeriodUnit Unit = PeriodUnit::Months;
    QueryGroup Group;
};

// The screen's checks, in the screen's order; the first failure only.
std::optional<Message> ValidateQueryA(const QueryAParams &params);

// The command-line companion's checks: the screen's, then what the screen's
// boxes make impossible but typed options do not. The screen clears and
// disables "Maintenance due" and "Maintenance overdue" while "Maintenance
// postponed" is ticked, so the status texts cover no mixture of them; the
// period box holds two digits; the groups come from lists.
std::optional<Message> ValidateQueryACommandLine(const VesselDatabase &db, const QueryAParams &params);

// The maintenance due date of query A: a postponed item's maintenance falls
// due PostponeMonths later, the months added in one step before the day is
// taken off. An item by running hours as well falls due at whichever comes
// first: that date or the day its counter reaches its due hours (for a
// postponed item, its due hours plus the postponement in hours).
Date QueryMaintDue(const MaintenanceItem &item, const HourLimit *hours = nullptr);

// Now moved forward by the period: days, calendar months or calendar years.
Date WindowEnd(Date now, int period, PeriodUnit unit);

// The weighted code of an item (0: not listed): 1 Md, 2 Sd, 10 Mo, 20 So,
// 40 Pp, made 0 when the item's department is not asked for.
int QueryStatusCode(const MaintenanceItem &item, const QueryFlagTable &flags, Date now, Date windowEnd,
                    const HourLimit *hours = nullptr);

// The status column of a listed item; "Invalid status" for a code no status
// text covers.
std::string QueryAStatusText(int code, const MaintenanceItem &item, const HourLimit *hours = nullptr);

// Runs the search over the group choice and writes QueryFlags 1 to 7,
// QueryPeriod, QueryPeriodUnit, ScopeItemCount, MatchCount and the rows into
// state. QueryFrom and QueryTo are left alone. With the vessel's hour limits
// (model/VesselHours.h) its items by running hours fall due whichever comes
// first; without them (or empty) the calendar alone counts, as it always has.
void RunQueryA(const VesselDatabase &db, const QueryAParams &params, Date now, QueryState &state,
               const QueryProgress &progress = {}, const HourLimits *hours = nullptr);

} // namespace kbz
