#include "store/Companions.h"

#include "model/Cp1252.h"
#include "store/HistoryJournal.h"
#include "store/HistoryRecovery.h"
#include "store/HistorySave.h"
#include "store/JournalFiles.h"
#include "store/SafeOpen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>
#include <vector>

#include <dirent.h>

#include <sys/stat.h>
#include <unistd.h>

namespace kbz {

namespace {

std::optional<std::string> CopyHistory(const std::string &from, const std::string &to)
{
    if (auto error = CopyJournal(from, to))
        return HistoryErrorText(*error);
    return std::nullopt;
}

bool ReplaceHistory(const std::string &from, const std::string &to)
{
    if (!from.empty())
        return ReplaceJournal(from, to);
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        std::remove((to + suffix).c_str());
    return true;
}

// A journal brought back from a backup is read as this vessel's would be:
// another vessel's, or one this program cannot use, never takes the place of
// the vessel's own.
std::optional<std::string> HistoryFits(const std::string &from, const std::string &identity)
{
    HistoryOptions reading;
    reading.readOnly = true;
    auto journal = HistoryJournal::Open(from, identity, reading);
    if (journal)
        return std::nullopt;
    return HistoryErrorText(journal.error());
}

// What is done with each companion that travels with the vessel (see
// store/Companions.h); the list of companions is store/CompanionList.h.
struct Travel {
    Companion kind;
    // Copies the file whole, as one consistent state, to a new file.
    std::optional<std::string> (*copy)(const std::string &from, const std::string &to);
    // Puts a copy made by copy in the place of to (and whatever the old one
    // kept beside it), or removes the one there when from is empty.
    bool (*replace)(const std::string &from, const std::string &to);
    // Whether the file at from, brought from elsewhere (a backup), may stand
    // for this vessel's, whose identity is given: nothing, or why not in
    // plain words. Null when any such file may.
    std::optional<std::string> (*fits)(const std::string &from, const std::string &identity) = nullptr;
};

constexpr std::array<Travel, 1> kTravels = {{
    {Companion::History, CopyHistory, ReplaceHistory, HistoryFits},
}};

bool HasContent(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// The run's own copy of a travelling companion: a restored backup's while
// one waits for the save.
std::string RunCopyOf(const std::string &databasePath, const Travel &t)
{
    const CompanionFile &c = CompanionFileOf(t.kind);
    if (c.waitingAs) {
        const std::string waiting = CompanionPath(databasePath, *c.waitingAs);
        if (FileExists(waiting))
            return waiting;
    }
    return CompanionPath(databasePath, c.kind);
}

// The travelling companions of a vessel copied beside target under
// temporary names, ready to take their own names once the database file is
// written. A companion the vessel does not have is made to go from target.
class CompanionCopies {
public:
    CompanionCopies(std::string databasePath, std::string target)
        : databasePath_(std::move(databasePath)), target_(std::move(target))
    {
    }
    ~CompanionCopies()
    {
        for (const auto &copy : copies_)
            if (!copy.temp.empty())
                std::remove(copy.temp.c_str());
    }
    CompanionCopies(const CompanionCopies &) = delete;
    CompanionCopies &operator=(const CompanionCopies &) = delete;

    // The first companion's fault, if any; strict stops at it.
    std::optional<std::string> make(bool strict)
    {
        std::optional<std::string> fault;
        for (const Travel &c : kTravels) {
            Copy copy{&c, {}};
            const std::string from = RunCopyOf(databasePath_, c);
            // Never opened when it is not a file of its own: the copy is
            // left out, and the fault names it.
            if (auto refused = CheckBesideDatabase(from, false)) {
                if (!fault)
                    fault = refused->detail;
                if (strict)
                    return fault;
            } else if (HasContent(from)) {
                copy.temp = CompanionPath(target_, c.kind) + ".new";
                if (auto error = c.copy(from, copy.temp)) {
                    std::remove(copy.temp.c_str());
                    copy.temp.clear();
                    if (!fault)
                        fault = error;
                    if (strict)
                        return fault;
                }
            }
            copies_.push_back(std::move(copy));
        }
        return fault;
    }

    // Once the database file is written. A companion that could not be
    // copied leaves the target without one rather than with another's.
    std::optional<std::string> install()
    {
        for (auto &copy : copies_) {
            if (!copy.copy->replace(copy.temp, CompanionPath(target_, copy.copy->kind)))
                return std::string(std::strerror(errno));
            copy.temp.clear();
        }
        return std::nullopt;
    }

private:
    struct Copy {
        const Travel *copy;
        std::string temp; // empty: the target is to have none
    };
    std::string databasePath_;
    std::string target_;
    std::vector<Copy> copies_;
};

HistoryRunOptions RunOptions(Date now)
{
    HistoryRunOptions options;
    options.now = now;
    return options;
}

} // namespace

std::string VesselIdentity(const VesselDatabase &db, const std::string &databasePath)
{
    return VesselIdentity(Cp1252ToUtf8(db.ProjectName.trimmed()), databasePath);
}

SaveOutcome SaveRun(Session &session, Date now, const Progress &progress, const IoHooks *hooks)
{
    // The run's history entries wait beside the database from just before
    // the save until they are in the journal, so a crash in between loses
    // none of a saved change and adds none of an unsaved one.
    const std::string path = session.file.path();
    // Nothing is written through a link beside the database, into a file
    // other names share, or in place of a named pipe or device: the save
    // waits until the file is mended, with the run's work kept.
    if (auto refused = CheckCompanions(path))
        return SaveOutcome{*refused, {}};
    HistorySave history(path, VesselIdentity(session.db, path), session.RunHistory, RunOptions(now));
    SaveOutcome outcome;
    outcome.error = session.file.save(session.db, progress, hooks, [&] { history.beforeReplace(); });
    if (outcome.error) {
        history.abandon();
        return outcome;
    }
    outcome.history = history.commit();
    session.RunHistory.clear();
    // Everything the run file kept is in the saved file now.
    RemoveRun(path);
    session.file.close();
    return outcome;
}

SaveOutcome SaveRunAs(Session &session, const std::string &target, Date now, const Progress &progress,
                      const IoHooks *hooks)
{
    const std::string path = session.file.path();
    // The files beside the new one are written: they are looked at first.
    // Those beside the database file are only read, each through a check of
    // its own, and one that is refused only leaves its copy out.
    if (auto refused = CheckCompanions(target))
        return SaveOutcome{*refused, {}};
    CompanionCopies companions(path, target);
    const auto copyFault = companions.make(false);
    SaveOutcome outcome;
    // The run's entries go with the database, into the journal beside the
    // new file once it is saved.
    PrepareHistory(target, session.RunHistory);
    outcome.error = SaveDatabaseAs(session.db, target, progress, hooks);
    if (outcome.error) {
        AbandonHistory(target);
        return outcome;
    }
    auto installFault = companions.install();
    outcome.history = CommitHistory(target, VesselIdentity(session.db, target), session.RunHistory, RunOptions(now));
    if (const auto fault = copyFault ? copyFault : installFault) {
        HistoryOutcome &h = outcome.history;
        h.message = "The maintenance history could not be copied beside the new file: " + *fault +
                    (h.message.empty() ? "" : " ") + h.message;
        if (!h.error)
            h.error = HistoryError{HistoryErrorKind::Io, *fault};
    }
    // The database file itself keeps its history as it was, and the run's
    // changes are kept in the new file.
    AbandonHistory(path);
    RemoveRun(path);
    session.RunHistory.clear();
    return outcome;
}

std::optional<std::string> EndRunUnsaved(const std::string &databasePath, Date now)
{
    AbandonHistory(databasePath);
    return SetRunAside(databasePath, now);
}

namespace {

// A run kept before a crash that had restored a backup: the backup's journal
// still waits beside the database for that run's save.
bool RestoredRunWaits(const Session &session)
{
    if (!FileExists(StagedJournalPath(session.file.path())) || FileExists(PendingHistoryPath(session.file.path())))
        return false;
    const FoundRun found = FindRun(session);
    return found.kind == FoundRun::Kind::Recoverable && found.run->facts.restoreDone;
}

} // namespace

namespace {

// The hidden kinds of name the program gives a file while it writes it
// (store/AtomicFile.h): a new file (".tmp"), a probe of the folder
// (".probe", and the hard link it tries, ".link" after it), a copy of the
// journal being looked at (".check").
bool IsHiddenTemporary(std::string_view name, std::string_view base)
{
    if (name.size() < base.size() + 2 || name[0] != '.' || name.substr(1, base.size()) != base)
        return false;
    std::string_view rest = name.substr(1 + base.size());
    std::string_view kind;
    for (std::string_view k : {".tmp", ".probe", ".check"})
        if (rest.substr(0, k.size()) == k)
            kind = k;
    rest.remove_prefix(kind.size());
    if (kind.empty() || rest.size() < 6)
        return false;
    const bool check = kind == ".check";
    for (const char c : rest.substr(0, 6))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    rest.remove_prefix(6);
    // SQLite's own files beside a journal's copy.
    return rest.empty() || (kind == ".probe" && rest == ".link") ||
           (check && (rest == "-wal" || rest == "-shm" || rest == "-journal"));
}

void RemoveLeftoversIn(const std::string &folder, const std::vector<std::string> &bases,
                       const std::vector<std::string> &visible, std::vector<std::string> &removed)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> found;
    while (const dirent *e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        bool ours = std::find(visible.begin(), visible.end(), name) != visible.end();
        for (const auto &base : bases)
            ours = ours || IsHiddenTemporary(name, base);
        if (ours)
            found.emplace_back(name);
    }
    ::closedir(dir);
    for (const auto &name : found) {
        const std::string path = folder + '/' + name;
        struct stat st {};
        // A link, or anything but a file, is not the program's.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            removed.push_back(path);
    }
    if (!removed.empty())
        FlushFolder(folder);
}

// Whether every entry of a run is in the journal: the same item, action,
// moment of entry, user and words, each counted once.
bool EntriesRecorded(const std::string &databasePath, const std::string &identity,
                     const std::vector<HistoryEntry> &entries)
{
    if (entries.empty())
        return true;
    HistoryOptions reading;
    reading.readOnly = true;
    auto journal = HistoryJournal::Open(HistoryPath(databasePath), identity, reading);
    if (!journal)
        return false;
    auto dayOf = [](const HistoryEntry &e) { return e.dateDone ? *e.dateDone : e.enteredAt; };
    Date from = dayOf(entries.front()), to = from;
    for (const auto &e : entries) {
        from = std::min(from, dayOf(e));
        to = std::max(to, dayOf(e));
    }
    auto found = journal->ForDates(from, to);
    if (!found)
        return false;
    auto key = [](const HistoryEntry &e) {
        return std::string(HistoryActionName(e.action)) + '\n' + e.code + '\n' + FormatIsoDate(e.enteredAt) + 'T' +
               FormatHhMmSs(e.enteredAt) + '\n' + e.systemUser + '\n' + e.doneBy + '\n' + e.remark;
    };
    std::multiset<std::string> recorded;
    for (const auto &e : *found)
        recorded.insert(key(e));
    for (const auto &e : entries) {
        const auto at = recorded.find(key(e));
        if (at == recorded.end())
            return false;
        recorded.erase(at);
    }
    return true;
}

} // namespace

std::vector<std::string> RemoveLeftovers(const std::string &databasePath)
{
    const std::string name = std::filesystem::path(databasePath).filename().string();
    std::vector<std::string> bases{name};
    for (const auto &c : CompanionFiles())
        bases.push_back(name + c.suffix);
    // A restored backup's journal is copied in under a name of its own.
    const std::string copying =
        std::filesystem::path(CompanionPath(databasePath, Companion::HistoryRestored)).filename().string() + ".copying";
    const std::vector<std::string> visible{copying, copying + "-journal"};
    std::vector<std::string> removed;
    RemoveLeftoversIn(FolderOf(databasePath), bases, visible, removed);
    // A database file that is its owner's link is written beside its target.
    if (auto target = DatabaseWriteTarget(databasePath); target && *target != databasePath)
        RemoveLeftoversIn(FolderOf(*target), {std::filesystem::path(*target).filename().string()}, {}, removed);
    return removed;
}

HistoryOutcome StartRun(Session &session, Date now)
{
    const std::string path = session.file.path();
    session.RunBase = FingerprintOf(path);
    session.RunChanges = 0;
    session.RunKeepFailed = false;
    // A file beside the database that is not what its name says is told of
    // at once, and nothing of the history is read or written meanwhile.
    if (auto refused = CheckCompanions(path)) {
        HistoryOutcome outcome;
        outcome.error = HistoryError{HistoryErrorKind::Io, refused->detail};
        outcome.message = refused->detail + (session.FullAccess ? " The database cannot be saved at the end of the "
                                                                  "run until it is removed or replaced by a file."
                                                                : "");
        return outcome;
    }
    // A read-only run changes no file: entries waiting in a pending file,
    // and whatever lies beside the journal, wait for a full-access log-in.
    if (!session.FullAccess)
        return {};
    // What a save cut short left: never a file of the vessel's own (those
    // take their names only when whole), and a full copy of the database
    // among them.
    RemoveLeftovers(path);
    const std::string identity = VesselIdentity(session.db, path);
    HistoryOutcome outcome;
    if (!RestoredRunWaits(session))
        outcome = RecoverPendingHistory(path, identity, RunOptions(now));
    // A journal that will never take the run's entries is told of now (with
    // read-only access the History button tells).
    if (outcome.message.empty())
        outcome = CheckJournal(path, identity, RunOptions(now));
    // A run killed after its save, before its run file went: nothing of it
    // waits any more (its entries were added above).
    if (FindRun(session).kind == FoundRun::Kind::AlreadySaved)
        RemoveRun(path);
    return outcome;
}

std::optional<FileError> KeepRun(Session &session, Date now, const IoHooks *hooks)
{
    // Without a database file there is nothing for a run file to lie beside.
    if (!session.file.isOpen())
        return std::nullopt;
    ++session.RunChanges;
    RunFacts facts;
    facts.base = session.RunBase;
    facts.keptAt = now;
    facts.changes = session.RunChanges;
    facts.restoreDone = session.RestoreDone;
    facts.doneBy = session.DoneBy;
    return WriteRun(session.file.path(), facts, session.db, session.RunHistory, hooks, &session.Hours);
}

FoundRun FindRun(const Session &session)
{
    FoundRun found;
    auto read = ReadRun(session.file.path());
    if (!read) {
        found.kind = FoundRun::Kind::Unreadable;
        found.reason = read.error().detail;
        return found;
    }
    if (!*read)
        return found;
    found.run = std::move(**read);
    // A run whose base is unknown, or is no longer the file on disk, holds
    // changes to another database than this one.
    const auto &base = found.run->facts.base;
    const std::string path = session.file.path();
    found.kind = base && !ChangedSince(base, path) ? FoundRun::Kind::Recoverable : FoundRun::Kind::BaseChanged;
    // The file changed since the run began: perhaps by the run's own save.
    // Then it is, byte for byte, what that save wrote from the run's
    // database, and the entries went into the journal with it.
    if (found.kind == FoundRun::Kind::BaseChanged) {
        VesselDatabase saved = found.run->db;
        const auto now = ReadWholeFile(path, kMaxDatabaseFileSize, true);
        if (now && *now == SerializeDatabase(saved) &&
            EntriesRecorded(path, VesselIdentity(found.run->db, path), found.run->history))
            found.kind = FoundRun::Kind::AlreadySaved;
    }
    return found;
}

void RecoverRun(Session &session, KeptRun run)
{
    session.db = std::move(run.db);
    session.RunHistory = std::move(run.history);
    // The run's hours were read from the journal when it began and changed
    // with it: they are the vessel's even when the journal cannot be read now.
    if (run.hours) {
        session.Hours = std::move(*run.hours);
        session.HoursUnreadable.clear();
    }
    session.DoneBy = std::move(run.facts.doneBy);
    session.RestoreDone = run.facts.restoreDone;
    session.RunChanges = run.facts.changes;
    session.DatabaseClean = false;
}

Result<VesselHours, HistoryError> ReadHours(const std::string &databasePath, const VesselDatabase &db,
                                            const std::string &journalPath)
{
    HistoryOptions reading;
    reading.readOnly = true;
    auto journal = HistoryJournal::Open(journalPath.empty() ? HistoryPath(databasePath) : journalPath,
                                        VesselIdentity(db, databasePath), reading);
    if (!journal)
        return journal.error();
    return journal->Hours(db);
}

void LoadHours(Session &session)
{
    session.Hours = {};
    session.HoursUnreadable.clear();
    if (!session.file.isOpen())
        return;
    const std::string path = session.file.path();
    // A restored backup's journal waits to take the journal's place: the
    // run's hours are that one's.
    const std::string staged = StagedJournalPath(path);
    const bool restored = session.RestoreDone && FileExists(staged);
    auto hours = ReadHours(path, session.db, restored ? staged : std::string());
    if (hours)
        session.Hours = std::move(*hours);
    else
        session.HoursUnreadable = HistoryErrorText(hours.error());
}

std::optional<std::string> SetFoundRunAside(const Session &session, Date now)
{
    return EndRunUnsaved(session.file.path(), now);
}

bool PreviousVersionLoads(const std::string &databasePath)
{
    auto file = DatabaseFile::Open(CompanionPath(databasePath, Companion::PreviousVersion));
    if (!file)
        return false;
    auto header = file->readHeader();
    return header && file->load(*header);
}

Result<std::string, FileError> TakePreviousVersion(const std::string &databasePath, Date now)
{
    // A database file that is its owner's link is replaced where it points.
    auto target = DatabaseWriteTarget(databasePath);
    if (!target)
        return target.error();
    auto previous = ReadWholeFile(CompanionPath(databasePath, Companion::PreviousVersion), kMaxDatabaseFileSize);
    if (!previous)
        return previous.error();
    auto aside = DatedSibling(databasePath, ".damaged", now);
    if (!aside)
        return FileError{FileErrorKind::WriteFailed, "no free name for the damaged file"};
    // The damaged file keeps its content under the new name before the
    // previous version takes its place: a second name where the file system
    // has them, else the file itself moves. Nothing of it is copied.
    if (::link(target->c_str(), aside->c_str()) != 0 && std::rename(target->c_str(), aside->c_str()) != 0)
        return FileError{FileErrorKind::WriteFailed, std::strerror(errno)};
    if (auto error = WriteFileAtomically(*target, *previous))
        return *error;
    return *aside;
}

std::optional<FileError> CopyVessel(const std::string &databasePath, const std::string &target,
                                    const std::function<std::optional<FileError>()> &writeDatabase)
{
    if (auto refused = CheckCompanions(target))
        return refused;
    CompanionCopies companions(databasePath, target);
    if (auto fault = companions.make(true))
        return FileError{FileErrorKind::WriteFailed, *fault};
    if (auto error = writeDatabase())
        return error;
    if (auto fault = companions.install())
        return FileError{FileErrorKind::WriteFailed, *fault};
    return std::nullopt;
}

std::optional<FileError> RestoreVessel(const std::string &source, const std::string &databasePath, VesselDatabase &db,
                                       const std::function<Result<VesselDatabase, FileError>()> &readDatabase)
{
    // The restored companions are written beside the database file.
    if (auto refused = CheckCompanions(databasePath))
        return refused;
    // Read whole first, apart: the backup's companions are judged against
    // the vessel it restores.
    auto restored = readDatabase();
    if (!restored)
        return restored.error();
    const std::string identity = VesselIdentity(*restored, databasePath);
    std::vector<std::string> waiting;
    std::vector<std::string> notWaiting;
    auto dropWaiting = [&waiting] {
        for (const auto &path : waiting)
            std::remove(path.c_str());
    };
    for (const Travel &c : kTravels) {
        const auto waitingAs = CompanionFileOf(c.kind).waitingAs;
        if (!waitingAs)
            continue;
        const std::string from = CompanionPath(source, c.kind);
        const std::string to = CompanionPath(databasePath, *waitingAs);
        // Whatever stands in its place that is not a file of its own (a
        // link, a named pipe, a folder) is told of, never opened.
        if (auto refused = CheckBesideDatabase(from, false)) {
            dropWaiting();
            return refused;
        }
        // A backup without this companion (an older one, a database file
        // copied alone) leaves the vessel's own as it is: what an earlier
        // restore of the run left waiting goes, once this one is sure.
        if (!HasContent(from)) {
            notWaiting.push_back(to);
            continue;
        }
        if (c.fits)
            if (auto unfit = c.fits(from, identity)) {
                dropWaiting();
                return FileError{FileErrorKind::ReadFailed,
                                 std::filesystem::path(from).filename().string() + ": " + *unfit +
                                     " The backup has not been restored; the database and its history are as "
                                     "they were."};
            }
        if (auto error = c.copy(from, to)) {
            dropWaiting();
            return FileError{FileErrorKind::ReadFailed, *error};
        }
        waiting.push_back(to);
    }
    for (const auto &path : notWaiting)
        std::remove(path.c_str());
    db = std::move(*restored);
    return std::nullopt;
}

} // namespace kbz
