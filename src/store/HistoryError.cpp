/*
 * Turns SQLite failures into the journal's kinds of fault, and each kind into a sentence for the
 * user. HistoryErrorFromSql sorts a caught exception by its code and keeps its message as the
 * detail. IsUnusableJournal tells which kinds condemn the file itself. HistoryErrorText builds the
 * sentence from the kind and the detail.
 */
#include "store/HistoryError.h"

#include "store/Sqlite.h"

#include <sqlite3.h>

namespace kbz {

// Only the code picks the kind; e.what() goes unchanged into detail. Any code not listed, such as
// SQLITE_FULL or SQLITE_IOERR, falls to Io.
HistoryError HistoryErrorFromSql(const sql::SqlException &e)
{
    switch (e.code()) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return {HistoryErrorKind::NotSqlite, e.what()};
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return {HistoryErrorKind::ReadOnly, e.what()};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {HistoryErrorKind::Locked, e.what()};
    // An interrupt counts as a read that ran past its deadline, not as a disk failure.
    case SQLITE_INTERRUPT:
        return {HistoryErrorKind::TooSlow, e.what()};
    default:
        return {HistoryErrorKind::Io, e.what()};
    }
}

bool IsUnusableJournal(HistoryErrorKind kind)
{
    // Locked, ReadOnly, Io, TooSlow, Unfinished and ForeignLog are faults of the moment, so they
    // give false.
    return kind == HistoryErrorKind::NotSqlite || kind == HistoryErrorKind::OtherVessel ||
           kind == HistoryErrorKind::NewerSchema;
}

std::string HistoryErrorText(const HistoryError &error)
{
    std::string text;
    switch (error.kind) {
    case HistoryErrorKind::NotSqlite:
        text = "The maintenance history file is damaged or is not a history file";
        break;
    case HistoryErrorKind::OtherVessel:
        text = "The maintenance history file belongs to another vessel's database";
        break;
    case HistoryErrorKind::NewerSchema:
        text = "The maintenance history file was written by a newer version of the program";
        break;
    case HistoryErrorKind::ReadOnly:
        text = "The maintenance history file cannot be written (it is read-only)";
        break;
    case HistoryErrorKind::Locked:
        text = "The maintenance history file is in use by another program";
        break;
    case HistoryErrorKind::Io:
        text = "The maintenance history file could not be read or written";
        break;
    case HistoryErrorKind::TooSlow:
        text = "Reading the maintenance history file took too long and was stopped; the file may be damaged";
        break;
    case HistoryErrorKind::Unfinished:
        text = "The maintenance history file has a write that was cut short; it is completed at the next log-in "
               "with full access";
        break;
    case HistoryErrorKind::ForeignLog:
        text = "A log file beside the maintenance history file was not left by this program";
        break;
    }
    // Example: Locked with detail "database is locked" gives "The maintenance history file is in
    // use by another program (database is locked)."; an empty detail adds only the period.
    if (!error.detail.empty())
        text += " (" + error.detail + ")";
    return text + ".";
}

} // namespace kbz
