#include "store/HistoryWrite.h"

#include "store/JournalFiles.h"

#include <cstdio>
#include <filesystem>
#include <map>

namespace kbz {

Result<HistoryJournal, HistoryError> OpenForWriting(const std::string &databasePath, const std::string &identity,
                                                    const HistoryRunOptions &options, HistoryOutcome &outcome)
{
    const std::string path = HistoryPath(databasePath);
    auto journal = HistoryJournal::Open(path, identity, options.journal);
    if (journal || !IsUnusableJournal(journal.error().kind))
        return journal;
    outcome.error = journal.error();
    outcome.movedAside = MoveJournalAside(path, options.now);
    if (!outcome.movedAside)
        return journal;
    return HistoryJournal::Open(path, identity, options.journal);
}

std::optional<HistoryError> SelectNew(HistoryJournal &journal, const std::vector<PendingEntry> &entries,
                                      std::vector<HistoryEntry> &toAdd, std::vector<std::string> &runs)
{
    std::map<std::string, bool> recorded;
    for (const auto &e : entries) {
        if (!e.run.empty()) {
            auto known = recorded.find(e.run);
            if (known == recorded.end()) {
                auto in = journal.HasRun(e.run);
                if (!in)
                    return in.error();
                known = recorded.emplace(e.run, *in).first;
                if (!*in)
                    runs.push_back(e.run);
            }
            if (known->second)
                continue;
        }
        toAdd.push_back(e.entry);
    }
    return std::nullopt;
}

bool WriteEntries(const std::string &databasePath, const std::string &identity, const HistoryRunOptions &options,
                  std::vector<PendingEntry> entries, Keep keep, HistoryOutcome &outcome)
{
    const std::string pendingPath = PendingHistoryPath(databasePath);
    HistoryRunOptions opening = options;
    opening.journal.durable = keep == Keep::Nowhere;
    auto journal = OpenForWriting(databasePath, identity, opening, outcome);
    std::optional<HistoryError> error;
    if (!journal) {
        error = journal.error();
    } else {
        std::vector<HistoryEntry> toAdd;
        std::vector<std::string> runs;
        error = SelectNew(*journal, entries, toAdd, runs);
        if (!error)
            error = journal->Append(toAdd, runs);
        // A flushed Append flushes the log before it, and with it any
        // entries an earlier run left unflushed; with nothing to add the log
        // is flushed on its own.
        if (!error && keep == Keep::Nowhere && toAdd.empty())
            error = journal->Flush();
        if (!error) {
            outcome.added = static_cast<int>(toAdd.size());
            if (keep == Keep::Nowhere) {
                // The runs are forgotten only once no pending file can come
                // back to name them.
                if (std::remove(pendingPath.c_str()) == 0) {
                    FlushFolder(FolderOf(pendingPath));
                    journal->ForgetRuns();
                }
            }
        }
    }
    if (error) {
        outcome.error = error;
        Pending kept;
        kept.confirmed = std::move(entries);
        if (WritePending(pendingPath, kept))
            outcome.pending = static_cast<int>(kept.confirmed.size());
    }
    if (outcome.movedAside)
        outcome.message = HistoryErrorText(*outcome.error) + " It has been moved aside as " +
                          std::filesystem::path(*outcome.movedAside).filename().string() +
                          " and a new history file started.";
    if (error) {
        outcome.message += (outcome.message.empty() ? "" : " ") + HistoryErrorText(*error);
        outcome.message += outcome.pending
                               ? " The database file was saved; the " + std::to_string(outcome.pending) +
                                     " history entries of this session are kept in " +
                                     std::filesystem::path(pendingPath).filename().string() +
                                     " and will be added the next time the database is opened."
                               : " The database file was saved, but the history entries of this session could not "
                                 "be kept.";
    }
    return !error;
}

void InstallStagedJournal(const std::string &databasePath)
{
    const std::string staged = StagedJournalPath(databasePath);
    if (FileExists(staged))
        ReplaceJournal(staged, HistoryPath(databasePath));
}

} // namespace kbz
