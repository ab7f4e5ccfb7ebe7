#pragma once
// The start-up module: the course of one run, from the single-copy check to
// the save at exit.

#include "platform/Platform.h"
#include "store/DatabaseFile.h"
#include "store/Session.h"

namespace ProgramRun {

// Runs the program: single-copy check, vessel list, log-in, loading screen,
// main menu, save. Returns the exit status: 0 for a run that ended normally
// (the user's exit, or "Exit program" on the vessel list), 1 when it ended
// on a failure (another copy running, the file could not be opened or
// loaded, the user ended it after a failed save). A failed save brings the
// main menu back with the changes still held, after offering to save the
// database under another name; the run ends unsaved only when the user says
// so. The log-in may go back to the vessel list. saveHooks lets tests make
// the checks at log-in and the save fail.
int RunProgram(kbz::Session &session, const kbz::platform::Platform &platform, const kbz::IoHooks *saveHooks = nullptr);

// Writes the whole database back to its open file, with the progress shown
// on frmSave, and closes the file. On failure it reports the write error and
// returns false; the file then holds its old content, whole, and stays open
// and locked for the next attempt.
bool SaveDatabase(kbz::Session &session, const kbz::platform::Platform &platform, const kbz::IoHooks *hooks = nullptr);

} // namespace ProgramRun
