// The database listing of the largest database through the recording
// printer, and the backup and restore of that database beside the core save
// and load that move the same bytes.

#include "backup/Backup.h"
#include "print/Listing.h"
#include "store/DatabaseFile.h"
#include "support/Builders.h"
#include "support/RecordingPrinter.h"
#include "support/ScratchDir.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <malloc.h>

namespace {

namespace fs = std::filesystem;
using namespace kbz;

struct Floppy {
    Floppy()
    {
        // Both sides of each comparison keep their memory, so the figures
        // compare the work and not whether glibc handed the heap back.
        if (!std::getenv("KBZ_BENCH_DEFAULT_MALLOC")) {
            ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
            ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
        }
        db = test::MakeLargeDb();
        database = (dir / "large.kbz").string();
        backup = BackupPath((dir / "floppy").string(), "large.kbz");
        fs::create_directory(dir / "floppy");
        VesselDatabase copy = db;
        if (WriteFileAtomically(database, SerializeDatabase(copy)) || SaveToFloppy(db, backup))
            throw std::runtime_error("cannot write the benchmark files");
    }
    test::ScratchDir scratch{"kbz-bench-floppy"};
    const fs::path dir = scratch.path();
    VesselDatabase db;
    std::string database;
    std::string backup;
};

Floppy &Large()
{
    static Floppy floppy;
    return floppy;
}

void BM_ListingOfTheLargestDatabase(benchmark::State &state)
{
    const VesselDatabase &db = Large().db;
    int visited = 0;
    for (auto _ : state) {
        RecordingPrinter printer;
        const auto error =
            PrintListing(printer, db, {}, DateSerial(2026, 12, 13), {}, [&](int n, int) { visited = n; });
        if (error)
            state.SkipWithError("the listing failed");
        benchmark::DoNotOptimize(printer.events().size());
    }
    state.counters["items"] = visited;
}
BENCHMARK(BM_ListingOfTheLargestDatabase)->Unit(benchmark::kMillisecond);

void BM_BackupSaveToFloppy(benchmark::State &state)
{
    auto &large = Large();
    for (auto _ : state)
        if (SaveToFloppy(large.db, large.backup))
            state.SkipWithError("backup failed");
}
BENCHMARK(BM_BackupSaveToFloppy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save at exit of the same database: an open, locked file replaced whole.
void BM_BackupBesideCoreSave(benchmark::State &state)
{
    auto &large = Large();
    auto file = DatabaseFile::Open(large.database);
    if (!file) {
        state.SkipWithError("open failed");
        return;
    }
    VesselDatabase db = large.db;
    for (auto _ : state)
        if (file->save(db))
            state.SkipWithError("save failed");
}
BENCHMARK(BM_BackupBesideCoreSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BackupRestore(benchmark::State &state)
{
    auto &large = Large();
    VesselDatabase db;
    for (auto _ : state) {
        if (Restore(db, large.backup))
            state.SkipWithError("restore failed");
        benchmark::DoNotOptimize(db.TotalItems);
    }
}
BENCHMARK(BM_BackupRestore)->Unit(benchmark::kMillisecond)->UseRealTime();

// The loader of the same bytes: the log-in read and LoadData.
void BM_BackupBesideCoreLoad(benchmark::State &state)
{
    auto &large = Large();
    for (auto _ : state) {
        auto file = DatabaseFile::Open(large.database);
        if (!file) {
            state.SkipWithError("open failed");
            break;
        }
        auto header = file->readHeader();
        auto db = file->load(*header);
        if (!db)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(db->TotalItems);
    }
}
BENCHMARK(BM_BackupBesideCoreLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
