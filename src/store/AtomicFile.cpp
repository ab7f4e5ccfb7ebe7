#include "store/AtomicFile.h"

#include "store/SafeOpen.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <stdio.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kbz {

namespace {

std::string SystemError(int err)
{
    return std::strerror(err);
}

} // namespace

Result<FileBytes, FileError> ReadOpenFile(int fd, std::size_t limit)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return FileError{FileErrorKind::ReadFailed, SystemError(errno)};
    if (!S_ISREG(st.st_mode))
        return FileError{FileErrorKind::ReadFailed, "Not a regular file."};

    std::size_t capacity = std::min(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), limit);
    FileBytes out{std::make_unique_for_overwrite<char[]>(capacity), 0};
    char probe[4096];
    for (;;) {
        const bool full = out.size == capacity;
        if (full && out.size >= limit)
            break;
        // At the size fstat gave, a small read tells the end from a file
        // that grew meanwhile, without enlarging the buffer first.
        char *into = full ? probe : out.data.get() + out.size;
        const std::size_t room = full ? std::min(sizeof probe, limit - out.size) : capacity - out.size;
        const ssize_t got = ::pread(fd, into, room, static_cast<off_t>(out.size));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return FileError{FileErrorKind::ReadFailed, SystemError(errno)};
        }
        if (got == 0)
            break;
        if (full) {
            capacity = out.size + std::min(limit - out.size, std::max<std::size_t>(capacity / 2, 64 * 1024));
            auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
            std::memcpy(bigger.get(), out.data.get(), out.size);
            std::memcpy(bigger.get() + out.size, probe, static_cast<std::size_t>(got));
            out.data = std::move(bigger);
        }
        out.size += static_cast<std::size_t>(got);
    }
    return out;
}

namespace {

// The system calls, or the hooks that stand in for them.
struct Io {
    const IoHooks *hooks;

    int open(const char *file, int flags, int perms) const
    {
        return hooks && hooks->open ? hooks->open(file, flags, perms) : ::open(file, flags, perms);
    }
    long write(int fd, const char *data, std::size_t size) const
    {
        return hooks && hooks->write ? hooks->write(fd, data, size) : static_cast<long>(::write(fd, data, size));
    }
    int fsync(int fd) const { return hooks && hooks->fsync ? hooks->fsync(fd) : ::fsync(fd); }
    int rename(const char *from, const char *to) const
    {
        return hooks && hooks->rename ? hooks->rename(from, to) : ::rename(from, to);
    }
    int link(const char *from, const char *to) const
    {
        return hooks && hooks->link ? hooks->link(from, to) : ::link(from, to);
    }

    // Writes all of bytes from the descriptor's offset on. A write that makes
    // no progress would loop for ever; it only happens when the device is full.
    int writeAll(int fd, std::string_view bytes) const
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const long wrote = write(fd, bytes.data() + done, bytes.size() - done);
            if (wrote < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            if (wrote == 0)
                return ENOSPC;
            done += static_cast<std::size_t>(wrote);
        }
        return 0;
    }
};

std::string NameOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file system without hard links, or one that refuses this one.
bool NoHardLinks(int err)
{
    return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EXDEV || err == EMLINK || err == ENOSYS;
}

// Whether a hard link to file, made in dir, could be removed again by this
// process should the rest of the step fail. In a folder with the sticky bit
// (a shared one) only the owner of a file, or of the folder, may remove it.
bool MayRemoveLinkTo(const struct stat &file, const std::string &dir)
{
    struct stat folder {};
    if (::stat(dir.c_str(), &folder) != 0 || !(folder.st_mode & S_ISVTX))
        return true;
    const uid_t me = ::geteuid();
    return me == 0 || file.st_uid == me || folder.st_uid == me;
}

// Hidden names beside a file: ".NAME", a kind and six random characters. The
// name does not end in ".kbz", so a vessel list taken meanwhile, or after a
// crash, never offers it.
class HiddenNames {
public:
    HiddenNames(const std::string &path, const char *kind)
        : stem_(FolderOf(path) + "/." + NameOf(path) + kind),
          rng_(std::random_device{}() ^ static_cast<unsigned>(::getpid()))
    {
    }

    std::string next()
    {
        static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::string name = stem_;
        for (int c = 0; c < 6; ++c)
            name += kChars[rng_() % (sizeof kChars - 1)];
        return name;
    }

    static constexpr int kAttempts = 100;

private:
    std::string stem_;
    std::minstd_rand rng_;
};

} // namespace

