#include "store/HistoryRecovery.h"

#include "store/HistoryWrite.h"
#include "store/JournalFiles.h"

#include <cstdio>
#include <filesystem>

namespace kbz {

HistoryOutcome CheckJournal(const std::string &databasePath, const std::string &vesselIdentity,
                            const HistoryRunOptions &options, std::shared_ptr<HistoryJournal> *read)
{
    HistoryOutcome outcome;
    const std::string path = HistoryPath(databasePath);
    // What an earlier run or program left beside the journal is settled now,
    // by opening it to write: a log or an index not its own is moved aside,
    // an earlier version's log folded in, a write cut short undone.
    // A fault of the moment (locked, read-only) is left for the save to tell.
    if (FileExists(path + "-wal") || FileExists(path + "-shm") || FileExists(path + "-journal")) {
        OpenForWriting(databasePath, vesselIdentity, options, outcome);
        outcome.message = MovedAsideText(outcome);
        if (outcome.message.empty())
            outcome = {};
        return outcome;
    }
    if (!FileExists(path))
        return outcome;
    // Read only: a usable journal is not touched at all.
    HistoryOptions reading = options.journal;
    reading.readOnly = true;
    reading.inMemory = read != nullptr;
    {
        auto journal = HistoryJournal::Open(path, vesselIdentity, reading);
        if (journal && read)
            *read = std::make_shared<HistoryJournal>(std::move(*journal));
        // Only what the file itself is decides that it goes aside, never
        // a copy in memory that failed: that is read again as it is.
        if (!journal && reading.inMemory && IsUnusableJournal(journal.error().kind)) {
            reading.inMemory = false;
            journal = HistoryJournal::Open(path, vesselIdentity, reading);
        }
        if (journal || !IsUnusableJournal(journal.error().kind))
            return outcome;
        outcome.error = journal.error();
    }
    outcome.movedAside = MoveJournalAside(path, options.now);
    outcome.message = HistoryErrorText(*outcome.error) +
                      (outcome.movedAside ? " It has been moved aside as " +
                                                std::filesystem::path(*outcome.movedAside).filename().string() +
                                                " and a new history file will be started."
                                          : " It could not be moved aside, so no history can be recorded.");
    return outcome;
}

namespace {

// A write beside a save that a killed run never committed is undone now
// (opening the journal to write does it), so that readers find the journal
// whole; whatever else is wrong with it is left to the checks that follow.
void UndoWriteCutShort(const std::string &databasePath, const std::string &vesselIdentity,
                       const HistoryRunOptions &options)
{
    const std::string path = HistoryPath(databasePath);
    if (FileExists(path + "-journal"))
        HistoryJournal::Open(path, vesselIdentity, options.journal);
}

} // namespace

HistoryOutcome RecoverPendingHistory(const std::string &databasePath, const std::string &vesselIdentity,
                                     const HistoryRunOptions &options)
{
    HistoryOutcome outcome;
    const std::string path = PendingHistoryPath(databasePath);
    auto p = ReadPending(path);
    if (!p) {
        // Staged by a run that ended before its save began.
        std::remove(StagedJournalPath(databasePath).c_str());
        UndoWriteCutShort(databasePath, vesselIdentity, options);
        return outcome;
    }
    if (Settle(*p, databasePath, &outcome.dropped))
        InstallStagedJournal(databasePath, options.now, outcome);
    else
        std::remove(StagedJournalPath(databasePath).c_str());
    if (p->confirmed.empty()) {
        std::remove(path.c_str());
        UndoWriteCutShort(databasePath, vesselIdentity, options);
        outcome.message = MovedAsideText(outcome);
        return outcome;
    }
    WriteEntries(databasePath, vesselIdentity, options, std::move(p->confirmed), outcome);
    if (outcome.added) {
        const std::string said = std::to_string(outcome.added) +
                                 " maintenance history entries saved with the database in an earlier session have "
                                 "been added to the history.";
        outcome.message = outcome.message.empty() ? said : said + ' ' + outcome.message;
    }
    return outcome;
}

} // namespace kbz
