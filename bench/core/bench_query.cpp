// Query A and query B over the largest database TotalItems allows, and the
// layout of a result printout of that size on the recording printer.

#include "query/QueryA.h"
#include "query/QueryB.h"
#include "query/ResultPrintout.h"
#include "support/Builders.h"
#include "support/RecordingPrinter.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kbz;

// A fixed moment makes every run's due and overdue results the same.
const Date kNow = DateTimeSerial(1998, 7, 17, 14, 32, 0);

const VesselDatabase &LargeDb()
{
    // A static local is built on the first call and shared by all four benchmarks.
    static const VesselDatabase db = test::MakeLargeDb();
    return db;
}

void BM_QueryA_DefaultScreen(benchmark::State &st)
{
    // The state is reused across iterations, so the counters after the loop show the last run's
    // result.
    QueryState state;
    int visited = 0;
    for (auto _ : st) {
        // The callback keeps the last count passed to it, which is reported as visited.
        RunQueryA(LargeDb(), QueryAParams{}, kNow, state, [&](int k, int) { visited = k; });
        benchmark::DoNotOptimize(state.Rows.data());
    }
    st.counters["matches"] = state.MatchCount;
    st.counters["visited"] = visited;
}
BENCHMARK(BM_QueryA_DefaultScreen)->Unit(benchmark::kMillisecond);

void BM_QueryA_EverythingOverdue(benchmark::State &st)
{
    QueryAParams p;
    // Only the two overdue tests are on. Together with the 2010 date, this measures the case where
    // most items can match.
    p.SurveyDue = p.MaintenanceDue = false;
    p.MaintenanceOverdue = p.SurveyOverdue = true;
    QueryState state;
    for (auto _ : st) {
        RunQueryA(LargeDb(), p, DateSerial(2010, 1, 1), state);
        benchmark::DoNotOptimize(state.Rows.data());
    }
    st.counters["matches"] = state.MatchCount;
}
BENCHMARK(BM_QueryA_EverythingOverdue)->Unit(benchmark::kMillisecond);

void BM_QueryB_FiveYears(benchmark::State &st)
{
    QueryBParams p;
    p.From = DateSerial(1995, 1, 1);
    p.To = DateSerial(2000, 12, 31);
    QueryState state;
    for (auto _ : st) {
        RunQueryB(LargeDb(), p, state);
        benchmark::DoNotOptimize(state.Rows.data());
    }
    st.counters["matches"] = state.MatchCount;
}
BENCHMARK(BM_QueryB_FiveYears)->Unit(benchmark::kMillisecond);

void BM_PrintoutLayout_32767Rows(benchmark::State &st)
{
    QueryBParams p;
    p.From = DateSerial(1990, 1, 1);
    p.To = DateSerial(2010, 1, 1);
    QueryState state;
    RunQueryB(LargeDb(), p, state);
    // One row per item, headings aside, is what a printout of the whole
    // database can reach.
    state.Rows.resize(kMaxTotalItems, ResultRow{std::string(68, 'x'), "Lm : 01/07/1998  Ls : 20/06/1998"});
    RecordingPrinter printer;
    for (auto _ : st) {
        const auto error = PrintQueryBResults(printer, state, "LARGE TEST VESSEL", kNow);
        benchmark::DoNotOptimize(error);
    }
    st.counters["rows"] = static_cast<double>(state.Rows.size());
    st.counters["pages"] = printer.pageCount();
}
BENCHMARK(BM_PrintoutLayout_32767Rows)->Unit(benchmark::kMillisecond);

} // namespace
