#include "store/HistoryJournal.h"

#include "store/AtomicFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>

#include <sys/stat.h>

namespace kbz {

namespace {

constexpr const char *kColumns = "id, code, description, action, date_done, previous_due, new_due, interval_months, "
                                 "postpone_months, remark, entered_at, system_user, done_by, old_code";

std::optional<std::string> IsoOrNull(const std::optional<Date> &d)
{
    if (!d)
        return std::nullopt;
    return FormatIsoDate(*d);
}

std::string IsoDateTime(Date d)
{
    return FormatIsoDate(d) + 'T' + FormatHhMmSs(d);
}

std::optional<Date> DateOrNull(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    return ParseIsoDate(*text);
}


// The schema of version 1. Dates are ISO text, readable by any SQLite tool;
// `day` is the date done, or the day of entry for the entries without one,
// and is what a date range selects on. `chain_before` belongs to code
// changes: the item's entries under its old code all lie before that id.
constexpr const char *kSchemaV1 = R"(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE entry(
    id INTEGER PRIMARY KEY,
    code TEXT NOT NULL,
    description TEXT NOT NULL,
    action TEXT NOT NULL,
    date_done TEXT,
    previous_due TEXT,
    new_due TEXT,
    interval_months INTEGER NOT NULL,
    postpone_months INTEGER NOT NULL,
    remark TEXT NOT NULL,
    entered_at TEXT NOT NULL,
    system_user TEXT NOT NULL,
    done_by TEXT NOT NULL,
    old_code TEXT,
    chain_before INTEGER,
    day TEXT NOT NULL);
CREATE INDEX entry_code ON entry(code, id);
CREATE INDEX entry_day ON entry(day, id);
)";

int UserVersion(sql::Database &db)
{
    sql::Statement st(db, "PRAGMA user_version");
    return st.step() ? static_cast<int>(st.int64(0)) : 0;
}

int TableCount(sql::Database &db)
{
    sql::Statement st(db, "SELECT count(*) FROM sqlite_schema");
    return st.step() ? static_cast<int>(st.int64(0)) : 0;
}

// Each version's step, applied in order from the file's version on, in the
// same transaction as the version number that records it.
void Migrate(sql::Database &db, int from, const std::string &identity)
{
    sql::Transaction tx(db);
    if (from < 1) {
        db.exec(kSchemaV1);
        sql::Statement st(db, "INSERT INTO meta(key, value) VALUES ('vessel', ?1)");
        st.bind(1, std::string_view(identity));
        st.step();
    }
    db.exec("PRAGMA user_version = " + std::to_string(kHistorySchemaVersion));
    tx.commit();
}

enum class VesselMatch { Same, Renamed, Other };

