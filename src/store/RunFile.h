#pragma once
// NAME.kbz-run: the run as it stands, kept beside the database file from its
// first confirmed change until it ends, so that a crash or a power cut loses
// nothing the user confirmed. The database file itself is written only by
// the save at exit; until then the run file holds the whole database as the
// run has it, the run's history entries and what else the save needs, with
// the fingerprint of the database file the run started from. Each keeping
// replaces the file atomically, flushed, so what is on disk is always one
// confirmed state, whole.
//
// At the next log-in a run file whose base is still the database file on
// disk can be taken back: the run then goes on as if never interrupted. One
// whose base has changed since (a save, a restore, another copy put there)
// is never applied. A run file that is not taken back is set aside under a
// dated name, never deleted unasked.

#include "model/Dates.h"
#include "model/FileError.h"
#include "model/HistoryEntry.h"
#include "model/Result.h"
#include "model/VesselDatabase.h"
#include "model/VesselHours.h"
#include "store/AtomicFile.h"
#include "store/PendingHistory.h"

#include <optional>
#include <string>
#include <vector>

namespace kbz {

struct RunFacts {
    std::optional<Fingerprint> base; // the database file the run started from
    Date keptAt = 0.0;               // when its last change was kept
    int changes = 0;                 // confirmed changes in the run
    bool restoreDone = false;        // a backup was restored: the save ends the run
    std::string doneBy;              // the update screen's "Done by" (UTF-8)
};

struct KeptRun {
    RunFacts facts;
    VesselDatabase db; // as the run holds it
    std::vector<HistoryEntry> history;
    // The running hours as the run holds them; none in a file written
    // before the run file kept them.
    std::optional<VesselHours> hours;
};

// NAME.kbz-run for NAME.kbz.
std::string RunPath(const std::string &databasePath);

// The run file's bytes, and back. Reading checks every part: a file that
// was cut short, or is not a run file, is refused with the reason.
std::string EncodeRun(const RunFacts &facts, const VesselDatabase &db, const std::vector<HistoryEntry> &history,
                      const VesselHours *hours = nullptr);
Result<KeptRun, FileError> DecodeRun(std::string_view bytes);

// Replaces the run file atomically and flushes it.
std::optional<FileError> WriteRun(const std::string &databasePath, const RunFacts &facts, const VesselDatabase &db,
                                  const std::vector<HistoryEntry> &history, const IoHooks *hooks = nullptr,
                                  const VesselHours *hours = nullptr);
// The run file beside databasePath: nothing when there is none, an error
// when it cannot be read or is not whole.
Result<std::optional<KeptRun>, FileError> ReadRun(const std::string &databasePath);
// Moves the run file aside as NAME.kbz-run-YYYYMMDD-HHMMSS (another in the
// same second gets a number), which no vessel list offers. The new path, or
// nothing when there was none or it could not be moved.
std::optional<std::string> SetRunAside(const std::string &databasePath, Date now);
// The run file goes: its changes are saved.
void RemoveRun(const std::string &databasePath);

} // namespace kbz
