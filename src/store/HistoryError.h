#pragma once
// What can go wrong with the maintenance history journal, and how it is said
// to the user.

#include <string>

namespace kbz {

namespace sql {
class SqlException;
}

enum class HistoryErrorKind {
    NotSqlite,   // the file is not an SQLite database, or it is damaged
    OtherVessel, // the journal of another database file
    NewerSchema, // written by a newer program
    ReadOnly,    // the system refuses to write it
    Locked,      // another program holds it
    Io,          // a read or write failed (a full disk, ...)
    TooSlow,     // a read ran past its deadline (a crafted or huge file)
    Unfinished,  // a write to it was cut short; a writer finishes it
    ForeignLog,  // a log beside it that this program did not leave
};

struct HistoryError {
    HistoryErrorKind kind = HistoryErrorKind::Io;
    std::string detail; // SQLite's or the system's own words
};

// Whether the journal itself is unusable and should be moved aside (as
// against a fault of the moment: locked, read-only, a full disk).
bool IsUnusableJournal(HistoryErrorKind kind);
// A plain sentence for the user.
std::string HistoryErrorText(const HistoryError &error);

// The kind of fault an SQLite error code stands for.
HistoryError HistoryErrorFromSql(const sql::SqlException &e);

} // namespace kbz