std::string FolderOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

int CreateHiddenFile(const std::string &path, const char *kind, const IoHooks *hooks, std::string &made)
{
    if (NameOf(path).empty()) {
        errno = EISDIR;
        return -1;
    }
    const Io io{hooks};
    HiddenNames names(path, kind);
    for (int attempt = 0; attempt < HiddenNames::kAttempts; ++attempt) {
        made = names.next();
        const int fd = io.open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

AtomicWrite::AtomicWrite(std::string path, const IoHooks *hooks) : path_(std::move(path)), hooks_(hooks) {}

AtomicWrite::~AtomicWrite()
{
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

FileError AtomicWrite::fail(int err)
{
    err_ = err;
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
        fd_ = -1;
    }
    return FileError{FileErrorKind::WriteFailed, SystemError(err)};
}

std::optional<FileError> AtomicWrite::create()
{
    // The new file goes beside the old one so the rename stays within one
    // file system.
    const int fd = CreateHiddenFile(path_, ".tmp", hooks_, temp_);
    if (fd < 0)
        return fail(errno);
    fd_ = fd;
    return std::nullopt;
}

std::optional<FileError> AtomicWrite::write(std::string_view bytes, const struct stat *like, int mode)
{
    if (fd_ < 0)
        return fail(EBADF);
    if (like) {
        // A file on a shared computer must stay the crew's file, not become
        // the file of whoever saved it last. Giving a file away is for root;
        // the group alone may be kept by any member of it.
        struct stat now {};
        if (::fstat(fd_, &now) == 0 && (now.st_uid != like->st_uid || now.st_gid != like->st_gid) &&
            ::fchown(fd_, like->st_uid, like->st_gid) != 0 && now.st_gid != like->st_gid)
            (void)::fchown(fd_, static_cast<uid_t>(-1), like->st_gid);
        if (mode < 0)
            mode = static_cast<int>(like->st_mode & 07777);
    }
    // After the owner: a change of owner clears the set-id bits.
    if (mode >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode) & 07777) != 0)
        return fail(errno);

    const Io io{hooks_};
    if (const int err = io.writeAll(fd_, bytes))
        return fail(err);
    if (io.fsync(fd_) != 0)
        return fail(errno);
    return std::nullopt;
}

std::optional<FileError> AtomicWrite::commit(int *keepFd)
{
    if (fd_ < 0)
        return fail(EBADF);
    const Io io{hooks_};
    // Locked before it gets the real name, so there is no moment in which
    // another program could open and lock the new file.
    if (keepFd && ::flock(fd_, LOCK_EX | LOCK_NB) != 0)
        return fail(errno);
    if (io.rename(temp_.c_str(), path_.c_str()) != 0)
        return fail(errno);

    // Past the rename the old file is gone and the new one complete and
    // flushed, so nothing that follows can undo it.
    FlushFolder(FolderOf(path_), hooks_);
    if (keepFd)
        *keepFd = fd_;
    else
        ::close(fd_);
    fd_ = -1;
    return std::nullopt;
}

std::optional<FileError> WriteFileAtomically(const std::string &path, std::string_view bytes, const IoHooks *hooks,
                                             int *keepFd, int mode)
{
    struct stat old {};
    const bool haveOld = ::stat(path.c_str(), &old) == 0;
    AtomicWrite out(path, hooks);
    if (auto error = out.create())
        return error;
    if (auto error = out.write(bytes, haveOld ? &old : nullptr, mode))
        return error;
    return out.commit(keepFd);
}

