#include "store/Companions.h"

#include "model/Cp1252.h"
#include "store/HistoryJournal.h"
#include "store/HistoryRecovery.h"
#include "store/HistorySave.h"
#include "store/JournalFiles.h"
#include "store/SafeOpen.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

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

constexpr std::array<CompanionFile, 5> kCompanions = {{
    {Companion::PreviousVersion, ".bak"},
    {Companion::History, "-history", CopyHistory, ReplaceHistory, Companion::HistoryRestored},
    {Companion::HistoryPending, "-history-pending"},
    {Companion::HistoryRestored, "-history-restored"},
    {Companion::Run, "-run"},
}};

bool HasContent(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// The run's own copy of a travelling companion: a restored backup's while
// one waits for the save.
std::string RunCopyOf(const std::string &databasePath, const CompanionFile &c)
{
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
        for (const auto &c : CompanionFiles()) {
            if (!c.copy)
                continue;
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
        const CompanionFile *copy;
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

std::span<const CompanionFile> CompanionFiles()
{
    return kCompanions;
}

std::string CompanionPath(const std::string &databasePath, Companion kind)
{
    for (const auto &c : kCompanions)
        if (c.kind == kind)
            return databasePath + c.suffix;
    return databasePath;
}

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
    const std::string identity = VesselIdentity(session.db, path);
    HistoryOutcome outcome;
    if (!RestoredRunWaits(session))
        outcome = RecoverPendingHistory(path, identity, RunOptions(now));
    // A journal that will never take the run's entries is told of now (with
    // read-only access the History button tells).
    if (outcome.message.empty())
        outcome = CheckJournal(path, identity, RunOptions(now));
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
    found.kind =
        base && !ChangedSince(base, session.file.path()) ? FoundRun::Kind::Recoverable : FoundRun::Kind::BaseChanged;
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

std::optional<FileError> RestoreVessel(const std::string &source, const std::string &databasePath,
                                       const std::function<std::optional<FileError>()> &readDatabase)
{
    // The restored companions are written beside the database file.
    if (auto refused = CheckCompanions(databasePath))
        return refused;
    std::vector<std::string> waiting;
    auto dropWaiting = [&waiting] {
        for (const auto &path : waiting)
            std::remove(path.c_str());
    };
    for (const auto &c : CompanionFiles()) {
        if (!c.copy || !c.waitingAs)
            continue;
        const std::string from = CompanionPath(source, c.kind);
        const std::string to = CompanionPath(databasePath, *c.waitingAs);
        // An empty file stands for a backup without this companion.
        if (FileExists(from)) {
            if (auto error = c.copy(from, to)) {
                dropWaiting();
                return FileError{FileErrorKind::ReadFailed, *error};
            }
        } else if (auto error = WriteFileAtomically(to, "")) {
            dropWaiting();
            return error;
        }
        waiting.push_back(to);
    }
    if (auto error = readDatabase()) {
        dropWaiting();
        return error;
    }
    return std::nullopt;
}

} // namespace kbz
