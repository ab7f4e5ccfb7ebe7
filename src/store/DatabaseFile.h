#pragma once
// The database file: a sequence of 159-byte records. Record 1 holds the
// project name, record 2 the password, record 3 TotalItems, record 4 the
// main-group count, then each main group's name and sub-group count, each
// sub-group's name and item count, and the item records. Every value starts
// its own record; the rest of the record is filler that readers ignore.
//
// The parsing and serialising work on bytes in memory, so tests can feed any
// truncated or damaged content; DatabaseFile puts the file system, the lock
// and the save on top (the atomic write itself is in AtomicFile).

#include "model/Result.h"
#include "model/VesselDatabase.h"
#include "store/AtomicFile.h"
#include "store/SaveCheck.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kbz {

constexpr std::size_t kRecordLength = 159;

// The longest file the program writes, and so the longest it reads: 26 main
// groups of 99 sub-groups, each group with its name and count records, and
// 32,767 items (what TotalItems holds, and what the edit screen lets a
// database grow to), after the four records of the head: 37,971 records,
// 6,037,389 bytes. A longer file is refused from its size before a byte of it
// is read.
constexpr std::size_t kMaxDatabaseRecords =
    4 + 2 * std::size_t{kMaxMainGroups} + 2 * std::size_t{kMaxMainGroups} * kMaxSubGroups + kMaxTotalItems;
constexpr std::size_t kMaxDatabaseFileSize = kMaxDatabaseRecords * kRecordLength;

// Called after the n-th item (counting from 1 over the whole database) has
// been read or written; total is TotalItems (as read for loading, recounted
// for saving). A stored TotalItems may be smaller than the real count, even
// negative, so n can pass total: a progress display clamps what it draws.
// The loader never calls it with a total of 0 (such a file is refused).
using Progress = std::function<void(int n, int total)>;

struct DatabaseHeader {
    FixedText<50> ProjectName;
    FixedText<10> Password;
};

// --- bytes in memory -------------------------------------------------------

MaintenanceItem DecodeItem(const char *record);             // reads 159 bytes
void EncodeItem(const MaintenanceItem &item, char *record); // writes 159 bytes

// Records 1 and 2.
Result<DatabaseHeader, FileError> ParseHeader(std::string_view file);
// Records 3 onwards of a whole file's bytes, after the header. The result's
// ProjectName and Password come from the header; TotalItems is kept as read.
// A record counts as present when the bytes its value uses are there; records
// after the last one that the counts describe are ignored. The first fault in
// record order wins, and no model is returned with it.
Result<VesselDatabase, FileError> ParseBody(std::string_view file, const DatabaseHeader &header,
                                            const Progress &progress = {});
// The whole file: header and body.
Result<VesselDatabase, FileError> ParseDatabase(std::string_view file, const Progress &progress = {});
// The whole file's bytes. Recounts db.TotalItems first, as the save does
// (clamped to 32,767, the most the 16-bit field holds). Filler is NUL. Each
// count is written as stored and followed by exactly that many records, so
// the file is always readable; a model whose counts differ from its arrays
// is refused by DatabaseFile::save before it gets here.
std::string SerializeDatabase(VesselDatabase &db, const Progress &progress = {});
// The length of the file the model makes, without making it.
std::size_t SerializedSize(const VesselDatabase &db);
// The same bytes for the model exactly as it is held, TotalItems included (it
// is not recounted; the backup writes it so), leaving the model untouched.
// The progress total is the stored TotalItems.
std::string SerializeDatabaseAsHeld(const VesselDatabase &db, const Progress &progress = {});

// Why the loader would refuse this model if it were saved (a count of 0,
// beyond the code scheme, or unequal to its array); nothing when it is sound.
std::optional<std::string> ModelFault(const VesselDatabase &db);

// --- files -------------------------------------------------------------------

// An open, exclusively locked database file. Held from the log-in read to the
// end of the run; a second opener, in this process or another, is refused at
// once with FileErrorKind::Locked.
class DatabaseFile {
public:
    DatabaseFile() = default;
    DatabaseFile(DatabaseFile &&other) noexcept;
    DatabaseFile &operator=(DatabaseFile &&other) noexcept;
    DatabaseFile(const DatabaseFile &) = delete;
    DatabaseFile &operator=(const DatabaseFile &) = delete;
    ~DatabaseFile();

    // A named pipe, device or folder in the file's place is refused without
    // waiting on it (NotAFile), and a file longer than kMaxDatabaseFileSize
    // from its size (TooLarge). The database file may be a link its owner
    // made: the run holds the file it points to, and the save updates that
    // file (beside it, renamed over it) and leaves the link a link.
    static Result<DatabaseFile, FileError> Open(const std::string &path);

    bool isOpen() const { return fd_ >= 0; }
    const std::string &path() const { return path_; }

    // The log-in read: records 1 and 2.
    Result<DatabaseHeader, FileError> readHeader();
    // The loader: records 3 onwards.
    Result<VesselDatabase, FileError> load(const DatabaseHeader &header, const Progress &progress = {});
    // The save: recounts TotalItems and replaces the file atomically. The file
    // stays open and locked afterwards (the new file's descriptor replaces the
    // old one). On failure the old file is as it was and stays open.
    // The new file takes the old one's owner, group and permissions where the
    // process may set them. The file as it was is kept as path + ".bak"
    // (replacing an older one) by a hard link, or a copy where the file system
    // has none, once the new file is complete; when that fails the save fails
    // and the file is untouched. Where the folder refuses new files the file
    // is rewritten in place instead (RewriteInPlace), and no .bak is kept;
    // never a file with other names (hard links), which would change under
    // them too: the rename of the normal save gives this name a file of its
    // own and leaves the other names the old one.
    // beforeReplace is called once the new content is complete and flushed,
    // just before it takes the file's place (or before the rewrite in
    // place): for what must be on disk before the saved file is.
    std::optional<FileError> save(VesselDatabase &db, const Progress &progress = {}, const IoHooks *hooks = nullptr,
                                  const std::function<void()> &beforeReplace = {});
    // Whether the save can happen, before the work starts (CheckSave).
    SaveCheck checkSave(const IoHooks *hooks = nullptr) const;
    void close();

private:
    int fd_ = -1;
    std::string path_;
};

// The whole database (TotalItems recounted, as the save does) written
// atomically to another file: the way out when the database file's own
// folder refuses the save. A file there that another program holds open,
// such as another vessel's database in use, is refused with Locked.
std::optional<FileError> SaveDatabaseAs(VesselDatabase &db, const std::string &path, const Progress &progress = {},
                                        const IoHooks *hooks = nullptr);

} // namespace kbz
