#pragma once
// The maintenance history journal: NAME.kbz-history beside NAME.kbz, an
// SQLite file that keeps every job done and every change of structure, which
// the database file (one last date per item) cannot. The database file's
// format is untouched; a database without a journal works as before.
//
// Every entry names its item by the item's identity, which code regeneration
// does not change (store/ItemIdentity.h): the history of the item now at code
// C is the entries of the item the journal has at C. A journal of version 1,
// which knew items only by their codes and code-change entries, is given its
// identities when a writer first opens it; a reader brings a copy in memory
// up to date and leaves the file as it was.
//
// From version 3 an update's entry keeps what it found in the item, so that
// it can be corrected; an entry withdrawn before its save is kept, marked;
// a correction names the entry it takes back. Entries of older journals
// have none of that: they stay readable and cannot be corrected.
//
// Text in the journal is UTF-8; the entries are built from the file's
// Windows-1252 bytes by HistoryEntryFor.

#include "model/HistoryEntry.h"
#include "model/Result.h"
#include "model/VesselHours.h"
#include "store/HistoryError.h"
#include "store/Sqlite.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kbz {

inline constexpr int kHistorySchemaVersion = 4;

struct HistoryOptions {
    int busyTimeoutMs = 3000;
    // For reading: a missing journal is not created, and nothing beside the
    // journal is made, moved or changed (the file is read as it is when a
    // log lies beside it).
    bool readOnly = false;
    // How long one query may run before it is stopped (TooSlow).
    std::chrono::milliseconds deadline{5000};
};

struct HistorySummary {
    int count = 0;
    // The date of the newest entry that stands: one withdrawn or corrected
    // changed nothing.
    std::optional<Date> lastDate;
};

// Whether a log (NAME.kbz-history-wal) lies beside the journal that is not
// its own: the journal is kept in one file, so only one kept in a log by an
// earlier version has one. A writer would take its pages into the journal.
bool HasForeignLog(const std::string &journalPath);

class HistoryJournal {
public:
    HistoryJournal() = default;

    // Opens (or, unless read-only, creates) the journal and brings its schema
    // up to date. A missing journal opened read-only yields an empty one.
    static Result<HistoryJournal, HistoryError> Open(const std::string &path, const std::string &vesselIdentity,
                                                     const HistoryOptions &options = {});

    // All entries in one transaction: every one is stored or none. The runs
    // named are recorded in the same transaction (see HasRun).
    std::optional<HistoryError> Append(std::vector<HistoryEntry> &entries, const std::vector<std::string> &runs = {});
    // Append in two steps, for entries that may join the journal only once
    // something else has happened (the save of the database file): stage
    // does the work, its pages written into the file with the old ones kept
    // in the rollback journal beside it and flushed, so that what is left
    // for commitStaged is the removal of that rollback journal;
    // dropStaged puts the old pages back, as closing the journal does (or,
    // after a crash, the next writer). No other write comes between. With
    // forgetOtherRuns, every run recorded but those named goes in the same
    // transaction: for when nothing else can name them any more.
    std::optional<HistoryError> stage(std::vector<HistoryEntry> &entries, const std::vector<std::string> &runs = {},
                                      bool forgetOtherRuns = false);
    std::optional<HistoryError> commitStaged();
    void dropStaged();
    // Whether an Append recorded this run, that is, whether its entries are in.
    Result<bool, HistoryError> HasRun(const std::string &run);
    // Every Append is on the disk when it returns; this is kept for callers
    // that want to say so.
    std::optional<HistoryError> Flush();
    // Forgets every run recorded: for when nothing names them any more.
    std::optional<HistoryError> ForgetRuns();

    // The identity of the item now at code (store/ItemIdentity.h), if the
    // journal knows one.
    Result<std::optional<std::int64_t>, HistoryError> ItemAt(const std::string &code);
    // Oldest first. The item now at code, whatever codes it had before.
    Result<std::vector<HistoryEntry>, HistoryError> ForItem(const std::string &code);
    // The items now at these codes (a group), each followed back, merged.
    Result<std::vector<HistoryEntry>, HistoryError> ForItems(const std::vector<std::string> &codes);
    // Every entry whose day (the date done, or else the day it was entered)
    // is within [from, to]; a missing bound is open.
    Result<std::vector<HistoryEntry>, HistoryError> ForDates(std::optional<Date> from, std::optional<Date> to);
    Result<HistorySummary, HistoryError> Summary(const std::string &code);
    // Oldest first: every entry of the item that entry `id` is of (none when
    // there is no such entry).
    Result<std::vector<HistoryEntry>, HistoryError> ItemHistoryOf(std::int64_t id);

    // Oldest first: a running-hour counter's entries, and the jobs whose
    // hours it gave.
    Result<std::vector<HistoryEntry>, HistoryError> ForCounter(std::int64_t counter);
    // The running hours the entries leave (model/VesselHours.h), placed on
    // the database as it is now: each item found by the code it has there.
    Result<VesselHours, HistoryError> Hours(const VesselDatabase &db);

    bool isOpen() const { return db_.isOpen(); }

private:
    // The entries, and the runs named, in a transaction left open for
    // commitStaged; toFile writes its pages into the file ahead of the
    // commit (stage). Its steps are in HistoryJournal.cpp.
    std::optional<HistoryError> write(std::vector<HistoryEntry> &entries, const std::vector<std::string> &runs,
                                      bool toFile, bool forgetOtherRuns);

    sql::Database db_;
    bool empty_ = false;  // opened read-only with no file
    bool staged_ = false; // a transaction of stage() is open
};

} // namespace kbz
