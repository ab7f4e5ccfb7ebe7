#pragma once
// The entries of one run reach the journal only together with the database
// file that holds their changes. A save calls, in order:
//
//   PrepareHistory   before the save: the entries go into NAME.kbz-history-pending
//                    with the database file's fingerprint as it is before the save;
//   the save of NAME.kbz;
//   CommitHistory    after a successful save: the entries go into the journal,
//                    on the disk before the pending file is removed; or
//   AbandonHistory   after a failed save: the run's entries are dropped (a
//                    restored backup's journal still waits while the run goes
//                    on, and goes with a run that ends unsaved).
//
// So after a save the journal alone, one file, holds every saved entry. The
// save at exit does the same through HistorySave, which does the first step
// and most of the journal's work while the database file is written.
// A pending file left by a run that was killed between the save and the
// journal's commit, or whose journal write failed, is added at the next
// full-access log-in by RecoverPendingHistory; entries of a run the journal
// has recorded are not added again. Its
// entries count as saved when the database file is no longer the one it was
// before that save (a save puts a new file in place, or rewrites the file in
// place, so its inode, size or modification time differ), or when the save
// is known to have succeeded. Entries of a run whose save never happened are
// dropped, as the run's changes were.

#include "store/HistoryWrite.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kbz {

// Before the save. Fails only when the pending file cannot be written; the
// save may still go ahead, and CommitHistory then writes from memory.
bool PrepareHistory(const std::string &databasePath, const std::vector<HistoryEntry> &entries);
// After a successful save.
HistoryOutcome CommitHistory(const std::string &databasePath, const std::string &vesselIdentity,
                             std::vector<HistoryEntry> entries, const HistoryRunOptions &options = {});
// After a failed save: the run's entries go, those of earlier saved runs stay.
void AbandonHistory(const std::string &databasePath, bool runGoesOn = false);
// PrepareHistory, CommitHistory and AbandonHistory for one save, done beside
// it: the pending file is written and flushed, and the entries written into
// the journal file without being committed (the pages they replace kept in
// its rollback journal), while the database file is serialised and written,
// so that what is left after the save is the commit and the pending file's
// removal. Everything but that plain path (a restored backup's journal
// waiting, a journal that cannot be opened or written) goes the ordinary way
// after the save, with the same outcome and messages.
class HistorySave {
public:
    // Starts the work. The database file is read for its fingerprint now, so
    // the save must not begin before this returns.
    HistorySave(std::string databasePath, std::string vesselIdentity, std::vector<HistoryEntry> entries,
                HistoryRunOptions options = {});
    // As abandon() unless committed or abandoned.
    ~HistorySave();
    HistorySave(const HistorySave &) = delete;
    HistorySave &operator=(const HistorySave &) = delete;

    // For the save, just before the new file takes the database's name:
    // returns once the pending file is on disk.
    void beforeReplace();
    // After a successful save.
    HistoryOutcome commit();
    // After a failed save.
    void abandon();

private:
    struct Work;
    std::unique_ptr<Work> work_;
};

} // namespace kbz
