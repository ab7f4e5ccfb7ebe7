// Running hours against the calendar alone: the status of every item of the
// largest database with 100 counters and ten years of their daily readings
// (each hour item's limit worked out for the day), beside the same status by
// the calendar alone, in turns within one benchmark; and the journal's
// rebuilding of those hours at log-in.

#include "model/HourLimits.h"
#include "model/StatusRules.h"
#include "model/VesselHours.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "support/Builders.h"
#include "support/ScratchDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace kbz;

constexpr int kCounters = 100;
const Date kToday = DateSerial(2026, 12, 14);

// The largest database, with kCounters counters (one on each main group, the
// rest on sub groups) read every day for `days` days up to today, and every
// fourth item maintained by the hour as well as the calendar.
struct HourVessel {
    explicit HourVessel(int days)
    {
        db = test::MakeLargeDb();
        for (int c = 0; c < kCounters; ++c) {
            Counter counter;
            counter.id = c + 1;
            counter.meter.name = "COUNTER " + std::to_string(c + 1);
            counter.meter.start = kToday - days;
            counter.meter.startValue = 1000.0 * c;
            const int main = c % static_cast<int>(db.MainGroups.size()) + 1;
            const int subs = static_cast<int>(db.mainGroup(main).SubGroups.size());
            counter.place = c < static_cast<int>(db.MainGroups.size()) ? CounterPlace{main, 0, 0}
                                                                       : CounterPlace{main, c % subs + 1, 0};
            const double rate = 4.0 + c % 20;
            for (int d = 1; d <= days; ++d)
                counter.meter.readings.push_back({counter.meter.start + d, counter.meter.startValue + rate * d});
            hours.counters.push_back(std::move(counter));
        }
        hours.nextCounter = kCounters + 1;
        int n = 0;
        for (std::size_t i = 0; i < db.MainGroups.size(); ++i)
            for (std::size_t j = 0; j < db.MainGroups[i].SubGroups.size(); ++j)
                for (std::size_t k = 0; k < db.MainGroups[i].SubGroups[j].Items.size(); ++k)
                    if (n++ % 4 == 0)
                        hours.items[{static_cast<int>(i + 1), static_cast<int>(j + 1), static_cast<int>(k + 1)}] =
                            ItemHours{4000 + static_cast<int>(n % 5) * 1000, std::nullopt, 0.0};
    }
    std::size_t readings() const
    {
        std::size_t r = 0;
        for (const auto &c : hours.counters)
            r += c.meter.readings.size();
        return r;
    }
    VesselDatabase db;
    VesselHours hours;
};

int StatusOfAll(const VesselDatabase &db, Date now, const HourLimits *limits)
{
    int sum = 0;
    for (std::size_t i = 0; i < db.MainGroups.size(); ++i)
        for (std::size_t j = 0; j < db.MainGroups[i].SubGroups.size(); ++j) {
            const auto &items = db.MainGroups[i].SubGroups[j].Items;
            for (std::size_t k = 0; k < items.size(); ++k) {
                const HourLimit *limit =
                    limits ? limits->at(static_cast<int>(i + 1), static_cast<int>(j + 1), static_cast<int>(k + 1))
                           : nullptr;
                sum += ItemStatusCode(items[k], now, limit) + TreeIcon(items[k], now, limit);
            }
        }
    return sum;
}

// "ratio": the status with the hours (their limits worked out afresh each
// time, as a screen does for its day) over the calendar's alone.
void BM_StatusWithRunningHours(benchmark::State &state)
{
    static const HourVessel vessel(3650);
    using Clock = std::chrono::steady_clock;
    const Date now = kToday + 0.4;
    double calendar = 0, withHours = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(StatusOfAll(vessel.db, now, nullptr));
        const auto t1 = Clock::now();
        const HourLimits limits(vessel.db, vessel.hours, now);
        benchmark::DoNotOptimize(StatusOfAll(vessel.db, now, &limits));
        const auto t2 = Clock::now();
        calendar += std::chrono::duration<double>(t1 - t0).count();
        withHours += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["calendar_ms"] = calendar / n * 1000;
    state.counters["hours_ms"] = withHours / n * 1000;
    state.counters["ratio"] = calendar > 0 ? withHours / calendar : 0;
    state.counters["readings"] = static_cast<double>(vessel.readings());
    state.SetItemsProcessed(state.iterations() * CountItems(vessel.db));
}
BENCHMARK(BM_StatusWithRunningHours)->Unit(benchmark::kMillisecond)->UseManualTime();

// The Running Hours screen's figures for every counter.
void BM_CounterFigures(benchmark::State &state)
{
    static const HourVessel vessel(3650);
    for (auto _ : state)
        for (const auto &c : vessel.hours.counters)
            benchmark::DoNotOptimize(FiguresOf(c.meter, kToday + 0.4));
    state.SetItemsProcessed(state.iterations() * kCounters);
}
BENCHMARK(BM_CounterFigures)->Unit(benchmark::kMillisecond);

// The log-in's rebuilding of the hours from a journal that holds a year of
// daily readings of every counter as entries.
void BM_HoursFromJournal(benchmark::State &state)
{
    test::ScratchDir scratch{"kbz-bench-hours"};
    const std::string database = (scratch.path() / "hours.kbz").string();
    const std::string identity = "MV HOURS";
    const HourVessel vessel(365);
    {
        std::vector<HistoryEntry> entries;
        for (const auto &c : vessel.hours.counters) {
            HistoryEntry added;
            added.action = HistoryAction::CounterAdded;
            added.counter = c.id;
            added.description = c.meter.name;
            added.dateDone = c.meter.start;
            added.hours = c.meter.startValue;
            added.place = PlaceText(c.place);
            added.enteredAt = c.meter.start;
            entries.push_back(added);
        }
        for (int d = 0; d < 365; ++d)
            for (const auto &c : vessel.hours.counters) {
                HistoryEntry read;
                read.action = HistoryAction::HoursRead;
                read.counter = c.id;
                read.description = c.meter.name;
                read.dateDone = c.meter.readings[static_cast<std::size_t>(d)].day;
                read.hours = c.meter.readings[static_cast<std::size_t>(d)].meter;
                read.enteredAt = *read.dateDone + 0.5;
                entries.push_back(read);
            }
        auto journal = HistoryJournal::Open(HistoryPath(database), identity);
        if (!journal || journal->Append(entries)) {
            state.SkipWithError("cannot write the journal");
            return;
        }
    }
    HistoryOptions reading;
    reading.readOnly = true;
    for (auto _ : state) {
        auto journal = HistoryJournal::Open(HistoryPath(database), identity, reading);
        auto hours = journal->Hours(vessel.db);
        if (!hours || hours->counters.size() != kCounters)
            state.SkipWithError("the hours did not come back");
    }
    state.counters["readings"] = static_cast<double>(vessel.readings());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(vessel.readings()));
}
BENCHMARK(BM_HoursFromJournal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