// The project name and the file name each stand for the vessel on their own:
// the crew may rename the project, or the pair of files on disk, but not
// both at once. A file name holds no line break, so the identity's last one
// separates the two even in a project name that has one.
VesselMatch MatchVessel(const std::string &stored, const std::string &current)
{
    if (stored == current)
        return VesselMatch::Same;
    const auto cut = current.rfind('\n');
    if (cut == std::string::npos)
        return VesselMatch::Other;
    const std::string_view project(current.data(), cut + 1); // with its line break
    const std::string_view file(current.data() + cut, current.size() - cut);
    const std::string_view s(stored);
    const bool sameProject = s.substr(0, project.size()) == project && s.find('\n', project.size()) == s.npos;
    const bool sameFile = s.size() >= file.size() && s.substr(s.size() - file.size()) == file;
    return sameProject || sameFile ? VesselMatch::Renamed : VesselMatch::Other;
}

} // namespace
Result<HistoryJournal, HistoryError> HistoryJournal::Open(const std::string &path, const std::string &vesselIdentity,
                                                          const HistoryOptions &options)
{
    HistoryJournal journal;
    if (options.readOnly && !FileExists(path)) {
        journal.empty_ = true;
        return journal;
    }
    try {
        // Reading never writes: a journal that turns out to be damaged or
        // another vessel's is left exactly as it was found.
        journal.db_ = sql::Database::Open(path, !options.readOnly, options.readOnly);
        journal.db_.setBusyTimeout(options.busyTimeoutMs);
        if (!options.readOnly && sqlite3_db_readonly(journal.db_.handle(), "main") == 1)
            return HistoryError{HistoryErrorKind::ReadOnly, std::strerror(EACCES)};
        // The first read tells an SQLite file from anything else.
        const int version = UserVersion(journal.db_);
        if (version > kHistorySchemaVersion)
            return HistoryError{HistoryErrorKind::NewerSchema, "schema version " + std::to_string(version) +
                                                                   ", this program knows " +
                                                                   std::to_string(kHistorySchemaVersion)};
        if (version == 0 && TableCount(journal.db_) > 0)
            return HistoryError{HistoryErrorKind::NotSqlite, "an SQLite file of another program"};
        if (!options.readOnly) {
            journal.db_.exec("PRAGMA journal_mode=WAL");
            journal.db_.exec("PRAGMA synchronous=FULL");
            // A run's entries land all over the index by item code: room for
            // those pages, so that none is written out twice before the commit.
            journal.db_.exec("PRAGMA cache_size=-8192");
            // The log stays beside the journal at the close, its length kept:
            // folding it in would cost two flushes, and a log made anew costs
            // the flush of a new file at the next write. It is folded in by
            // Flush, as it grows past its limit, and when a reader closes last.
            sqlite3_db_config(journal.db_.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
        if (version < kHistorySchemaVersion) {
            if (options.readOnly) {
                journal.empty_ = true;
                journal.db_.close();
                return journal;
            }
            Migrate(journal.db_, version, vesselIdentity);
        }
        std::string stored;
        {
            sql::Statement st(journal.db_, "SELECT value FROM meta WHERE key = 'vessel'");
            stored = st.step() ? st.text(0) : std::string();
        }
        const VesselMatch match = MatchVessel(stored, vesselIdentity);
        if (match == VesselMatch::Other) {
            std::string shown = stored;
            std::replace(shown.begin(), shown.end(), '\n', ' ');
            return HistoryError{HistoryErrorKind::OtherVessel, "it is the history of " + shown};
        }
        // A project renamed on the edit screen, or a file pair renamed on
        // disk: the journal follows, so that the next rename of the other
        // half still finds it this vessel's.
        if (match == VesselMatch::Renamed && !options.readOnly) {
            sql::Transaction tx(journal.db_);
            sql::Statement st(journal.db_, "UPDATE meta SET value = ?1 WHERE key = 'vessel'");
            st.bind(1, std::string_view(vesselIdentity));
            st.step();
            tx.commit();
        }
        // The vessel's new name above is written to stay; entries may wait
        // for the next flush where their caller keeps them meanwhile, and the
        // log is not folded in as it grows either (that would flush it).
        if (!options.readOnly && !options.durable) {
            journal.db_.exec("PRAGMA synchronous=NORMAL");
            journal.db_.exec("PRAGMA wal_autocheckpoint=0");
        }
    } catch (const sql::SqlException &e) {
        return HistoryErrorFromSql(e);
    }
    return journal;
}

namespace {

std::string RunKey(const std::string &run)
{
    return "run " + run;
}

} // namespace

Result<bool, HistoryError> HistoryJournal::HasRun(const std::string &run)
{
    if (empty_)
        return false;
    try {
        sql::Statement st(db_, "SELECT 1 FROM meta WHERE key = ?1");
        st.bind(1, std::string_view(RunKey(run)));
        return st.step();
    } catch (const sql::SqlException &e) {
        return HistoryErrorFromSql(e);
    }
}

std::optional<HistoryError> HistoryJournal::Flush()
{
    if (!db_.isOpen())
        return std::nullopt;
    int inLog = 0, folded = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db_.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, &inLog, &folded);
    if (rc != SQLITE_OK)
        return HistoryErrorFromSql(sql::SqlException(rc & 0xff, sqlite3_errmsg(db_.handle())));
    // What a reader still needs stays in the log, and the log is flushed
    // only once all of it is folded in.
    if (folded != inLog)
        return HistoryError{HistoryErrorKind::Locked, "a reader holds part of the log"};
    return std::nullopt;
}

std::optional<HistoryError> HistoryJournal::ForgetRuns()
{
    if (!db_.isOpen())
        return std::nullopt;
    try {
        db_.exec("DELETE FROM meta WHERE key >= 'run ' AND key < 'run!'");
    } catch (const sql::SqlException &e) {
        return HistoryErrorFromSql(e);
    }
    return std::nullopt;
}

std::optional<HistoryError> HistoryJournal::Append(std::vector<HistoryEntry> &entries,
                                                   const std::vector<std::string> &runs)
{
    if (auto error = write(entries, runs, false))
        return error;
    if (auto error = commitStaged()) {
        for (auto &entry : entries)
            entry.id = 0;
        return error;
    }
    return std::nullopt;
}

std::optional<HistoryError> HistoryJournal::stage(std::vector<HistoryEntry> &entries,
                                                  const std::vector<std::string> &runs)
{
    return write(entries, runs, true);
}

std::optional<HistoryError> HistoryJournal::write(std::vector<HistoryEntry> &entries,
                                                  const std::vector<std::string> &runs, bool toLog)
{
    if (!db_.isOpen())
        return HistoryError{HistoryErrorKind::ReadOnly, "opened for reading"};
    if (staged_)
        return HistoryError{HistoryErrorKind::Locked, "entries are already waiting to be added"};
    try {
        sql::Transaction tx(db_);
        std::int64_t next = 1;
        {
            sql::Statement st(db_, "SELECT coalesce(max(id), 0) + 1 FROM entry");
            if (st.step())
                next = st.int64(0);
        }
        sql::Statement ins(db_, "INSERT INTO entry(id, code, description, action, date_done, previous_due, new_due, "
                                "interval_months, postpone_months, remark, entered_at, system_user, done_by, "
                                "old_code, chain_before, day) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                                "?12, ?13, ?14, ?15, ?16)");
        std::map<int, std::int64_t> regenerationStart;
        for (auto &e : entries) {
            const std::int64_t id = next++;
            const std::string enteredAt = IsoDateTime(e.enteredAt);
            ins.reset();
            ins.bind(1, id);
            ins.bind(2, std::string_view(e.code));
            ins.bind(3, std::string_view(e.description));
            ins.bind(4, std::string_view(HistoryActionName(e.action)));
            ins.bindOptional(5, IsoOrNull(e.dateDone));
            ins.bindOptional(6, IsoOrNull(e.previousDue));
            ins.bindOptional(7, IsoOrNull(e.newDue));
            ins.bind(8, static_cast<std::int64_t>(e.intervalMonths));
            ins.bind(9, static_cast<std::int64_t>(e.postponeMonths));
            ins.bind(10, std::string_view(e.remark));
            ins.bind(11, std::string_view(enteredAt));
            ins.bind(12, std::string_view(e.systemUser));
            ins.bind(13, std::string_view(e.doneBy));
            ins.bindOptional(14, e.oldCode);
            if (e.action == HistoryAction::CodeChanged)
                ins.bind(15, regenerationStart.try_emplace(e.regeneration, id).first->second);
            else
                ins.bindNull(15);
            ins.bind(16, e.dateDone ? FormatIsoDate(*e.dateDone) : enteredAt.substr(0, 10));
            ins.step();
            e.id = id;
        }
        if (!runs.empty()) {
            sql::Statement mark(db_, "INSERT OR IGNORE INTO meta(key, value) VALUES (?1, '')");
            for (const auto &run : runs) {
                mark.reset();
                mark.bind(1, std::string_view(RunKey(run)));
                mark.step();
            }
        }
        // The changed pages go to the log now, as frames that no reader sees
        // until the commit's frame follows them; a crash before it leaves
        // the journal as it was.
        if (toLog) {
            if (const int rc = sqlite3_db_cacheflush(db_.handle()); rc != SQLITE_OK)
                db_.fail(rc);
        }
        tx.release();
        staged_ = true;
    } catch (const sql::SqlException &e) {
        for (auto &entry : entries)
            entry.id = 0;
        return HistoryErrorFromSql(e);
    }
    return std::nullopt;
}

std::optional<HistoryError> HistoryJournal::commitStaged()
{
    if (!staged_)
        return HistoryError{HistoryErrorKind::Locked, "no entries are waiting to be added"};
    try {
        db_.exec("COMMIT");
        staged_ = false;
    } catch (const sql::SqlException &e) {
        dropStaged();
        return HistoryErrorFromSql(e);
    }
    return std::nullopt;
}

void HistoryJournal::dropStaged()
{
    if (!staged_)
        return;
    if (db_.isOpen())
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    staged_ = false;
}

sql::Statement HistoryJournal::chainStatement()
{
    return sql::Statement(db_, "SELECT id, action, old_code, chain_before FROM entry WHERE code = ?1 AND id < ?2 AND "
                               "action IN ('code changed', 'item added') ORDER BY id DESC LIMIT 1");
}

HistoryJournal::ChainStep HistoryJournal::chainStepOf(const sql::Statement &st)
{
    ChainStep step;
    step.id = st.int64(0);
    step.added = st.text(1) == "item added";
    step.oldCode = st.optionalText(2);
    if (!st.isNull(3))
        step.chainBefore = st.int64(3);
    return step;
}

HistoryJournal::ChainFinder HistoryJournal::chainQuery(sql::Statement &st)
{
    return [&st](const std::string &code, std::int64_t before) -> std::optional<ChainStep> {
        st.reset();
        st.bind(1, std::string_view(code));
        st.bind(2, before);
        if (!st.step())
            return std::nullopt;
        return chainStepOf(st);
    };
}

std::vector<HistoryJournal::Span> HistoryJournal::chainOf(const ChainFinder &previous, const std::string &code)
{
    std::vector<Span> spans;
    std::string current = code;
    std::int64_t before = std::numeric_limits<std::int64_t>::max();
    // A chain is never longer than the entries it is made of; the bound only
    // guards against a journal edited by hand into a loop.
    for (int guard = 0; guard < 100000; ++guard) {
        const auto step = previous(current, before);
        if (!step) {
            spans.push_back({current, 0, before});
            break;
        }
        spans.push_back({current, step->id - 1, before});
        // An item added under this code is where its history starts: what
        // was recorded under the code before was another item's.
        if (step->added || !step->oldCode)
            break;
        current = *step->oldCode;
        before = step->chainBefore.value_or(step->id);
    }
    return spans;
}

namespace {

HistoryEntry ReadEntry(const sql::Statement &st)
{
    HistoryEntry e;
    e.id = st.int64(0);
    e.code = st.text(1);
    e.description = st.text(2);
    e.action = HistoryActionFromName(st.text(3)).value_or(HistoryAction::RemarkChanged);
    e.dateDone = DateOrNull(st.optionalText(4));
    e.previousDue = DateOrNull(st.optionalText(5));
    e.newDue = DateOrNull(st.optionalText(6));
    e.intervalMonths = static_cast<int>(st.int64(7));
    e.postponeMonths = static_cast<int>(st.int64(8));
    e.remark = st.text(9);
    e.enteredAt = ParseIsoDateTime(st.text(10)).value_or(0.0);
    e.systemUser = st.text(11);
    e.doneBy = st.text(12);
    e.oldCode = st.optionalText(13);
    return e;
}

void SortUnique(std::vector<HistoryEntry> &entries)
{
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    entries.erase(
        std::unique(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.id == b.id; }),
        entries.end());
}

} // namespace

