// The browse screen on the largest database (32,767 items): building the
// tree, showing one item's details, Open all, Close all, and a Find that
// matches nothing (the whole tree searched, through the dialog, up to the
// "not found" message). Targets: the build under 100 ms, the full find under
// 50 ms.

#include "browse/BrowseTree.h"
#include "browse/Find.h"
#include "browse/frmBrowse.h"
#include "store/Session.h"
#include "support/Builders.h"
#include "support/TestPlatform.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const kbz::VesselDatabase &Large()
{
    static const kbz::VesselDatabase db = kbz::test::MakeLargeDb();
    return db;
}

// A shown browse screen with its tree built, on its own platform double.
struct Fixture {
    Fixture()
    {
        session.db = Large();
        session.FullAccess = true;
        screen = std::make_unique<frmBrowse>(session, platform);
        screen->show();
        screen->FillTree();
        QCoreApplication::processEvents();
        tree = screen->findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    }
    QPushButton *button(const char *name) const { return screen->findChild<QPushButton *>(QString::fromLatin1(name)); }

    kbz::platform::TestPlatform test;
    kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    std::unique_ptr<frmBrowse> screen;
    QTreeWidget *tree = nullptr;
};

void BM_BrowseTreeNodes(benchmark::State &state)
{
    const kbz::Date now = kbz::DateTimeSerial(1998, 7, 17, 14, 32, 0);
    for (auto _ : state) {
        auto nodes = kbz::BuildBrowseTree(Large(), now);
        benchmark::DoNotOptimize(nodes.data());
    }
    state.SetItemsProcessed(state.iterations() * kbz::kMaxTotalItems);
}

void BM_BrowseTreeBuild(benchmark::State &state)
{
    kbz::platform::TestPlatform test;
    const kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    session.db = Large();
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = std::make_unique<frmBrowse>(session, platform);
        screen->show();
        state.ResumeTiming();
        screen->FillTree();
        QCoreApplication::processEvents(); // the first paint of the built tree
        state.PauseTiming();
        if (!screen->TreeReady())
            state.SkipWithError("the tree was not built");
        screen.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kbz::kMaxTotalItems);
}

void BM_BrowseItemDetails(benchmark::State &state)
{
    Fixture f;
    QTreeWidgetItem *first = f.tree->topLevelItem(0)->child(0)->child(0)->child(0);
    QTreeWidgetItem *second = f.tree->topLevelItem(0)->child(0)->child(0)->child(1);
    bool flip = false;
    for (auto _ : state) {
        f.tree->setCurrentItem(flip ? first : second); // the details shown through the selection
        flip = !flip;
    }
    if (f.session.CurItem == 0)
        state.SkipWithError("no item was shown");
}

void BM_BrowseOpenAll(benchmark::State &state)
{
    Fixture f;
    QPushButton *openAll = f.button("Command6");
    QPushButton *closeAll = f.button("Command7");
    for (auto _ : state) {
        openAll->click();
        QCoreApplication::processEvents();
        state.PauseTiming();
        closeAll->click();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kbz::kMaxTotalItems);
}

void BM_BrowseCloseAll(benchmark::State &state)
{
    Fixture f;
    QPushButton *openAll = f.button("Command6");
    QPushButton *closeAll = f.button("Command7");
    for (auto _ : state) {
        state.PauseTiming();
        openAll->click();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        closeAll->click();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kbz::kMaxTotalItems);
}

// "Find" with a text that occurs nowhere: the dialog, the search over every
// node, and the "not found" message (answered at once by the double).
void BM_BrowseFindNothing(benchmark::State &state)
{
    Fixture f;
    QPushButton *find = f.button("Command3");
    for (auto _ : state) {
        QTimer::singleShot(0, [] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            dialog->findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("no such equipment"));
            dialog->findChild<QCheckBox *>(QStringLiteral("Check2"))->setChecked(true);
            dialog->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        });
        find->click();
    }
    if (f.test.messages().size() != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("the search did not end in its message");
    state.SetItemsProcessed(state.iterations() * kbz::kMaxTotalItems);
}

// The search alone, over the same nodes.
void BM_BrowseFindPass(benchmark::State &state)
{
    const auto nodes = kbz::BuildBrowseTree(Large(), kbz::DateTimeSerial(1998, 7, 17, 14, 32, 0));
    for (auto _ : state) {
        kbz::FindState find{"no such equipment", false, true, true, 1};
        benchmark::DoNotOptimize(kbz::FindFrom(nodes, 1, find));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(nodes.size()));
}

} // namespace

BENCHMARK(BM_BrowseTreeNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowseTreeBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowseItemDetails)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowseOpenAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowseCloseAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowseFindNothing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowseFindPass)->Unit(benchmark::kMillisecond);
