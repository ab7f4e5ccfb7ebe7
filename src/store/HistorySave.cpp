#include "store/HistorySave.h"

#include "store/JournalFiles.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include <sys/stat.h>

namespace kbz {

namespace {

// The pending file that a save's entries wait in.
struct Prepared {
    Pending pending;
    bool restored = false; // a restored backup's journal waits on the save too
    bool waiting = false;  // anything waits on the save
};

Prepared Prepare(const std::string &databasePath, const std::vector<HistoryEntry> &entries)
{
    Prepared prepared;
    Pending &p = prepared.pending;
    if (auto old = ReadPending(PendingHistoryPath(databasePath))) {
        p = std::move(*old);
        Settle(p, databasePath, nullptr);
    }
    // A staged journal waits on the save too: the pending file's fingerprint
    // tells a later run whether the save happened.
    prepared.restored = FileExists(StagedJournalPath(databasePath));
    prepared.waiting = !entries.empty() || !p.confirmed.empty() || prepared.restored;
    if (prepared.waiting) {
        p.before = FingerprintOf(databasePath);
        p.conditional = Tagged(entries, NewRun());
    }
    return prepared;
}

// The pending file is flushed, but its directory is not: the save that
// follows flushes that same directory, and without that save the entries
// are not wanted. One flush fewer at every exit. (A save that rewrites the
// file in place does not flush the directory, but it happens only where the
// folder takes no new files, and then there is no pending file either.)
const IoHooks &FlushFilesOnly()
{
    static const IoHooks hooks = [] {
        IoHooks h;
        h.fsync = [](int fd) {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
                return 0;
            return ::fsync(fd);
        };
        return h;
    }();
    return hooks;
}

} // namespace

bool PrepareHistory(const std::string &databasePath, const std::vector<HistoryEntry> &entries)
{
    Prepared prepared = Prepare(databasePath, entries);
    return WritePending(PendingHistoryPath(databasePath), prepared.pending, prepared.restored,
                        prepared.waiting ? &FlushFilesOnly() : nullptr);
}

HistoryOutcome CommitHistory(const std::string &databasePath, const std::string &vesselIdentity,
                             std::vector<HistoryEntry> entries, const HistoryRunOptions &options)
{
    HistoryOutcome outcome;
    InstallStagedJournal(databasePath, options.now, outcome);
    // Entries of earlier runs still waiting go first. The run's own come from
    // the pending file when PrepareHistory wrote them there and the save
    // replaced the file they waited on; otherwise from memory.
    std::vector<PendingEntry> all;
    bool fromPendingFile = false;
    if (auto pending = ReadPending(PendingHistoryPath(databasePath))) {
        std::vector<PendingEntry> prepared = std::move(pending->conditional);
        pending->conditional.clear();
        all = std::move(pending->confirmed);
        const bool saved = ChangedSince(pending->before, databasePath);
        const bool theseEntries =
            prepared.size() == entries.size() &&
            std::all_of(prepared.begin(), prepared.end(), [](const PendingEntry &e) { return !e.run.empty(); });
        if (saved && theseEntries) {
            AppendRun(all, std::move(prepared));
            fromPendingFile = true;
        }
    }
    if (!fromPendingFile)
        AppendRun(all, Tagged(std::move(entries), NewRun()));
    if (all.empty()) {
        std::remove(PendingHistoryPath(databasePath).c_str());
        outcome.message = MovedAsideText(outcome);
        return outcome;
    }
    // On the disk in the journal before the pending file goes: after the
    // save, the journal alone holds the history.
    WriteEntries(databasePath, vesselIdentity, options, std::move(all), outcome);
    return outcome;
}

void AbandonHistory(const std::string &databasePath, bool runGoesOn)
{
    // A restored backup's journal waits for the restored database as long
    // as the run that holds it goes on: the save tried again puts both in
    // place. Only a run that ends unsaved lets it go.
    if (!runGoesOn)
        std::remove(StagedJournalPath(databasePath).c_str());
    const std::string path = PendingHistoryPath(databasePath);
    if (auto p = ReadPending(path)) {
        p->conditional.clear();
        WritePending(path, *p);
    }
}

struct HistorySave::Work {
    std::string databasePath;
    std::string identity;
    std::vector<HistoryEntry> entries;
    HistoryRunOptions options;
    Prepared prepared;
    bool done = false;

    // The pending file's write, done first in the thread below; the save
    // waits for it before its rename.
    std::future<void> pendingWritten;
    bool pendingOk = false;

    // The thread beside the save: the pending file, then the journal's part,
    // which needs nothing of the pending file until the commit. What it sets
    // is read once it has been joined. One thread, not one each: the save's
    // own serialising takes the other core, and a third thread only made the
    // three take turns.
    std::thread journalThread;
    std::optional<HistoryJournal> journal;
    bool ready = false; // the journal has every entry, some perhaps staged
    bool inLog = false; // a staged transaction waits for its commit (its pages in the file)
    int staged = 0;     // entries in it

