#pragma once
// The journal's files on disk: where it lives beside the database, and
// moving, copying and replacing it whole with its write-ahead log.

#include "model/Dates.h"
#include "store/HistoryError.h"

#include <optional>
#include <string>
#include <string_view>

namespace kbz {

// NAME.kbz-history for NAME.kbz.
std::string HistoryPath(const std::string &databasePath);
// What ties a journal to its database: the project name and the file name
// (without the directory, so a copied or restored pair still match).
std::string VesselIdentity(std::string_view projectNameUtf8, const std::string &databasePath);
// Moves a journal that cannot be used out of the way as
// NAME.kbz-history.damaged-YYYYMMDD-HHMMSS (local time `now`), with its WAL,
// shared-memory and rollback files; returns the new name, or nothing when
// the rename failed. tag names what the journal is kept as instead
// (".before-restore" for a journal a restored backup's replaces).
std::optional<std::string> MoveJournalAside(const std::string &journalPath, Date now, const char *tag = ".damaged");

// Moves a log or an index that is not the journal's own (see
// HistoryJournal::Open) out of the way as NAME.kbz-history-wal.foreign-
// YYYYMMDD-HHMMSS and NAME.kbz-history-shm.foreign-...; the journal itself
// stays. Nothing is removed: the files are whoever's left them. Returns the
// log's new name (the index's, when there was no log), or nothing when a
// rename failed.
std::optional<std::string> MoveLogAside(const std::string &journalPath, Date now);

// Copies the journal at `from` whole to `to`, as one consistent state even
// while another program writes it, by way of a temporary file renamed into
// place; a write-ahead log left beside `to` goes first.
std::optional<HistoryError> CopyJournal(const std::string &from, const std::string &to);
// Puts the journal file `from` in the place of `to`, with any write-ahead
// log of the old one removed first (it would be replayed into the new one).
bool ReplaceJournal(const std::string &from, const std::string &to);

} // namespace kbz
