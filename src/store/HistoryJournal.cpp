#include "store/HistoryJournal.h"

#include "model/HoursChanges.h"
#include "model/VesselHours.h"
#include "store/SafeOpen.h"

#include "model/Cp1252.h"
#include "model/EntryCorrection.h"
#include "store/AtomicFile.h"
#include "store/ItemIdentity.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kbz {

namespace {

std::optional<std::string> IsoOrNull(const std::optional<Date> &d)
{
    if (!d)
        return std::nullopt;
    return FormatIsoDate(*d);
}

// Hours in the journal: a number, or nothing; what is not a finite number
// within the counters' range reads as nothing.
void BindReal(sql::Statement &st, int column, std::optional<double> value)
{
    if (value)
        st.bindReal(column, *value);
    else
        st.bindNull(column);
}

void BindId(sql::Statement &st, int column, std::int64_t id)
{
    if (id != 0)
        st.bind(column, id);
    else
        st.bindNull(column);
}

std::optional<double> RealOrNull(const sql::Statement &st, int column)
{
    if (st.isNull(column))
        return std::nullopt;
    const double v = st.real(column);
    if (!std::isfinite(v) || v < 0.0 || v > kMaxHours)
        return std::nullopt;
    return v;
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

// The journal's text columns as valid UTF-8: the program writes only that,
// but a journal is a file like any other, and every screen and output of an
// entry reads it through here.
std::string TextOf(const sql::Statement &st, int column)
{
    return ValidUtf8(st.text(column));
}

// A whole number of the journal where the entry keeps an int: one that
// does not fit is held at the nearest that does, never wrapped.
int IntOf(const sql::Statement &st, int column)
{
    return static_cast<int>(std::clamp<std::int64_t>(st.int64(column), INT_MIN, INT_MAX));
}

// An entry as the write stores it: what the journal gives it beside its own
// fields.
struct EntryRow {
    const HistoryEntry &entry;
    std::int64_t id = 0;
    std::int64_t item = 0;        // its item's identity; 0 for an entry of none
    std::int64_t chainBefore = 0; // a code change's: see the schema of version 1
    bool correctsOwn = false;     // the entry it corrects is one of its own item's
    std::string enteredAt;        // ISO date and time
};

// One column of the entry table: its name, its SQL type as the schema
// version that added it declares it, how an entry's row is bound to it, and
// how it is read back into an entry. A column without read is the journal's
// own (what queries select on) and never read into an entry.
struct EntryColumn {
    const char *name;
    const char *type;
    int since; // the schema version that added it
    void (*bind)(sql::Statement &st, int at, const EntryRow &row);
    void (*read)(const sql::Statement &st, int at, HistoryEntry &e);
};

// Every column of the entry table, in the table's order, which is the order
// the schema versions added them in (see Migrate). Whether an entry was
// taken back is asked of the corrections after the entries are read
// (MarkCorrected): the journal never changes an entry once written, and a
// correction counts only while it stands itself.
//
// Version 1: dates are ISO text, readable by any SQLite tool; `day` is the
// date done, or the day of entry for the entries without one, and is what a
// date range selects on. `chain_before` belongs to code changes: the item's
// entries under its old code all lie before that id.
// Version 2: each entry names its item (store/ItemIdentity.h).
// Version 3: what an update found in the item (all of it null for entries
// without), whether the entry was withdrawn before its save, and the entry a
// correction takes back. The columns of what it found are read in this
// order: the first two say whether there is any.
// Version 4: running hours. A counter's entries name it by its number; an
// item's entries carry its hour interval, the hours at a job, a postponement
// in hours, and what the update found of them.
constexpr std::array<EntryColumn, 32> kEntryColumns = {{
    {"id", "INTEGER PRIMARY KEY", 1, [](sql::Statement &st, int at, const EntryRow &r) { st.bind(at, r.id); },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.id = st.int64(at); }},
    {"code", "TEXT NOT NULL", 1,
     [](sql::Statement &st, int at, const EntryRow &r) { st.bind(at, std::string_view(r.entry.code)); },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.code = TextOf(st, at); }},
    {"description", "TEXT NOT NULL", 1,
     [](sql::Statement &st, int at, const EntryRow &r) { st.bind(at, std::string_view(r.entry.description)); },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.description = TextOf(st, at); }},
    {"action", "TEXT NOT NULL", 1,
     [](sql::Statement &st, int at, const EntryRow &r) {
         st.bind(at, std::string_view(HistoryActionName(r.entry.action)));
     },
     [](const sql::Statement &st, int at, HistoryEntry &e) {
         e.action = HistoryActionFromName(st.text(at)).value_or(HistoryAction::RemarkChanged);
     }},
    {"date_done", "TEXT", 1,
     [](sql::Statement &st, int at, const EntryRow &r) { st.bindOptional(at, IsoOrNull(r.entry.dateDone)); },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.dateDone = DateOrNull(st.optionalText(at)); }},
    {"previous_due", "TEXT", 1,
     [](sql::Statement &st, int at, const EntryRow &r) { st.bindOptional(at, IsoOrNull(r.entry.previousDue)); },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.previousDue = DateOrNull(st.optionalText(at)); }},
    {"new_due", "TEXT", 1,
     [](sql::Statement &st, int at, const EntryRow &r) { st.bindOptional(at, IsoOrNull(r.entry.newDue)); },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.newDue = DateOrNull(st.optionalText(at)); }},
    {"interval_months", "INTEGER NOT NULL", 1,
     [](sql::Statement &st, int at, const EntryRow &r) {
         st.bind(at, static_cast<std::int64_t>(r.entry.intervalMonths));
     },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.intervalMonths = IntOf(st, at); }},
    {"postpone_months", "INTEGER NOT NULL", 1,
     [](sql::Statement &st, int at, const EntryRow &r) {
         st.bind(at, static_cast<std::int64_t>(r.entry.postponeMonths));
     },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.postponeMonths = IntOf(st, at); }},
    {"remark", "TEXT NOT NULL", 1,
     [](sql::Statement &st, int at, const EntryRow &r) { st.bind(at, std::string_view(r.entry.remark)); },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.remark = TextOf(st, at); }},
    {"entered_at", "TEXT NOT NULL", 1,
     [](sql::Statement &st, int at, const EntryRow &r) { st.bind(at, std::string_view(r.enteredAt)); },
     [](const sql::Statement &st, int at, HistoryEntry &e) {
         e.enteredAt = ParseIsoDateTime(st.text(at)).value_or(0.0);
     }},
    {"system_user", "TEXT NOT NULL", 1,
     [](sql::Statement &st, int at, const EntryRow &r) { st.bind(at, std::string_view(r.entry.systemUser)); },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.systemUser = TextOf(st, at); }},
    {"done_by", "TEXT NOT NULL", 1,
     [](sql::Statement &st, int at, const EntryRow &r) { st.bind(at, std::string_view(r.entry.doneBy)); },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.doneBy = TextOf(st, at); }},
    {"old_code", "TEXT", 1, [](sql::Statement &st, int at, const EntryRow &r) { st.bindOptional(at, r.entry.oldCode); },
     [](const sql::Statement &st, int at, HistoryEntry &e) {
         if (auto old = st.optionalText(at))
             e.oldCode = ValidUtf8(*old);
     }},
    {"chain_before", "INTEGER", 1,
     [](sql::Statement &st, int at,
        const EntryRow &r) { BindId(st, at, r.entry.action == HistoryAction::CodeChanged ? r.chainBefore : 0); },
     nullptr},
    {"day", "TEXT NOT NULL", 1,
     [](sql::Statement &st, int at,
        const EntryRow
            &r) { st.bind(at, r.entry.dateDone ? FormatIsoDate(*r.entry.dateDone) : r.enteredAt.substr(0, 10)); },
     nullptr},
    // Read for the queries that follow items (kItemColumn); an entry does
    // not keep it.
    {"item", "INTEGER", 2, [](sql::Statement &st, int at, const EntryRow &r) { BindId(st, at, r.item); },
     [](const sql::Statement &, int, HistoryEntry &) {}},
    {"before_maintenance", "REAL", 3,
     [](sql::Statement &st, int at, const EntryRow &r) {
         BindReal(st, at, r.entry.before ? std::optional<double>(r.entry.before->lastMaintenance) : std::nullopt);
     },
     [](const sql::Statement &st, int at, HistoryEntry &e) {
         if (!st.isNull(at))
             e.before = ItemBefore{st.real(at), 0.0, 0, 0, {}, std::nullopt, 0.0};
     }},
    {"before_survey", "REAL", 3,
     [](sql::Statement &st, int at, const EntryRow &r) {
         BindReal(st, at, r.entry.before ? std::optional<double>(r.entry.before->lastSurvey) : std::nullopt);
     },
     [](const sql::Statement &st, int at, HistoryEntry &e) {
         if (st.isNull(at))
             e.before.reset();
         else if (e.before)
             e.before->lastSurvey = st.real(at);
     }},
    {"before_postpone", "INTEGER", 3,
     [](sql::Statement &st, int at, const EntryRow &r) {
         if (r.entry.before)
             st.bind(at, static_cast<std::int64_t>(r.entry.before->postponeMonths));
         else
             st.bindNull(at);
     },
     [](const sql::Statement &st, int at, HistoryEntry &e) {
         if (e.before)
             e.before->postponeMonths = IntOf(st, at);
     }},
    {"before_status", "INTEGER", 3,
     [](sql::Statement &st, int at, const EntryRow &r) {
         if (r.entry.before)
             st.bind(at, static_cast<std::int64_t>(r.entry.before->statusFlag));
         else
             st.bindNull(at);
     },
     [](const sql::Statement &st, int at, HistoryEntry &e) {
         if (e.before)
             e.before->statusFlag = IntOf(st, at);
     }},
    {"before_remarks", "TEXT", 3,
     [](sql::Statement &st, int at, const EntryRow &r) {
         if (r.entry.before)
             st.bind(at, std::string_view(r.entry.before->remarks));
         else
             st.bindNull(at);
     },
     [](const sql::Statement &st, int at, HistoryEntry &e) {
         if (e.before)
             e.before->remarks = TextOf(st, at);
     }},
    {"withdrawn", "INTEGER NOT NULL DEFAULT 0", 3,
     [](sql::Statement &st, int at, const EntryRow &r) {
         st.bind(at, static_cast<std::int64_t>(r.entry.withdrawn ? 1 : 0));
     },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.withdrawn = st.int64(at) != 0; }},
    {"corrects", "INTEGER", 3,
     [](sql::Statement &st, int at, const EntryRow &r) { BindId(st, at, r.correctsOwn ? r.entry.corrects : 0); },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.corrects = st.isNull(at) ? 0 : st.int64(at); }},
    {"counter", "INTEGER", 4, [](sql::Statement &st, int at, const EntryRow &r) { BindId(st, at, r.entry.counter); },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.counter = st.isNull(at) ? 0 : st.int64(at); }},
    {"hours", "REAL", 4, [](sql::Statement &st, int at, const EntryRow &r) { BindReal(st, at, r.entry.hours); },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.hours = RealOrNull(st, at); }},
    {"hours_new", "REAL", 4, [](sql::Statement &st, int at, const EntryRow &r) { BindReal(st, at, r.entry.hoursNew); },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.hoursNew = RealOrNull(st, at); }},
    {"interval_hours", "INTEGER", 4,
     [](sql::Statement &st, int at, const EntryRow &r) {
         if (r.entry.intervalHours)
             st.bind(at, static_cast<std::int64_t>(*r.entry.intervalHours));
         else
             st.bindNull(at);
     },
     [](const sql::Statement &st, int at, HistoryEntry &e) {
         if (!st.isNull(at))
             e.intervalHours = static_cast<int>(std::clamp<std::int64_t>(st.int64(at), 0, kMaxIntervalHours));
     }},
    // A postponement says its hours even when they are none, so that it
    // replaces the one before.
    {"postpone_hours", "REAL", 4,
     [](sql::Statement &st, int at, const EntryRow &r) {
         const HistoryEntry &e = r.entry;
         BindReal(st, at,
                  e.postponeHours != 0.0 || (e.action == HistoryAction::Postponed && e.counter != 0)
                      ? std::optional<double>(e.postponeHours)
                      : std::nullopt);
     },
     [](const sql::Statement &st, int at, HistoryEntry &e) { e.postponeHours = RealOrNull(st, at).value_or(0.0); }},
    {"place", "TEXT", 4,
     [](sql::Statement &st, int at, const EntryRow &r) {
         if (!r.entry.place.empty())
             st.bind(at, std::string_view(r.entry.place));
         else
             st.bindNull(at);
     },
     [](const sql::Statement &st, int at, HistoryEntry &e) {
         if (!st.isNull(at))
             e.place = TextOf(st, at);
     }},
    {"before_hours", "REAL", 4,
     [](sql::Statement &st, int at, const EntryRow &r) {
         BindReal(st, at, r.entry.before ? r.entry.before->hoursAtJob : std::nullopt);
     },
     [](const sql::Statement &st, int at, HistoryEntry &e) {
         if (e.before)
             e.before->hoursAtJob = RealOrNull(st, at);
     }},
    {"before_postpone_hours", "REAL", 4,
     [](sql::Statement &st, int at, const EntryRow &r) {
         const auto &before = r.entry.before;
         BindReal(st, at,
                  before && before->postponeHours != 0.0 ? std::optional<double>(before->postponeHours) : std::nullopt);
     },
     [](const sql::Statement &st, int at, HistoryEntry &e) {
         if (e.before)
             e.before->postponeHours = RealOrNull(st, at).value_or(0.0);
     }},
}};

