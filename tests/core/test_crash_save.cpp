// A save killed at a random moment (the power failing, the program killed):
// the database file must then hold exactly the old database or exactly the
// new one, and nothing left beside it may pass for a database.
//
// A child process saves a large database over a file holding an old one and
// is killed with SIGKILL after a random delay within the time a save takes.
// The seed is printed with any failure; KBZ_CRASH_SEED=N repeats a run.

#include "store/DatabaseFile.h"
#include "support/Builders.h"
#include "support/Files.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kbz;
using namespace kbz::test;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

unsigned Seed()
{
    if (const char *s = std::getenv("KBZ_CRASH_SEED"))
        return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return std::random_device{}();
}

bool EndsWith(const std::string &s, const std::string &end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

} // namespace

TEST(CrashSave, AKilledSaveLeavesTheOldOrTheNewDatabaseWhole)
{
    const unsigned seed = Seed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (repeat with KBZ_CRASH_SEED=" + std::to_string(seed) + ")");
    std::mt19937 rng(seed);

    const kbz::test::ScratchDir scratch("kbz-crash");
    const fs::path dir = scratch.path();
    const fs::path path = dir / "ship.kbz";

    VesselDatabase oldDb = MakeLargeDb(2000);
    oldDb.ProjectName = "MV OLD";
    const VesselDatabase newDb = MakeLargeDb(25000);
    const std::string oldBytes = SerializeDatabase(oldDb);
    VesselDatabase copy = newDb;
    const std::string newBytes = SerializeDatabase(copy);
    // The model each child saves: made once here, because copying it in the
    // child would take longer than the save itself.
    VesselDatabase childDb = newDb;
    ASSERT_NE(oldBytes, newBytes);

    // The time a whole save takes here, for the range of the kill's delay.
    WriteFile(path, oldBytes);
    Clock::duration saveTime{};
    {
        auto file = DatabaseFile::Open(path.string());
        ASSERT_TRUE(file.ok()) << file.error().detail;
        VesselDatabase db = newDb;
        const auto start = Clock::now();
        ASSERT_EQ(file->save(db), std::nullopt);
        saveTime = Clock::now() - start;
    }
    const auto saveMicros = std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count();
    std::uniform_int_distribution<long> delay(0, std::max<long>(saveMicros, 1));

    // A hundred kills, fewer if saves are slow (a sanitizer build, a busy
    // machine), so that the test stays well under a minute.
    const auto budget = std::chrono::seconds(25);
    const auto began = Clock::now();
    int iterations = 0, sawOld = 0, sawNew = 0, leftovers = 0;
    for (; iterations < 100 && Clock::now() - began < budget; ++iterations) {
        SCOPED_TRACE("iteration " + std::to_string(iterations));
        for (const auto &e : fs::directory_iterator(dir))
            fs::remove(e.path());
        WriteFile(path, oldBytes);

        // The child says when its save begins, so that the delay counts from
        // there and not from the fork.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0) << std::strerror(errno);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0) << std::strerror(errno);
        if (pid == 0) {
            ::close(ready[0]);
            auto file = DatabaseFile::Open(path.string());
            if (!file)
                ::_exit(2);
            const char go = 1;
            if (::write(ready[1], &go, 1) != 1)
                ::_exit(4);
            ::_exit(file->save(childDb) ? 3 : 0);
        }
        ::close(ready[1]);
        char go = 0;
        const bool started = ::read(ready[0], &go, 1) == 1;
        ::close(ready[0]);
        if (started)
            std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Killed, or done with its save before the signal came.
        ASSERT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "the child ended with status " << status;

        const std::string now = ReadFile(path);
        const bool isOld = now == oldBytes;
        const bool isNew = now == newBytes;
        ASSERT_TRUE(isOld || isNew) << "the file holds " << now.size() << " bytes, neither database";
        auto loaded = ParseDatabase(now);
        ASSERT_TRUE(loaded.ok()) << loaded.error().detail;
        EXPECT_EQ(*loaded, isOld ? oldDb : newDb);
        (isOld ? sawOld : sawNew)++;

        // Beside it at most a copy of the old file kept by the save, and the
        // hidden, unfinished new files of a killed save: never a name the
        // vessel list would offer.
        for (const auto &e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name == "ship.kbz")
                continue;
            if (name == "ship.kbz.bak") {
                EXPECT_EQ(ReadFile(e.path()), oldBytes) << "the kept copy is not the old file";
                continue;
            }
            EXPECT_EQ(name[0], '.') << name;
            EXPECT_FALSE(EndsWith(name, ".kbz")) << name;
            ++leftovers;
        }
    }
    std::printf("[ crash    ] seed %u, save %lld us: %d kills, %d old, %d new, %d unfinished files left\n", seed,
                static_cast<long long>(saveMicros), iterations, sawOld, sawNew, leftovers);

    // A leftover unfinished file does not stand in the way of the next save.
    WriteFile(dir / ".ship.kbz.tmpLEFTOV", newBytes.substr(0, 5000));
    WriteFile(path, oldBytes);
    {
        auto file = DatabaseFile::Open(path.string());
        ASSERT_TRUE(file.ok());
        VesselDatabase db = newDb;
        ASSERT_EQ(file->save(db), std::nullopt);
    }
    EXPECT_EQ(ReadFile(path), newBytes);
}
