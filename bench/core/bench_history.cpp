// The maintenance history at the size of a long-kept journal: 100,000 entries
// over the 32,767 items of the largest database, some items renamed by code
// regeneration. One item's history, the history screen's list of one item
// against the bare reading of its rows, the journal's write of a run's entries
// against a bare insert of the same rows, the save at exit with a run's
// entries beside the save alone (and after a regeneration of every item), and
// the CSV of everything beside a plain CSV of the same rows already in memory.

#include "browse/HistoryList.h"
#include "exchange/HistoryExport.h"
#include "model/Cp1252.h"
#include "model/MCode.h"
#include "store/DatabaseFile.h"
#include "store/HistoryJournal.h"
#include "store/HistoryRecovery.h"
#include "store/HistorySave.h"
#include "store/JournalFiles.h"
#include "support/Builders.h"
#include "support/ScratchDir.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace kbz;

constexpr int kEntries = 100000;
constexpr int kItems = kMaxTotalItems;
constexpr int kRunEntries = 200; // a busy day's updates and edits

std::string CodeOf(int item)
{
    return "C" + std::to_string(item);
}

HistoryEntry EntryFor(int item, int n)
{
    HistoryEntry e;
    e.code = CodeOf(item);
    e.description = "ITEM " + std::to_string(item) + " PUMP caf\xC3\xA9";
    e.action = n % 5 == 0 ? HistoryAction::SurveyDone : HistoryAction::MaintenanceDone;
    e.dateDone = DateSerial(2000 + n % 24, 1 + n % 12, 1 + n % 28);
    e.previousDue = e.dateDone;
    e.newDue = AddMonths(*e.dateDone, 6);
    e.intervalMonths = 6;
    e.remark = n % 3 == 0 ? "Replaced gasket, \"as per maker\"" : "";
    e.enteredAt = *e.dateDone + 0.5;
    e.systemUser = "chief";
    e.doneBy = "J. Smith";
    return e;
}

// A job recorded in this run: done within the last month, entered today.
HistoryEntry RunEntryFor(int item, int n)
{
    HistoryEntry e = EntryFor(item, n);
    const Date today = DateSerial(2024, 6, 3);
    e.dateDone = today - n % 30;
    e.previousDue = e.dateDone;
    e.newDue = AddMonths(*e.dateDone, 6);
    e.enteredAt = today + 0.4;
    return e;
}

// A reading of counter n + 1 on the day of the run.
HistoryEntry ReadingEntryFor(int n)
{
    HistoryEntry e;
    e.action = HistoryAction::HoursRead;
    e.counter = n + 1;
    e.description = "COUNTER " + std::to_string(n + 1);
    e.dateDone = DateSerial(2024, 6, 3);
    e.hours = 1000.0 * n + 20.5;
    e.enteredAt = DateSerial(2024, 6, 3) + 0.4;
    return e;
}

struct LargeJournal {
    LargeJournal()
    {
        database = (dir / "large.kbz").string();
        db = test::MakeLargeDb();
        VesselDatabase copy = db;
        if (WriteFileAtomically(database, SerializeDatabase(copy)))
            throw std::runtime_error("cannot write the benchmark file");
        auto journal = HistoryJournal::Open(HistoryPath(database), identity);
        if (!journal)
            throw std::runtime_error("cannot open the journal");
        std::vector<HistoryEntry> entries;
        entries.reserve(kEntries);
        for (int n = 0; n < kEntries - 1000; ++n)
            entries.push_back(EntryFor(1 + (n * 7919) % kItems, n));
        // A regeneration that moves the first 1,000 codes up by one place
        // (from the top, so that no code is taken before it is given up).
        for (int item = 1000; item >= 1; --item) {
            HistoryEntry change = EntryFor(item + 1, 0);
            change.action = HistoryAction::CodeChanged;
            change.oldCode = CodeOf(item);
            change.regeneration = 1;
            entries.push_back(change);
        }
        if (journal->Append(entries))
            throw std::runtime_error("cannot fill the journal");
        // A journal at rest: its log folded into the file, as years of runs
        // leave it (the log is folded in whenever it grows past its limit).
        *journal = HistoryJournal();
        sqlite3 *raw = nullptr;
        sqlite3_open(HistoryPath(database).c_str(), &raw);
        sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    test::ScratchDir scratch{"kbz-bench-history"};
    const fs::path dir = scratch.path();
    std::string database;
    VesselDatabase db;
    std::string identity = VesselIdentity("MV LARGE", "large.kbz");
};

LargeJournal &Large()
{
    static LargeJournal journal;
    return journal;
}

// One item followed back through a code change, as the browse screen's
// History button asks; the journal is opened each time, as the screen does.
void BM_HistoryOneItem(benchmark::State &state)
{
    auto &large = Large();
    std::size_t found = 0;
    for (auto _ : state) {
        auto journal = HistoryJournal::Open(HistoryPath(large.database), large.identity);
        auto entries = journal->ForItem(CodeOf(501));
        found = entries->size();
        benchmark::DoNotOptimize(entries->data());
    }
    state.counters["entries"] = static_cast<double>(found);
}
BENCHMARK(BM_HistoryOneItem)->Unit(benchmark::kMillisecond)->UseRealTime();

// The physical floor of one item's history: every row under both of its
// codes (a few more than its own: the rows under its present code from
// before the regeneration are another item's) read through the code index by
// one statement prepared beforehand, each column's size taken, nothing
// converted or kept.
class BareRows {
public:
    explicit BareRows(const std::string &path)
    {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db_,
                           "SELECT id, code, description, action, date_done, previous_due, new_due, "
                           "interval_months, postpone_months, remark, entered_at, system_user, done_by, old_code "
                           "FROM entry WHERE code = ?1",
                           -1, &st_, nullptr);
    }
    ~BareRows()
    {
        sqlite3_finalize(st_);
        sqlite3_close(db_);
    }
    BareRows(const BareRows &) = delete;
    BareRows &operator=(const BareRows &) = delete;

