#pragma once
// Whole files on disk: the atomic write that every saved file goes through
// (the database, its backup, the CLI's new files) and the whole-file read,
// with hooks that let tests fail any system call they make.

#include "model/FileError.h"
#include "model/Result.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kbz {

// The calls an atomic write makes, replaceable so tests can make any of them
// fail (a full disk, a failed flush, a failed rename). Each behaves like the
// system call it stands for: -1 and errno on failure. An empty member uses the
// system call. open makes the new file (a read-only directory refuses it);
// fsync is the flush of the new file; the directory's flush after the rename
// uses it too.
struct IoHooks {
    std::function<int(const char *path, int flags, int mode)> open;
    std::function<long(int fd, const char *data, std::size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(const char *from, const char *to)> rename;
};

// Writes bytes to path by way of a complete new file in the same directory,
// flushed, renamed over the old one, and the directory flushed. On failure the
// old file is left as it was and the new one removed. When keepFd is given,
// the new file is opened and locked before the rename and its descriptor is
// handed back open, so that the lock never lapses. The new file takes the
// permission bits mode when it is given (not -1), otherwise those of the file
// it replaces, or the umask's for a fresh one.
std::optional<FileError> WriteFileAtomically(const std::string &path, std::string_view bytes,
                                             const IoHooks *hooks = nullptr, int *keepFd = nullptr, int mode = -1);

// Reads a whole file (used by the CLI and the restore). NotFound for a
// missing file, OpenFailed or ReadFailed with the system's description.
Result<std::string, FileError> ReadWholeFile(const std::string &path);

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