Result<std::vector<HistoryEntry>, HistoryError> HistoryJournal::ForItems(const std::vector<std::string> &codes)
{
    std::vector<HistoryEntry> out;
    if (empty_)
        return out;
    try {
        // Each item costs two lookups or more; for a large group, reading
        // the whole journal once is cheaper (a lookup costs about as much as
        // reading twenty rows in order).
        std::int64_t rows = 0;
        if (codes.size() >= 64) {
            sql::Statement count(db_, "SELECT coalesce(max(id), 0) FROM entry");
            if (count.step())
                rows = count.int64(0);
        }
        if (codes.size() >= 64 && static_cast<std::int64_t>(codes.size()) * 20 >= rows) {
            readForMany(codes, out);
            SortUnique(out);
            return out;
        }
        sql::Statement st(db_, std::string("SELECT ") + kColumns +
                                   " FROM entry WHERE code = ?1 AND id > ?2 AND id < ?3 ORDER BY id");
        sql::Statement chain = chainStatement();
        const ChainFinder previous = chainQuery(chain);
        for (const auto &code : codes) {
            for (const auto &span : chainOf(previous, code)) {
                st.reset();
                st.bind(1, std::string_view(span.code));
                st.bind(2, span.after);
                st.bind(3, span.before);
                while (st.step())
                    out.push_back(ReadEntry(st));
            }
        }
    } catch (const sql::SqlException &e) {
        return HistoryErrorFromSql(e);
    }
    SortUnique(out);
    return out;
}

