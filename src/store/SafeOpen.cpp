#include "store/SafeOpen.h"

#include "store/CompanionList.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kbz {

namespace {

std::string NameOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

FileError NotAFile(const std::string &path, const char *what)
{
    return FileError{FileErrorKind::NotAFile, NameOf(path) + what};
}

FileError SystemFault(int err)
{
    return FileError{err == ENOENT ? FileErrorKind::NotFound : FileErrorKind::OpenFailed, std::strerror(err)};
}

// The SQLite companions: the journal and a restored backup's journal, each
// with the files SQLite keeps beside it.
bool IsSqliteFile(const CompanionFile &c)
{
    if (c.kind == Companion::History)
        return true;
    for (const auto &other : CompanionFiles())
        if (other.waitingAs && *other.waitingAs == c.kind)
            return true;
    return false;
}

} // namespace

std::optional<FileError> Refusal(const std::string &path, const struct stat &st, const OpenRules &rules)
{
    if (S_ISLNK(st.st_mode))
        return NotAFile(path, " is a symbolic link: KBZ does not read or write a file beside a database through a "
                              "link.");
    if (S_ISFIFO(st.st_mode))
        return NotAFile(path, " is a named pipe (FIFO), not a file: KBZ does not open it.");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return NotAFile(path, " is a device, not a file: KBZ does not open it.");
    if (S_ISDIR(st.st_mode))
        return NotAFile(path, " is a folder, not a file.");
    if (!S_ISREG(st.st_mode))
        return NotAFile(path, " is not a file (a socket or another special file): KBZ does not open it.");
    if (rules.onlyName && st.st_nlink > 1)
        return FileError{FileErrorKind::NotAFile,
                         NameOf(path) + " has " + std::to_string(st.st_nlink) +
                             " names (hard links): KBZ does not write into a file that other names share."};
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > rules.maxSize)
        return FileError{FileErrorKind::TooLarge, NameOf(path) + " is " + std::to_string(st.st_size) +
                                                      " bytes long, more than the " + std::to_string(rules.maxSize) +
                                                      " bytes such a file can have: KBZ does not read it."};
    return std::nullopt;
}

Result<int, FileError> OpenRegularFile(const std::string &path, const OpenRules &rules)
{
    // Looked at before it is opened: opening a device can have effects of its
    // own (a tape rewinds), whatever follows.
    struct stat seen {};
    if ((rules.followLink ? ::stat(path.c_str(), &seen) : ::lstat(path.c_str(), &seen)) != 0)
        return SystemFault(errno);
    if (auto refused = Refusal(path, seen, rules))
        return *refused;

    // Whatever took its place meanwhile is still opened without waiting
    // (a named pipe without a writer would hold a blocking open for ever)
    // and looked at again through the descriptor.
    const int flags =
        (rules.flags & O_ACCMODE) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (rules.followLink ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        const int err = errno;
        if (err == ELOOP && !rules.followLink) {
            struct stat link {};
            link.st_mode = S_IFLNK;
            return *Refusal(path, link, rules);
        }
        return SystemFault(err);
    }
    struct stat held {};
    std::optional<FileError> refused;
    if (::fstat(fd, &held) != 0)
        refused = SystemFault(errno);
    else
        refused = Refusal(path, held, rules);
    if (!refused && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        refused = SystemFault(errno);
    if (refused) {
        ::close(fd);
        return *refused;
    }
    return fd;
}

std::optional<FileError> CheckBesideDatabase(const std::string &path, bool onlyName)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? std::nullopt : std::optional<FileError>(SystemFault(errno));
    OpenRules rules;
    rules.onlyName = onlyName;
    return Refusal(path, st, rules);
}

std::optional<FileError> CheckSqliteFiles(const std::string &path, bool writing)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        if (auto refused = CheckBesideDatabase(path + suffix, writing))
            return refused;
    return std::nullopt;
}

std::optional<FileError> CheckCompanions(const std::string &databasePath)
{
    for (const auto &c : CompanionFiles()) {
        const std::string path = CompanionPath(databasePath, c.kind);
        // The previous version is only ever replaced by a rename, never
        // written into; it shares the old file's other names when the
        // database file itself has several.
        const bool previous = c.kind == Companion::PreviousVersion;
        // A folder in its place is the save's own concern: the log-in's
        // check names it, and its rename fails without touching anything.
        struct stat st {};
        if (previous && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        if (auto refused = CheckBesideDatabase(path, !previous))
            return refused;
        if (IsSqliteFile(c))
            for (const char *suffix : {"-wal", "-shm", "-journal"})
                if (auto refused = CheckBesideDatabase(path + suffix, true))
                    return refused;
    }
    return std::nullopt;
}

Result<std::string, FileError> DatabaseWriteTarget(const std::string &path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return FileError{FileErrorKind::WriteFailed,
                         NameOf(path) + " is a link to a file that cannot be reached (" + std::strerror(errno) + ")."};
    return std::string(resolved);
}

} // namespace kbz
