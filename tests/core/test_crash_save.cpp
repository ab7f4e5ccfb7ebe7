// A save killed at a random moment (the power failing, the program killed):
// the database file must then hold exactly the old database or exactly the
// new one, and nothing left beside it may pass for a database.
//
// A child process saves a large database over a file holding an old one and
// is killed with SIGKILL after a random delay within the time a save takes.
// The seed is printed with any failure; KBZ_CRASH_SEED=N repeats a run.

#include "store/Companions.h"
#include "store/DatabaseFile.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "support/Builders.h"
#include "support/Files.h"
#include "support/HistoryBuilders.h"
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
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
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

// --- the save at exit, killed at each of its steps -------------------------

namespace {

// The save's own calls, counted; the one numbered `at` is where the process
// is killed: instead of the call, or just after it.
IoHooks KillingAt(int at, bool after, int &count)
{
    auto step = [at, after, &count](auto call) {
        const bool here = ++count == at;
        if (here && !after)
            ::kill(::getpid(), SIGKILL);
        const auto result = call();
        if (here && after)
            ::kill(::getpid(), SIGKILL);
        return result;
    };
    IoHooks h;
    h.open = [step](const char *p, int f, int m) { return step([&] { return ::open(p, f, m); }); };
    h.write = [step](int fd, const char *d, std::size_t n) {
        return step([&] { return static_cast<long>(::write(fd, d, n)); });
    };
    h.fsync = [step](int fd) { return step([&] { return ::fsync(fd); }); };
    h.rename = [step](const char *a, const char *b) { return step([&] { return ::rename(a, b); }); };
    h.link = [step](const char *a, const char *b) { return step([&] { return ::link(a, b); }); };
    return h;
}

} // namespace