void HistoryJournal::readForMany(const std::vector<std::string> &codes, std::vector<HistoryEntry> &out)
{
    // Every code change and addition, by code, oldest first: the chains are
    // followed in memory.
    std::unordered_map<std::string, std::vector<ChainStep>> changes;
    {
        sql::Statement st(db_, "SELECT id, action, old_code, chain_before, code FROM entry WHERE action IN "
                               "('code changed', 'item added') ORDER BY id");
        while (st.step())
            changes[st.text(4)].push_back(chainStepOf(st));
    }
    const ChainFinder previous = [&changes](const std::string &code, std::int64_t before) -> std::optional<ChainStep> {
        const auto found = changes.find(code);
        if (found == changes.end())
            return std::nullopt;
        const auto &steps = found->second;
        const auto after = std::lower_bound(steps.begin(), steps.end(), before,
                                            [](const ChainStep &step, std::int64_t id) { return step.id < id; });
        if (after == steps.begin())
            return std::nullopt;
        return *std::prev(after);
    };
    std::unordered_map<std::string, std::vector<std::pair<std::int64_t, std::int64_t>>> spans;
    for (const auto &code : codes)
        for (const auto &span : chainOf(previous, code))
            spans[span.code].emplace_back(span.after, span.before);
    sql::Statement st(db_, std::string("SELECT ") + kColumns + " FROM entry ORDER BY id");
    while (st.step()) {
        const auto found = spans.find(st.text(1));
        if (found == spans.end())
            continue;
        const std::int64_t id = st.int64(0);
        if (std::any_of(found->second.begin(), found->second.end(),
                        [id](const auto &span) { return id > span.first && id < span.second; }))
            out.push_back(ReadEntry(st));
    }
}

