// kbz-cli hours --import of 100,000 readings: 100 counters, a reading each a
// day for 1,000 days, taken into a journal that holds the counters. The
// whole import (reading the file, loading the database, reading the hours
// from the journal, every rule on every reading, the append in one
// transaction) against its floor in the same run: the append alone of the
// same entries to the same journal. items_per_second is readings a second;
// import_to_append the ratio of the two.

#include "exchange/HoursImport.h"
#include "model/HoursChanges.h"
#include "model/VesselHours.h"
#include "store/Companions.h"
#include "store/HistoryError.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "support/Builders.h"
#include "support/ScratchDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace kbz;

// The sizes multiply to the 100,000 readings the benchmarks check for: kCounters × kDays = 100 ×
// 1000.
constexpr int kCounters = 100;
constexpr int kDays = 1000;
const Date kStart = DateSerial(2021, 1, 1);
// Half a day past kStart + 1000, the date of the last reading, so the latest reading's day is not
// after now.
const Date kNow = kStart + kDays + 0.5;

// Built once and shared by both import benchmarks. It holds the database file, a pristine journal
// holding only the counters, the CSV of readings, and the checked entries used for the append
// floor. A non-empty error means the setup failed and every benchmark using it skips.
struct ImportSetup {
    test::ScratchDir dir{"kbz-import"};
    // Members are initialised in declaration order, so dir must come before the paths built from
    // it, and database before journal, which is derived from it.
    std::string database = dir.file("fleet.kbz");
    std::string journal = HistoryPath(database);
    // A copy of this file is put over journal before each timed run, so every import and every
    // append starts from the same journal.
    std::string pristine = dir.file("pristine.kbz-history");
    std::string readings = dir.file("readings.csv");
    std::vector<HistoryEntry> entries; // the readings' entries, for the floor
    std::string error;

    ImportSetup()
    {
        // The database is serialised to its file because ImportReadings is given only its path and
        // loads it itself.
        VesselDatabase db = test::MakeItemsDb("MV BENCH", 10);
        std::ofstream(database, std::ios::binary) << SerializeDatabase(db);
        VesselHours hours;
        std::vector<HistoryEntry> counters;
        for (int c = 1; c <= kCounters; ++c) {
            // Counter c starts at 1000 × c hours on kStart, on place {1, 0, 0}. std::get throws if
            // AddCounter returned anything other than a HistoryEntry, which stops the setup.
            auto added = AddCounter(hours, db, "COUNTER " + std::to_string(c), kStart, 1000.0 * c, {1, 0, 0}, kStart);
            counters.push_back(std::get<HistoryEntry>(added));
        }
        // The identity comes from this database and its path. The floor opens the real journal
        // with an identity built the same way.
        auto made = HistoryJournal::Open(pristine, VesselIdentity(db, database));
        // A truthy Append result is taken as failure, as in every Append call here.
        if (!made || made->Append(counters)) {
            error = "cannot make the journal";
            return;
        }
        // In the order an export gives them: day by day, every counter.
        std::string csv = "counter,date,hours\n";
        // 32 bytes a line covers the longest line: "COUNTER 100," is 12, the ISO date and its
        // comma 11, "120000" 6, and the newline 1, which makes 30.
        csv.reserve(static_cast<std::size_t>(kCounters) * kDays * 32);
        for (int d = 1; d <= kDays; ++d)
            for (int c = 1; c <= kCounters; ++c)
                csv += "COUNTER " + std::to_string(c) + "," + FormatIsoDate(kStart + d) + "," +
                       std::to_string(1000 * c + 20 * d) + "\n";
        std::ofstream(readings, std::ios::binary) << csv;
        // The rules run on the in-memory hours, which hold the same counters as the pristine
        // journal. They give the exact entries the import should write, which the floor appends
        // unchanged.
        entries = CheckReadings(csv, hours, kNow).entries;
        // Any refused row leaves fewer than 100 × 1000 entries, and the floor would then not match
        // the import.
        if (entries.size() != static_cast<std::size_t>(kCounters) * kDays)
            error = "the readings were refused";
    }