// Where the column named is among those read into an entry.
constexpr int ReadColumn(std::string_view name)
{
    int at = 0;
    for (const auto &c : kEntryColumns) {
        if (name == c.name)
            return c.read ? at : -1;
        if (c.read)
            ++at;
    }
    return -1;
}

// The entry's item, in every read of the entries.
constexpr int kItemColumn = ReadColumn("item");
static_assert(kItemColumn >= 0);

// The columns read into an entry, for a SELECT.
const std::string &ReadColumns()
{
    static const std::string list = [] {
        std::string out;
        for (const auto &c : kEntryColumns)
            if (c.read)
                out += std::string(out.empty() ? "" : ", ") + c.name;
        return out;
    }();
    return list;
}

// The statement that stores an entry: every column.
const std::string &InsertEntrySql()
{
    static const std::string sql = [] {
        std::string names, values;
        for (std::size_t n = 0; n < kEntryColumns.size(); ++n) {
            names += std::string(n ? ", " : "") + kEntryColumns[n].name;
            values += (n ? ", ?" : "?") + std::to_string(n + 1);
        }
        return "INSERT INTO entry(" + names + ") VALUES (" + values + ")";
    }();
    return sql;
}

void BindEntry(sql::Statement &st, const EntryRow &row)
{
    for (std::size_t n = 0; n < kEntryColumns.size(); ++n)
        kEntryColumns[n].bind(st, static_cast<int>(n + 1), row);
}

