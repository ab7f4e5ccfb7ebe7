// The Running Hours screen with 100 counters and ten years of their daily
// readings: made, filled and shown to its first paint (target: 100 ms),
// beside a bare dialog of the same size shown the same way (the floor).

#include "hours/frmHours.h"
#include "model/VesselHours.h"
#include "store/Session.h"
#include "support/Builders.h"
#include "support/TestPlatform.h"

#include <QCoreApplication>
#include <QDialog>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kCounters = 100;
constexpr int kDays = 3650;
const kbz::Date kToday = kbz::DateSerial(2026, 12, 14);

kbz::VesselHours TenYears()
{
    kbz::VesselHours hours;
    for (int c = 0; c < kCounters; ++c) {
        kbz::Counter counter;
        counter.id = c + 1;
        counter.meter.name = "COUNTER " + std::to_string(c + 1);
        counter.meter.start = kToday - kDays;
        counter.meter.startValue = 100.0 * c;
        counter.place = {1, 0, 0};
        // Every tenth counter last read a fortnight ago: stale.
        const int last = c % 10 == 0 ? kDays - 14 : kDays;
        for (int d = 1; d <= last; ++d)
            counter.meter.readings.push_back({counter.meter.start + d, counter.meter.startValue + (4.0 + c % 20) * d});
        hours.counters.push_back(std::move(counter));
    }
    hours.nextCounter = kCounters + 1;
    return hours;
}

// "ratio": the screen over a bare dialog of its size, each made and shown
// to its first paint, in turns.
void BM_RunningHoursScreenOpen(benchmark::State &state)
{
    kbz::platform::TestPlatform test;
    test.setNow(kToday + 0.4);
    const kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    session.db = kbz::test::MakeItemsDb("MV HOURS", 12);
    session.Hours = TenYears();
    session.FullAccess = true;
    using Clock = std::chrono::steady_clock;
    double screen = 0, bare = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            frmHours form(session, platform);
            form.show();
            QCoreApplication::processEvents();
        }
        const auto t1 = Clock::now();
        {
            QDialog plain;
            plain.resize(900, 500);
            plain.show();
            QCoreApplication::processEvents();
        }
        const auto t2 = Clock::now();
        screen += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["screen_ms"] = screen / n * 1000;
    state.counters["bare_dialog_ms"] = bare / n * 1000;
    state.counters["ratio"] = bare > 0 ? screen / bare : 0;
}
BENCHMARK(BM_RunningHoursScreenOpen)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
