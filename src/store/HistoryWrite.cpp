/*
 * Puts a save's pending entries into the journal file and turns what happened on the way into the
 * outcome and message a caller shows. OpenForWriting opens the journal, first moving aside a log
 * not its own and then a journal that can never be used. WriteEntries opens it that way, asks
 * SelectNew which entries belong to runs the journal has not recorded, and appends those with
 * their runs in one transaction. If that fails, WriteEntries writes every entry back into a
 * pending file. MovedAsideText words each file moved or replaced, and InstallStagedJournal puts a
 * restored backup's staged journal in place of the vessel's.
 */
#include "store/HistoryWrite.h"

#include "store/JournalFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include <sys/stat.h>

namespace kbz {

// The outcome keeps each error met and each file moved aside even when a later open succeeds, so
// that MovedAsideText can still tell the user about them.
Result<HistoryJournal, HistoryError> OpenForWriting(const std::string &databasePath, const std::string &identity,
                                                    const HistoryRunOptions &options, HistoryOutcome &outcome)
{
    const std::string path = HistoryPath(databasePath);
    auto journal = HistoryJournal::Open(path, identity, options.journal);
    if (!journal && journal.error().kind == HistoryErrorKind::ForeignLog) {
        outcome.error = journal.error();
        outcome.logMovedAside = MoveLogAside(path, options.now);
        // A log left beside the journal would fail the next open the same way, so the failing
        // result is returned as it is.
        if (!outcome.logMovedAside)
            return journal;
        journal = HistoryJournal::Open(path, identity, options.journal);
    }
    // Faults of the moment, such as a locked or read-only journal, are returned untouched: only a
    // journal that can never be used is moved aside and then opened again under its own name.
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
    // Each run is asked of the journal only once, and listed in runs once whether it is recorded
    // or not; entries with no run are always added. For example, entries of runs A, A and B with A
    // recorded give toAdd the B entry and runs A and B.
    std::map<std::string, bool> recorded;
    for (const auto &e : entries) {
        if (!e.run.empty()) {
            auto known = recorded.find(e.run);
            if (known == recorded.end()) {
                auto in = journal.HasRun(e.run);
                // On a failed lookup, toAdd and runs are left partly filled; the callers shown
                // write neither of them.
                if (!in)
                    return in.error();
                known = recorded.emplace(e.run, *in).first;
                runs.push_back(e.run);
            }
            if (known->second)
                continue;
        }
        toAdd.push_back(e.entry);
    }
    return std::nullopt;
}

std::string MovedAsideText(const HistoryOutcome &outcome)
{
    std::string text;
    // Parts are joined by single spaces, with none before the first.
    auto add = [&text](const std::string &said) { text += (text.empty() ? "" : " ") + said; };
    if (outcome.logMovedAside) {
        const std::string aside = std::filesystem::path(*outcome.logMovedAside).filename().string();
        // The moved log's name, cut before its last ".foreign-", gives the log's own name for the
        // error text; a name without that marker is used whole.
        add(HistoryErrorText({HistoryErrorKind::ForeignLog, aside.substr(0, aside.rfind(".foreign-"))}) +
            " It has been moved aside as " + aside + "; the history itself is kept.");
    }
    if (outcome.keptBeforeRestore)
        add("The maintenance history of the restored backup has taken the place of the vessel's; the history from "
            "before the restore is kept as " +
            std::filesystem::path(*outcome.keptBeforeRestore).filename().string() + ".");
    if (outcome.restoreFailed)
        add("The maintenance history of the restored backup could not take the place of the vessel's (" +
            *outcome.restoreFailed + "); the vessel's history is kept as it was.");
    if (outcome.movedAside)
        add(HistoryErrorText(*outcome.error) + " It has been moved aside as " +
            std::filesystem::path(*outcome.movedAside).filename().string() + " and a new history file started.");
    return text;
}

bool WriteEntries(const std::string &databasePath, const std::string &identity, const HistoryRunOptions &options,
                  std::vector<PendingEntry> entries, HistoryOutcome &outcome)
{
    const std::string pendingPath = PendingHistoryPath(databasePath);
    auto journal = OpenForWriting(databasePath, identity, options, outcome);
    std::optional<HistoryError> error;
    if (!journal) {
        error = journal.error();
    } else {
        std::vector<HistoryEntry> toAdd;
        std::vector<std::string> runs;
        error = SelectNew(*journal, entries, toAdd, runs);
        if (!error)
            error = journal->Append(toAdd, runs);
        if (!error) {
            outcome.added = static_cast<int>(toAdd.size());
            // The runs are forgotten only once no pending file can come
            // back to name them.
            if (std::remove(pendingPath.c_str()) == 0) {
                FlushFolder(FolderOf(pendingPath));
                journal->ForgetRuns();
            }
        }
    }
    if (error) {
        outcome.error = error;
        // On failure every entry is kept with its run, as confirmed, in a pending file that
        // replaces the old one. pending counts them only when that write succeeds, and the count
        // decides which message follows.
        Pending kept;
        kept.confirmed = std::move(entries);
        if (WritePending(pendingPath, kept))
            outcome.pending = static_cast<int>(kept.confirmed.size());
    }
    outcome.message = MovedAsideText(outcome);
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

void InstallStagedJournal(const std::string &databasePath, Date now, HistoryOutcome &outcome)
{
    const std::string staged = StagedJournalPath(databasePath);
    // lstat does not follow a link: a staged path that is a link, a directory or an empty file is
    // removed, and the journal is left as it was.
    struct stat st {};
    if (::lstat(staged.c_str(), &st) != 0)
        return;
    if (!S_ISREG(st.st_mode) || st.st_size == 0) {
        std::remove(staged.c_str());
        return;
    }
    const std::string journal = HistoryPath(databasePath);
    // The vessel's journal keeps its own name until it is safe under the
    // other: a kill in between leaves the staged journal to be put in place
    // by the next log-in, the vessel's already kept.
    if (::lstat(journal.c_str(), &st) == 0) {
        const auto kept = MoveJournalAside(journal, now, ".before-restore");
        if (!kept) {
            // errno is read right after the failing call, before std::remove can change it.
            outcome.restoreFailed = std::strerror(errno);
            std::remove(staged.c_str());
            return;
        }
        outcome.keptBeforeRestore = kept;
    }
    if (!ReplaceJournal(staged, journal)) {
        outcome.restoreFailed = std::strerror(errno);
        std::remove(staged.c_str());
    }
}

} // namespace kbz
