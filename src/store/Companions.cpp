#include "store/Companions.h"

#include "model/Cp1252.h"
#include "store/HistoryRecovery.h"
#include "store/HistorySave.h"
#include "store/JournalFiles.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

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

constexpr std::array<CompanionFile, 4> kCompanions = {{
    {Companion::PreviousVersion, ".bak"},
    {Companion::History, "-history", CopyHistory, ReplaceHistory, Companion::HistoryRestored},
    {Companion::HistoryPending, "-history-pending"},
    {Companion::HistoryRestored, "-history-restored"},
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
            if (HasContent(from)) {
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
    HistorySave history(path, VesselIdentity(session.db, path), session.RunHistory, RunOptions(now));
    SaveOutcome outcome;
    outcome.error = session.file.save(session.db, progress, hooks, [&] { history.beforeReplace(); });
    if (outcome.error) {
        history.abandon();
        return outcome;
    }
    outcome.history = history.commit();
    session.RunHistory.clear();
    session.file.close();
    return outcome;
}

SaveOutcome SaveRunAs(Session &session, const std::string &target, Date now, const Progress &progress,
                      const IoHooks *hooks)
{
    const std::string path = session.file.path();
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
    // The database file itself keeps its history as it was.
    AbandonHistory(path);
    session.RunHistory.clear();
    return outcome;
}

void EndRunUnsaved(const std::string &databasePath)
{
    AbandonHistory(databasePath);
}

HistoryOutcome StartRun(const Session &session, Date now)
{
    // A read-only run changes no file: entries waiting in a pending file,
    // and whatever lies beside the journal, wait for a full-access log-in.
    if (!session.FullAccess)
        return {};
    const std::string path = session.file.path();
    const std::string identity = VesselIdentity(session.db, path);
    auto outcome = RecoverPendingHistory(path, identity, RunOptions(now));
    // A journal that will never take the run's entries is told of now (with
    // read-only access the History button tells).
    if (outcome.message.empty())
        outcome = CheckJournal(path, identity, RunOptions(now));
    return outcome;
}

std::optional<FileError> CopyVessel(const std::string &databasePath, const std::string &target,
                                    const std::function<std::optional<FileError>()> &writeDatabase)
{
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
