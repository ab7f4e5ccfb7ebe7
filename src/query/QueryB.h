#pragma once
// Query B: the items whose last maintenance or last survey falls between two
// dates, both included. Group choice, headings and counts work as in
// query A; the test of an item and its status text are query B's own.

#include "model/QueryState.h"
#include "model/Result.h"
#include "model/VesselDatabase.h"
#include "query/QueryCommon.h"

#include <optional>
#include <string>

namespace kbz {

// One date row of the screen as typed: the day box, the month list's
// position (1 = January) and the year box.
struct DateFields {
    std::string Day;
    int Month = 1;
    std::string Year;
};

// The same row filled from a date, as the screen shows it on opening (digits
// alone, no leading zero).
DateFields DateFieldsOf(Date date);

// The screen as it stands when Search is pressed.
struct QueryBEntry {
    bool MaintenanceDone = true; // Check1, QueryFlags 1
    bool SurveysDone = true;     // Check2, QueryFlags 2
    bool Deck = true;            // Check3, QueryFlags 3
    bool Engine = true;          // Check4, QueryFlags 4
    DateFields From;             // index 0
    DateFields To;               // index 1
    QueryGroup Group;
};

// A checked entry, ready to search.
struct QueryBParams {
    bool MaintenanceDone = true;
    bool SurveysDone = true;
    bool Deck = true;
    bool Engine = true;
    Date From = 0.0; // whole days
    Date To = 0.0;
    QueryGroup Group;
};

// The period the screen shows on opening: To is today, From the same day a
// calendar month earlier (clamped to the end of the month).
struct QueryPeriodDates {
    Date From = 0.0;
    Date To = 0.0;
};
QueryPeriodDates DefaultQueryBPeriod(Date now);

// The year boxes read as the update screen's year box does when they lose
// the focus (ReadYearBox); only the search's own checks are here.

// The screen's checks in the screen's order (type, department, years,
// 'From', 'To', order of the dates); the first failure only.
Result<QueryBParams, Message> ValidateQueryB(const QueryBEntry &entry);

// The refusal of a period whose first day is after its last, which the
// history's day choice shares.
Message FromLaterThanToMessage();

// The command-line companion's checks: the screen's, then the typed group
// positions.
Result<QueryBParams, Message> ValidateQueryBCommandLine(const VesselDatabase &db, const QueryBEntry &entry);

// The weighted code of an item (0: not listed): 1 Lm, 2 Ls, made 0 when the
// item's department is not asked for.
int QueryBStatusCode(const MaintenanceItem &item, const QueryBParams &params);

// "Lm : dd/mm/yyyy", "Ls : dd/mm/yyyy" or both joined by two spaces.
std::string QueryBStatusText(int code, const MaintenanceItem &item);

// Runs the search and writes QueryFlags 1 to 4, QueryFrom, QueryTo,
// ScopeItemCount, MatchCount and the rows; QueryFlags 5 to 7, QueryPeriod and
// QueryPeriodUnit are left as query A put them. The result does not depend on
// the time of day, so the engine takes no clock.
void RunQueryB(const VesselDatabase &db, const QueryBParams &params, QueryState &state,
               const QueryProgress &progress = {});

} // namespace kbz
