#pragma once
// Ready-made vessels: the empty database a new vessel starts from, and a demo
// vessel to try the program on.

#include "model/HistoryEntry.h"
#include "model/VesselDatabase.h"

#include <string_view>
#include <vector>

namespace kbz {

// One main group "Main group" holding one sub-group "Sub group" without items:
// the smallest database the loader accepts. Name and password are file bytes
// (Windows-1252) and are cut at their widths like every stored text; an empty
// password is stored as ten spaces, which an empty log-in entry matches.
VesselDatabase MakeEmptyVessel(std::string_view projectName, std::string_view password);

// The password of the demo vessel.
constexpr std::string_view kDemoPassword = "demo";

// A merchant ship with a few hundred items of real shipboard equipment in both
// departments. Every date is set relative to `today` (its time of day is
// ignored), so that at `today` the tree shows every status: OK, maintenance
// overdue, survey overdue, both, postponed, and postponed with the survey
// overdue. The same `today` always gives the same database.
VesselDatabase MakeDemoVessel(Date today);

// The demo vessel's running hours, on top of MakeDemoVessel: a counter on the
// main engine ("MAIN ENGINE", on its main group) and one on each diesel
// generator ("D/G NO. 1" to "D/G NO. 3", on their sub groups), started a
// year before today, with a reading every day up to today (the third
// generator's stop ten days before: it is stale), and hour intervals on some
// of their items: both ways, with either limit governing, one item by hours
// alone, and some overdue by the hours while the calendar says OK. Only the
// item by hours alone changes in the database: it gets kHoursOnlyMonths
// months. Call this before the history is made, so that the history agrees
// with it; every other item stays as MakeDemoVessel made it.
void SetDemoHourItems(VesselDatabase &db);
// The history of those hours as the program records it, merged into the
// vessel's history (its jobs, as the update screen records them): each
// counter added, each reading, each item's hour interval set, and the hours
// at each job of an item by hours done since its counter started (and the
// hours of a postponement). The entries come in the order of their entry
// time; now is the demo's today.
void AddDemoHours(const VesselDatabase &db, std::vector<HistoryEntry> &history, Date now);

} // namespace kbz