    std::size_t read(const std::vector<std::string> &codes)
    {
        std::size_t rows = 0, bytes = 0;
        for (const auto &code : codes) {
            sqlite3_reset(st_);
            sqlite3_bind_text(st_, 1, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
            while (sqlite3_step(st_) == SQLITE_ROW) {
                ++rows;
                for (int c = 0; c < 14; ++c)
                    bytes += static_cast<std::size_t>(sqlite3_column_bytes(st_, c));
            }
        }
        benchmark::DoNotOptimize(bytes);
        return rows;
    }

private:
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *st_ = nullptr;
};

// The History button's list of one item followed back through a code change:
// with the journal held open for the browse screen's life, the item's
// entries read, the run's entries of the item found among a day's 200, and
// the rows made, newest first. In turns with the floor above within one run;
// the time shown is the list's, rows_to_floor the ratio of the two.
void BM_HistoryScreenOneItem(benchmark::State &state)
{
    auto &large = Large();
    HistoryReader reader;
    reader.open(large.database, large.identity);
    BareRows bare(HistoryPath(large.database));
    std::vector<HistoryEntry> run;
    for (int n = 0; n < kRunEntries; ++n)
        run.push_back(EntryFor(1 + n * 97, n));
    run.push_back(EntryFor(501, 7)); // the item's own job of the day
    using Clock = std::chrono::steady_clock;
    Clock::duration listing{}, floor{};
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto list = reader.rowsFor({CodeOf(501)}, run);
        const auto t1 = Clock::now();
        const std::size_t bareRows = bare.read({CodeOf(501), CodeOf(500)});
        const auto t2 = Clock::now();
        if (list.error || list.rows.empty() || bareRows == 0)
            state.SkipWithError("nothing read");
        rows = list.rows.size();
        listing += t1 - t0;
        floor += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double floorSeconds = std::chrono::duration<double>(floor).count();
    if (floorSeconds > 0)
        state.counters["rows_to_floor"] = std::chrono::duration<double>(listing).count() / floorSeconds;
    state.counters["floor_ms"] =
        floorSeconds * 1000 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_HistoryScreenOneItem)->Unit(benchmark::kMillisecond)->UseManualTime();

// The History button on the vessel node: every item's history, the run's
// entries matched against all 32,767 codes.
void BM_HistoryScreenWholeVessel(benchmark::State &state)
{
    auto &large = Large();
    HistoryReader reader;
    reader.open(large.database, large.identity);
    std::vector<std::string> codes;
    for (int item = 1; item <= kItems; ++item)
        codes.push_back(CodeOf(item));
    std::vector<HistoryEntry> run;
    for (int n = 0; n < kRunEntries; ++n)
        run.push_back(EntryFor(1 + n * 97, n));
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto list = reader.rowsFor(codes, run);
        rows = list.rows.size();
        benchmark::DoNotOptimize(list.rows.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_HistoryScreenWholeVessel)->Unit(benchmark::kMillisecond)->UseRealTime();

// The physical floor of a small durable write: 4 KB written to a file and
// flushed. Its time in seconds.
double SmallWriteAndFlush(const std::string &path)
{
    static const std::string page(4096, 'x');
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        std::size_t done = 0;
        while (done < page.size()) {
            const ssize_t wrote = ::write(fd, page.data() + done, page.size() - done);
            if (wrote <= 0)
                break;
            done += static_cast<std::size_t>(wrote);
        }
        ::fsync(fd);
        ::close(fd);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What one pass of the save at exit saves: the database and the run's
// entries.
struct ExitRun {
    const VesselDatabase *db = nullptr;
    const std::vector<HistoryEntry> *entries = nullptr;
};

// The save at exit with a run's entries made ready beside it and committed
// after it, beside the same save alone. The two alternate within one loop
// (and swap places every other time), so that both meet the same disk, the
// same write-back of the file saved before them and the same neighbours on
// the machine; "ratio" is what the history adds. "login_ms" is what the next
// log-in spends settling the run's entries; "after_save_ms" what is left of
// the history's work once the file is saved, and "after_save_to_flush" that
// against a 4 KB write and flush made in the same pass (its middle pass).
template <typename RunOf>
void SaveAtExit(benchmark::State &state, const std::string &database, const std::string &identity, RunOf runOf)
{
    using Clock = std::chrono::steady_clock;
    auto file = DatabaseFile::Open(database);
    if (!file) {
        state.SkipWithError("open failed");
        return;
    }
    const std::string small = database + ".flush";
    int pass = 0;
    ExitRun run;
    auto saveAlone = [&] {
        VesselDatabase db = *run.db;
        if (file->save(db))
            state.SkipWithError("save failed");
    };
    // As the exit does it: the history's work beside the save's.
    double afterSave = 0;
    auto saveWithHistory = [&] {
        VesselDatabase db = *run.db;
        HistorySave history(database, identity, *run.entries);
        if (file->save(db, {}, nullptr, [&] { history.beforeReplace(); }))
            state.SkipWithError("save failed");
        const auto saved = Clock::now();
        if (!history.commit().message.empty())
            state.SkipWithError("commit failed");
        afterSave = std::chrono::duration<double>(Clock::now() - saved).count();
    };
    auto timed = [](const auto &work) {
        const auto start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double alone = 0, with = 0, logIn = 0, afterSaves = 0, flushes = 0;
    std::vector<double> pairs, afterToFlush; // each pass's ratios
    bool historyFirst = false;
    for (auto _ : state) {
        run = runOf(pass++);
        // Each pass is a run: the log-in settles what the last exit left
        // (outside the save's figures, but reported beside them).
        state.PauseTiming();
        logIn += timed([&] { RecoverPendingHistory(database, identity); });
        state.ResumeTiming();
        double a = 0, w = 0;
        if (historyFirst) {
            w = timed(saveWithHistory);
            a = timed(saveAlone);
        } else {
            a = timed(saveAlone);
            w = timed(saveWithHistory);
        }
        const double flush = SmallWriteAndFlush(small);
        historyFirst = !historyFirst;
        alone += a;
        with += w;
        afterSaves += afterSave;
        flushes += flush;
        pairs.push_back(w / a);
        afterToFlush.push_back(flush > 0 ? afterSave / flush : 0);
        state.SetIterationTime(w);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["save_ms"] = alone / n * 1000;
    state.counters["with_history_ms"] = with / n * 1000;
    state.counters["ratio"] = alone > 0 ? with / alone : 0;
    // One slow flush of the disk in either half moves the sums; the middle
    // pass's ratio does not.
    state.counters["median_ratio"] = Median(pairs);
    state.counters["login_ms"] = logIn / n * 1000;
    state.counters["after_save_ms"] = afterSaves / n * 1000;
    state.counters["flush_4k_ms"] = flushes / n * 1000;
    state.counters["after_save_to_flush"] = Median(afterToFlush);
    RecoverPendingHistory(database, identity);
    std::remove(small.c_str());
}

// The save at exit of the largest database with a run's entries.
void BM_SaveAtExitWithHistory(benchmark::State &state)
{
    auto &large = Large();
    std::vector<HistoryEntry> run;
    for (int n = 0; n < state.range(0); ++n)
        run.push_back(state.range(1) ? ReadingEntryFor(n) : RunEntryFor(1 + (n * 97) % kItems, n));
    SaveAtExit(state, large.database, large.identity, [&](int) { return ExitRun{&large.db, &run}; });
}
// The second argument 1: the run's entries are one reading of each of that
// many running-hour counters.
BENCHMARK(BM_SaveAtExitWithHistory)
    ->Args({1, 0})
    ->Args({20, 0})
    ->Args({kRunEntries, 0})
    ->Args({500, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(60);

// The largest database and its long-kept journal copied into a folder of
// their own, for a benchmark that changes the journal more than the others
// should see.
struct JournalCopy {
    explicit JournalCopy(const std::string &name) : scratch(name)
    {
        auto &large = Large();
        database = (scratch.path() / "large.kbz").string();
        fs::copy_file(large.database, database);
        fs::copy_file(HistoryPath(large.database), HistoryPath(database));
    }
    test::ScratchDir scratch;
    std::string database;
};

// The save at exit after a regeneration that renumbers every item of the
// largest database: the last main group moved to the top, so that each of
// the 32,767 items has a new code and the run one code change for each.
// Passes take turns moving it there and back.
void BM_SaveAtExitAfterRegeneration(benchmark::State &state)
{
    auto &large = Large();
    JournalCopy copy("kbz-bench-regeneration");
    VesselDatabase moved = large.db;
    std::rotate(moved.MainGroups.begin(), moved.MainGroups.end() - 1, moved.MainGroups.end());
    RegenerateCodes(moved);
    const Date now = DateSerial(2024, 6, 3) + 0.4;
    auto changes = [&](const VesselDatabase &from, const VesselDatabase &to, bool forward, int regeneration) {
        std::vector<HistoryEntry> out;
        const std::size_t mains = to.MainGroups.size();
        for (std::size_t i = 0; i < mains; ++i) {
            // Where main group i of `to` was in `from`.
            const std::size_t was = forward ? (i + mains - 1) % mains : (i + 1) % mains;
            for (std::size_t j = 0; j < to.MainGroups[i].SubGroups.size(); ++j) {
                const auto &items = to.MainGroups[i].SubGroups[j].Items;
                const auto &before = from.MainGroups[was].SubGroups[j].Items;
                for (std::size_t k = 0; k < items.size(); ++k) {
                    HistoryEntry e = HistoryEntryFor(items[k], HistoryAction::CodeChanged, now);
                    e.systemUser = "chief";
                    e.oldCode = Cp1252ToUtf8(before[k].MCode.trimmed());
                    e.regeneration = regeneration;
                    out.push_back(std::move(e));
                }
            }
        }
        return out;
    };
    const auto there = changes(large.db, moved, true, 1);
    const auto back = changes(moved, large.db, false, 2);
    SaveAtExit(state, copy.database, large.identity, [&](int pass) {
        return pass % 2 == 0 ? ExitRun{&moved, &there} : ExitRun{&large.db, &back};
    });
    state.counters["entries"] = static_cast<double>(there.size());
}
BENCHMARK(BM_SaveAtExitAfterRegeneration)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

// The physical floor of the journal's write: the same rows inserted by one
// statement prepared beforehand into a table without an index, in a file of
// its own beside the journal, in one transaction committed as the journal
// commits (a rollback journal, deleted, every step flushed: synchronous
// EXTRA).
class BareInsert {
public:
    struct Row {
        std::string code, description, action, dateDone, previousDue, newDue, remark, enteredAt, systemUser, doneBy,
            day;
        std::int64_t intervalMonths = 0, postponeMonths = 0;
    };

    explicit BareInsert(const std::string &path)
    {
        sqlite3_open(path.c_str(), &db_);
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA; CREATE TABLE IF NOT EXISTS "
                     "entry(id INTEGER PRIMARY KEY, code, description, action, date_done, previous_due, new_due, "
                     "interval_months, postpone_months, remark, entered_at, system_user, done_by, day)",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_,
                           "INSERT INTO entry VALUES (NULL, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
                           -1, &st_, nullptr);
    }
    ~BareInsert()
    {
        sqlite3_finalize(st_);
        sqlite3_close(db_);
    }
    BareInsert(const BareInsert &) = delete;
    BareInsert &operator=(const BareInsert &) = delete;

    static std::vector<Row> RowsOf(const std::vector<HistoryEntry> &entries)
    {
        std::vector<Row> rows;
        for (const auto &e : entries) {
            auto iso = [](const std::optional<Date> &d) { return d ? FormatIsoDate(*d) : std::string(); };
            const std::string entered = FormatIsoDate(e.enteredAt) + 'T' + FormatHhMmSs(e.enteredAt);
            rows.push_back({e.code, e.description, std::string(HistoryActionName(e.action)), iso(e.dateDone),
                            iso(e.previousDue), iso(e.newDue), e.remark, entered, e.systemUser, e.doneBy,
                            e.dateDone ? iso(e.dateDone) : entered.substr(0, 10), e.intervalMonths, e.postponeMonths});
        }
        return rows;
    }

    bool insert(const std::vector<Row> &rows)
    {
        bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        auto text = [this](int at, const std::string &value) {
            sqlite3_bind_text(st_, at, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        };
        for (const auto &r : rows) {
            sqlite3_reset(st_);
            text(1, r.code);
            text(2, r.description);
            text(3, r.action);
            text(4, r.dateDone);
            text(5, r.previousDue);
            text(6, r.newDue);
            sqlite3_bind_int64(st_, 7, r.intervalMonths);
            sqlite3_bind_int64(st_, 8, r.postponeMonths);
            text(9, r.remark);
            text(10, r.enteredAt);
            text(11, r.systemUser);
            text(12, r.doneBy);
            text(13, r.day);
            ok = sqlite3_step(st_) == SQLITE_DONE && ok;
        }
        return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    }

private:
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *st_ = nullptr;
};

// A run's entries written into an open journal (one transaction, on the
// disk when it returns) against the bare insert of the same rows, in turns
// within one run, swapping places every other pass. The first argument is
// how many entries; the second 0 for a new vessel's journal (it grows by
// each pass's entries), 1 for a copy of the long-kept journal of 100,000
// entries. "ratio" is the middle pass's journal-to-floor ratio.
void BM_JournalWriteAgainstBareInsert(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const bool longKept = state.range(1) == 1;
    test::ScratchDir scratch("kbz-bench-journal-write");
    std::string database = (scratch.path() / "large.kbz").string();
    std::optional<JournalCopy> copy;
    if (longKept) {
        copy.emplace("kbz-bench-journal-write-long");
        database = copy->database;
    }
    auto journal = HistoryJournal::Open(HistoryPath(database), Large().identity);
    if (!journal) {
        state.SkipWithError("cannot open the journal");
        return;
    }
    BareInsert bare((scratch.path() / "bare.sqlite").string());
    std::vector<HistoryEntry> run;
    for (int n = 0; n < state.range(0); ++n)
        run.push_back(RunEntryFor(1 + (n * 97) % kItems, n));
    const auto rows = BareInsert::RowsOf(run);
    std::vector<double> ratios;
    double journalSeconds = 0, floorSeconds = 0;
    bool journalFirst = false;
    int pass = 0;
    for (auto _ : state) {
        std::vector<HistoryEntry> entries = run;
        const std::vector<std::string> runs{"bench " + std::to_string(pass++)};
        auto writeJournal = [&] {
            const auto start = Clock::now();
            if (journal->Append(entries, runs))
                state.SkipWithError("append failed");
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        auto writeBare = [&] {
            const auto start = Clock::now();
            if (!bare.insert(rows))
                state.SkipWithError("bare insert failed");
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        double j = 0, f = 0;
        if (journalFirst) {
            j = writeJournal();
            f = writeBare();
        } else {
            f = writeBare();
            j = writeJournal();
        }
        journalFirst = !journalFirst;
        journalSeconds += j;
        floorSeconds += f;
        ratios.push_back(j / f);
        state.SetIterationTime(j);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["journal_ms"] = journalSeconds / n * 1000;
    state.counters["floor_ms"] = floorSeconds / n * 1000;
    state.counters["ratio"] = Median(ratios);
}
BENCHMARK(BM_JournalWriteAgainstBareInsert)
    ->Args({20, 0})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(30);

// kbz-cli history --csv of everything: the journal read and the CSV made.
void BM_HistoryCsvAll(benchmark::State &state)
{
    auto &large = Large();
    std::size_t rows = 0;
    for (auto _ : state) {
        HistoryOptions readOnly;
        readOnly.readOnly = true;
        auto journal = HistoryJournal::Open(HistoryPath(large.database), large.identity, readOnly);
        auto entries = journal->ForDates(std::nullopt, std::nullopt);
        const std::string csv = HistoryCsv(*entries);
        rows = entries->size();
        benchmark::DoNotOptimize(csv.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
}
BENCHMARK(BM_HistoryCsvAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same rows' CSV from entries already in memory.
void BM_HistoryCsvFromMemory(benchmark::State &state)
{
    auto &large = Large();
    HistoryOptions readOnly;
    readOnly.readOnly = true;
    auto journal = HistoryJournal::Open(HistoryPath(large.database), large.identity, readOnly);
    const auto entries = *journal->ForDates(std::nullopt, std::nullopt);
    for (auto _ : state) {
        const std::string csv = HistoryCsv(entries);
        benchmark::DoNotOptimize(csv.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entries.size()));
}
BENCHMARK(BM_HistoryCsvFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
