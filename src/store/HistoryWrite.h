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
    int added = 0;                         // entries now in the journal
    int pending = 0;                       // entries kept in the pending file for the next run
    int dropped = 0;                       // entries of changes that were never saved
    std::optional<HistoryError> error;     // the journal's fault, if any
    std::optional<std::string> movedAside; // where an unusable journal went
    std::string message;                   // plain words; empty when all went as it should
};

struct HistoryRunOptions {
    HistoryOptions journal;
    Date now = 0.0; // for the name of a journal moved aside
};

// Opens the journal; an unusable one is moved aside and a new one started.
Result<HistoryJournal, HistoryError> OpenForWriting(const std::string &databasePath, const std::string &identity,
                                                    const HistoryRunOptions &options, HistoryOutcome &outcome);

// How the run's entries are written to the journal.
enum class Keep {
    // The pending file holds every entry being written, flushed before the
    // save: the journal need not flush them, and the pending file stays as
    // their copy until the next log-in has flushed the journal.
    InPendingFile,
    // Some come from memory only: the journal flushes them, then the pending
    // file goes.
    Nowhere,
};

// The entries that the journal does not have yet (those of the runs it has
// recorded are in already), and the runs to record with them.
std::optional<HistoryError> SelectNew(HistoryJournal &journal, const std::vector<PendingEntry> &entries,
                                      std::vector<HistoryEntry> &toAdd, std::vector<std::string> &runs);

// Writes the entries that the journal does not have yet. True when every
// entry is in the journal.
bool WriteEntries(const std::string &databasePath, const std::string &identity, const HistoryRunOptions &options,
                  std::vector<PendingEntry> entries, Keep keep, HistoryOutcome &outcome);

// A restored backup's journal goes in with the save of the restored
// database; its own entries are the restored history.
void InstallStagedJournal(const std::string &databasePath);

} // namespace kbz
