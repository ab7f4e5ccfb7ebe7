// The database file against the raw cost of moving its bytes: loading beside
// a plain read of the same file, saving (and keeping a confirmed change in
// the run file) beside a plain write and flush of the same bytes (also in
// turns within one benchmark, for their ratio), and the status rules over
// every item of the largest database.

#include "model/StatusRules.h"
#include "store/Companions.h"
#include "store/DatabaseFile.h"
#include "support/Builders.h"
#include "support/ScratchDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace kbz;

// One large database on disk for the whole run, removed at exit.
struct LargeFile {
    LargeFile()
    {
        // A load frees about 11 MB per round (the file's bytes and the model),
        // enough to cross glibc's dynamic trim threshold, while a raw read's
        // 5 MB is not; on a virtual machine where a page fault is costly the
        // comparison would then measure whether the allocator handed the heap
        // back, not the work of either path. Both sides keep their memory.
        // (A real run loads once, and both paths start from fresh memory.)
        if (!std::getenv("KBZ_BENCH_DEFAULT_MALLOC")) {
            ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
            ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
        }
        db = test::MakeLargeDb();
        VesselDatabase copy = db;
        bytes = SerializeDatabase(copy);
        path = (dir / "large.kbz").string();
        if (WriteFileAtomically(path, bytes))
            throw std::runtime_error("cannot write the benchmark file");
    }
    test::ScratchDir scratch{"kbz-bench"};
    const fs::path dir = scratch.path();
    VesselDatabase db;
    std::string bytes;
    std::string path;
};

LargeFile &Large()
{
    static LargeFile file;
    return file;
}

void BM_LoadDatabase(benchmark::State &state)
{
    auto &large = Large();
    for (auto _ : state) {
        auto file = DatabaseFile::Open(large.path);
        if (!file)
            state.SkipWithError("open failed");
        auto header = file->readHeader();
        auto db = file->load(*header);
        if (!db)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(db->TotalItems);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * large.bytes.size()));
}
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parse alone, from bytes already in memory.
void BM_ParseDatabase(benchmark::State &state)
{
    auto &large = Large();
    for (auto _ : state) {
        auto db = ParseDatabase(large.bytes);
        benchmark::DoNotOptimize(db->TotalItems);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * large.bytes.size()));
}
BENCHMARK(BM_ParseDatabase)->Unit(benchmark::kMillisecond);

void BM_RawRead(benchmark::State &state)
{
    auto &large = Large();
    for (auto _ : state) {
        const int fd = ::open(large.path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        ::fstat(fd, &st);
        std::string buffer(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t filled = 0;
        while (filled < buffer.size()) {
            const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
            if (got <= 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * large.bytes.size()));
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveDatabase(benchmark::State &state)
{
    auto &large = Large();
    const auto path = (large.dir / "save.kbz").string();
    if (WriteFileAtomically(path, large.bytes)) {
        state.SkipWithError("cannot write the file to save over");
        return;
    }
    auto file = DatabaseFile::Open(path);
    if (!file) {
        state.SkipWithError("open failed");
        return;
    }
    VesselDatabase db = large.db;
    for (auto _ : state) {
        if (file->save(db))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * large.bytes.size()));
}
BENCHMARK(BM_SaveDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

// The physical floor of a save: the same bytes written once to a file and
// flushed.
void RawWriteAndFlush(const std::string &path, const std::string &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0)
            break;
        done += static_cast<std::size_t>(wrote);
    }
    ::fsync(fd);
    ::close(fd);
}

void BM_RawWriteAndFlush(benchmark::State &state)
{
    auto &large = Large();
    const auto path = (large.dir / "raw.tmp").string();
    for (auto _ : state)
        RawWriteAndFlush(path, large.bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * large.bytes.size()));
}
BENCHMARK(BM_RawWriteAndFlush)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save at exit of the largest database (32,767 items), the previous
// version kept, against a raw write and flush of the same bytes, in turns
// within one run so that both meet the same disk in the same state. The
// time shown is the save's; save_to_raw is the ratio of the two. With the
// argument 1 hard links are refused, so the previous version is copied as
// on a file system without them.
void BM_SaveAgainstRawWriteAndFlush(benchmark::State &state)
{
    auto &large = Large();
    const auto path = (large.dir / "turns.kbz").string();
    const auto rawPath = (large.dir / "turns.raw").string();
    if (WriteFileAtomically(path, large.bytes)) {
        state.SkipWithError("cannot write the file to save over");
        return;
    }
    auto file = DatabaseFile::Open(path);
    if (!file) {
        state.SkipWithError("open failed");
        return;
    }
    IoHooks noLinks;
    noLinks.link = [](const char *, const char *) {
        errno = EPERM;
        return -1;
    };
    const IoHooks *hooks = state.range(0) == 1 ? &noLinks : nullptr;
    VesselDatabase db = large.db;
    using Clock = std::chrono::steady_clock;
    Clock::duration saving{}, raw{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (file->save(db, {}, hooks))
            state.SkipWithError("save failed");
        const auto t1 = Clock::now();
        RawWriteAndFlush(rawPath, large.bytes);
        const auto t2 = Clock::now();
        saving += t1 - t0;
        raw += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double rawSeconds = std::chrono::duration<double>(raw).count();
    if (rawSeconds > 0)
        state.counters["save_to_raw"] = std::chrono::duration<double>(saving).count() / rawSeconds;
    state.counters["raw_ms"] = rawSeconds * 1000 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * large.bytes.size()));
}
BENCHMARK(BM_SaveAgainstRawWriteAndFlush)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

