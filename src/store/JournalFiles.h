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
// NAME.kbz-history.damaged-YYYYMMDD-HHMMSS (local time `now`), with its WAL
// and shared-memory files; returns the new name, or nothing when the rename
// failed.
std::optional<std::string> MoveJournalAside(const std::string &journalPath, Date now);

// Moves a log that is not the journal's own (see HasForeignLog) out of the
// way as NAME.kbz-history-wal.foreign-YYYYMMDD-HHMMSS, and removes its
// index; the journal itself stays. Returns the new name, or nothing when the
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
