// kbz-cli hours --import of 100,000 readings: 100 counters, a reading each a
// day for 1,000 days, taken into a journal that holds the counters. The
// whole import (reading the file, loading the database, reading the hours
// from the journal, every rule on every reading, the append in one
// transaction) against its floor in the same run: the append alone of the
// same entries to the same journal. items_per_second is readings a second;
// import_to_append the ratio of the two.

#include "model/VesselHours.h"
#include "query/HoursImport.h"
#include "store/Companions.h"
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

constexpr int kCounters = 100;
constexpr int kDays = 1000;
const Date kStart = DateSerial(2021, 1, 1);
const Date kNow = kStart + kDays + 0.5;

struct ImportSetup {
    test::ScratchDir dir{"kbz-import"};
    std::string database = dir.file("fleet.kbz");
    std::string journal = HistoryPath(database);
    std::string pristine = dir.file("pristine.kbz-history");
    std::string readings = dir.file("readings.csv");
    std::vector<HistoryEntry> entries; // the readings' entries, for the floor
    std::string error;

    ImportSetup()
    {
        VesselDatabase db = test::MakeItemsDb("MV BENCH", 10);
        std::ofstream(database, std::ios::binary) << SerializeDatabase(db);
        VesselHours hours;
        std::vector<HistoryEntry> counters;
        for (int c = 1; c <= kCounters; ++c) {
            auto added = AddCounter(hours, db, "COUNTER " + std::to_string(c), kStart, 1000.0 * c, {1, 0, 0}, kStart);
            counters.push_back(std::get<HistoryEntry>(added));
        }
        auto made = HistoryJournal::Open(pristine, VesselIdentity(db, database));
        if (!made || made->Append(counters)) {
            error = "cannot make the journal";
            return;
        }
        // In the order an export gives them: day by day, every counter.
        std::string csv = "counter,date,hours\n";
        csv.reserve(static_cast<std::size_t>(kCounters) * kDays * 32);
        for (int d = 1; d <= kDays; ++d)
            for (int c = 1; c <= kCounters; ++c)
                csv += "COUNTER " + std::to_string(c) + "," + FormatIsoDate(kStart + d) + "," +
                       std::to_string(1000 * c + 20 * d) + "\n";
        std::ofstream(readings, std::ios::binary) << csv;
        entries = CheckReadings(csv, hours, kNow).entries;
        if (entries.size() != static_cast<std::size_t>(kCounters) * kDays)
            error = "the readings were refused";
    }

    bool freshJournal() const { return !CopyJournal(pristine, journal); }
};

ImportSetup &Setup()
{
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
    Clock::duration importing{}, appending{};
    for (auto _ : state) {
        if (!s.freshJournal()) {
            state.SkipWithError("cannot copy the journal");
            return;
        }
        const auto t0 = Clock::now();
        const ImportOutcome outcome = ImportReadings(s.database, s.readings, kNow, "chief");
        const auto t1 = Clock::now();
        if (outcome.kind != ImportOutcome::Kind::Added || outcome.added != s.entries.size()) {
            state.SkipWithError(outcome.message.empty() ? "import refused" : outcome.message.c_str());
            return;
        }
        if (!s.freshJournal()) {
            state.SkipWithError("cannot copy the journal");
            return;
        }
        std::vector<HistoryEntry> entries = s.entries;
        const auto t2 = Clock::now();
        auto journal = HistoryJournal::Open(s.journal, VesselIdentity(test::MakeItemsDb("MV BENCH", 10), s.database));
        if (!journal || journal->Append(entries)) {
            state.SkipWithError("append failed");
            return;
        }
        const auto t3 = Clock::now();
        importing += t1 - t0;
        appending += t3 - t2;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double appendSeconds = std::chrono::duration<double>(appending).count();
    if (appendSeconds > 0)
        state.counters["import_to_append"] = std::chrono::duration<double>(importing).count() / appendSeconds;
    state.counters["append_ms"] =
        appendSeconds * 1000 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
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
    std::ifstream in(s.readings, std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    VesselHours hours;
    VesselDatabase db = test::MakeItemsDb("MV BENCH", 10);
    for (int c = 1; c <= kCounters; ++c)
        AddCounter(hours, db, "COUNTER " + std::to_string(c), kStart, 1000.0 * c, {1, 0, 0}, kStart);
    for (auto _ : state) {
        const CheckedReadings checked = CheckReadings(csv, hours, kNow);
        benchmark::DoNotOptimize(checked.entries.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.entries.size()));
}
BENCHMARK(BM_CheckReadings)->Unit(benchmark::kMillisecond);

} // namespace
