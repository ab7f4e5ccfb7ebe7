/*
 * Builds one vessel's fleet-report line. It runs four query A searches on every item, adding 1 to
 * a figure whenever that search's status code is non-zero, and then counts the running-hour
 * counters and the stale ones.
 */
#include "query/FleetSummary.h"

#include "query/QueryA.h"

namespace kbz {

namespace {

// QueryFlags of a query A search for both departments with the given types
// ticked (1 md, 2 sd, 3 mo, 4 so, 5 pp).
QueryFlagTable Search(std::initializer_list<int> types)
{
    QueryFlagTable flags;
    for (const int t : types)
        flags[t] = true;
    // Entries 6 and 7 tick both departments for every search.
    flags[6] = true;
    flags[7] = true;
    return flags;
}

} // namespace

VesselSummary SummarizeVessel(const VesselDatabase &db, Date now, const VesselHours *hours)
{
    // Without hours the default HourLimits is used, so items fall due by the calendar alone.
    const HourLimits limits = hours ? HourLimits(db, *hours, now) : HourLimits();
    const QueryFlagTable overdueMaint = Search({3});
    const QueryFlagTable overdueSurvey = Search({4});
    const QueryFlagTable dueSoon = Search({1, 2});
    const QueryFlagTable postponed = Search({5});
    // The due-soon window ends 30 days after now.
    const Date windowEnd = WindowEnd(now, kFleetDueDays, PeriodUnit::Days);

    VesselSummary s;
    ForEachItem(db, [&](const MaintenanceItem &item, int i, int j, int k) {
        const HourLimit *limit = limits.at(i, j, k);
        ++s.Items;
        // A non-zero code adds exactly 1, even when both maintenance and survey match.
        s.MaintenanceOverdue += QueryStatusCode(item, overdueMaint, now, windowEnd, limit) != 0;
        s.SurveyOverdue += QueryStatusCode(item, overdueSurvey, now, windowEnd, limit) != 0;
        s.DueSoon += QueryStatusCode(item, dueSoon, now, windowEnd, limit) != 0;
        s.Postponed += QueryStatusCode(item, postponed, now, windowEnd, limit) != 0;
    });
    if (hours)
        for (const Counter &c : hours->counters) {
            ++s.Counters;
            s.StaleCounters += IsStale(c.meter, now);
        }
    return s;
}

} // namespace kbz
