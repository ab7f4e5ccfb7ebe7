#pragma once
// The files that belong to a vessel's database file NAME.kbz, and everything
// the program does with them: the save at exit, the save under another name,
// the backup and the restore, the log-in and the end of a run unsaved. No
// screen names a companion file or orders the steps; each is one call here.
//
// A companion that travels goes with the vessel wherever the database file
// is written whole (a backup, a save under another name) and comes back with
// a restore. It is copied beside the target under a temporary name before
// the database file is written, and takes its own name only once that write
// has succeeded; a target without one loses an older copy's. So a backup or
// a saved copy never holds another copy's companions. Adding a companion is
// a line in the list (store/CompanionList.cpp) and the file that reads and
// writes it; one that travels has its line among the travels of
// Companions.cpp as well, which says how it is copied, put in place and
// judged.

#include "model/Dates.h"
#include "model/VesselDatabase.h"
#include "store/AtomicFile.h"
#include "store/CompanionList.h"
#include "store/DatabaseFile.h"
#include "store/HistoryWrite.h"
#include "store/RunFile.h"
#include "store/Session.h"

#include "store/HistoryError.h"
#include <functional>

#include <optional>
#include <string>
#include <vector>

namespace kbz {

// What ties a journal to its database: the project name and the file name
// (without the directory, so a copied or restored pair still match).
std::string VesselIdentity(const VesselDatabase &db, const std::string &databasePath);

// A save of the run: the database file's own error, when it failed (then
// nothing of the run is lost: it is all still in memory), and what became of
// the run's history entries when it succeeded.
struct SaveOutcome {
    std::optional<FileError> error;
    HistoryOutcome history;
};

// The save at exit: the database file and, with it, the run's history
// entries, a restored backup's journal and whatever else waits on the save.
// On success the run's entries are cleared and the file closed; on failure
// the file stays open and locked for the next attempt.
SaveOutcome SaveRun(Session &session, Date now, const Progress &progress = {}, const IoHooks *hooks = nullptr);
// The way out when the database's own folder refuses the save: the whole
// vessel, companions and the run's entries included, written as target. The
// database file itself and its companions stay as they were. A companion
// that cannot be copied does not stop the save; the outcome says so.
SaveOutcome SaveRunAs(Session &session, const std::string &target, Date now, const Progress &progress = {},
                      const IoHooks *hooks = nullptr);
// The run ends without saving: what waited on the save goes with it, and
// the run file is set aside (its path, when there was one).
std::optional<std::string> EndRunUnsaved(const std::string &databasePath, Date now);
// At a full-access log-in, before anything is changed: the hidden
// temporary files of a save that was cut short are removed, entries an
// earlier run saved but could not add are added now, a journal that can
// never be used is moved aside, what lies beside the journal is settled,
// and a run file whose changes are all saved goes. A read-only log-in
// changes nothing. The database file as it is now becomes the base of the
// run's kept changes.
HistoryOutcome StartRun(Session &session, Date now);

// After each confirmed change: the run as it stands replaces the run file,
// flushed, before the screen goes on. On failure the run goes on in memory,
// as it always could.
std::optional<FileError> KeepRun(Session &session, Date now, const IoHooks *hooks = nullptr);

// Removes the hidden temporary files that the program's own writes beside
// the database at databasePath (and beside the file it links to) leave when
// they are cut short: only those names, only regular files. The names
// removed.
std::vector<std::string> RemoveLeftovers(const std::string &databasePath);

// A run file found at log-in (after StartRun).
struct FoundRun {
    enum class Kind {
        None,        // no run file
        Recoverable, // its base is the database file as it is now
        BaseChanged, // the database file has changed since the run began
        Unreadable,  // not a run file, or not whole; reason says why
        // Its changes are all saved: the database file is what the run's
        // save writes, and the journal holds every one of its entries (a
        // run killed after its save, before the run file went).
        AlreadySaved,
    };
    Kind kind = Kind::None;
    std::optional<KeptRun> run; // for Recoverable and BaseChanged
    std::string reason;
};
FoundRun FindRun(const Session &session);
// Takes a recoverable run back: the session goes on as the run had it, its
// changes to be saved at exit with their history.
void RecoverRun(Session &session, KeptRun run);
// The running hours that the journal beside databasePath (or the journal at
// journalPath) holds, placed on db; read without making or changing a file.
Result<VesselHours, HistoryError> ReadHours(const std::string &databasePath, const VesselDatabase &db,
                                            const std::string &journalPath = {});
// The running hours of the vessel as the journal has them, for the run: at
// log-in, and after a backup is restored. When they cannot be read the run
// has none, and HoursUnreadable says why.
void LoadHours(Session &session);
// Sets a found run aside, and with it what waited on its save. The new
// path of the run file, when it could be moved.
std::optional<std::string> SetFoundRunAside(const Session &session, Date now);

// A database file that cannot be loaded for damage: whether its previous
// version (NAME.kbz.bak) loads.
bool PreviousVersionLoads(const std::string &databasePath);
// Puts that previous version in the damaged file's place, keeping the
// damaged file as NAME.kbz.damaged-YYYYMMDD-HHMMSS: its new path.
Result<std::string, FileError> TakePreviousVersion(const std::string &databasePath, Date now);

// The vessel at databasePath written whole as target by writeDatabase (a
// backup): every travelling companion is copied first, and put in place
// once writeDatabase has succeeded. Fails, leaving target's companions as
// they were, when a companion cannot be copied or writeDatabase fails.
std::optional<FileError> CopyVessel(const std::string &databasePath, const std::string &target,
                                    const std::function<std::optional<FileError>()> &writeDatabase);
// A vessel copy at source (a backup) taken back: readDatabase reads its
// database whole, apart; then its companions wait beside databasePath for
// the save of the restored database, which puts them in place (the
// vessel's own journal then kept beside it as
// NAME.kbz-history.before-restore-YYYYMMDD-HHMMSS), and db becomes the
// restored database. A companion the backup does not have leaves the
// vessel's own as it is; one that does not fit this vessel (another
// vessel's journal) refuses the restore. The end of a run unsaved drops
// what waits. Both or neither: when anything fails, nothing waits and db
// is as it was.
std::optional<FileError> RestoreVessel(const std::string &source, const std::string &databasePath, VesselDatabase &db,
                                       const std::function<Result<VesselDatabase, FileError>()> &readDatabase);

} // namespace kbz
