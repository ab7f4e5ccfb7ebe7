// The History screen over 40 entries whose remarks are 2 MB each (a journal
// written by another program may hold such texts): made, filled and shown to
// its first paint, beside a bare dialog of the same size shown the same way
// (the floor), and beside the bare reading of the same rows from the journal,
// which the screen cannot do without. A row lays out only the start of a long
// text, so the screen costs little more than reading it.

#include "browse/HistoryList.h"
#include "browse/frmHistory.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "store/Session.h"
#include "support/ScratchDir.h"
#include "support/TestPlatform.h"

#include <QCoreApplication>
#include <QDialog>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 40;
constexpr std::size_t kRemarkBytes = 2'000'000;
constexpr const char *kCode = "E-A01-001";

// "ratio": the screen over a bare dialog of its size, each made and shown to
// its first paint, in turns.
void BM_HistoryScreenLongRemarks(benchmark::State &state)
{
    kbz::test::ScratchDir dir("kbz-bench-history");
    const std::string database = (dir.path() / "ship.kbz").string();
    const std::string identity = kbz::VesselIdentity("MV LONG TEXTS", database);
    {
        std::string remark;
        while (remark.size() < kRemarkBytes)
            remark += "Bearing checked and found in order, clearance within the maker's limits. ";
        std::vector<kbz::HistoryEntry> entries;
        for (int n = 0; n < kEntries; ++n) {
            kbz::HistoryEntry e;
            e.code = kCode;
            e.description = "MAIN ENGINE";
            e.dateDone = kbz::DateSerial(2024, 1, 1) + n;
            e.enteredAt = *e.dateDone + 0.5;
            e.remark = remark;
            e.doneBy = "J. Smith";
            e.systemUser = "chief";
            entries.push_back(std::move(e));
        }
        auto journal = kbz::HistoryJournal::Open(kbz::HistoryPath(database), identity);
        if (!journal || journal->Append(entries)) {
            state.SkipWithError("the journal could not be written");
            return;
        }
    }
    kbz::HistoryReader reader;
    reader.open(database, identity);

    kbz::platform::TestPlatform test;
    const kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    using Clock = std::chrono::steady_clock;
    double screen = 0, bare = 0, read = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        QSize size;
        const auto t0 = Clock::now();
        {
            frmHistory form(session, platform, reader, {kCode}, "MAIN ENGINE");
            form.show();
            QCoreApplication::processEvents();
            size = form.size();
            rows = form.rows().size();
        }
        const auto t1 = Clock::now();
        {
            QDialog plain;
            plain.resize(size);
            plain.show();
            QCoreApplication::processEvents();
        }
        const auto t2 = Clock::now();
        {
            const auto listing = reader.rowsFor({kCode}, {});
            benchmark::DoNotOptimize(listing.rows.data());
        }
        const auto t3 = Clock::now();
        screen += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
        read += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (rows != static_cast<std::size_t>(kEntries))
        state.SkipWithError("the screen did not list every entry");
    const auto n = static_cast<double>(state.iterations());
    state.counters["screen_ms"] = screen / n * 1000;
    state.counters["bare_dialog_ms"] = bare / n * 1000;
    state.counters["journal_read_ms"] = read / n * 1000;
    state.counters["ratio"] = bare > 0 ? screen / bare : 0;
    state.counters["ratio_to_read"] = read > 0 ? screen / read : 0;
}
BENCHMARK(BM_HistoryScreenLongRemarks)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