Result<std::vector<HistoryEntry>, HistoryError> HistoryJournal::ForItem(const std::string &code)
{
    return ForItems({code});
}

Result<std::vector<HistoryEntry>, HistoryError> HistoryJournal::ForDates(std::optional<Date> from,
                                                                         std::optional<Date> to)
{
    std::vector<HistoryEntry> out;
    if (empty_)
        return out;
    try {
        // Everything is read in the table's own order; through the day index
        // each row would be a lookup of its own.
        const char *where = from || to ? " WHERE day >= ?1 AND day <= ?2" : "";
        sql::Statement st(db_, std::string("SELECT ") + kColumns + " FROM entry" + where + " ORDER BY id");
        if (from || to) {
            st.bind(1, std::string_view(from ? FormatIsoDate(*from) : std::string("0000")));
            st.bind(2, std::string_view(to ? FormatIsoDate(*to) : std::string("9999-99")));
        }
        while (st.step())
            out.push_back(ReadEntry(st));
    } catch (const sql::SqlException &e) {
        return HistoryErrorFromSql(e);
    }
    return out;
}

Result<HistorySummary, HistoryError> HistoryJournal::Summary(const std::string &code)
{
    HistorySummary summary;
    if (empty_)
        return summary;
    try {
        sql::Statement st(db_, "SELECT count(*), max(day) FROM entry WHERE code = ?1 AND id > ?2 AND id < ?3");
        std::optional<std::string> last;
        sql::Statement chain = chainStatement();
        for (const auto &span : chainOf(chainQuery(chain), code)) {
            st.reset();
            st.bind(1, std::string_view(span.code));
            st.bind(2, span.after);
            st.bind(3, span.before);
            if (st.step()) {
                summary.count += static_cast<int>(st.int64(0));
                const auto day = st.optionalText(1);
                if (day && (!last || *day > *last))
                    last = day;
            }
        }
        summary.lastDate = DateOrNull(last);
    } catch (const sql::SqlException &e) {
        return HistoryErrorFromSql(e);
    }
    return summary;
}

} // namespace kbz