std::optional<FileError> KeepPreviousVersion(int fd, const std::string &path, const std::string &previous,
                                             const IoHooks *hooks)
{
    const Io io{hooks};
    struct stat held {};
    if (::fstat(fd, &held) != 0)
        return FileError{FileErrorKind::WriteFailed, SystemError(errno)};

    // The link is made to a hidden name first and renamed over the previous
    // version, so that the previous version is at every moment either the
    // older one or this one, whole. Only the file the run holds may become
    // it: the name is looked at before and the link after.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
        MayRemoveLinkTo(held, FolderOf(previous))) {
        HiddenNames names(previous, ".tmp");
        std::string temp;
        int linked = -1;
        for (int attempt = 0; attempt < HiddenNames::kAttempts && linked != 0; ++attempt) {
            temp = names.next();
            linked = io.link(path.c_str(), temp.c_str());
            if (linked != 0 && errno != EEXIST)
                break;
        }
        if (linked == 0) {
            struct stat made {};
            const bool same =
                ::lstat(temp.c_str(), &made) == 0 && made.st_dev == held.st_dev && made.st_ino == held.st_ino;
            if (same && io.rename(temp.c_str(), previous.c_str()) == 0)
                return std::nullopt;
            const int err = same ? errno : 0;
            ::unlink(temp.c_str());
            if (same)
                return FileError{FileErrorKind::WriteFailed, SystemError(err)};
        } else if (!NoHardLinks(errno)) {
            return FileError{FileErrorKind::WriteFailed, SystemError(errno)};
        }
    }

    // The copy: read through the held descriptor, whatever the name now
    // shows. It gets the database's own owner and permissions (the password
    // is in it).
    const auto content = ReadOpenFile(fd);
    if (!content)
        return FileError{FileErrorKind::WriteFailed, content.error().detail};
    AtomicWrite out(previous, hooks);
    if (auto error = out.create())
        return error;
    if (auto error = out.write(content->view(), &held))
        return error;
    return out.commit();
}

std::optional<FileError> RewriteInPlace(int fd, std::string_view bytes, const IoHooks *hooks)
{
    const Io io{hooks};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return FileError{FileErrorKind::WriteFailed, SystemError(errno)};
    const std::size_t oldSize = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));

    if (bytes.size() > oldSize) {
        int err = ::lseek(fd, static_cast<off_t>(oldSize), SEEK_SET) < 0 ? errno : 0;
        if (!err)
            err = io.writeAll(fd, bytes.substr(oldSize));
        if (!err && io.fsync(fd) != 0)
            err = errno;
        if (err) {
            // Nothing of the old content was touched: cut off what was added.
            (void)::ftruncate(fd, static_cast<off_t>(oldSize));
            return FileError{FileErrorKind::WriteFailed, SystemError(err)};
        }
    }
    if (::lseek(fd, 0, SEEK_SET) < 0)
        return FileError{FileErrorKind::WriteFailed, SystemError(errno)};
    if (const int err = io.writeAll(fd, bytes.substr(0, std::min(bytes.size(), oldSize))))
        return FileError{FileErrorKind::WriteFailed, SystemError(err)};
    if (bytes.size() < oldSize && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        return FileError{FileErrorKind::WriteFailed, SystemError(errno)};
    if (io.fsync(fd) != 0)
        return FileError{FileErrorKind::WriteFailed, SystemError(errno)};
    return std::nullopt;
}

Result<std::string, FileError> ReadWholeFile(const std::string &path, std::size_t maxSize, bool followLink)
{
    auto opened = OpenRegularFile(path, {.flags = O_RDONLY, .followLink = followLink, .maxSize = maxSize});
    if (!opened)
        return opened.error();
    const int fd = *opened;
    // A file that grows after the look at its size is read no further.
    auto bytes = ReadOpenFile(fd, maxSize);
    ::close(fd);
    if (!bytes)
        return bytes.error();
    return std::string(bytes->view());
}

std::optional<std::string> DatedSibling(const std::string &path, const char *tag, Date now)
{
    const CivilDate c = ToCivil(now);
    const TimeOfDay t = ToTimeOfDay(now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d%02d", c.year, c.month, c.day, t.hour, t.minute,
                  t.second);
    const std::string base = path + tag + stamp;
    struct stat st {};
    for (int n = 1; n < 100; ++n) {
        std::string name = n == 1 ? base : base + '-' + std::to_string(n);
        if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT)
            return name;
    }
    return std::nullopt;
}

std::optional<std::string> MoveToDatedSibling(const std::string &path, const char *tag, Date now)
{
    // A name found free may be taken before the rename: the rename itself
    // refuses to replace, where the file system lets it say so, and the next
    // free name is tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto target = DatedSibling(path, tag, now);
        if (!target)
            return std::nullopt;
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return std::nullopt;
        // A file system without that kind of rename: a second name refuses
        // to replace too; where there are no second names, a plain rename
        // to the name just found free.
        if (::link(path.c_str(), target->c_str()) == 0) {
            ::unlink(path.c_str());
            return target;
        }
        if (errno == EEXIST)
            continue;
        if (!NoHardLinks(errno) || ::rename(path.c_str(), target->c_str()) != 0)
            return std::nullopt;
        return target;
    }
    return std::nullopt;
}

bool FileExists(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void FlushFolder(const std::string &dir, const IoHooks *hooks)
{
    const Io io{hooks};
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)io.fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace kbz
