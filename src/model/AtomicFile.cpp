#include "model/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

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

FileError OpenError(int err)
{
    return FileError{err == ENOENT ? FileErrorKind::NotFound : FileErrorKind::OpenFailed, SystemError(err)};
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

std::optional<FileError> WriteFileAtomically(const std::string &path, std::string_view bytes, const IoHooks *hooks,
                                             int *keepFd, int mode)
{
    auto doOpen = [hooks](const char *file, int flags, int perms) {
        return hooks && hooks->open ? hooks->open(file, flags, perms) : ::open(file, flags, perms);
    };
    auto doWrite = [hooks](int fd, const char *data, std::size_t size) -> long {
        return hooks && hooks->write ? hooks->write(fd, data, size) : static_cast<long>(::write(fd, data, size));
    };
    auto doFsync = [hooks](int fd) { return hooks && hooks->fsync ? hooks->fsync(fd) : ::fsync(fd); };
    auto doRename = [hooks](const char *from, const char *to) {
        return hooks && hooks->rename ? hooks->rename(from, to) : ::rename(from, to);
    };

    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return FileError{FileErrorKind::WriteFailed, SystemError(EISDIR)};

    struct stat old {};
    const bool haveOld = ::stat(path.c_str(), &old) == 0;

    // The new file goes beside the old one so the rename stays within one
    // file system. Its name is hidden and does not end in ".kbz", so a vessel
    // list taken meanwhile, or after a crash, never offers it. O_EXCL with
    // mode 0666 lets the umask decide a fresh file's permissions.
    std::random_device seed;
    std::minstd_rand rng(seed() ^ static_cast<unsigned>(::getpid()));
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir + "/." + name + ".tmp";
        for (int c = 0; c < 6; ++c)
            temp += kChars[rng() % (sizeof kChars - 1)];
        fd = doOpen(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return FileError{FileErrorKind::WriteFailed, SystemError(errno)};
    }
    if (fd < 0)
        return FileError{FileErrorKind::WriteFailed, SystemError(EEXIST)};

    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return FileError{FileErrorKind::WriteFailed, SystemError(err)};
    };

    if (mode >= 0 ? ::fchmod(fd, static_cast<mode_t>(mode) & 07777) != 0
                  : haveOld && ::fchmod(fd, old.st_mode & 07777) != 0)
        return fail(errno);

    std::size_t done = 0;
    while (done < bytes.size()) {
        const long wrote = doWrite(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        // A write that makes no progress would loop for ever; it only
        // happens when the device is full.
        if (wrote == 0)
            return fail(ENOSPC);
        done += static_cast<std::size_t>(wrote);
    }
    if (doFsync(fd) != 0)
        return fail(errno);
    // Locked before it gets the real name, so there is no moment in which
    // another program could open and lock the new file.
    if (keepFd && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(errno);
    if (doRename(temp.c_str(), path.c_str()) != 0)
        return fail(errno);

    // Makes the rename itself durable. Past the rename the old file is gone
    // and the new one complete and flushed, so a failure here has nothing
    // left to undo; some file systems refuse to flush a directory at all.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)doFsync(dirFd);
        ::close(dirFd);
    }

    if (keepFd)
        *keepFd = fd;
    else
        ::close(fd);
    return std::nullopt;
}

Result<std::string, FileError> ReadWholeFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return OpenError(errno);
    auto bytes = ReadOpenFile(fd, static_cast<std::size_t>(-1));
    ::close(fd);
    if (!bytes)
        return bytes.error();
    return std::string(bytes->view());
}

} // namespace kbz