// The run changes the database and records a job, keeps the run file, and is
// killed at one step of the save at exit; then comes the next full-access
// log-in. Either the save had not happened (the database file is the old
// one, and the run can be taken back whole) or it had (the new one, the
// job in the journal once, and no run file left to be called changes that
// "cannot be applied"); no hidden file of the save is left, whatever the
// step. The last case is a kill after the journal's commit, just before the
// run file goes.
TEST(CrashSave, AKillAtEachStepOfTheSaveAtExitLeavesTheNextLogInTheTruth)
{
    const kbz::test::ScratchDir scratch("kbz-crash-exit");
    const fs::path dir = scratch.path();
    const std::string path = (dir / "ship.kbz").string();
    const Date now = DateTimeSerial(2024, 5, 2, 9, 30, 15);
    VesselDatabase oldDb = MakeLargeDb(300);
    oldDb.ProjectName = "MV SHIP";
    VesselDatabase newDb = MakeLargeDb(400);
    newDb.ProjectName = "MV SHIP";
    VesselDatabase copy = oldDb;
    const std::string oldBytes = SerializeDatabase(copy);
    copy = newDb;
    const std::string newBytes = SerializeDatabase(copy);
    const HistoryEntryMaker Entry{"chief", "J. Smith"};
    const HistoryEntry job = Entry("A0101001", HistoryAction::MaintenanceDone, "this run");
    const std::string identity = VesselIdentity(oldDb, path);

    struct Kill {
        int at; // 0: the save runs to its end
        bool after;
        bool runFileBack; // the run file is put back after the save
    };
    std::vector<Kill> kills;
    for (const bool after : {false, true})
        for (int at = 1; at <= 40; ++at)
            kills.push_back({at, after, false});
    kills.push_back({0, false, true});

    int killed = 0;
    bool lastStepSeen[2] = {false, false};
    for (const auto &k : kills) {
        if (k.at > 0 && lastStepSeen[k.after])
            continue;
        SCOPED_TRACE("killed " + std::string(k.after ? "after" : "before") + " step " + std::to_string(k.at) +
                     (k.runFileBack ? ", the run file put back" : ""));
        for (const auto &e : fs::directory_iterator(dir))
            fs::remove(e.path());
        WriteFile(path, oldBytes);
        {
            auto journal = HistoryJournal::Open(HistoryPath(path), identity);
            ASSERT_TRUE(journal.ok());
            std::vector<HistoryEntry> earlier{Entry("A0101001", HistoryAction::SurveyDone, "earlier")};
            ASSERT_FALSE(journal->Append(earlier));
        }

        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0) << std::strerror(errno);
        if (pid == 0) {
            Session run;
            auto file = DatabaseFile::Open(path);
            if (!file)
                ::_exit(2);
            run.file = std::move(*file);
            run.db = oldDb;
            run.FullAccess = true;
            StartRun(run, now);
            run.db = newDb;
            run.RunHistory = {job};
            if (KeepRun(run, now))
                ::_exit(3);
            const std::string runBytes = ReadFile(RunPath(path));
            int count = 0;
            const IoHooks hooks = KillingAt(k.at, k.after, count);
            if (SaveRun(run, now, {}, k.at > 0 ? &hooks : nullptr).error)
                ::_exit(4);
            if (k.runFileBack)
                WriteFile(RunPath(path), runBytes);
            // Every step done without a kill: there is no step k.at.
            ::_exit(k.at > count ? 10 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 10) {
            lastStepSeen[k.after] = true;
            continue;
        }
        ASSERT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "the child ended with status " << status;
        killed += WIFSIGNALED(status) ? 1 : 0;

        // The next log-in, with full access.
        const std::string bytes = ReadFile(path);
        const bool saved = bytes == newBytes;
        ASSERT_TRUE(saved || bytes == oldBytes) << "the database file is neither the old nor the new one";
        Session next;
        auto file = DatabaseFile::Open(path);
        ASSERT_TRUE(file.ok());
        next.file = std::move(*file);
        next.db = *ParseDatabase(bytes);
        next.FullAccess = true;
        const HistoryOutcome outcome = StartRun(next, now);
        EXPECT_TRUE(outcome.message.empty() ||
                    outcome.message == "1 maintenance history entries saved with the database in an earlier "
                                       "session have been added to the history.")
            << outcome.message;
        const FoundRun found = FindRun(next);

        HistoryOptions reading;
        reading.readOnly = true;
        auto journal = HistoryJournal::Open(HistoryPath(path), identity, reading);
        ASSERT_TRUE(journal.ok());
        const auto entries = journal->ForDates(std::nullopt, std::nullopt);
        ASSERT_TRUE(entries.ok());
        const auto ofRun = std::count_if(entries->begin(), entries->end(),
                                         [](const HistoryEntry &e) { return e.remark == "this run"; });
        std::set<std::string> expected{"ship.kbz", "ship.kbz-history"};
        if (saved) {
            // Nothing waits: the run's changes and its job are saved.
            EXPECT_EQ(found.kind, FoundRun::Kind::None);
            EXPECT_EQ(ofRun, 1);
        } else {
            // The run is there to be taken back whole, its job with it.
            EXPECT_EQ(found.kind, FoundRun::Kind::Recoverable);
            ASSERT_TRUE(found.run.has_value());
            EXPECT_EQ(found.run->db, newDb);
            ASSERT_EQ(found.run->history.size(), 1u);
            EXPECT_EQ(found.run->history[0].remark, "this run");
            EXPECT_EQ(ofRun, 0);
            expected.insert("ship.kbz-run");
        }
        EXPECT_EQ(entries->front().remark, "earlier");
        // Beside the vessel only its own files: no hidden copy of the
        // database, no pending or run file's temporary, no rollback journal.
        std::set<std::string> names;
        for (const auto &e : fs::directory_iterator(dir))
            if (e.path().filename() != "ship.kbz.bak")
                names.insert(e.path().filename().string());
        EXPECT_EQ(names, expected);
    }
    EXPECT_TRUE(lastStepSeen[0] && lastStepSeen[1]);
    EXPECT_GT(killed, 5);
}

// What a save cut short left in the folder is the program's own hidden
// files, each removed by the next full-access log-in; a file of another
// name, hidden or not, stays.
TEST(CrashSave, TheNextLogInRemovesWhatASaveCutShortLeftAndNothingElse)
{
    const ScratchDir scratch("kbz-leftovers");
    const fs::path dir = scratch.path();
    const std::string path = (dir / "ship.kbz").string();
    const VesselDatabase db = MakeItemsDb("MV LEFT", 2);
    WriteFile(path, SerializeDatabaseAsHeld(db));
    const std::vector<std::string> leftovers{".ship.kbz.tmpA1b2C3", ".ship.kbz.probeA1b2C3",
                                             ".ship.kbz.probeA1b2C3.link", ".ship.kbz-history.checkA1b2C3-wal"};
    const std::vector<std::string> others{".ship.kbz.probeA1b2C3.linked", ".ship.kbz.tmp12", ".other.kbz.tmpA1b2C3",
                                          "notes.txt"};
    for (const auto &name : leftovers)
        WriteFile(dir / name, "cut short");
    for (const auto &name : others)
        WriteFile(dir / name, "kept");

    Session run;
    auto file = DatabaseFile::Open(path);
    ASSERT_TRUE(file.ok());
    run.file = std::move(*file);
    run.db = db;
    run.FullAccess = true;
    StartRun(run, DateTimeSerial(2024, 5, 2, 9, 30, 15));
    for (const auto &name : leftovers)
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const auto &name : others)
        EXPECT_TRUE(fs::exists(dir / name)) << name;
}
