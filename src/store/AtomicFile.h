#pragma once
// Whole files on disk: the atomic write that every saved file goes through
// (the database, its backup, the CLI's new files) and the whole-file read,
// with hooks that let tests fail any system call they make.

#include "model/Dates.h"
#include "model/FileError.h"
#include "model/Result.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct stat;
struct statvfs;

namespace kbz {

// The calls an atomic write makes, replaceable so tests can make any of them
// fail (a full disk, a failed flush, a failed rename). Each behaves like the
// system call it stands for: -1 and errno on failure. An empty member uses the
// system call. open makes the new file (a read-only directory refuses it);
// fsync is the flush of the new file; the directory's flush after the rename
// uses it too. write also rewrites a file in place. link keeps the previous
// version without copying it; statvfs tells the free space that the checks
// before a save compare with what it writes.
struct IoHooks {
    std::function<int(const char *path, int flags, int mode)> open;
    std::function<long(int fd, const char *data, std::size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(const char *from, const char *to)> rename;
    std::function<int(const char *from, const char *to)> link;
    std::function<int(const char *path, struct statvfs *buf)> statvfs;
};

// A new file beside path, under a hidden name that no vessel list offers
// (".NAME" and a kind such as ".tmp" and six random characters), made with
// O_EXCL and mode 0666 so that the umask decides. The descriptor, or -1 with
// errno; made holds the name.
int CreateHiddenFile(const std::string &path, const char *kind, const IoHooks *hooks, std::string &made);

// The folder a path names a file in ("." for a bare name).
std::string FolderOf(const std::string &path);

// A free name beside path for keeping a file aside: path, then tag and the
// date and time ("NAME.kbz-run-20261214-093005"), numbered when two fall in
// the same second. Nothing when no free name is found.
std::optional<std::string> DatedSibling(const std::string &path, const char *tag, Date now);
// Moves the file at path (a link itself, never what it points to) to such a
// free name, never over anything that is there: the new path, or nothing
// when it could not be moved.
std::optional<std::string> MoveToDatedSibling(const std::string &path, const char *tag, Date now);

// Whether anything is there by that name.
bool FileExists(const std::string &path);
// Makes a rename or removal in the folder dir durable. Some file systems
// refuse to flush a directory at all; by then there is nothing left to undo,
// so that is not a failure.
void FlushFolder(const std::string &dir, const IoHooks *hooks = nullptr);

// One atomic replacement of path, in steps, so that a caller can do more
// between the flushed new file and the rename (the database keeps its
// previous version there). Destroying it before commit() removes the new file
// and leaves the old one as it was. Each step reports a failure with the
// system's description; errorNumber() gives the system's error number.
class AtomicWrite {
public:
    explicit AtomicWrite(std::string path, const IoHooks *hooks = nullptr);
    ~AtomicWrite();
    AtomicWrite(const AtomicWrite &) = delete;
    AtomicWrite &operator=(const AtomicWrite &) = delete;

    // Makes the new, empty file. EACCES or EPERM: the folder refuses new files.
    std::optional<FileError> create();
    // Gives the new file the owner and group of like, where the process may
    // set them (a file saved by another user than its owner keeps its owner
    // only when that user may give it away), and the permission bits mode,
    // or like's when mode is -1; then writes bytes whole and flushes them.
    std::optional<FileError> write(std::string_view bytes, const struct stat *like, int mode = -1);
    // Locks the new file first when keepFd is given, and hands its descriptor
    // back there; renames it over path and flushes the folder.
    std::optional<FileError> commit(int *keepFd = nullptr);

    int errorNumber() const { return err_; }

private:
    FileError fail(int err);

    std::string path_;
    const IoHooks *hooks_;
    std::string temp_;
    int fd_ = -1;
    int err_ = 0;
};

// Writes bytes to path by way of a complete new file in the same directory,
// flushed, renamed over the old one, and the directory flushed. On failure the
// old file is left as it was and the new one removed. When keepFd is given,
// the new file is opened and locked before the rename and its descriptor is
// handed back open, so that the lock never lapses. The new file takes the
// permission bits mode when it is given (not -1), otherwise those of the file
// it replaces, or the umask's for a fresh one; and the owner and group of the
// file it replaces where the process may set them.
std::optional<FileError> WriteFileAtomically(const std::string &path, std::string_view bytes,
                                             const IoHooks *hooks = nullptr, int *keepFd = nullptr, int mode = -1);

// Keeps the file held open as fd as previous, replacing what was there. When
// fd is still the file named path, a hard link of it is renamed over
// previous: both steps atomic, and not a byte copied. Where the file system
// has no hard links, or path now names another file (or none), fd's content
// is copied there atomically with its owner, group and permissions. On
// failure previous is as it was.
std::optional<FileError> KeepPreviousVersion(int fd, const std::string &path, const std::string &previous,
                                             const IoHooks *hooks = nullptr);

// Rewrites the open file fd with bytes where no new file can be made beside
// it. What goes past the old end is written first, so that a full disk or a
// size limit is met before any old byte is overwritten (the file is then cut
// back to its old length and is as it was); then the rest from the start,
// the file cut to the new length and flushed. Only a failure of the device
// itself in that second part leaves the file damaged.
std::optional<FileError> RewriteInPlace(int fd, std::string_view bytes, const IoHooks *hooks = nullptr);

// Reads a whole file (used by the CLI, the restore and the pending file),
// opened by OpenRegularFile (store/SafeOpen.h): NotAFile for a named pipe,
// device, folder or (unless followLink) link in its place, TooLarge for one
// longer than maxSize, both without reading a byte; NotFound for a missing
// file, OpenFailed or ReadFailed with the system's description.
Result<std::string, FileError> ReadWholeFile(const std::string &path, std::size_t maxSize, bool followLink = false);

// A file's bytes. The buffer is left uninitialised before the read fills it:
// clearing five megabytes only to overwrite them is a measurable part of a
// load.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view view() const { return {data.get(), size}; }
};

// Reads an open regular file from its start until its end or limit bytes,
// without moving its offset. The buffer grows with what was actually read,
// never with what a size claims.
Result<FileBytes, FileError> ReadOpenFile(int fd, std::size_t limit = static_cast<std::size_t>(-1));

} // namespace kbz
