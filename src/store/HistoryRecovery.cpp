#include "store/HistoryRecovery.h"

#include "store/JournalFiles.h"

#include <cstdio>
#include <filesystem>

namespace kbz {

HistoryOutcome CheckJournal(const std::string &databasePath, const std::string &vesselIdentity,
                            const HistoryRunOptions &options)
{
    HistoryOutcome outcome;
    const std::string path = HistoryPath(databasePath);
    if (!FileExists(path))
        return outcome;
    // Read only: a usable journal is not touched at all.
    HistoryOptions reading = options.journal;
    reading.readOnly = true;
    {
        auto journal = HistoryJournal::Open(path, vesselIdentity, reading);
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

HistoryOutcome RecoverPendingHistory(const std::string &databasePath, const std::string &vesselIdentity,
                                     const HistoryRunOptions &options)
{
    HistoryOutcome outcome;
    const std::string path = PendingHistoryPath(databasePath);
    auto p = ReadPending(path);
    if (!p) {
        // Staged by a run that ended before its save began.
        std::remove(StagedJournalPath(databasePath).c_str());
        return outcome;
    }
    if (Settle(*p, databasePath, &outcome.dropped))
        InstallStagedJournal(databasePath);
    else
        std::remove(StagedJournalPath(databasePath).c_str());
    if (p->confirmed.empty()) {
        std::remove(path.c_str());
        return outcome;
    }
    WriteEntries(databasePath, vesselIdentity, options, std::move(p->confirmed), Keep::Nowhere, outcome);
    if (outcome.added) {
        const std::string said = std::to_string(outcome.added) +
                                 " maintenance history entries saved with the database in an earlier session have "
                                 "been added to the history.";
        outcome.message = outcome.message.empty() ? said : said + ' ' + outcome.message;
    }
    return outcome;
}

} // namespace kbz