// A confirmed change kept beside the largest database (32,767 items and a
// run's 20 history entries): the run file's atomic replacement against a raw
// write and flush of the same bytes, in turns. keep_to_raw is the ratio;
// the time shown is the keeping's, which the screen waits for.
void BM_KeepRunAgainstRawWriteAndFlush(benchmark::State &state)
{
    auto &large = Large();
    const auto path = (large.dir / "kept.kbz").string();
    const auto rawPath = (large.dir / "kept.raw").string();
    if (WriteFileAtomically(path, large.bytes)) {
        state.SkipWithError("cannot write the database file");
        return;
    }
    Session session;
    auto file = DatabaseFile::Open(path);
    if (!file) {
        state.SkipWithError("open failed");
        return;
    }
    session.file = std::move(*file);
    session.db = large.db;
    session.RunBase = FingerprintOf(path);
    for (int n = 0; n < 20; ++n) {
        HistoryEntry e = HistoryEntryFor(session.db.MainGroups[0].SubGroups[0].Items[0], HistoryAction::MaintenanceDone,
                                         DateSerial(2026, 12, 14));
        e.doneBy = "Chief Engineer";
        session.RunHistory.push_back(e);
    }
    const std::string same = EncodeRun({session.RunBase, 0.0, 1, false, {}}, session.db, session.RunHistory);
    using Clock = std::chrono::steady_clock;
    Clock::duration keeping{}, raw{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (KeepRun(session, DateSerial(2026, 12, 14)))
            state.SkipWithError("keeping failed");
        const auto t1 = Clock::now();
        RawWriteAndFlush(rawPath, same);
        const auto t2 = Clock::now();
        keeping += t1 - t0;
        raw += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double rawSeconds = std::chrono::duration<double>(raw).count();
    if (rawSeconds > 0)
        state.counters["keep_to_raw"] = std::chrono::duration<double>(keeping).count() / rawSeconds;
    state.counters["raw_ms"] = rawSeconds * 1000 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * same.size()));
}
BENCHMARK(BM_KeepRunAgainstRawWriteAndFlush)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_StatusRulesAllItems(benchmark::State &state)
{
    const auto &db = Large().db;
    const Date now = DateTimeSerial(1999, 6, 15, 10, 30, 0);
    for (auto _ : state) {
        int sum = 0;
        ForEachItem(db, [&](const MaintenanceItem &item, int, int, int) {
            sum += ItemStatusCode(item, now) + TreeIcon(item, now);
        });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * CountItems(db));
}
BENCHMARK(BM_StatusRulesAllItems)->Unit(benchmark::kMillisecond);

} // namespace
