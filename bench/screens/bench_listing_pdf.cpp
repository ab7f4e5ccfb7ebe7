// The database listing of the largest database written as a real PDF file,
// text measured and drawn by Qt.

#include "model/Printer.h"
#include "platform/QtPrinters.h"
#include "print/Listing.h"
#include "support/Builders.h"
#include "support/QtScratchDir.h"

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

using namespace kbz;

void BM_ListingToPdf(benchmark::State &state)
{
    const VesselDatabase db = test::MakeLargeDb(static_cast<int>(state.range(0)));
    kbz::test::QtScratchDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("listing.pdf"));
    for (auto _ : state) {
        auto printer = platform::MakePdfPrinter(path, QStringLiteral("Listing"));
        if (PrintListing(*printer, db, {}, DateSerial(2026, 12, 13)))
            state.SkipWithError("the listing failed");
    }
    state.counters["kB"] = static_cast<double>(QFileInfo(path).size()) / 1024.0;
}
BENCHMARK(BM_ListingToPdf)->Arg(311)->Arg(kMaxTotalItems)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