HistoryEntry ReadEntry(const sql::Statement &st)
{
    HistoryEntry e;
    int at = 0;
    for (const auto &c : kEntryColumns)
        if (c.read)
            c.read(st, at++, e);
    return e;
}

// The entry table's columns that a schema version adds: the table itself
// for the first.
std::string EntryColumnsOf(int version)
{
    std::string sql;
    for (const auto &c : kEntryColumns) {
        if (c.since != version)
            continue;
        if (version == 1)
            sql += std::string(sql.empty() ? "CREATE TABLE entry(\n    " : ",\n    ") + c.name + ' ' + c.type;
        else
            sql += std::string("ALTER TABLE entry ADD COLUMN ") + c.name + ' ' + c.type + ";\n";
    }
    return version == 1 ? sql + ");\n" : sql;
}

// The rest of each version's schema, around its columns of the entry table.
// Version 2 adds `item`, which maps each code in use to the item now there.
struct SchemaStep {
    const char *before;
    const char *after;
};
constexpr std::array<SchemaStep, 4> kSchema = {{
    {"CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;\n",
     "CREATE INDEX entry_code ON entry(code, id);\n"
     "CREATE INDEX entry_day ON entry(day, id);\n"},
    {"", "CREATE TABLE item(code TEXT PRIMARY KEY, id INTEGER NOT NULL) WITHOUT ROWID;\n"
         "CREATE INDEX entry_item ON entry(item, id);\n"},
    {"", "CREATE INDEX entry_corrects ON entry(corrects) WHERE corrects IS NOT NULL;\n"},
    {"", "CREATE INDEX entry_counter ON entry(counter, id) WHERE counter IS NOT NULL;\n"},
}};
static_assert(kSchema.size() == kHistorySchemaVersion);

std::string SchemaOf(int version)
{
    const SchemaStep &step = kSchema[static_cast<std::size_t>(version - 1)];
    return std::string(step.before) + EntryColumnsOf(version) + step.after;
}

// Writes what the rule changed in the map of codes to items.
void StoreItemCodes(sql::Database &db, ItemCodes &codes)
{
    sql::Statement put(db, "INSERT OR REPLACE INTO item(code, id) VALUES (?1, ?2)");
    sql::Statement drop(db, "DELETE FROM item WHERE code = ?1");
    for (const auto &[code, item] : codes.takeChanges()) {
        sql::Statement &st = item ? put : drop;
        st.reset();
        st.bind(1, std::string_view(code));
        if (item)
            st.bind(2, *item);
        st.step();
    }
}

// Gives every entry of a journal of version 1 its item, following the
// entries from the first.
void IdentifyItems(sql::Database &db)
{
    std::vector<std::int64_t> ids;
    std::vector<IdentityStep> steps;
    {
        sql::Statement st(db, "SELECT id, action, code, old_code, chain_before FROM entry ORDER BY id");
        while (st.step()) {
            ids.push_back(st.int64(0));
            IdentityStep step;
            step.action = HistoryActionFromName(st.text(1)).value_or(HistoryAction::RemarkChanged);
            step.code = st.text(2);
            step.oldCode = st.optionalText(3);
            step.group = st.isNull(4) ? 0 : st.int64(4);
            steps.push_back(std::move(step));
        }
    }
    ItemCodes codes;
    const auto items = codes.follow(steps);
    sql::Statement set(db, "UPDATE entry SET item = ?1 WHERE id = ?2");
    for (std::size_t n = 0; n < ids.size(); ++n) {
        set.reset();
        set.bind(1, items[n]);
        set.bind(2, ids[n]);
        set.step();
    }
    StoreItemCodes(db, codes);
}

int UserVersion(sql::Database &db)
{
    sql::Statement st(db, "PRAGMA user_version");
    return st.step() ? static_cast<int>(st.int64(0)) : 0;
}

