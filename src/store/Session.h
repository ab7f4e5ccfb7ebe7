#pragma once
// The run-time state that every screen shares for one run: the loaded
// database, its open file, the access level and the hand-over variables.
// One Session lives for the whole run; screens receive it by reference.

#include "model/HistoryEntry.h"
#include "model/QueryState.h"
#include "model/VesselDatabase.h"
#include "model/VesselHours.h"
#include "store/DatabaseFile.h"
#include "store/PendingHistory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kbz {

struct Session {
    VesselDatabase db;
    DatabaseFile file;            // open and locked from log-in to the end of the run
    std::string DatabaseFileName; // file name without directory, as the listing gave it
    bool FullAccess = false;
    bool DatabaseClean = true;
    bool RestoreDone = false;
    std::uint8_t CurMainGroup = 0; // 1-based hand-over positions
    std::uint8_t CurSubGroup = 0;
    std::uint8_t CurItem = 0;
    std::int16_t DialogResult = 0; // 0 cancelled, 100 insert or name changed, 200 append
    std::string NewProjectName;    // file bytes, at most 50
    QueryState query;              // the last search, read by the result screens
    // The maintenance history of the run: entries join the journal with the
    // save at exit, never before (see store/HistorySave.h).
    std::vector<HistoryEntry> RunHistory;
    // The running hours as the run has them: read from the journal at
    // log-in, changed only together with an entry in RunHistory that
    // records the change, so that the save's entries carry them.
    VesselHours Hours;
    // Why the journal's running hours cannot be read (empty when they can):
    // then Hours is not the vessel's, so nothing of them may be changed (a
    // counter added would take a number already given) and nothing may be
    // judged as if the vessel had none.
    std::string HoursUnreadable;
    std::string SystemUser; // who is signed in to the computer (UTF-8)
    std::string DoneBy;     // the update screen's "Done by", kept for the run (UTF-8)
    // The run as kept against a crash (store/RunFile.h): the database file
    // it started from, and its confirmed changes so far.
    std::optional<Fingerprint> RunBase;
    int RunChanges = 0;
    bool RunKeepFailed = false; // the user has been told the run file cannot be written
};

} // namespace kbz
