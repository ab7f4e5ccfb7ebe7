#pragma once
// Every file the program opens from a vessel's folder, a backup drive or the
// command line is looked at before it is trusted: a named pipe or a device
// in its place would make an open or a read wait for ever, a folder is no
// file, a link beside the database would carry a write to wherever it
// points, a file with other names would change under them too, and a file
// far larger than any the program writes would be read whole into memory.
// The rules are here, once; the entry points (the log-in, the saves, the
// backup and the restore, kbz-cli) call them before they touch a file.

#include "model/FileError.h"
#include "model/Result.h"

#include <cstddef>
#include <optional>
#include <string>

struct stat;

namespace kbz {

// How a file is to be opened.
struct OpenRules {
    int flags = 0; // O_RDONLY or O_RDWR (no O_CREAT: only files that are there)
    // Only the database file itself may be a link: its owner may keep it
    // elsewhere on purpose. Every other file is refused when it is one.
    bool followLink = false;
    // A file that is to be written in place must have no other name.
    bool onlyName = false;
    std::size_t maxSize = static_cast<std::size_t>(-1);
};

// Opens a regular file without ever waiting on it: whatever is at path is
// looked at first (lstat, or stat for a followed link) and refused unless it
// is a regular file, then opened with O_NONBLOCK (and O_NOFOLLOW), checked
// again through the descriptor and set back to blocking. The descriptor
// (close-on-exec), or the refusal: NotFound, OpenFailed with the system's
// words, NotAFile or TooLarge with a sentence naming the file.
Result<int, FileError> OpenRegularFile(const std::string &path, const OpenRules &rules);

// Why what st describes, found at path, is not a file the program uses
// under rules; nothing when it is one.
std::optional<FileError> Refusal(const std::string &path, const struct stat &st, const OpenRules &rules);

// Whether the name at path (not opened: looked at with lstat) may stand for
// a file beside a database: nothing there, or a regular file that is no
// link, with no other name when onlyName.
std::optional<FileError> CheckBesideDatabase(const std::string &path, bool onlyName);

// An SQLite file at path and the files SQLite keeps beside it (-wal, -shm,
// -journal), looked at before SQLite opens any of them: the first refused.
// Written to (writing), none may have another name either.
std::optional<FileError> CheckSqliteFiles(const std::string &path, bool writing);

// Every file that belongs to the database at databasePath (each entry of
// CompanionFiles(), and an SQLite companion's -wal, -shm and -journal): the
// first one refused, never opened. The run's files are written only through
// these names, so a refused one stops a save before anything is written.
std::optional<FileError> CheckCompanions(const std::string &databasePath);

// The file a save of the database at path writes: path itself, or, when
// path is a link its owner made, the file it points to, so that the save
// updates that file and the link stays a link.
Result<std::string, FileError> DatabaseWriteTarget(const std::string &path);

} // namespace kbz
