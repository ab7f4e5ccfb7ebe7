// The database file against the raw cost of moving its bytes: loading beside
// a plain read of the same file, saving beside a plain write and flush of the
// same bytes, and the status rules over every item of the largest database.

#include "model/DatabaseFile.h"
#include "model/StatusRules.h"
#include "support/Builders.h"

#include <benchmark/benchmark.h>

#include <cerrno>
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
        std::string tmpl = (fs::temp_directory_path() / "kbz-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        dir = tmpl;
        db = test::MakeLargeDb();
        VesselDatabase copy = db;
        bytes = SerializeDatabase(copy);
        path = (dir / "large.kbz").string();
        if (WriteFileAtomically(path, bytes))
            throw std::runtime_error("cannot write the benchmark file");
    }
    ~LargeFile()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    fs::path dir;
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

void BM_RawWriteAndFlush(benchmark::State &state)
{
    auto &large = Large();
    const auto path = (large.dir / "raw.tmp").string();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::size_t done = 0;
        while (done < large.bytes.size()) {
            const ssize_t wrote = ::write(fd, large.bytes.data() + done, large.bytes.size() - done);
            if (wrote <= 0)
                break;
            done += static_cast<std::size_t>(wrote);
        }
        ::fsync(fd);
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * large.bytes.size()));
}
BENCHMARK(BM_RawWriteAndFlush)->Unit(benchmark::kMillisecond)->UseRealTime();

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
