#pragma once
// One vessel's line of the fleet report: how many items query A would list
// for each of its searches over the whole database, both departments. Each
// figure is the match count of one query A search on its own, so an item
// can stand in more than one figure (a postponed item whose postponed due
// date has passed is both "mo" and "pp"), and an item is counted once in a
// figure even when it matches it twice (maintenance and survey both due).
// Items by running hours fall due whichever comes first, as query A has it;
// the counters themselves are counted too, and those whose readings have
// gone stale.

#include "model/VesselDatabase.h"
#include "model/VesselHours.h"

namespace kbz {

// The look-ahead of the "due" figure: query A's maintenance-due and
// survey-due search with a period of this many days.
constexpr int kFleetDueDays = 30;

struct VesselSummary {
    int Items = 0;              // items in the database, counted (not the stored total)
    int MaintenanceOverdue = 0; // query A "mo"
    int SurveyOverdue = 0;      // query A "so"
    int DueSoon = 0;            // query A "md,sd" with a period of kFleetDueDays days
    int Postponed = 0;          // query A "pp"
    int Counters = 0;           // running-hour counters
    int StaleCounters = 0;      // of them, without a reading for more than kStaleAfterDays days

    friend bool operator==(const VesselSummary &, const VesselSummary &) = default;
};

// hours: the vessel's running hours (none: by the calendar alone).
VesselSummary SummarizeVessel(const VesselDatabase &db, Date now, const VesselHours *hours = nullptr);

} // namespace kbz
