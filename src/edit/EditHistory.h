#pragma once
// What "Update database" on the edit screen did to the items, as history
// entries: items added and removed, renamed, their intervals (months and
// hours), department or survey code changed, the code changes of the
// regenerations, so that an item's history follows it to its new code, and
// the running-hour counters that moved with their group or item.
//
// The entries come in the order the journal needs to follow an item: the
// removals under the codes the items had, then the code changes (one
// regeneration), then the additions and the other changes under the new
// codes, and last the counters' new places, which name an item by its new
// code.
//
// Replayed on the journal (model/HoursChanges.h, ApplyHourEntry), the entries
// leave the running hours as HoursAfterCommit (edit/WorkingCopy.h) does.

#include "edit/WorkingCopy.h"
#include "model/HistoryEntry.h"
#include "model/HoursChanges.h"
#include "model/VesselDatabase.h"
#include "model/VesselHours.h"

#include <string>
#include <vector>

namespace kbz {

// before: the loaded database as it is before the commit; after: the working
// copy being committed, made from it by MakeWorkingCopy. regeneration is the
// number the code changes share (one more than the run's last).
std::vector<HistoryEntry> EditHistoryEntries(const VesselDatabase &before, const WorkingCopy &after, Date now,
                                             const std::string &systemUser, int regeneration);
// The same for a vessel with running hours, as they are before the commit.
// An item added with an hour interval, and one whose intervals changed while
// it has an hour interval or its hour interval changed, carry intervalHours;
// the due dates are worked out by the whichever-first rule.
std::vector<HistoryEntry> EditHistoryEntries(const VesselDatabase &before, const VesselHours &hoursBefore,
                                             const WorkingCopy &after, Date now, const std::string &systemUser,
                                             int regeneration);

// The next regeneration number of a run: one more than any in its entries.
int NextRegeneration(const std::vector<HistoryEntry> &run);

} // namespace kbz
