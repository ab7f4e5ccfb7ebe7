#pragma once
// The maintenance history journal: NAME.kbz-history beside NAME.kbz, an
// SQLite file that keeps every job done and every change of structure, which
// the database file (one last date per item) cannot. The database file's
// format is untouched; a database without a journal works as before.
//
// An item is followed across M-Code regeneration by its code-change entries
// (old code -> new code): the history of the item now at code C is the
// entries under C since it got C, then those under its previous code before
// that change, and so on back. The code changes of one regeneration happen at
// once, so the entries of one regeneration share a starting point (see
// HistoryEntry::regeneration) and a code given up and taken by another item in
// the same regeneration is not confused.
//
// Text in the journal is UTF-8; the entries are built from the file's
// Windows-1252 bytes by HistoryEntryFor.

#include "model/HistoryEntry.h"
#include "model/Result.h"
#include "store/HistoryError.h"
#include "store/Sqlite.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kbz {

inline constexpr int kHistorySchemaVersion = 1;

struct HistoryOptions {
    int busyTimeoutMs = 3000;
    bool readOnly = false; // for reading: a missing journal is not created
    // Each Append is on the disk before it returns. Without it an Append
    // reaches the disk with the next Flush or with the checkpoint the log's
    // growth brings: for a caller that keeps the entries safe elsewhere
    // until then (the pending file of a run).
    bool durable = true;
};

struct HistorySummary {
    int count = 0;
    std::optional<Date> lastDate; // the date of the newest entry
};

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
    // does the work, written to the log but not yet part of the journal, so
    // that what is left for commitStaged is one small write; dropStaged
    // drops them, as closing the journal does. No other write comes between.
    std::optional<HistoryError> stage(std::vector<HistoryEntry> &entries, const std::vector<std::string> &runs = {});
    std::optional<HistoryError> commitStaged();
    void dropStaged();
    // Whether an Append recorded this run, that is, whether its entries are in.
    Result<bool, HistoryError> HasRun(const std::string &run);
    // Puts every Append so far on the disk (and folds the log into the file).
    // Fails with Locked when a reader keeps part of the log from being folded.
    std::optional<HistoryError> Flush();
    // Forgets every run recorded: for when nothing names them any more.
    std::optional<HistoryError> ForgetRuns();

    // Oldest first. The item now at code, following its code changes back.
    Result<std::vector<HistoryEntry>, HistoryError> ForItem(const std::string &code);
    // The items now at these codes (a group), each followed back, merged.
    Result<std::vector<HistoryEntry>, HistoryError> ForItems(const std::vector<std::string> &codes);
    // Every entry whose day (the date done, or else the day it was entered)
    // is within [from, to]; a missing bound is open.
    Result<std::vector<HistoryEntry>, HistoryError> ForDates(std::optional<Date> from, std::optional<Date> to);
    Result<HistorySummary, HistoryError> Summary(const std::string &code);

    bool isOpen() const { return db_.isOpen(); }

private:
    struct Span {
        std::string code;
        std::int64_t after;  // ids > after
        std::int64_t before; // ids < before
    };
    // The entries in an open transaction; toLog writes its pages to the log.
    std::optional<HistoryError> write(std::vector<HistoryEntry> &entries, const std::vector<std::string> &runs,
                                      bool toLog);
    // The change that gave an item its code: the last code change or
    // addition under code before the entry `before`.
    struct ChainStep {
        std::int64_t id = 0;
        bool added = false;                 // an item added: its history starts here
        std::optional<std::string> oldCode; // the code it had before
        std::optional<std::int64_t> chainBefore;
    };
    // From a row whose first columns are id, action, old_code, chain_before.
    static ChainStep chainStepOf(const sql::Statement &row);
    using ChainFinder = std::function<std::optional<ChainStep>(const std::string &code, std::int64_t before)>;
    // Asks the journal, one query a step: for a few items.
    ChainFinder chainQuery(sql::Statement &chain);
    sql::Statement chainStatement();
    // The spans of entries that are the history of the item now at code.
    static std::vector<Span> chainOf(const ChainFinder &previous, const std::string &code);
    // ForItems for many items: the journal read once.
    void readForMany(const std::vector<std::string> &codes, std::vector<HistoryEntry> &out);
    void read(const std::string &sqlTail, const std::vector<std::string> &texts, std::int64_t lo, std::int64_t hi,
              std::vector<HistoryEntry> &out);

    sql::Database db_;
    bool empty_ = false;  // opened read-only with no file
    bool staged_ = false; // a transaction of stage() is open
};

} // namespace kbz
