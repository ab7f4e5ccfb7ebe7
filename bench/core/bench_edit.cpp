// The edit screen's heavy moments on a database at the 32,767-item bound:
// opening (the deep copy), "Update database" (the commit) and a new main
// group at the front (every code of the copy rewritten).

#include "edit/WorkingCopy.h"
#include "support/Builders.h"

#include <benchmark/benchmark.h>

using namespace kbz;

namespace {

const VesselDatabase &Large()
{
    static const VesselDatabase db = test::MakeLargeDb();
    return db;
}

void BM_MakeWorkingCopy(benchmark::State &state)
{
    for (auto _ : state) {
        auto wc = MakeWorkingCopy(Large());
        benchmark::DoNotOptimize(wc);
    }
    state.counters["items"] = CountItems(Large());
}
BENCHMARK(BM_MakeWorkingCopy)->Unit(benchmark::kMillisecond);

void BM_CommitWorkingCopy(benchmark::State &state)
{
    const auto wc = MakeWorkingCopy(Large());
    for (auto _ : state) {
        state.PauseTiming();
        VesselDatabase db = Large(); // a fresh target each time, as the loaded database would be
        state.ResumeTiming();
        CommitWorkingCopy(wc, db);
        benchmark::DoNotOptimize(db);
    }
}
BENCHMARK(BM_CommitWorkingCopy)->Unit(benchmark::kMillisecond);

void BM_InsertMainGroupAtFirst(benchmark::State &state)
{
    const auto source = MakeWorkingCopy(Large()); // 2 main groups, room for more
    for (auto _ : state) {
        state.PauseTiming();
        auto wc = source;
        state.ResumeTiming();
        const auto r = InsertMainGroup(wc, 1);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(wc);
    }
}
BENCHMARK(BM_InsertMainGroupAtFirst)->Unit(benchmark::kMillisecond);

} // namespace
