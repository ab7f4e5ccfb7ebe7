#include "model/HistoryRun.h"

#include "model/DatabaseFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kbz {

namespace {

// The database file as the system sees it; a save that replaced it changes
// the inode at least.
struct Fingerprint {
    long long dev = 0, ino = 0, size = 0, mtimeNs = 0;
    friend bool operator==(const Fingerprint &, const Fingerprint &) = default;
};

std::optional<Fingerprint> FingerprintOf(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return Fingerprint{static_cast<long long>(st.st_dev), static_cast<long long>(st.st_ino),
                       static_cast<long long>(st.st_size),
                       static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

// The pending file: a header line, the fingerprint the conditional entries
// wait on, then the confirmed entries (their save is known to have happened)
// and the conditional ones (their save had not yet happened when they were
// written), one a line, fields separated by tabs.
constexpr const char *kMagic = "KBZ history pending 1";
constexpr const char *kNull = "\\N";

// An entry as the pending file keeps it: with the run that prepared it.
// A journal that has recorded the run has the entry (HistoryJournal::HasRun),
// so an entry written to the journal but still in the pending file is never
// added twice.
struct PendingEntry {
    HistoryEntry entry;
    std::string run;
};

struct Pending {
    std::optional<Fingerprint> before;
    std::vector<PendingEntry> confirmed;
    std::vector<PendingEntry> conditional;
};

std::string Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::string OptionalField(const std::optional<std::string> &text)
{
    return text ? Escape(*text) : kNull;
}
std::string DateField(const std::optional<Date> &d)
{
    return d ? FormatIsoDate(*d) : kNull;
}

void WriteEntry(std::string &out, const PendingEntry &pending)
{
    const HistoryEntry &e = pending.entry;
    const std::string fields[] = {
        Escape(e.code),
        Escape(e.description),
        HistoryActionName(e.action),
        DateField(e.dateDone),
        DateField(e.previousDue),
        DateField(e.newDue),
        std::to_string(e.intervalMonths),
        std::to_string(e.postponeMonths),
        Escape(e.remark),
        FormatIsoDate(e.enteredAt) + 'T' + FormatHhMmSs(e.enteredAt),
        Escape(e.systemUser),
        Escape(e.doneBy),
        OptionalField(e.oldCode),
        std::to_string(e.regeneration),
        Escape(pending.run),
    };
    for (std::size_t n = 0; n < std::size(fields); ++n) {
        if (n)
            out += '\t';
        out += fields[n];
    }
    out += '\n';
}

std::optional<PendingEntry> ReadEntry(const std::string &line)
{
    std::vector<std::string> f;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    if (f.size() != 14 && f.size() != 15)
        return std::nullopt;
    auto date = [](const std::string &s) { return s == kNull ? std::nullopt : ParseIsoDate(s); };
    HistoryEntry e;
    e.code = Unescape(f[0]);
    e.description = Unescape(f[1]);
    const auto action = HistoryActionFromName(f[2]);
    const auto entered = ParseIsoDateTime(f[9]);
    if (!action || !entered)
        return std::nullopt;
    e.action = *action;
    e.dateDone = date(f[3]);
    e.previousDue = date(f[4]);
    e.newDue = date(f[5]);
    e.intervalMonths = std::atoi(f[6].c_str());
    e.postponeMonths = std::atoi(f[7].c_str());
    e.remark = Unescape(f[8]);
    e.enteredAt = *entered;
    e.systemUser = Unescape(f[10]);
    e.doneBy = Unescape(f[11]);
    if (f[12] != kNull)
        e.oldCode = Unescape(f[12]);
    e.regeneration = std::atoi(f[13].c_str());
    return PendingEntry{std::move(e), f.size() > 14 ? Unescape(f[14]) : std::string()};
}

// A name for one prepared run, unique enough that no two runs of a vessel
// ever share one.
std::string NewRun()
{
    std::random_device random;
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    char text[64];
    std::snprintf(text, sizeof text, "%llx-%08x%08x", static_cast<unsigned long long>(now), random(), random());
    return text;
}

std::optional<Pending> ReadPending(const std::string &path)
{
    auto bytes = ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;
    std::istringstream in(*bytes);
    std::string line;
    Pending p;
    if (!std::getline(in, line) || line != kMagic)
        return std::nullopt;
    std::getline(in, line);
    Fingerprint fp;
    if (std::sscanf(line.c_str(), "before %lld %lld %lld %lld", &fp.dev, &fp.ino, &fp.size, &fp.mtimeNs) == 4)
        p.before = fp;
    std::vector<PendingEntry> *into = nullptr;
    while (std::getline(in, line)) {
        if (line == "confirmed")
            into = &p.confirmed;
        else if (line == "conditional")
            into = &p.conditional;
        else if (into) {
            // A line cut short by a crash is the last one of an incomplete
            // file, which the atomic write never leaves; a bad line is skipped
            // rather than costing the others.
            if (auto e = ReadEntry(line))
                into->push_back(std::move(*e));
        }
    }
    // Entries an older program wrote have no run: they get one now, so that
    // once in the journal they are known there however often this file is
    // read again.
    std::string unnamed;
    for (auto *entries : {&p.confirmed, &p.conditional})
        for (auto &e : *entries)
            if (e.run.empty())
                e.run = unnamed.empty() ? (unnamed = NewRun()) : unnamed;
    return p;
}

// evenEmpty keeps a file without entries: its fingerprint still tells
// whether a staged journal's save happened.
bool WritePending(const std::string &path, const Pending &p, bool evenEmpty = false, const IoHooks *hooks = nullptr)
{
    if (p.confirmed.empty() && p.conditional.empty() && !evenEmpty)
        return std::remove(path.c_str()) == 0 || errno == ENOENT;
    std::string out = kMagic;
    out += '\n';
    if (p.before)
        out += "before " + std::to_string(p.before->dev) + ' ' + std::to_string(p.before->ino) + ' ' +
               std::to_string(p.before->size) + ' ' + std::to_string(p.before->mtimeNs) + '\n';
    else
        out += "before none\n";
    out += "confirmed\n";
    for (const auto &e : p.confirmed)
        WriteEntry(out, e);
    out += "conditional\n";
    for (const auto &e : p.conditional)
        WriteEntry(out, e);
    return !WriteFileAtomically(path, out, hooks, nullptr, 0600);
}

// Regeneration numbers count within a run; entries of several runs kept
// together are renumbered so that two runs' regenerations stay apart.
void AppendRun(std::vector<PendingEntry> &into, std::vector<PendingEntry> run)
{
    int highest = 0;
    for (const auto &e : into)
        highest = std::max(highest, e.entry.regeneration);
    for (auto &e : run) {
        if (e.entry.regeneration)
            e.entry.regeneration += highest;
        into.push_back(std::move(e));
    }
}

std::vector<PendingEntry> Tagged(std::vector<HistoryEntry> entries, const std::string &run)
{
    std::vector<PendingEntry> out;
    out.reserve(entries.size());
    for (auto &e : entries)
        out.push_back({std::move(e), run});
    return out;
}

// Makes a removal in the folder of path stay removed.
void FlushFolderOf(const std::string &path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The conditional entries count as saved when the database file is not the
// one they were written before.
bool Settle(Pending &p, const std::string &databasePath, int *dropped)
{
    const auto now = FingerprintOf(databasePath);
    const bool replaced = now && p.before && *now != *p.before;
    if (!p.conditional.empty()) {
        if (replaced)
            AppendRun(p.confirmed, std::move(p.conditional));
        else if (dropped)
            *dropped += static_cast<int>(p.conditional.size());
    }
    p.conditional.clear();
    return replaced;
}

bool Exists(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A restored backup's journal goes in with the save of the restored
// database; its own entries are the restored history.
void InstallStagedJournal(const std::string &databasePath)
{
    const std::string staged = StagedJournalPath(databasePath);
    if (Exists(staged))
        ReplaceJournal(staged, HistoryPath(databasePath));
}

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
    prepared.restored = Exists(StagedJournalPath(databasePath));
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

// Opens the journal; an unusable one is moved aside and a new one started.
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

// Writes the entries that the journal does not have yet. True when every
// entry is in the journal.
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
                    FlushFolderOf(pendingPath);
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

} // namespace

std::string PendingHistoryPath(const std::string &databasePath)
{
    return databasePath + "-history-pending";
}

std::string StagedJournalPath(const std::string &databasePath)
{
    return HistoryPath(databasePath) + "-restored";
}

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
    InstallStagedJournal(databasePath);
    // Entries of earlier runs still waiting go first. The run's own come from
    // the pending file when PrepareHistory wrote them there and the save
    // replaced the file they waited on; otherwise from memory.
    std::vector<PendingEntry> all;
    Keep keep = Keep::Nowhere;
    if (auto pending = ReadPending(PendingHistoryPath(databasePath))) {
        std::vector<PendingEntry> prepared = std::move(pending->conditional);
        pending->conditional.clear();
        all = std::move(pending->confirmed);
        const auto now = FingerprintOf(databasePath);
        const bool saved = now && pending->before && *now != *pending->before;
        const bool theseEntries =
            prepared.size() == entries.size() &&
            std::all_of(prepared.begin(), prepared.end(), [](const PendingEntry &e) { return !e.run.empty(); });
        if (saved && theseEntries) {
            AppendRun(all, std::move(prepared));
            keep = Keep::InPendingFile;
        }
    }
    if (keep == Keep::Nowhere)
        AppendRun(all, Tagged(std::move(entries), NewRun()));
    if (all.empty()) {
        std::remove(PendingHistoryPath(databasePath).c_str());
        return outcome;
    }
    // Written without a flush of their own, the entries are on the disk
    // twice over before long: in the pending file, flushed before the save,
    // and in the journal with its next flush, at the next log-in at the
    // latest. Should the machine stop before that, the journal comes back
    // without them (its log is checked frame by frame and ends with the last
    // transaction that reached the disk, this one's run record with it), and
    // the next log-in adds them again from the pending file.
    WriteEntries(databasePath, vesselIdentity, options, std::move(all), keep, outcome);
    return outcome;
}

void AbandonHistory(const std::string &databasePath)
{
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

    // The pending file's write; the save waits for it before its rename.
    std::thread pendingThread;
    bool pendingOk = false;

    // The journal's part, which needs nothing of the pending file until the
    // commit; read once its thread has been joined.
    std::thread journalThread;
    std::optional<HistoryJournal> journal;
    bool ready = false; // the journal has every entry, some perhaps staged
    bool inLog = false; // a staged transaction waits for its commit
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
            if (!Exists(HistoryPath(databasePath)))
                return;
            HistoryOptions opening = options.journal;
            opening.durable = false;
            auto opened = HistoryJournal::Open(HistoryPath(databasePath), identity, opening);
            if (!opened)
                return;
            journal.emplace(std::move(*opened));
            std::vector<PendingEntry> all = prepared.pending.confirmed;
            AppendRun(all, prepared.pending.conditional);
            std::vector<HistoryEntry> toAdd;
            std::vector<std::string> runs;
            if (SelectNew(*journal, all, toAdd, runs))
                return;
            if (!toAdd.empty() || !runs.empty()) {
                if (journal->stage(toAdd, runs))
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
        for (auto *t : {&pendingThread, &journalThread})
            if (t->joinable())
                t->join();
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
    Work::Start(w.pendingThread, [&w] { w.writePending(); });
    // A restored backup's journal replaces this one with the save: the
    // entries go into it after that, the ordinary way.
    if (!w.prepared.restored)
        Work::Start(w.journalThread, [&w] { w.stageInJournal(); });
}

HistorySave::~HistorySave()
{
    if (!work_->done)
        abandon();
}

void HistorySave::beforeReplace()
{
    Work &w = *work_;
    if (w.pendingThread.joinable())
        w.pendingThread.join();
}

HistoryOutcome HistorySave::commit()
{
    Work &w = *work_;
    w.finish(true);
    if (w.ready && w.pendingOk) {
        // The save happened when the database file is no longer the one the
        // pending file waited on; it is the flushed copy of the entries until
        // the next log-in, as with CommitHistory.
        const auto now = FingerprintOf(w.databasePath);
        if (now && w.prepared.pending.before && *now != *w.prepared.pending.before) {
            const auto error = w.inLog ? w.journal->commitStaged() : std::nullopt;
            if (!error) {
                w.journal.reset();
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
    AbandonHistory(work_->databasePath);
}

HistoryOutcome CheckJournal(const std::string &databasePath, const std::string &vesselIdentity,
                            const HistoryRunOptions &options)
{
    HistoryOutcome outcome;
    const std::string path = HistoryPath(databasePath);
    if (!Exists(path))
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
