// Query A and query B over the largest database TotalItems allows (32,767
// items): the query screen's search, from the Search button to the result
// screen on the display (progress text, event pumping, both lists filled),
// beside the engine alone; the screen should stay within twice the engine.
// And a printout of 32,767 rows to a PDF file, through the result screen's
// "Print list" and through the core layout alone.

#include "model/Printer.h"
#include "platform/QtPlatform.h"
#include "platform/QtPrinters.h"
#include "query/QueryA.h"
#include "query/QueryB.h"
#include "query/ResultPrintout.h"
#include "query/frmQuery1.h"
#include "query/frmQuery2.h"
#include "query/frmResult2.h"
#include "store/Session.h"
#include "support/Builders.h"
#include "support/QtScratchDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

// 17 July 1998, the day the large database's dates are arranged around.
const kbz::Date kNow = kbz::DateTimeSerial(1998, 7, 17, 14, 32, 0);

class FixedClock final : public kbz::platform::Clock {
public:
    explicit FixedClock(kbz::Date now) : now_(now) {}
    kbz::Date now() override { return now_; }

private:
    kbz::Date now_;
};

const kbz::VesselDatabase &LargeDb()
{
    static const kbz::VesselDatabase db = kbz::test::MakeLargeDb();
    return db;
}

// The real platform (event pump, printers), on a fixed clock.
struct BenchPlatform {
    kbz::test::QtScratchDir pdfDir;
    kbz::platform::QtPlatform qt{QDir::tempPath(), QString(), QString()};
    FixedClock clock{kNow};
    kbz::platform::QtPrinters printers{&clock};
    kbz::platform::Platform platform;
    BenchPlatform()
    {
        platform = qt.platform();
        platform.clock = &clock;
        printers.setPdfDirectory(pdfDir.path());
        platform.printers = &printers;
    }
    void removePdfs() const
    {
        QDir dir(pdfDir.path());
        for (const QString &name : dir.entryList(QDir::Files))
            dir.remove(name);
    }
};

// Closes the result screen as soon as it is on the display.
void CloseResultWhenShown(QWidget *queryScreen)
{
    QTimer::singleShot(0, [queryScreen] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w != queryScreen && w->isVisible()) {
            static_cast<QDialog *>(w)->accept();
            return;
        }
        CloseResultWhenShown(queryScreen);
    });
}

// The searches: query A with the screen's defaults plus overdue maintenance
// and surveys (about 28,000 rows), query B over ten years (every item).
kbz::QueryAParams SearchA()
{
    kbz::QueryAParams p;
    p.MaintenanceOverdue = true;
    p.SurveyOverdue = true;
    return p;
}

void BM_EngineQueryA(benchmark::State &st)
{
    kbz::QueryState state;
    for (auto _ : st) {
        kbz::RunQueryA(LargeDb(), SearchA(), kNow, state, [](int, int) {});
        benchmark::DoNotOptimize(state.Rows.data());
    }
    st.counters["rows"] = static_cast<double>(state.Rows.size());
}

void BM_ScreenQueryA(benchmark::State &st)
{
    BenchPlatform bp;
    kbz::Session session;
    session.db = LargeDb();
    frmQuery1 screen(session, bp.platform);
    screen.show();
    screen.findChild<QCheckBox *>(QStringLiteral("Check3"))->click();
    screen.findChild<QCheckBox *>(QStringLiteral("Check4"))->click();
    auto *search = screen.findChild<QPushButton *>(QStringLiteral("Command1"));
    QApplication::processEvents();
    for (auto _ : st) {
        CloseResultWhenShown(&screen);
        search->click();
    }
    st.counters["rows"] = static_cast<double>(session.query.Rows.size());
}

kbz::QueryBParams SearchB()
{
    kbz::QueryBParams p;
    p.From = kbz::DateSerial(1990, 1, 1);
    p.To = kbz::DateSerial(2000, 12, 31);
    return p;
}

void BM_EngineQueryB(benchmark::State &st)
{
    kbz::QueryState state;
    for (auto _ : st) {
        kbz::RunQueryB(LargeDb(), SearchB(), state, [](int, int) {});
        benchmark::DoNotOptimize(state.Rows.data());
    }
    st.counters["rows"] = static_cast<double>(state.Rows.size());
}

void BM_ScreenQueryB(benchmark::State &st)
{
    BenchPlatform bp;
    kbz::Session session;
    session.db = LargeDb();
    frmQuery2 screen(session, bp.platform);
    screen.show();
    // 1 January 1990 to 31 December 2000, as SearchB().
    for (int i = 0; i < 2; ++i) {
        const QString index = QStringLiteral("(%1)").arg(i);
        screen.findChild<QLineEdit *>(QStringLiteral("lblD") + index)
            ->setText(i == 0 ? QStringLiteral("1") : QStringLiteral("31"));
        screen.findChild<QComboBox *>(QStringLiteral("Mnth") + index)->setCurrentIndex(i == 0 ? 0 : 11);
        screen.findChild<QLineEdit *>(QStringLiteral("lblY") + index)
            ->setText(i == 0 ? QStringLiteral("1990") : QStringLiteral("2000"));
    }
    auto *search = screen.findChild<QPushButton *>(QStringLiteral("Command1"));
    QApplication::processEvents();
    for (auto _ : st) {
        CloseResultWhenShown(&screen);
        search->click();
    }
    st.counters["rows"] = static_cast<double>(session.query.Rows.size());
}

// 32,767 rows of the widest kind: every item listed, headings aside.
void FillPrintState(kbz::QueryState &state)
{
    kbz::RunQueryB(LargeDb(), SearchB(), state);
    state.Rows.resize(kbz::kMaxTotalItems,
                      kbz::ResultRow{std::string(8, ' ') + std::string(60, 'X'), "Lm : 01/07/1998  Ls : 20/06/1998"});
}

void BM_CorePrintoutToPdf_32767Rows(benchmark::State &st)
{
    BenchPlatform bp;
    kbz::QueryState state;
    FillPrintState(state);
    int kib = 0;
    for (auto _ : st) {
        auto printer = kbz::platform::MakePdfPrinter(QDir(bp.pdfDir.path()).filePath(QStringLiteral("b.pdf")),
                                                     QStringLiteral("Query B"));
        if (const auto error = kbz::PrintQueryBResults(*printer, state, "LARGE TEST VESSEL", kNow))
            st.SkipWithError(error->c_str());
        printer.reset();
        st.PauseTiming();
        kib = static_cast<int>(QFileInfo(QDir(bp.pdfDir.path()).filePath(QStringLiteral("b.pdf"))).size() / 1024);
        bp.removePdfs();
        st.ResumeTiming();
    }
    st.counters["pdf_kib"] = kib;
}

void BM_ScreenPrintoutToPdf_32767Rows(benchmark::State &st)
{
    BenchPlatform bp;
    kbz::Session session;
    session.db = LargeDb();
    FillPrintState(session.query);
    frmResult2 result(session, bp.platform);
    result.FillLists();
    result.show();
    auto *print = result.findChild<QPushButton *>(QStringLiteral("Command2"));
    QApplication::processEvents();
    for (auto _ : st) {
        print->click();
        st.PauseTiming();
        bp.removePdfs();
        st.ResumeTiming();
    }
    st.counters["rows"] = static_cast<double>(session.query.Rows.size());
}

} // namespace

BENCHMARK(BM_EngineQueryA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenQueryA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineQueryB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenQueryB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorePrintoutToPdf_32767Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenPrintoutToPdf_32767Rows)->Unit(benchmark::kMillisecond);
