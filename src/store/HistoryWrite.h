#pragma once
// Writing a run's history entries into the journal, shared by the save and
// the log-in's recovery: what became of them, the journal opened for writing
// (an unusable one moved aside), and a restored backup's journal put in
// place.

#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "store/PendingHistory.h"

#include <optional>
#include <string>
#include <vector>

namespace kbz {

// What became of a run's entries, for the user when message is not empty.
struct HistoryOutcome {
    int added = 0;                            // entries now in the journal
    int pending = 0;                          // entries kept in the pending file for the next run
    int dropped = 0;                          // entries of changes that were never saved
    std::optional<HistoryError> error;        // the journal's fault, if any
    std::optional<std::string> movedAside;    // where an unusable journal went
    std::optional<std::string> logMovedAside; // where a log not the journal's own went
    // Where the vessel's journal went when a restored backup's took its
    // place; restoreFailed when that could not be done (the vessel's stays).
    std::optional<std::string> keptBeforeRestore;
    std::optional<std::string> restoreFailed;
    std::string message; // plain words; empty when all went as it should
};

struct HistoryRunOptions {
    HistoryOptions journal;
    Date now = 0.0; // for the name of a journal moved aside
};

// Opens the journal; an unusable one is moved aside and a new one started, a
// log beside it that is not its own is moved aside and the journal kept.
Result<HistoryJournal, HistoryError> OpenForWriting(const std::string &databasePath, const std::string &identity,
                                                    const HistoryRunOptions &options, HistoryOutcome &outcome);

// The entries that the journal does not have yet (those of the runs it has
// recorded are in already), and every run they name, to be recorded (again)
// with them.
std::optional<HistoryError> SelectNew(HistoryJournal &journal, const std::vector<PendingEntry> &entries,
                                      std::vector<HistoryEntry> &toAdd, std::vector<std::string> &runs);

// Writes the entries that the journal does not have yet, on the disk before
// it returns, and removes the pending file that kept them; when the journal
// cannot take them they are kept in the pending file. True when every entry
// is in the journal.
bool WriteEntries(const std::string &databasePath, const std::string &identity, const HistoryRunOptions &options,
                  std::vector<PendingEntry> entries, HistoryOutcome &outcome);
// The words for a journal or a log moved aside, as the outcome says.
std::string MovedAsideText(const HistoryOutcome &outcome);

// A restored backup's journal goes in with the save of the restored
// database; its own entries are the restored history. The vessel's journal
// is never lost to it: it is kept beside the database as
// NAME.kbz-history.before-restore-YYYYMMDD-HHMMSS (local time `now`), and
// when it cannot be moved there the backup's journal is not put in place.
// A staged file without content (an earlier version's mark of a backup
// without a journal) leaves the vessel's journal as it is.
void InstallStagedJournal(const std::string &databasePath, Date now, HistoryOutcome &outcome);

} // namespace kbz
