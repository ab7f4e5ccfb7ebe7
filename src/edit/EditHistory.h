#pragma once
// What "Update database" on the edit screen did to the items, as history
// entries: items added and removed, renamed, their intervals, department or
// survey code changed, and the code changes of the regenerations, so that an
// item's history follows it to its new code.
//
// The entries come in the order the journal needs to follow an item: the
// removals under the codes the items had, then the code changes (one
// regeneration), then the additions and the other changes under the new
// codes.

#include "edit/WorkingCopy.h"
#include "model/HistoryEntry.h"
#include "model/VesselDatabase.h"

#include <string>
#include <vector>

namespace kbz {

// before: the loaded database as it is before the commit; after: the working
// copy being committed, made from it by MakeWorkingCopy. regeneration is the
// number the code changes share (one more than the run's last).
std::vector<HistoryEntry> EditHistoryEntries(const VesselDatabase &before, const WorkingCopy &after, Date now,
                                             const std::string &systemUser, int regeneration);

// The next regeneration number of a run: one more than any in its entries.
int NextRegeneration(const std::vector<HistoryEntry> &run);

} // namespace kbz
