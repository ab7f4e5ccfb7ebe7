#pragma once
// Backup and restore of the database on a floppy disk: a file named like the
// database file in the root directory of drive A: or B:, in the database
// file's own layout. A backup writes the database held in memory; a restore
// reads such a file back and replaces the whole database in memory, which
// reaches the database file through the save at the end of the run.

#include "store/DatabaseFile.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "model/VesselDatabase.h"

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

// The backup with the maintenance history: the journal beside databasePath
// is copied beside the backup first, under a temporary name, and takes the
// journal's name (NAME.kbz-history) only when the database's backup has
// succeeded; a database without a journal removes an older backup's one. So
// the drive never holds a backup with another backup's history.
std::optional<FileError> SaveToFloppyWithHistory(const VesselDatabase &db, const std::string &databasePath,
                                                 const std::string &path, const Progress &progress = {},
                                                 const IoHooks *hooks = nullptr);

// The restore with the maintenance history: the backup's journal (or, for a
// backup without one, an empty file) is staged beside the database as
// StagedJournalPath and the database restored in memory; the staged journal
// takes the journal's place with the save of the restored database at the
// end of the run (CommitHistory) and goes when that save fails. When either
// part fails, nothing is staged and db is as it was: both or neither.
std::optional<FileError> RestoreWithHistory(VesselDatabase &db, const std::string &path,
                                            const std::string &databasePath, const Progress &progress = {});

// The system's description of a backup or restore failure, for the message
// after the program's own text: the system's error text, or for a file whose
// content the loader refuses, a plain statement of that with the place.
std::string BackupErrorDescription(const FileError &error);

} // namespace kbz
