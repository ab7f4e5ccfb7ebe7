// The edit screen on the largest database (32,767 items): opening it (the
// deep copy of the working copy, the group lists and the first item list),
// opening it as the user sees it (shown and painted), and "Update database"
// (the commit of the copy into the loaded database).

#include "edit/frmEdit.h"
#include "store/Session.h"
#include "support/Builders.h"
#include "support/TestPlatform.h"

#include <QCoreApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Built once on the first call and shared by all three benchmarks, so making the large database
// never counts toward any timing.
const kbz::VesselDatabase &Large()
{
    static const kbz::VesselDatabase db = kbz::test::MakeLargeDb();
    return db;
}

void BM_EditScreenOpen(benchmark::State &state)
{
    kbz::platform::TestPlatform test;
    const kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    session.db = Large();
    session.FullAccess = true;
    for (auto _ : state) {
        auto screen = std::make_unique<frmEdit>(session, platform);
        // Reading a field of the working copy keeps the compiler from dropping the construction
        // being timed.
        benchmark::DoNotOptimize(screen->workingCopy().TotalItems);
        // Destroying the screen is paused, so only opening is measured.
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
    // Each iteration counts as kMaxTotalItems items, so the report gives items per second.
    state.SetItemsProcessed(state.iterations() * kbz::kMaxTotalItems);
}

void BM_EditScreenOpenShown(benchmark::State &state)
{
    kbz::platform::TestPlatform test;
    const kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    session.db = Large();
    session.FullAccess = true;
    for (auto _ : state) {
        auto screen = std::make_unique<frmEdit>(session, platform);
        screen->show();
        // Pumping events delivers the show and first paint inside the timed part.
        QCoreApplication::processEvents();
        state.PauseTiming();
        screen.reset();
        // Still paused, this drains what the destroyed screen left queued, so none of it is
        // charged to the next iteration.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kbz::kMaxTotalItems);
}

void BM_EditScreenUpdateDatabase(benchmark::State &state)
{
    kbz::platform::TestPlatform test;
    const kbz::platform::Platform platform = test.platform();
    // The commit changes the session, so each iteration builds a fresh session and screen with
    // timing paused.
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<kbz::Session>();
        session->db = Large();
        session->FullAccess = true;
        auto screen = std::make_unique<frmEdit>(*session, platform);
        auto *update = screen->findChild<QPushButton *>(QStringLiteral("Command1"));
        // Queues a Yes for the test platform to give the next message the screen asks, so the
        // click does not wait on a user.
        test.queueAnswer(kbz::platform::MsgAnswer::Yes);
        state.ResumeTiming();
        update->click();
        state.PauseTiming();
        // A commit leaves DatabaseClean false and keeps all 32,767 items.
        if (session->DatabaseClean || session->db.TotalItems != kbz::kMaxTotalItems)
            state.SkipWithError("the commit did not happen");
        screen.reset();
        session.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kbz::kMaxTotalItems);
}

} // namespace

BENCHMARK(BM_EditScreenOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditScreenOpenShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditScreenUpdateDatabase)->Unit(benchmark::kMillisecond);
