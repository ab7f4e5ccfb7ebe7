#pragma once
// The list of the files that belong to a vessel's database file NAME.kbz,
// each named after it: their names and how they stand to one another, and
// nothing of what is done with them. It depends on nothing else of the
// store, so that every file of the store, however low, can name the
// companions; what the program does with them (the save at exit, the backup
// and the restore, and for a companion that travels with the vessel how it
// is copied, put in place and judged) is in store/Companions.h, above them
// all.

#include <optional>
#include <span>
#include <string>

namespace kbz {

enum class Companion {
    PreviousVersion, // NAME.kbz.bak: the file as it was before the last save
    History,         // NAME.kbz-history: the maintenance history journal
    HistoryPending,  // NAME.kbz-history-pending: a run's entries waiting for the journal
    HistoryRestored, // NAME.kbz-history-restored: a restored backup's journal, waiting for the save
    Run,             // NAME.kbz-run: the run's unsaved changes, kept against a crash
};

struct CompanionFile {
    Companion kind;
    const char *suffix; // after the database file's name
    // While a restored backup's copy waits for the save, the run's own
    // companion is that file.
    std::optional<Companion> waitingAs = std::nullopt;
};

// Every companion, once.
std::span<const CompanionFile> CompanionFiles();
// The list's line for kind.
const CompanionFile &CompanionFileOf(Companion kind);
// The path of a companion of the database file at databasePath.
std::string CompanionPath(const std::string &databasePath, Companion kind);

} // namespace kbz
