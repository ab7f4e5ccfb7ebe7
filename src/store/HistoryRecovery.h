#pragma once
// The history's part of the log-in: entries that an earlier run saved but
// could not put in the journal are added, and a journal that can never be
// used is moved aside before the run records anything.

#include "store/HistoryWrite.h"

#include <string>

namespace kbz {

// At a full-access log-in, when no entries were waiting: a journal that can
// never be used (damaged, another vessel's, a newer program's) is moved aside
// now, and the user told, rather than at the first exit that records
// something. A journal that is usable, or missing, is left exactly as it is.
HistoryOutcome CheckJournal(const std::string &databasePath, const std::string &vesselIdentity,
                            const HistoryRunOptions &options = {});
// At log-in, before anything is changed.
HistoryOutcome RecoverPendingHistory(const std::string &databasePath, const std::string &vesselIdentity,
                                     const HistoryRunOptions &options = {});

} // namespace kbz