// Whether the file holds only the objects this program makes for its
// version: a trigger or view planted in a journal would run with the
// program's own reads and writes.
bool OnlyOwnSchema(sql::Database &db, int version)
{
    static const std::set<std::string> v1 = {"table meta", "table entry", "index entry_code", "index entry_day"};
    static const std::set<std::string> v2 = {"table meta",      "table entry", "index entry_code",
                                             "index entry_day", "table item",  "index entry_item"};
    static const std::set<std::string> v3 = {"table meta", "table entry",      "index entry_code",    "index entry_day",
                                             "table item", "index entry_item", "index entry_corrects"};
    static const std::set<std::string> v4 = [] {
        auto own = v3;
        own.insert("index entry_counter");
        return own;
    }();
    const auto &own = version >= 4 ? v4 : version >= 3 ? v3 : version >= 2 ? v2 : v1;
    sql::Statement st(db, "SELECT type || ' ' || name FROM sqlite_schema");
    while (st.step())
        if (!own.count(st.text(0)))
            return false;
    return true;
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
        db.exec(SchemaOf(1));
        sql::Statement st(db, "INSERT INTO meta(key, value) VALUES ('vessel', ?1)");
        st.bind(1, std::string_view(identity));
        st.step();
    }
    if (from < 2) {
        db.exec(SchemaOf(2));
        IdentifyItems(db);
    }
    if (from < 3)
        db.exec(SchemaOf(3));
    if (from < 4)
        db.exec(SchemaOf(4));
    db.exec("PRAGMA user_version = " + std::to_string(kHistorySchemaVersion));
    tx.commit();
}

// The whole of db in a database in memory, for reading only.
sql::Database InMemoryCopy(sql::Database &db, std::chrono::milliseconds deadline = sql::OpenOptions{}.deadline)
{
    sql::OpenOptions options;
    options.create = true;
    options.deadline = deadline;
    auto copy = sql::Database::Open(":memory:", options);
    copy.copyFrom(db);
    return copy;
}

// What the file at path is, from its first bytes: an SQLite file records
// in its header whether it is kept with a log (as the first versions of the
// journal were).
struct JournalShape {
    bool exists = false;
    bool empty = false;
    bool inLog = false;
};

JournalShape ShapeOf(const std::string &path)
{
    JournalShape shape;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return shape;
    shape.exists = true;
    shape.empty = S_ISREG(st.st_mode) && st.st_size == 0;
    const int fd = S_ISREG(st.st_mode) ? ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0)
        return shape;
    unsigned char header[20] = {};
    const bool read = ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
    ::close(fd);
    shape.inLog = read && std::memcmp(header, "SQLite format 3", 16) == 0 && header[18] == 2 && header[19] == 2;
    return shape;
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