    // CopyJournal reports failure with a truthy result, so the negation makes true mean the
    // journal now holds only the counters again.
    bool freshJournal() const { return !CopyJournal(pristine, journal); }
};

ImportSetup &Setup()
{
    // A function-local static is built on the first call only, so the files and the checked
    // entries are made once for both benchmarks.
    static ImportSetup setup;
    return setup;
}

void BM_ImportReadingsAgainstAppend(benchmark::State &state)
{
    ImportSetup &s = Setup();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    // Both sides add up over all iterations. Only the import becomes the manual iteration time;
    // the append goes only into the counters after the loop.
    Clock::duration importing{}, appending{};
    for (auto _ : state) {
        // The copy is made before t0 so that restoring the journal is not timed.
        if (!s.freshJournal()) {
            state.SkipWithError("cannot copy the journal");
            return;
        }
        const auto t0 = Clock::now();
        const ImportOutcome outcome = ImportReadings(s.database, s.readings, kNow, "chief");
        const auto t1 = Clock::now();
        // The import must add exactly as many readings as the floor appends. Otherwise the ratio
        // would compare different amounts of work.
        if (outcome.kind != ImportOutcome::Kind::Added || outcome.added != s.entries.size()) {
            state.SkipWithError(outcome.message.empty() ? "import refused" : outcome.message.c_str());
            return;
        }
        // The journal is restored again so that the append starts from the same counters-only
        // state the import did.
        if (!s.freshJournal()) {
            state.SkipWithError("cannot copy the journal");
            return;
        }
        // The entries are copied before t2, so the vector copy is not counted in the floor.
        std::vector<HistoryEntry> entries = s.entries;
        const auto t2 = Clock::now();
        // Opening the journal falls inside the floor's timing, as the import also opens it.
        auto journal = HistoryJournal::Open(s.journal, VesselIdentity(test::MakeItemsDb("MV BENCH", 10), s.database));
        if (!journal || journal->Append(entries)) {
            state.SkipWithError("append failed");
            return;
        }
        const auto t3 = Clock::now();
        importing += t1 - t0;
        appending += t3 - t2;
        // Only the import's time is reported as the iteration time, so the benchmark's own time
        // column is the import alone.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double appendSeconds = std::chrono::duration<double>(appending).count();
    if (appendSeconds > 0)
        state.counters["import_to_append"] = std::chrono::duration<double>(importing).count() / appendSeconds;
    // std::max keeps the divisor at least 1 when no iteration completed.
    state.counters["append_ms"] =
        appendSeconds * 1000 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    // Each iteration counts 100,000 items, so items_per_second reads as readings a second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.entries.size()));
}
BENCHMARK(BM_ImportReadingsAgainstAppend)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The rules alone: every reading checked on a copy of the hours, in memory.
void BM_CheckReadings(benchmark::State &state)
{
    ImportSetup &s = Setup();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    // The CSV is read back once, outside the loop, so file reading is not timed.
    std::ifstream in(s.readings, std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    VesselHours hours;
    VesselDatabase db = test::MakeItemsDb("MV BENCH", 10);
    // These are the same 100 counters as the setup's, added to a separate in-memory hours; no
    // journal or database file is involved.
    for (int c = 1; c <= kCounters; ++c)
        AddCounter(hours, db, "COUNTER " + std::to_string(c), kStart, 1000.0 * c, {1, 0, 0}, kStart);
    for (auto _ : state) {
        const CheckedReadings checked = CheckReadings(csv, hours, kNow);
        // Passing the entries' data pointer keeps the result from being optimised away.
        benchmark::DoNotOptimize(checked.entries.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.entries.size()));
}
BENCHMARK(BM_CheckReadings)->Unit(benchmark::kMillisecond);

// ---- The order of the readings ----
//
// One counter read every day for 200,000 days: the same readings imported
// as a log kept day by day gives them and newest first, in turns within one
// benchmark. newest_to_oldest is the ratio of the two imports' times (each
// the whole import, as above); the readings are kept and checked by day
// whatever their order, so it stays near 1.

constexpr int kLongDays = 200000;
// 200,000 days is about 547 years, so starting in 1480 puts the last reading in the 2020s.
const Date kLongStart = DateSerial(1480, 1, 1);
const Date kLongNow = kLongStart + kLongDays + 0.5;

// Line n holds day d. Newest first reverses that mapping, so n = 1 gives d = 200,000. The hours
// 1000 + 20 × d match the counter's start value of 1000, whichever order the lines are in.
std::string LongReadings(bool newestFirst)
{
    std::string csv = "counter,date,hours\n";
    // The longest line, "MAIN ENGINE," (12) plus date and comma (11) plus "4001000" (7) plus the
    // newline, is 31 bytes.
    csv.reserve(static_cast<std::size_t>(kLongDays) * 32);
    for (int n = 1; n <= kLongDays; ++n) {
        const int d = newestFirst ? kLongDays + 1 - n : n;
        csv += "MAIN ENGINE," + FormatIsoDate(kLongStart + d) + "," + std::to_string(1000 + 20 * d) + "\n";
    }
    return csv;
}

// It holds one counter in a pristine journal and the same readings written in two files, oldest
// first and newest first.
struct OrderSetup {
    test::ScratchDir dir{"kbz-import-order"};
    std::string database = dir.file("long.kbz");
    std::string journal = HistoryPath(database);
    std::string pristine = dir.file("pristine.kbz-history");
    std::string oldest = dir.file("oldest.csv");
    std::string newest = dir.file("newest.csv");
    std::string error;

    OrderSetup()
    {
        VesselDatabase db = test::MakeItemsDb("MV LONG", 10);
        std::ofstream(database, std::ios::binary) << SerializeDatabase(db);
        VesselHours hours;
        std::vector<HistoryEntry> counter = {
            std::get<HistoryEntry>(AddCounter(hours, db, "MAIN ENGINE", kLongStart, 1000.0, {1, 0, 0}, kLongStart))};
        auto made = HistoryJournal::Open(pristine, VesselIdentity(db, database));
        if (!made || made->Append(counter)) {
            error = "cannot make the journal";
            return;
        }
        std::ofstream(oldest, std::ios::binary) << LongReadings(false);
        std::ofstream(newest, std::ios::binary) << LongReadings(true);
    }
};

void BM_ImportNewestFirstAgainstOldestFirst(benchmark::State &state)
{
    // It is built on the first run, and its files are reused by both runs.
    static OrderSetup s;
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration oldestTime{}, newestTime{};
    // The lambda restores the pristine journal outside the timing, adds only the import's time to
    // spent, and demands that all 200,000 readings were added. A false result means it has already
    // marked the benchmark as skipped.
    auto import = [&](const std::string &readings, Clock::duration &spent) {
        if (CopyJournal(s.pristine, s.journal)) {
            state.SkipWithError("cannot copy the journal");
            return false;
        }
        const auto t0 = Clock::now();
        const ImportOutcome outcome = ImportReadings(s.database, readings, kLongNow, "chief");
        spent += Clock::now() - t0;
        if (outcome.kind != ImportOutcome::Kind::Added || outcome.added != static_cast<std::size_t>(kLongDays)) {
            state.SkipWithError(outcome.message.empty() ? "import refused" : outcome.message.c_str());
            return false;
        }
        return true;
    };
    for (auto _ : state) {
        const auto before = oldestTime + newestTime;
        // The oldest-first import runs first, and both start from the pristine journal. Because of
        // short-circuit evaluation, a failed oldest-first import skips the newest-first one.
        if (!import(s.oldest, oldestTime) || !import(s.newest, newestTime))
            return;
        // The sum taken before the imports gives this iteration's share of the two running totals,
        // so the iteration time covers both imports.
        state.SetIterationTime(std::chrono::duration<double>(oldestTime + newestTime - before).count());
    }
    const double oldestSeconds = std::chrono::duration<double>(oldestTime).count();
    const double newestSeconds = std::chrono::duration<double>(newestTime).count();
    const double runs = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["oldest_first_ms"] = oldestSeconds * 1000 / runs;
    state.counters["newest_first_ms"] = newestSeconds * 1000 / runs;
    if (oldestSeconds > 0)
        state.counters["newest_to_oldest"] = newestSeconds / oldestSeconds;
}
BENCHMARK(BM_ImportNewestFirstAgainstOldestFirst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// The hours read back at log-in from a journal that holds 300,000 readings
// of one counter stored newest first, against the same stored oldest first,
// in turns: read_newest_to_oldest is the ratio.
constexpr int kStoredDays = 300000;

// It writes two journals directly from entries, with no CSV and no import. Both hold the same
// counter entry followed by the same 300,000 readings in opposite orders.
struct StoredSetup {
    test::ScratchDir dir{"kbz-read-order"};
    // Here it is only a path, used for the identity and passed to ReadHours. The setup writes
    // nothing to it.
    std::string database = dir.file("long.kbz");
    std::string oldest = dir.file("oldest.kbz-history");
    std::string newest = dir.file("newest.kbz-history");
    VesselDatabase db = test::MakeItemsDb("MV LONG", 10);
    std::string error;

    StoredSetup()
    {
        // 300,000 days is about 821 years, so starting in 1100 keeps the readings before the
        // 1930s.
        const Date start = DateSerial(1100, 1, 1);
        VesselHours hours;
        HistoryEntry added =
            std::get<HistoryEntry>(AddCounter(hours, db, "MAIN ENGINE", start, 1000.0, {1, 0, 0}, start));
        for (const bool newestFirst : {false, true}) {
            // Each journal begins with the counter entry, so its readings refer to a counter that
            // already exists.
            std::vector<HistoryEntry> entries = {added};
            entries.reserve(kStoredDays + 1);
            for (int n = 1; n <= kStoredDays; ++n) {
                // The same reversal as LongReadings: n = 1 is day 300,000 when newest first.
                const int d = newestFirst ? kStoredDays + 1 - n : n;
                HistoryEntry e;
                e.action = HistoryAction::HoursRead;
                e.counter = 1;
                e.description = "MAIN ENGINE";
                e.dateDone = start + d;
                e.hours = 1000.0 + 20.0 * d;
                // Every reading gets the same entry time, so the two journals differ only in the
                // order of the entries.
                e.enteredAt = start + kStoredDays;
                entries.push_back(std::move(e));
            }
            // The journals go to their own paths rather than the one derived from the database,
            // and ReadHours is given each path explicitly.
            auto journal = HistoryJournal::Open(newestFirst ? newest : oldest, VesselIdentity(db, database));
            if (!journal || journal->Append(entries)) {
                error = "cannot make the journals";
                return;
            }
        }
    }
};

void BM_ReadHoursNewestFirstAgainstOldestFirst(benchmark::State &state)
{
    static StoredSetup s;
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration oldestTime{}, newestTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto oldest = ReadHours(s.database, s.db, s.oldest);
        const auto t1 = Clock::now();
        const auto newest = ReadHours(s.database, s.db, s.newest);
        const auto t2 = Clock::now();
        if (!oldest || !newest) {
            // The error text comes from whichever read failed, checking the oldest first.
            state.SkipWithError(HistoryErrorText((!oldest ? oldest : newest).error()).c_str());
            return;
        }
        // Both orders must give equal hours with all 300,000 readings kept. Otherwise the ratio
        // would compare different results.
        if (*oldest != *newest || oldest->counters.at(0).meter.readings.size() != kStoredDays) {
            state.SkipWithError("the two journals give different hours");
            return;
        }
        oldestTime += t1 - t0;
        newestTime += t2 - t1;
        // The iteration time covers both reads; the two separate totals give the ratio.
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const double oldestSeconds = std::chrono::duration<double>(oldestTime).count();
    const double newestSeconds = std::chrono::duration<double>(newestTime).count();
    const double runs = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["oldest_first_ms"] = oldestSeconds * 1000 / runs;
    state.counters["newest_first_ms"] = newestSeconds * 1000 / runs;
    if (oldestSeconds > 0)
        state.counters["read_newest_to_oldest"] = newestSeconds / oldestSeconds;
}
BENCHMARK(BM_ReadHoursNewestFirstAgainstOldestFirst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