    void writePending() noexcept
    {
        try {
            pendingOk =
                WritePending(PendingHistoryPath(databasePath), prepared.pending, prepared.restored, &FlushFilesOnly());
        } catch (...) {
            pendingOk = false;
        }
    }

    void stageInJournal() noexcept
    {
        try {
            // A first journal is made after the save, so that a save that
            // fails leaves no new file beside the database.
            if (!FileExists(HistoryPath(databasePath)))
                return;
            // A journal that cannot be opened as it is (a log beside it not
            // its own, damaged, locked) goes the ordinary way after the save,
            // which says what was wrong.
            auto opened = HistoryJournal::Open(HistoryPath(databasePath), identity, options.journal);
            if (!opened)
                return;
            journal.emplace(std::move(*opened));
            std::vector<PendingEntry> all = prepared.pending.confirmed;
            AppendRun(all, prepared.pending.conditional);
            std::vector<HistoryEntry> toAdd;
            std::vector<std::string> runs;
            if (SelectNew(*journal, all, toAdd, runs))
                return;
            // The pending file being written names every run that can still
            // come back; the runs recorded before it are forgotten with the
            // commit, which comes only after the save has flushed the folder
            // that no longer holds their pending file.
            if (!toAdd.empty() || !runs.empty()) {
                if (journal->stage(toAdd, runs, true))
                    return;
                inLog = true;
            }
            staged = static_cast<int>(toAdd.size());
            ready = true;
        } catch (...) {
            ready = false;
        }
    }

    // Runs work in a thread of its own, or here and now when no thread is to
    // be had.
    template <typename Job> static void Start(std::thread &thread, Job job)
    {
        try {
            thread = std::thread(job);
        } catch (const std::system_error &) {
            job();
        }
    }

    // Waits for both, and closes the journal unless it is to commit.
    void finish(bool keepJournal)
    {
        if (journalThread.joinable())
            journalThread.join();
        done = true;
        if (journal && !keepJournal) {
            journal->dropStaged();
            journal.reset();
        }
    }
};

HistorySave::HistorySave(std::string databasePath, std::string vesselIdentity, std::vector<HistoryEntry> entries,
                         HistoryRunOptions options)
    : work_(std::make_unique<Work>())
{
    Work &w = *work_;
    w.databasePath = std::move(databasePath);
    w.identity = std::move(vesselIdentity);
    w.entries = std::move(entries);
    w.options = options;
    w.prepared = Prepare(w.databasePath, w.entries);
    if (!w.prepared.waiting) {
        // Nothing to keep: an old pending file without entries goes.
        w.pendingOk = WritePending(PendingHistoryPath(w.databasePath), w.prepared.pending);
        return;
    }
    // The pending file first, which the save waits for before its rename,
    // then the journal's part. A restored backup's journal replaces this one
    // with the save: the entries go into it after that, the ordinary way.
    const bool stage = !w.prepared.restored;
    auto pendingWritten = std::make_shared<std::promise<void>>();
    w.pendingWritten = pendingWritten->get_future();
    Work::Start(w.journalThread, [&w, stage, pendingWritten] {
        w.writePending();
        pendingWritten->set_value();
        if (stage)
            w.stageInJournal();
    });
}

HistorySave::~HistorySave()
{
    if (!work_->done)
        abandon();
}

void HistorySave::beforeReplace()
{
    Work &w = *work_;
    if (w.pendingWritten.valid())
        w.pendingWritten.wait();
}

HistoryOutcome HistorySave::commit()
{
    Work &w = *work_;
    w.finish(true);
    if (w.ready && w.pendingOk) {
        // The save happened when the database file is no longer the one the
        // pending file waited on; it is the flushed copy of the entries until
        // the next log-in, as with CommitHistory.
        if (ChangedSince(w.prepared.pending.before, w.databasePath)) {
            const auto error = w.inLog ? w.journal->commitStaged() : std::nullopt;
            if (!error) {
                w.journal.reset();
                // The commit is on the disk: the journal alone holds the
                // entries. Should the removal not reach the disk, the next
                // log-in finds their run recorded and adds nothing.
                std::remove(PendingHistoryPath(w.databasePath).c_str());
                HistoryOutcome outcome;
                outcome.added = w.staged;
                return outcome;
            }
        }
    }
    w.finish(false);
    return CommitHistory(w.databasePath, w.identity, std::move(w.entries), w.options);
}

void HistorySave::abandon()
{
    work_->finish(false);
    AbandonHistory(work_->databasePath, true);
}

} // namespace kbz