// Whether a live connection (another program that keeps the journal in a
// log) holds the index: SQLite holds a read lock on one byte of it for as
// long as it has it open.
bool IndexInUse(const std::string &index)
{
    const int fd = ::open(index.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 128; // the index's "dead man's switch" byte
    probe.l_len = 1;
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Copies the open file from whole into the open file to.
bool CopyContent(int from, int to)
{
    char buffer[64 * 1024];
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(from, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += put;
        }
        at += got;
    }
}

// The journal and a log beside it copied to hidden names beside it, for a
// look at what the log would make of the journal; removed again when done.
class TrialCopy {
public:
    explicit TrialCopy(const std::string &journalPath)
    {
        int to = CreateHiddenFile(journalPath, ".check", nullptr, path_);
        if (to < 0) {
            path_.clear();
            error_ = errno;
            return;
        }
        ok_ = copy(journalPath, to);
        ::close(to);
        if (!ok_)
            return;
        to = ::open((path_ + "-wal").c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (to < 0) {
            ok_ = false;
            error_ = errno;
            return;
        }
        walMade_ = true;
        ok_ = copy(journalPath + "-wal", to);
        ::close(to);
    }
    ~TrialCopy()
    {
        if (path_.empty())
            return;
        std::remove(path_.c_str());
        if (walMade_)
            std::remove((path_ + "-wal").c_str());
        // What SQLite made beside the copy: its names were free, as the
        // copy's own hidden name was.
        for (const char *suffix : {"-shm", "-journal"})
            std::remove((path_ + suffix).c_str());
    }
    TrialCopy(const TrialCopy &) = delete;
    TrialCopy &operator=(const TrialCopy &) = delete;

    bool ok() const { return ok_; }
    const std::string &path() const { return path_; }
    std::string error() const { return std::strerror(error_ ? error_ : EIO); }

private:
    bool copy(const std::string &from, int to)
    {
        auto opened = OpenRegularFile(from, {.flags = O_RDONLY});
        if (!opened) {
            error_ = EIO;
            return false;
        }
        const bool copied = CopyContent(*opened, to) && ::fsync(to) == 0;
        if (!copied)
            error_ = errno;
        ::close(*opened);
        return copied;
    }

    std::string path_;
    bool walMade_ = false;
    bool ok_ = false;
    int error_ = 0;
};

// The entries a journal file holds on its own: how many, and the sum and
// the highest of their numbers.
struct EntryIds {
    std::int64_t count = 0, sum = 0, highest = 0;
};

EntryIds IdsOf(sql::Database &db, std::optional<std::int64_t> upTo = std::nullopt)
{
    EntryIds ids;
    {
        sql::Statement has(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'entry'");
        if (!has.step())
            return ids;
    }
    sql::Statement st(db, upTo ? "SELECT count(*), coalesce(sum(id), 0), coalesce(max(id), 0) FROM entry WHERE id <= ?1"
                               : "SELECT count(*), coalesce(sum(id), 0), coalesce(max(id), 0) FROM entry");
    if (upTo)
        st.bind(1, *upTo);
    if (st.step()) {
        ids.count = st.int64(0);
        ids.sum = st.int64(1);
        ids.highest = st.int64(2);
    }
    return ids;
}

enum class LogIs { Own, Foreign };

// A log beside a journal kept in a log (as an earlier version kept it) is
// the journal's own when the journal it makes, tried on a copy of the two,
// is this vessel's journal, sound, with every entry that the file alone
// holds: entries are only ever added. Anything else (another database's
// log, one that makes pages of another file, a log of another copy of this
// journal) would change or hide the history, and is not taken in. Nothing
// is decided when the copy cannot be made: the error says why.
Result<LogIs, HistoryError> CheckLog(const std::string &path, const std::string &identity,
                                     std::chrono::milliseconds deadline)
{
    try {
        sql::OpenOptions alone;
        alone.readOnly = true;
        alone.asItIs = true;
        alone.deadline = deadline;
        EntryIds before;
        try {
            auto file = sql::Database::Open(path, alone);
            before = IdsOf(file);
        } catch (const sql::SqlException &) {
            // A file that reads only with its log: the log alone is judged.
        }
        TrialCopy trial(path);
        if (!trial.ok())
            return HistoryError{HistoryErrorKind::Io, "the log beside it cannot be checked: " + trial.error()};
        sql::OpenOptions opening;
        opening.deadline = deadline;
        auto db = sql::Database::Open(trial.path(), opening);
        sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        try {
            const int version = UserVersion(db);
            if (version < 1 || version > kHistorySchemaVersion || !OnlyOwnSchema(db, version))
                return LogIs::Foreign;
            {
                sql::Statement check(db, "PRAGMA quick_check(1)");
                if (!check.step() || check.text(0) != "ok")
                    return LogIs::Foreign;
            }
            {
                sql::Statement st(db, "SELECT value FROM meta WHERE key = 'vessel'");
                if (!st.step() || MatchVessel(st.text(0), identity) == VesselMatch::Other)
                    return LogIs::Foreign;
            }
            const EntryIds after = IdsOf(db, before.highest);
            if (after.count != before.count || after.sum != before.sum)
                return LogIs::Foreign;
        } catch (const sql::SqlException &e) {
            // The copy is this program's own: what it cannot read is the
            // log's doing, unless the check ran out of time.
            if (e.code() == SQLITE_INTERRUPT || e.code() == SQLITE_NOMEM || e.code() == SQLITE_FULL ||
                e.code() == SQLITE_IOERR)
                return HistoryErrorFromSql(e);
            return LogIs::Foreign;
        }
        return LogIs::Own;
    } catch (const sql::SqlException &e) {
        return HistoryErrorFromSql(e);
    }
}

// Whether the trial may copy a file: a regular file no larger than limit.
// An earlier version checkpointed its log every thousand pages or so, so a
// log of hundreds of megabytes (a sparse one made to look like one among
// them) was never its own.
constexpr off_t kMaxTrialLog = off_t{256} << 20;
constexpr off_t kMaxTrialJournal = off_t{1} << 30;

bool PlausibleForTrial(const std::string &path, off_t limit)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit;
}

// What lies beside a journal about to be opened for writing: nothing when
// SQLite may open it, ForeignLog naming the file to be set aside first, or
// why nothing can be decided now. The program never leaves a log or an
// index beside the journal (it is kept in one file, closed after each
// write), so a log is either an earlier version's own, folded in by the
// open, or not the journal's at all; an index alone is never the
// journal's.
std::optional<HistoryError> CheckBeside(const std::string &path, const std::string &identity, bool inLog,
                                        std::chrono::milliseconds deadline)
{
    const std::string log = path + "-wal";
    const std::string index = path + "-shm";
    const bool hasLog = FileExists(log);
    const bool hasIndex = FileExists(index);
    if (!hasLog && !hasIndex)
        return std::nullopt;
    // A program that has the journal open in a log now is left alone.
    if (hasIndex && IndexInUse(index))
        return HistoryError{HistoryErrorKind::Locked, "another program holds its log"};
    const std::string name = std::filesystem::path(hasLog ? log : index).filename().string();
    if (!hasLog)
        return HistoryError{HistoryErrorKind::ForeignLog, name};
    // A journal in one file has no log of its own: SQLite would still take
    // one in.
    if (!inLog)
        return HistoryError{HistoryErrorKind::ForeignLog, name};
    // The trial copies both files whole: a log larger than any earlier
    // version left is set aside unread, and a journal too large to copy
    // is left to wait.
    if (!PlausibleForTrial(log, kMaxTrialLog))
        return HistoryError{HistoryErrorKind::ForeignLog, name};
    if (!PlausibleForTrial(path, kMaxTrialJournal))
        return HistoryError{HistoryErrorKind::Io, "the log beside it cannot be checked: the journal is too large"};
    auto is = CheckLog(path, identity, std::max(deadline, std::chrono::milliseconds(30000)));
    if (!is)
        return is.error();
    if (*is == LogIs::Foreign)
        return HistoryError{HistoryErrorKind::ForeignLog, name};
    return std::nullopt;
}

} // namespace

bool HasForeignLog(const std::string &journalPath)
{
    return FileExists(journalPath + "-wal") && !ShapeOf(journalPath).inLog;
}

namespace {

std::atomic<long> openCount{0};

} // namespace

long HistoryJournal::OpenCount()
{
    return openCount.load();
}

Result<HistoryJournal, HistoryError> HistoryJournal::Open(const std::string &path, const std::string &vesselIdentity,
                                                          const HistoryOptions &asked)
{
    ++openCount;
    HistoryOptions options = asked;
    options.readOnly = options.readOnly || options.inMemory;
    bool inMemory = false;
    HistoryJournal journal;
    // A named pipe, a device or a link in place of the journal or of a file
    // beside it is told of even when there is no journal to read.
    if (auto refused = CheckSqliteFiles(path, !options.readOnly)) {
        std::string why = refused->detail;
        if (!why.empty() && why.back() == '.')
            why.pop_back();
        return HistoryError{HistoryErrorKind::Io, why};
    }
    const JournalShape shape = ShapeOf(path);
    // An empty file is no journal yet; SQLite would make it one, and clear
    // away whatever lies beside it, which a reader must not.
    if (options.readOnly && (!shape.exists || shape.empty)) {
        journal.empty_ = true;
        return journal;
    }
    // Nothing beside the journal that is not its own is ever taken into it:
    // the writer stops here, before SQLite opens anything, until it is set
    // aside (OpenForWriting).
    if (!options.readOnly)
        if (auto beside = CheckBeside(path, vesselIdentity, shape.inLog, options.deadline))
            return *beside;
    try {
        // Reading never writes: a journal that turns out to be damaged or
        // another vessel's is left exactly as it was found. With a log or
        // its index beside it, or kept in a log, it is read as it is, without
        // them: opening them would make or change files.
        sql::OpenOptions opening;
        opening.create = !options.readOnly;
        opening.readOnly = options.readOnly;
        opening.asItIs = options.readOnly && (shape.inLog || FileExists(path + "-wal") || FileExists(path + "-shm"));
        opening.deadline = options.deadline;
        journal.db_ = sql::Database::Open(path, opening);
        journal.db_.setBusyTimeout(options.busyTimeoutMs);
        if (!options.readOnly && sqlite3_db_readonly(journal.db_.handle(), "main") == 1)
            return HistoryError{HistoryErrorKind::ReadOnly, std::strerror(EACCES)};
        // The first read tells an SQLite file from anything else.
        int version = 0;
        try {
            version = UserVersion(journal.db_);
        } catch (const sql::SqlException &e) {
            // A reader does not undo a write that was cut short; a writer's
            // first read does.
            if (options.readOnly && e.code() == SQLITE_READONLY && FileExists(path + "-journal"))
                return HistoryError{HistoryErrorKind::Unfinished,
                                    std::filesystem::path(path + "-journal").filename().string()};
            throw;
        }
        if (version > kHistorySchemaVersion)
            return HistoryError{HistoryErrorKind::NewerSchema, "schema version " + std::to_string(version) +
                                                                   ", this program knows " +
                                                                   std::to_string(kHistorySchemaVersion)};
        if (version == 0 && TableCount(journal.db_) > 0)
            return HistoryError{HistoryErrorKind::NotSqlite, "an SQLite file of another program"};
        if (version > 0 && !OnlyOwnSchema(journal.db_, version))
            return HistoryError{HistoryErrorKind::NotSqlite, "it holds objects this program did not make"};
        if (!options.readOnly) {
            // The journal is one file between writes: a copy of it alone is
            // the whole history, and reading it makes no file. A log left by
            // an earlier version is folded in here and removed. Each commit
            // is on the disk, the rollback journal's removal included, when
            // it returns.
            {
                sql::Statement mode(journal.db_, "PRAGMA journal_mode=DELETE");
                if (!mode.step() || mode.text(0) != "delete")
                    return HistoryError{HistoryErrorKind::Locked, "another program holds its log"};
            }
            journal.db_.exec("PRAGMA synchronous=EXTRA");
            // A rollback journal that a write cut short left before it held
            // anything is no part of the journal (a hot one was undone by the
            // first read above); a write that changes nothing takes it away.
            if (FileExists(path + "-journal")) {
                try {
                    sql::Transaction tx(journal.db_);
                    journal.db_.exec("PRAGMA user_version = " + std::to_string(version));
                    tx.commit();
                } catch (const sql::SqlException &) {
                }
            }
            // A run's entries land all over the index by item code: room for
            // those pages, so that none is written out twice before the commit.
            journal.db_.exec("PRAGMA cache_size=-8192");
        }
        if (version < kHistorySchemaVersion) {
            if (options.readOnly && version == 0) {
                journal.empty_ = true;
                journal.db_.close();
                return journal;
            }
            // A reader never writes: a journal of an older program is read
            // through a copy in memory, brought up to date there.
            if (options.readOnly) {
                journal.db_ = InMemoryCopy(journal.db_);
                inMemory = true;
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
        if (options.inMemory && !inMemory)
            journal.db_ = InMemoryCopy(journal.db_, options.deadline);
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
    if (auto error = write(entries, runs, false, false))
        return error;
    if (auto error = commitStaged()) {
        for (auto &entry : entries)
            entry.id = 0;
        return error;
    }
    return std::nullopt;
}

std::optional<HistoryError> HistoryJournal::stage(std::vector<HistoryEntry> &entries,
                                                  const std::vector<std::string> &runs, bool forgetOtherRuns)
{
    return write(entries, runs, true, forgetOtherRuns);
}

namespace {

// The id the first of the entries takes.
std::int64_t NextEntryId(sql::Database &db)
{
    sql::Statement st(db, "SELECT coalesce(max(id), 0) + 1 FROM entry");
    return st.step() ? st.int64(0) : 1;
}

// The items the entries are of, and what a code change keeps of the ids
// before it.
struct EntryItems {
    std::vector<std::int64_t> items;       // each entry's; 0 for one of no item
    std::vector<std::int64_t> chainBefore; // each code change's
};

// The items the entries are of: the codes they name, as the journal has them
// now, followed through the entries. codes keeps what that changes.
EntryItems FollowItems(sql::Database &db, const std::vector<HistoryEntry> &entries, std::int64_t first,
                       ItemCodes &codes)
{
    EntryItems out;
    out.chainBefore.assign(entries.size(), 0);
    std::map<int, std::int64_t> regenerationStart;
    std::vector<IdentityStep> steps;
    steps.reserve(entries.size());
    sql::Statement known(db, "SELECT id FROM item WHERE code = ?1");
    auto look = [&](const std::string &code) {
        if (codes.at(code))
            return;
        known.reset();
        known.bind(1, std::string_view(code));
        if (known.step())
            codes.set(code, known.int64(0));
    };
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const HistoryEntry &e = entries[n];
        if (e.action == HistoryAction::CodeChanged)
            out.chainBefore[n] =
                regenerationStart.try_emplace(e.regeneration, first + static_cast<std::int64_t>(n)).first->second;
        look(e.code);
        if (e.oldCode)
            look(*e.oldCode);
        steps.push_back({e.action, e.code, e.oldCode, out.chainBefore[n]});
    }
    // Every identity was given with an entry, so the entries know the
    // highest (through their index on item).
    sql::Statement highest(db, "SELECT coalesce(max(item), 0) + 1 FROM entry");
    if (highest.step() && highest.int64(0) > codes.next())
        codes.setNext(highest.int64(0));
    out.items = codes.follow(steps);
    return out;
}

// Stores the entries, ids from first on, by one statement; each entry is
// given its id.
void InsertEntries(sql::Database &db, std::vector<HistoryEntry> &entries, const EntryItems &items, std::int64_t first)
{
    sql::Statement insert(db, InsertEntrySql());
    // A correction comes from the pending file or the run file, made against
    // the journal as it was then; a backup put back since may have brought
    // an older journal, where that id is another item's entry or none yet
    // (and then the id of one of these). It keeps the entry it names only
    // where that is still its own item's.
    sql::Statement corrected(db, "SELECT item FROM entry WHERE id = ?1 AND id < ?2");
    auto correctsOwn = [&](const HistoryEntry &e, std::int64_t item) {
        if (e.corrects == 0)
            return false;
        corrected.reset();
        corrected.bind(1, e.corrects);
        corrected.bind(2, first);
        return corrected.step() && !corrected.isNull(0) && corrected.int64(0) == item;
    };
    for (std::size_t n = 0; n < entries.size(); ++n) {
        HistoryEntry &e = entries[n];
        const EntryRow row{e,
                           first + static_cast<std::int64_t>(n),
                           items.items[n],
                           items.chainBefore[n],
                           correctsOwn(e, items.items[n]),
                           IsoDateTime(e.enteredAt)};
        insert.reset();
        BindEntry(insert, row);
        insert.step();
        e.id = row.id;
    }
}

// Records the runs named (see HistoryJournal::HasRun); with forgetOthers,
// every other run recorded goes.
void RecordRuns(sql::Database &db, const std::vector<std::string> &runs, bool forgetOthers)
{
    if (forgetOthers) {
        std::set<std::string> kept;
        for (const auto &run : runs)
            kept.insert(RunKey(run));
        std::vector<std::string> forgotten;
        {
            sql::Statement st(db, "SELECT key FROM meta WHERE key >= 'run ' AND key < 'run!'");
            while (st.step())
                if (!kept.count(st.text(0)))
                    forgotten.push_back(st.text(0));
        }
        sql::Statement drop(db, "DELETE FROM meta WHERE key = ?1");
        for (const auto &key : forgotten) {
            drop.reset();
            drop.bind(1, std::string_view(key));
            drop.step();
        }
    }
    if (runs.empty())
        return;
    sql::Statement mark(db, "INSERT OR IGNORE INTO meta(key, value) VALUES (?1, '')");
    for (const auto &run : runs) {
        mark.reset();
        mark.bind(1, std::string_view(RunKey(run)));
        mark.step();
    }
}

// The changed pages go into the file now, the pages they replace first into
// the rollback journal, flushed: until the commit removes that, no reader
// sees them (a reader waits for the lock, or finds the write cut short), and
// a crash leaves the journal as it was once the next writer has put the old
// pages back.
void WritePagesAhead(sql::Database &db)
{
    // The commit changes the file's header (its change counter): that page
    // joins the rollback journal now, so that the commit need not write and
    // flush the rollback journal once more.
    db.exec("PRAGMA user_version = " + std::to_string(kHistorySchemaVersion));
    if (const int rc = sqlite3_db_cacheflush(db.handle()); rc != SQLITE_OK)
        db.fail(rc);
    // Flushed here, while the database file is still being written, so that
    // the commit finds the pages on the disk already and has little left but
    // the removal of the rollback journal.
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
        file->pMethods) {
        if (const int rc = file->pMethods->xSync(file, SQLITE_SYNC_NORMAL); rc != SQLITE_OK)
            db.fail(rc);
    }
}

} // namespace

std::optional<HistoryError> HistoryJournal::write(std::vector<HistoryEntry> &entries,
                                                  const std::vector<std::string> &runs, bool toFile,
                                                  bool forgetOtherRuns)
{
    if (!db_.isOpen())
        return HistoryError{HistoryErrorKind::ReadOnly, "opened for reading"};
    if (staged_)
        return HistoryError{HistoryErrorKind::Locked, "entries are already waiting to be added"};
    try {
        sql::Transaction tx(db_);
        const std::int64_t first = NextEntryId(db_);
        ItemCodes codes;
        const EntryItems items = FollowItems(db_, entries, first, codes);
        InsertEntries(db_, entries, items, first);
        StoreItemCodes(db_, codes);
        RecordRuns(db_, runs, forgetOtherRuns);
        if (toFile)
            WritePagesAhead(db_);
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

namespace {

// The journal's corrections that are not withdrawn, oldest first: all of
// them, or those of one item. A correction names an entry of its own item;
// one that names another's takes nothing back.
std::vector<CorrectionLink> CorrectionLinksOf(sql::Database &db, std::optional<std::int64_t> item)
{
    std::vector<CorrectionLink> links;
    sql::Statement st(db, std::string("SELECT c.id, c.corrects FROM entry AS c JOIN entry AS o ON o.id = c.corrects "
                                      "WHERE c.corrects IS NOT NULL AND c.withdrawn = 0 AND o.item = c.item") +
                              (item ? " AND c.item = ?1" : "") + " ORDER BY c.id");
    if (item)
        st.bind(1, *item);
    while (st.step())
        links.push_back({st.int64(0), st.int64(1), false});
    return links;
}

// Gives each entry the correction that takes it back, if one stands.
void MarkCorrected(sql::Database &db, std::vector<HistoryEntry> &entries, std::optional<std::int64_t> item = {})
{
    if (entries.empty())
        return;
    const std::vector<CorrectionLink> links = CorrectionLinksOf(db, item);
    const auto takenBack = StandingCorrections(links).takenBack;
    if (takenBack.empty())
        return;
    for (HistoryEntry &e : entries) {
        const auto by = takenBack.find(e.id);
        e.correctedBy = by == takenBack.end() ? 0 : links[by->second].id;
    }
}

void SortUnique(std::vector<HistoryEntry> &entries)
{
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    entries.erase(
        std::unique(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.id == b.id; }),
        entries.end());
}

} // namespace

Result<std::optional<std::int64_t>, HistoryError> HistoryJournal::ItemAt(const std::string &code)
{
    if (empty_)
        return std::optional<std::int64_t>();
    try {
        sql::Statement st(db_, "SELECT id FROM item WHERE code = ?1");
        st.bind(1, std::string_view(code));
        return st.step() ? std::optional<std::int64_t>(st.int64(0)) : std::nullopt;
    } catch (const sql::SqlException &e) {
        return HistoryErrorFromSql(e);
    }
}

Result<std::vector<HistoryEntry>, HistoryError> HistoryJournal::ForItems(const std::vector<std::string> &codes)
{
    std::vector<HistoryEntry> out;
    if (empty_)
        return out;
    try {
        std::vector<std::int64_t> items;
        {
            sql::Statement st(db_, "SELECT id FROM item WHERE code = ?1");
            for (const auto &code : codes) {
                st.reset();
                st.bind(1, std::string_view(code));
                if (st.step())
                    items.push_back(st.int64(0));
            }
        }
        std::sort(items.begin(), items.end());
        items.erase(std::unique(items.begin(), items.end()), items.end());
        // Each item costs a lookup; for a large group, reading the whole
        // journal once is cheaper (a lookup costs about as much as reading
        // twenty rows in order).
        std::int64_t rows = 0;
        if (items.size() >= 64) {
            sql::Statement count(db_, "SELECT coalesce(max(id), 0) FROM entry");
            if (count.step())
                rows = count.int64(0);
        }
        if (items.size() >= 64 && static_cast<std::int64_t>(items.size()) * 20 >= rows) {
            sql::Statement st(db_, "SELECT " + ReadColumns() + " FROM entry ORDER BY id");
            while (st.step())
                if (!st.isNull(kItemColumn) && std::binary_search(items.begin(), items.end(), st.int64(kItemColumn)))
                    out.push_back(ReadEntry(st));
            MarkCorrected(db_, out);
            return out;
        }
        sql::Statement st(db_, "SELECT " + ReadColumns() + " FROM entry WHERE item = ?1 ORDER BY id");
        for (const auto item : items) {
            st.reset();
            st.bind(1, item);
            while (st.step())
                out.push_back(ReadEntry(st));
        }
        MarkCorrected(db_, out, items.size() == 1 ? std::optional<std::int64_t>(items.front()) : std::nullopt);
    } catch (const sql::SqlException &e) {
        return HistoryErrorFromSql(e);
    }
    SortUnique(out);
    return out;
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
        sql::Statement st(db_, "SELECT " + ReadColumns() + " FROM entry" + where + " ORDER BY id");
        if (from || to) {
            st.bind(1, std::string_view(from ? FormatIsoDate(*from) : std::string("0000")));
            st.bind(2, std::string_view(to ? FormatIsoDate(*to) : std::string("9999-99")));
        }
        while (st.step())
            out.push_back(ReadEntry(st));
        MarkCorrected(db_, out);
    } catch (const sql::SqlException &e) {
        return HistoryErrorFromSql(e);
    }
    return out;
}

Result<std::vector<HistoryEntry>, HistoryError> HistoryJournal::ForCounter(std::int64_t counter)
{
    std::vector<HistoryEntry> out;
    if (empty_)
        return out;
    try {
        sql::Statement st(db_, "SELECT " + ReadColumns() + " FROM entry WHERE counter = ?1 ORDER BY id");
        st.bind(1, counter);
        while (st.step())
            out.push_back(ReadEntry(st));
        MarkCorrected(db_, out);
    } catch (const sql::SqlException &e) {
        return HistoryErrorFromSql(e);
    }
    return out;
}

Result<VesselHours, HistoryError> HistoryJournal::Hours(const VesselDatabase &db)
{
    VesselHours hours;
    if (empty_)
        return hours;
    try {
        std::unordered_map<std::string, ItemPos> places;
        for (std::size_t i = 0; i < db.MainGroups.size(); ++i)
            for (std::size_t j = 0; j < db.MainGroups[i].SubGroups.size(); ++j) {
                const auto &items = db.MainGroups[i].SubGroups[j].Items;
                for (std::size_t k = 0; k < items.size(); ++k)
                    places.emplace(Cp1252ToUtf8(items[k].MCode.trimmed()),
                                   ItemPos{static_cast<int>(i + 1), static_cast<int>(j + 1), static_cast<int>(k + 1)});
            }
        std::unordered_map<std::int64_t, ItemPos> itemPlaces;
        {
            sql::Statement st(db_, "SELECT code, id FROM item");
            while (st.step())
                if (const auto at = places.find(st.text(0)); at != places.end())
                    itemPlaces.emplace(st.int64(1), at->second);
        }
        sql::Statement st(db_,
                          "SELECT " + ReadColumns() +
                              " FROM entry WHERE counter IS NOT NULL OR hours IS NOT NULL OR interval_hours IS NOT "
                              "NULL OR postpone_hours IS NOT NULL OR action = 'correction' ORDER BY id");
        HourReplay replay;
        while (st.step()) {
            const HistoryEntry e = ReadEntry(st);
            std::optional<ItemPos> place;
            if (!st.isNull(kItemColumn))
                if (const auto at = itemPlaces.find(st.int64(kItemColumn)); at != itemPlaces.end())
                    place = at->second;
            replay.apply(e, place);
        }
        hours = replay.finish();
    } catch (const sql::SqlException &e) {
        return HistoryErrorFromSql(e);
    }
    return hours;
}

Result<HistorySummary, HistoryError> HistoryJournal::Summary(const std::string &code)
{
    HistorySummary summary;
    if (empty_)
        return summary;
    try {
        std::optional<std::int64_t> item;
        {
            sql::Statement at(db_, "SELECT id FROM item WHERE code = ?1");
            at.bind(1, std::string_view(code));
            if (!at.step())
                return summary;
            item = at.int64(0);
        }
        const auto takenBack = StandingCorrections(CorrectionLinksOf(db_, item)).takenBack;
        // Newest day first: the first entry that stands is the last date.
        sql::Statement st(db_, "SELECT id, day, withdrawn FROM entry WHERE item = ?1 ORDER BY day DESC");
        st.bind(1, *item);
        while (st.step()) {
            ++summary.count;
            if (!summary.lastDate && st.int64(2) == 0 && !takenBack.count(st.int64(0)))
                summary.lastDate = DateOrNull(st.optionalText(1));
        }
    } catch (const sql::SqlException &e) {
        return HistoryErrorFromSql(e);
    }
    return summary;
}

Result<std::vector<HistoryEntry>, HistoryError> HistoryJournal::ItemHistoryOf(std::int64_t id)
{
    std::vector<HistoryEntry> out;
    if (empty_)
        return out;
    try {
        sql::Statement st(db_, "SELECT " + ReadColumns() +
                                   " FROM entry WHERE item = (SELECT item FROM entry WHERE id = ?1) ORDER BY id");
        st.bind(1, id);
        std::optional<std::int64_t> item;
        while (st.step()) {
            out.push_back(ReadEntry(st));
            if (!st.isNull(kItemColumn))
                item = st.int64(kItemColumn);
        }
        MarkCorrected(db_, out, item);
    } catch (const sql::SqlException &e) {
        return HistoryErrorFromSql(e);
    }
    return out;
}

} // namespace kbz
