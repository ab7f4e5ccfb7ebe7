#pragma once
// The history's part of the log-in: entries that an earlier run saved but
// could not put in the journal are added, and a journal that can never be
// used is moved aside before the run records anything.

#include "store/HistoryWrite.h"

#include <memory>
#include <string>

namespace kbz {

// At a full-access log-in, when no entries were waiting: a journal that can
// never be used (damaged, another vessel's, a newer program's) is moved aside
// now, and the user told, rather than at the first exit that records
// something. A journal that is usable, or missing, is left exactly as it is.
// With `read`, a usable journal the check read is given there as a copy in
// memory (HistoryOptions::inMemory), for the run to read from then on
// without opening it again; it stays empty when the check read none.
HistoryOutcome CheckJournal(const std::string &databasePath, const std::string &vesselIdentity,
                            const HistoryRunOptions &options = {}, std::shared_ptr<HistoryJournal> *read = nullptr);
// At log-in, before anything is changed.
HistoryOutcome RecoverPendingHistory(const std::string &databasePath, const std::string &vesselIdentity,
                                     const HistoryRunOptions &options = {});

} // namespace kbz
