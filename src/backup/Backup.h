#pragma once
// Backup and restore of the database on a floppy disk: a file named like the
// database file in the root directory of drive A: or B:, in the database
// file's own layout. A backup writes the database held in memory; a restore
// reads such a file back and replaces the whole database in memory, which
// reaches the database file through the save at the end of the run.

#include "model/Result.h"
#include "model/VesselDatabase.h"
#include "store/DatabaseFile.h"

#include <optional>
#include <string>

namespace kbz {

// The backup file of a database: the file name in the drive's directory.
std::string BackupPath(const std::string &driveDirectory, const std::string &databaseFileName);

// Writes db exactly as held, TotalItems as stored (not recounted), to path.
// The file is written as a complete new file and renamed over the old one,
// so a backup that fails part-way (a full or write-protected disk, a disk
// pulled out) leaves the previous backup whole. A file that another program
// holds locked is refused. progress runs once per item, over TotalItems.
std::optional<FileError> SaveToFloppy(const VesselDatabase &db, const std::string &path, const Progress &progress = {},
                                      const IoHooks *hooks = nullptr);

// Reads the backup at path whole, checks it as the loader does, and only when
// it is complete and sound replaces db with it (ProjectName, Password,
// TotalItems as read, the main groups and their count). On any failure db is
// left exactly as it was. progress runs once per item, over the backup's
// TotalItems.
std::optional<FileError> Restore(VesselDatabase &db, const std::string &path, const Progress &progress = {});
// The reading part of Restore: the backup at path read whole and checked,
// apart from any database in memory.
Result<VesselDatabase, FileError> ReadBackup(const std::string &path, const Progress &progress = {});

// The backup with everything that travels with the vessel (its maintenance
// history): see CopyVessel. The drive never holds a backup with another
// backup's history.
std::optional<FileError> BackupToFloppy(const VesselDatabase &db, const std::string &databasePath,
                                        const std::string &path, const Progress &progress = {},
                                        const IoHooks *hooks = nullptr);

// The restore with everything that travels with the vessel: see
// RestoreVessel. The backup's history takes the journal's place with the
// save of the restored database at the end of the run, the vessel's own
// kept beside it, and goes when that save fails. A backup without a history
// leaves the vessel's; one with another vessel's is refused. When either
// part fails, nothing waits and db is as it was.
std::optional<FileError> RestoreFromFloppy(VesselDatabase &db, const std::string &path, const std::string &databasePath,
                                           const Progress &progress = {});
// What a restore does with the maintenance history, in the words of the
// restore's question, for the database file named databaseFileName.
std::string RestoreHistoryNote(const std::string &databaseFileName);

// The system's description of a backup or restore failure, for the message
// after the program's own text: the system's error text, or for a file whose
// content the loader refuses, a plain statement of that with the place.
std::string BackupErrorDescription(const FileError &error);

} // namespace kbz
