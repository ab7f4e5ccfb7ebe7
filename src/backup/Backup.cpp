/*
 * Writes the database to a backup file and reads one back, each under an exclusive lock on the
 * backup file that a local guard class holds for the whole operation. A backup checks the model,
 * locks any existing file, serializes, then writes a complete new file whose descriptor comes back
 * locked. A restore locks, reads the file whole, parses it, and only then replaces the database.
 * The vessel-wide variants hand these steps to CopyVessel and RestoreVessel as callables, and
 * error kinds become user text here.
 */
#include "backup/Backup.h"

#include "store/AtomicFile.h"
#include "store/Companions.h"
#include "store/SafeOpen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kbz {

namespace {

// Holds a backup file locked against other programs while it is written or
// read, as the database file is. A missing file is no hindrance to a backup,
// which makes it.
class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    // Closing the descriptor also releases the flock taken on it, so the lock lasts exactly as
    // long as this object.
    ~FileLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    std::optional<FileError> take(const std::string &path, bool missingIsFine)
    {
        // Read access is enough for the lock, and a write-protected disk
        // still opens for reading. A named pipe or device on the drive is
        // refused without waiting on it.
        OpenRules rules;
        rules.flags = O_RDONLY;
        rules.followLink = true;
        auto opened = OpenRegularFile(path, rules);
        if (!opened) {
            // With missingIsFine the guard holds no descriptor and locks nothing, so a first
            // backup to an empty disk goes ahead.
            if (opened.error().kind == FileErrorKind::NotFound && missingIsFine)
                return std::nullopt;
            return opened.error();
        }
        // Stored before flock so the destructor closes it even when locking fails.
        fd_ = *opened;
        // LOCK_NB makes a file held by another process fail at once with EWOULDBLOCK instead of
        // blocking the screen.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (err == EWOULDBLOCK)
                return FileError{FileErrorKind::Locked, "The file is in use by another program."};
            return FileError{FileErrorKind::OpenFailed, std::strerror(err)};
        }
        return std::nullopt;
    }

private:
    int fd_ = -1;
};

} // namespace

std::string BackupPath(const std::string &driveDirectory, const std::string &databaseFileName)
{
    // With no directory the bare name is used; otherwise exactly one slash joins them, e.g. "/a"
    // and "/a/" with "x.db" both give "/a/x.db".
    if (driveDirectory.empty())
        return databaseFileName;
    if (driveDirectory.back() == '/')
        return driveDirectory + databaseFileName;
    return driveDirectory + '/' + databaseFileName;
}

std::optional<FileError> SaveToFloppy(const VesselDatabase &db, const std::string &path, const Progress &progress,
                                      const IoHooks *hooks)
{
    // The model is checked before the disk is touched, so an inconsistent database never replaces
    // an existing backup.
    if (auto fault = ModelFault(db))
        return FileError{FileErrorKind::WriteFailed, "The database in memory is inconsistent (" + *fault + ")."};
    FileLock lock;
    // The lock on the old backup stays held through serialization and the atomic write until this
    // function returns.
    if (auto error = lock.take(path, true))
        return error;
    const std::string bytes = SerializeDatabaseAsHeld(db, progress);
    // The new file is locked before it takes the backup's name, and stays
    // locked until it is closed.
    int newFd = -1;
    // The descriptor of the renamed new file comes back to this caller, which closes it and so
    // ends that file's lock.
    if (auto error = WriteFileAtomically(path, bytes, hooks, &newFd))
        return error;
    ::close(newFd);
    return std::nullopt;
}

Result<VesselDatabase, FileError> ReadBackup(const std::string &path, const Progress &progress)
{
    FileLock lock;
    // Unlike a backup, a missing file here is an error that reaches the caller.
    if (auto error = lock.take(path, false))
        return *error;
    // Read with kMaxDatabaseFileSize as its size limit, then parsed with the caller's progress.
    auto bytes = ReadWholeFile(path, kMaxDatabaseFileSize, true);
    if (!bytes)
        return bytes.error();
    return ParseDatabase(*bytes, progress);
}

std::optional<FileError> Restore(VesselDatabase &db, const std::string &path, const Progress &progress)
{
    // Built apart and swapped in whole: a backup that fails anywhere leaves
    // the database in memory untouched.
    auto restored = ReadBackup(path, progress);
    if (!restored)
        return restored.error();
    // The move-assignment runs only after the whole read and parse succeeded.
    db = std::move(*restored);
    return std::nullopt;
}

std::optional<FileError> BackupToFloppy(const VesselDatabase &db, const std::string &databasePath,
                                        const std::string &path, const Progress &progress, const IoHooks *hooks)
{
    // The database write is passed as a callable, so CopyVessel decides when it runs alongside its
    // own copying.
    return CopyVessel(databasePath, path, [&] { return SaveToFloppy(db, path, progress, hooks); });
}

std::optional<FileError> RestoreFromFloppy(VesselDatabase &db, const std::string &path, const std::string &databasePath,
                                           const Progress &progress)
{
    return RestoreVessel(path, databasePath, db, [&] { return ReadBackup(path, progress); });
}

std::string RestoreHistoryNote(const std::string &databaseFileName)
{
    return "The maintenance history now beside the database is kept. If the backup holds a history of this "
           "vessel, that history takes its place when the restored database is saved, and the present one is kept "
           "beside it as " +
           databaseFileName +
           "-history.before-restore-YYYYMMDD-HHMMSS (the date and time of the save). A backup without a history "
           "leaves the present one as it is.";
}

std::string BackupErrorDescription(const FileError &error)
{
    // File-access kinds give the system's detail, or a generic phrase that speaks of writing only
    // for WriteFailed; content kinds leave the switch for the text below.
    switch (error.kind) {
    case FileErrorKind::NotFound:
    case FileErrorKind::OpenFailed:
    case FileErrorKind::Locked:
    case FileErrorKind::ReadFailed:
    case FileErrorKind::WriteFailed:
    case FileErrorKind::NotAFile:
    case FileErrorKind::TooLarge:
        if (!error.detail.empty())
            return error.detail;
        return error.kind == FileErrorKind::WriteFailed ? "The file could not be written."
                                                        : "The file could not be read.";
    case FileErrorKind::Truncated:
    case FileErrorKind::NoMainGroups:
    case FileErrorKind::NoSubGroups:
    case FileErrorKind::ZeroTotalItems:
    case FileErrorKind::TooManyMainGroups:
    case FileErrorKind::TooManySubGroups:
    case FileErrorKind::TooManyItems:
        break;
    }
    // Reached by every content kind and by any kind the switch does not list; e.g. Truncated with
    // detail "at item 12" gives "The file is not a KBZ database or is corrupted (at item 12)."
    std::string text = "The file is not a KBZ database or is corrupted";
    if (!error.detail.empty())
        text += " (" + error.detail + ")";
    return text + ".";
}

} // namespace kbz
