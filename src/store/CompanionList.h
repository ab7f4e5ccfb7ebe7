#pragma once
// The list of the files that belong to a vessel's database file NAME.kbz,
// each named after it. What is done with them is in store/Companions.h.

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
    // Copies the file whole, as one consistent state, to a new file; null for
    // a companion that stays with its own database file.
    std::optional<std::string> (*copy)(const std::string &from, const std::string &to) = nullptr;
    // Puts a copy made by copy in the place of to (and whatever the old one
    // kept beside it), or removes the one there when from is empty.
    bool (*replace)(const std::string &from, const std::string &to) = nullptr;
    // While a restored backup's copy waits for the save, the run's own
    // companion is that file.
    std::optional<Companion> waitingAs = std::nullopt;
    // Whether the file at from, brought from elsewhere (a backup), may stand
    // for this vessel's, whose identity is given (store/Companions.h):
    // nothing, or why not in plain words.
    std::optional<std::string> (*fits)(const std::string &from, const std::string &identity) = nullptr;
};

// Every companion, once.
std::span<const CompanionFile> CompanionFiles();
// The path of a companion of the database file at databasePath.
std::string CompanionPath(const std::string &databasePath, Companion kind);

} // namespace kbz
