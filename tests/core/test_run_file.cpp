// The run kept beside the database file: what the run file holds, how a run
// ends with it, and a run killed at every point of its writes.

#include "model/HoursChanges.h"
#include "store/Companions.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "store/RunFile.h"
#include "support/Builders.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/HistoryBuilders.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kbz;
using namespace kbz::test;
namespace fs = std::filesystem;

namespace {

const Date kNow = DateTimeSerial(2026, 12, 14, 9, 30, 5);

std::string MakeVessel(const fs::path &dir)
{
    const std::string path = (dir / "ship.kbz").string();
    WriteFile(path, Bytes(MakeItemsDb("MV RUN", 12)));
    return path;
}

// The vessel file in dir opened as the log-in opens it, with the run started.
struct OpenedVessel {
    explicit OpenedVessel(const fs::path &dir) : path((dir / "ship.kbz").string()) { open(); }
    void open()
    {
        session = Session{};
        auto file = DatabaseFile::Open(path);
        if (!file)
            throw std::runtime_error(file.error().detail);
        session.file = std::move(*file);
        auto header = session.file.readHeader();
        auto db = session.file.load(*header);
        session.db = std::move(*db);
        session.FullAccess = true;
        StartRun(session, kNow);
    }
    // The n-th confirmed change of a scripted run: an item done, with its entry.
    void change(int n)
    {
        MaintenanceItem &item = session.db.MainGroups[0].SubGroups[0].Items[static_cast<std::size_t>(n % 12)];
        item.LastMaintenance = DateSerial(2026, 1, 1) + n;
        item.Remarks = "DONE " + std::to_string(n);
        HistoryEntry entry = HistoryEntryMaker{"crew", "Chief"}(item.MCode.trimmed(), HistoryAction::MaintenanceDone,
                                                                "change " + std::to_string(n));
        session.RunHistory.push_back(entry);
        session.DoneBy = "Chief " + std::to_string(n);
        session.DatabaseClean = false;
    }
    std::string path;
    Session session;
};

} // namespace

TEST(RunFile, HoldsTheRunWholeAndRefusesAnythingLess)
{
    RunFacts facts;
    facts.base = Fingerprint{1, 2, 3, 4};
    facts.keptAt = kNow;
    facts.changes = 7;
    facts.restoreDone = true;
    facts.doneBy = "Chief\tEngineer\nline";
    const VesselDatabase db = MakeItemsDb("MV \xC9TOILE", 30);
    std::vector<HistoryEntry> history = {Entry("E-A0101001", HistoryAction::MaintenanceDone, "tab\there"),
                                         CodeChange("E-A0101002", "E-A0101003", 1)};
    const std::string bytes = EncodeRun(facts, db, history);

    auto back = DecodeRun(bytes);
    ASSERT_TRUE(back) << back.error().detail;
    EXPECT_EQ(back->facts.base, facts.base);
    EXPECT_EQ(back->facts.keptAt, facts.keptAt);
    EXPECT_EQ(back->facts.changes, 7);
    EXPECT_TRUE(back->facts.restoreDone);
    EXPECT_EQ(back->facts.doneBy, facts.doneBy);
    EXPECT_EQ(back->db, db);
    ASSERT_EQ(back->history.size(), 2u);
    EXPECT_EQ(back->history[0].remark, "tab\there");
    EXPECT_EQ(back->history[1].oldCode, std::optional<std::string>("E-A0101002"));

    // Cut anywhere, or changed in its frame, it is not a run file.
    for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{40}, bytes.size() / 2, bytes.size() - 1})
        EXPECT_FALSE(DecodeRun(std::string_view(bytes).substr(0, cut))) << "cut at " << cut;
    for (const auto &[from, to] : std::vector<std::pair<std::string, std::string>>{
             {"KBZ run 1", "KBZ run 9"}, {"changes\t7", "changes\t-7"}, {"entries\t2", "entries\t99999999"}}) {
        std::string bad = bytes;
        bad.replace(bad.find(from), from.size(), to);
        EXPECT_FALSE(DecodeRun(bad)) << to;
    }
    EXPECT_FALSE(DecodeRun(bytes + "x"));
}

TEST(RunFile, IsReadOnlyFromARegularFileOfSensibleSize)
{
    const ScratchDir dir("kbz-run");
    const std::string db = (dir.path() / "ship.kbz").string();
    EXPECT_TRUE(ReadRun(db).ok());
    EXPECT_FALSE(ReadRun(db)->has_value());

    // None of these may block or be followed.
    ASSERT_EQ(::mkfifo(RunPath(db).c_str(), 0600), 0) << std::strerror(errno);
    EXPECT_FALSE(ReadRun(db));
    fs::remove(RunPath(db));
    fs::create_directory(RunPath(db));
    EXPECT_FALSE(ReadRun(db));
    fs::remove(RunPath(db));
    WriteFile((dir.path() / "elsewhere").string(), EncodeRun({}, MakeItemsDb("MV X", 1), {}));
    fs::create_symlink(dir.path() / "elsewhere", RunPath(db));
    EXPECT_FALSE(ReadRun(db));
    fs::remove(RunPath(db));
    {
        const int fd = ::open(RunPath(db).c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 31), 0); // sparse: nothing is really written
        ::close(fd);
    }
    const auto huge = ReadRun(db);
    ASSERT_FALSE(huge);
    EXPECT_NE(huge.error().detail.find("more than"), std::string::npos);
}

// The run file holds the whole database, its password included: only its
// owner may read it, whatever the umask, and an earlier one that others
// could read is not copied in its permissions.
TEST(RunFile, IsReadableByItsOwnerAlone)
{
    const ScratchDir dir("kbz-run");
    const std::string db = (dir.path() / "ship.kbz").string();
    const mode_t umaskBefore = ::umask(022);
    WriteFile(RunPath(db), "left by hand");
    ASSERT_EQ(::chmod(RunPath(db).c_str(), 0644), 0);
    for (int write = 0; write < 2; ++write) {
        ASSERT_FALSE(WriteRun(db, {}, MakeItemsDb("MV X", 1), {}));
        struct stat st {};
        ASSERT_EQ(::stat(RunPath(db).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "write " << write;
    }
    ::umask(umaskBefore);
}

TEST(RunFile, FollowsTheRunFromItsFirstChangeToItsEnd)
{
    const ScratchDir dir("kbz-run");
    MakeVessel(dir.path());
    OpenedVessel vessel(dir.path());
    const std::string run = RunPath(vessel.path);
    EXPECT_EQ(FindRun(vessel.session).kind, FoundRun::Kind::None);

    vessel.change(1);
    ASSERT_EQ(KeepRun(vessel.session, kNow), std::nullopt);
    vessel.change(2);
    ASSERT_EQ(KeepRun(vessel.session, kNow + 0.5), std::nullopt);
    const VesselDatabase confirmed = vessel.session.db;
    const auto entries = vessel.session.RunHistory;

    // A crash: the next log-in finds the run, and takes it back whole.
    vessel.session.file.close();
    vessel.open();
    EXPECT_NE(vessel.session.db, confirmed);
    auto found = FindRun(vessel.session);
    ASSERT_EQ(found.kind, FoundRun::Kind::Recoverable) << found.reason;
    EXPECT_EQ(found.run->facts.changes, 2);
    EXPECT_EQ(found.run->facts.keptAt, kNow + 0.5);
    RecoverRun(vessel.session, std::move(*found.run));
    EXPECT_EQ(vessel.session.db, confirmed);
    EXPECT_EQ(vessel.session.RunHistory.size(), entries.size());
    EXPECT_EQ(vessel.session.DoneBy, "Chief 2");
    EXPECT_FALSE(vessel.session.DatabaseClean);

    // The run goes on, counting on, and its save takes the run file away.
    vessel.change(3);
    ASSERT_EQ(KeepRun(vessel.session, kNow), std::nullopt);
    EXPECT_EQ(ReadRun(vessel.path).value()->facts.changes, 3);
    const VesselDatabase saved = vessel.session.db;
    ASSERT_EQ(SaveRun(vessel.session, kNow).error, std::nullopt);
    EXPECT_FALSE(fs::exists(run));
    vessel.open();
    EXPECT_EQ(vessel.session.db.MainGroups, saved.MainGroups);
    EXPECT_EQ(FindRun(vessel.session).kind, FoundRun::Kind::None);
    auto journal = HistoryJournal::Open(HistoryPath(vessel.path), VesselIdentity(vessel.session.db, vessel.path));
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->ForDates({}, {})->size(), 3u);
}

TEST(RunFile, IsKeptBySetAsideOrLeftAsTheRunEnds)
{
    const ScratchDir dir("kbz-run");
    MakeVessel(dir.path());
    OpenedVessel vessel(dir.path());
    const std::string run = RunPath(vessel.path);

    // A failed save keeps it for the next attempt.
    vessel.change(1);
    ASSERT_EQ(KeepRun(vessel.session, kNow), std::nullopt);
    IoHooks failing;
    failing.rename = [](const char *, const char *) {
        errno = EIO;
        return -1;
    };
    ASSERT_TRUE(SaveRun(vessel.session, kNow, {}, &failing).error);
    EXPECT_TRUE(fs::exists(run));

    // The end without saving sets it aside under a dated name, whole.
    const auto aside = EndRunUnsaved(vessel.path, kNow);
    ASSERT_TRUE(aside);
    EXPECT_EQ(fs::path(*aside).filename(), "ship.kbz-run-20261214-093005");
    EXPECT_FALSE(fs::exists(run));
    EXPECT_TRUE(DecodeRun(ReadFile(*aside)));
    // A second one in the same second keeps both.
    vessel.session.file.close();
    vessel.open();
    vessel.change(2);
    ASSERT_EQ(KeepRun(vessel.session, kNow), std::nullopt);
    EXPECT_EQ(fs::path(*EndRunUnsaved(vessel.path, kNow)).filename(), "ship.kbz-run-20261214-093005-2");

    // A run whose database file has changed since it began is never applied.
    vessel.session.file.close();
    vessel.open();
    vessel.change(3);
    ASSERT_EQ(KeepRun(vessel.session, kNow), std::nullopt);
    vessel.session.file.close();
    WriteFile(vessel.path + ".new", Bytes(MakeItemsDb("MV RUN", 12)));
    fs::rename(vessel.path + ".new", vessel.path);
    vessel.open();
    const VesselDatabase onDisk = vessel.session.db;
    auto found = FindRun(vessel.session);
    EXPECT_EQ(found.kind, FoundRun::Kind::BaseChanged);
    EXPECT_TRUE(SetFoundRunAside(vessel.session, kNow));
    EXPECT_FALSE(fs::exists(run));
    EXPECT_EQ(vessel.session.db, onDisk);

    // A save under another name: the work is there, the run file goes.
    vessel.change(4);
    ASSERT_EQ(KeepRun(vessel.session, kNow), std::nullopt);
    ASSERT_EQ(SaveRunAs(vessel.session, (dir.path() / "copy.kbz").string(), kNow).error, std::nullopt);
    EXPECT_FALSE(fs::exists(run));
    EXPECT_FALSE(fs::exists(RunPath((dir.path() / "copy.kbz").string())));
}

TEST(RunFile, AnUnreadableRunFileIsReportedAndSetAside)
{
    const ScratchDir dir("kbz-run");
    MakeVessel(dir.path());
    OpenedVessel vessel(dir.path());
    WriteFile(RunPath(vessel.path), "KBZ run 1\nbase\t");
    auto found = FindRun(vessel.session);
    EXPECT_EQ(found.kind, FoundRun::Kind::Unreadable);
    EXPECT_FALSE(found.reason.empty());
    const auto aside = SetFoundRunAside(vessel.session, kNow);
    ASSERT_TRUE(aside);
    EXPECT_EQ(ReadFile(*aside), "KBZ run 1\nbase\t");
}

// A scripted run (log-in, six confirmed changes each kept, the save at exit)
// killed before each of its file system calls in turn, and between its
// changes. After each kill, the database file plus the run taken back at the
// next log-in must be the last confirmed state: never an older one, never a
// newer one, with every entry of it once, and every file whole.
TEST(RunFile, AKilledRunLosesNothingConfirmed)
{
    constexpr int kChanges = 6;
    const ScratchDir scratch("kbz-run-kill");
    const fs::path dir = scratch.path() / "vessel";

    // The confirmed states, as the scripted run makes them.
    std::vector<VesselDatabase> states;
    {
        fs::create_directory(dir);
        MakeVessel(dir);
        OpenedVessel vessel(dir);
        states.push_back(vessel.session.db);
        for (int n = 1; n <= kChanges; ++n) {
            vessel.change(n);
            states.push_back(vessel.session.db);
        }
        fs::remove_all(dir);
    }

    // Each call the run makes through the hooks is a point to be killed at;
    // so is the moment after each confirmed change is kept.
    struct Kill {
        long at = 0;
        long count = 0;
        int report = -1;
        void point()
        {
            if (++count == at)
                ::raise(SIGKILL);
        }
        void say(char what)
        {
            if (::write(report, &what, 1) != 1)
                ::_exit(5);
        }
    };
    auto scriptedRun = [&](Kill &kill) {
        IoHooks hooks;
        hooks.open = [&](const char *p, int f, int m) {
            kill.point();
            return ::open(p, f, m);
        };
        hooks.write = [&](int fd, const char *d, std::size_t n) {
            kill.point();
            return static_cast<long>(::write(fd, d, n));
        };
        hooks.fsync = [&](int fd) {
            kill.point();
            return ::fsync(fd);
        };
        hooks.rename = [&](const char *a, const char *b) {
            kill.point();
            return ::rename(a, b);
        };
        hooks.link = [&](const char *a, const char *b) {
            kill.point();
            return ::link(a, b);
        };
        OpenedVessel vessel(dir);
        for (int n = 1; n <= kChanges; ++n) {
            vessel.change(n);
            kill.say(static_cast<char>('0' + n)); // confirmed by the user
            if (KeepRun(vessel.session, kNow + n, &hooks))
                ::_exit(3);
            kill.say(static_cast<char>('a' + n)); // kept
            kill.point();
        }
        kill.say('S');
        if (SaveRun(vessel.session, kNow, {}, &hooks).error)
            ::_exit(4);
        kill.say('E');
    };

    // The number of points: the whole run once, unkilled.
    long points = 0;
    {
        fs::create_directory(dir);
        MakeVessel(dir);
        const auto counted = RunInChild([&] {
            Kill kill;
            int sink[2];
            if (::pipe(sink) != 0)
                return std::string("pipe");
            kill.report = sink[1];
            scriptedRun(kill);
            return std::to_string(kill.count);
        });
        ASSERT_TRUE(counted);
        points = std::stol(*counted);
        fs::remove_all(dir);
    }
    ASSERT_GT(points, 6 * kChanges);

    int recovered = 0, fromFile = 0, wholeRuns = 0;
    for (long at = 1; at <= points + 1; ++at) {
        SCOPED_TRACE("killed at point " + std::to_string(at) + " of " + std::to_string(points));
        fs::create_directory(dir);
        const std::string path = MakeVessel(dir);

        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(report[0]);
            Kill kill;
            kill.at = at;
            kill.report = report[1];
            scriptedRun(kill);
            ::_exit(0);
        }
        ::close(report[1]);
        std::string said;
        char c;
        while (::read(report[0], &c, 1) == 1)
            said += c;
        ::close(report[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const bool finished = said.find('E') != std::string::npos;
        if (!finished) {
            ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status << " after " << said;
            ASSERT_EQ(WTERMSIG(status), SIGKILL);
        } else {
            ++wholeRuns;
        }
        int confirmed = 0, kept = 0;
        for (char s : said) {
            if (s >= '1' && s <= '9')
                confirmed = s - '0';
            if (s > 'a' && s <= 'z')
                kept = s - 'a';
        }

        // The next log-in.
        OpenedVessel next(dir);
        auto found = FindRun(next.session);
        ASSERT_NE(found.kind, FoundRun::Kind::Unreadable) << found.reason;
        if (found.kind == FoundRun::Kind::Recoverable) {
            RecoverRun(next.session, std::move(*found.run));
            ++recovered;
        } else {
            if (found.kind == FoundRun::Kind::BaseChanged)
                SetFoundRunAside(next.session, kNow);
            ++fromFile;
        }
        // Kept, it is the state confirmed last; in the middle of its keeping,
        // that one or the one before.
        int state = -1;
        for (int k = 0; k <= kChanges; ++k)
            if (next.session.db == states[static_cast<std::size_t>(k)])
                state = k;
        if (confirmed == kept)
            EXPECT_EQ(state, confirmed) << said;
        else
            EXPECT_TRUE(state == kept || state == confirmed) << "state " << state << " after " << said;

        // Every entry of that state once: the run's, or the journal's when
        // the database file holds them.
        std::size_t entries = next.session.RunHistory.size();
        if (found.kind != FoundRun::Kind::Recoverable) {
            auto journal = HistoryJournal::Open(HistoryPath(path), VesselIdentity(next.session.db, path));
            ASSERT_TRUE(journal) << journal.error().detail;
            entries += journal->ForDates({}, {})->size();
        }
        EXPECT_EQ(entries, static_cast<std::size_t>(std::max(state, 0))) << said;
        next.session.file.close();
        fs::remove_all(dir);
    }
    // Both ways back were taken, and the unkilled run ended whole.
    EXPECT_GT(recovered, 0);
    EXPECT_GT(fromFile, 0);
    EXPECT_EQ(wholeRuns, 1);
    RecordProperty("kill_points", static_cast<int>(points + 1));
}

// The run's running hours: kept against a crash with the run, saved through
// their entries, and the same when the next log-in reads the journal.
TEST(RunFile, TheRunsHoursSurviveACrashAndComeBackFromTheJournalAfterTheSave)
{
    const ScratchDir dir("kbz-run");
    MakeVessel(dir.path());
    OpenedVessel vessel(dir.path());
    LoadHours(vessel.session);
    EXPECT_TRUE(vessel.session.Hours.empty());

    auto record = [&](auto change) {
        auto *entry = std::get_if<HistoryEntry>(&change);
        ASSERT_TRUE(entry);
        vessel.session.RunHistory.push_back(*entry);
        vessel.session.DatabaseClean = false;
        ASSERT_EQ(KeepRun(vessel.session, kNow), std::nullopt);
    };
    Session &s = vessel.session;
    record(AddCounter(s.Hours, s.db, "MAIN ENGINE", DateSerial(2026, 12, 1), 1000, {1, 0, 0}, kNow));
    record(AddReading(s.Hours, 1, DateSerial(2026, 12, 10), 1180, kNow, kNow));
    record(AttachCounter(s.Hours, s.db, 1, {1, 1, 2}, kNow));
    const VesselHours confirmed = s.Hours;

    // A crash: the hours come back with the run.
    vessel.session.file.close();
    vessel.open();
    LoadHours(vessel.session);
    EXPECT_TRUE(vessel.session.Hours.empty()) << "nothing is in the journal before the save";
    auto found = FindRun(vessel.session);
    ASSERT_EQ(found.kind, FoundRun::Kind::Recoverable) << found.reason;
    RecoverRun(vessel.session, std::move(*found.run));
    EXPECT_EQ(vessel.session.Hours, confirmed);

    // Saved, and read back from the journal at the next log-in.
    ASSERT_EQ(SaveRun(vessel.session, kNow).error, std::nullopt);
    vessel.open();
    LoadHours(vessel.session);
    EXPECT_EQ(vessel.session.Hours, confirmed);
}

// A journal whose counter has the last number there is: the run can add no
// counter (a number past the last would be read back by nothing), and what
// it did with the hours survives a crash and the save.
TEST(RunFile, ACounterNumberedAtTheLimitLeavesEveryRunReadable)
{
    const ScratchDir dir("kbz-run");
    MakeVessel(dir.path());
    OpenedVessel vessel(dir.path());
    Session &s = vessel.session;
    {
        HistoryEntry last;
        last.action = HistoryAction::CounterAdded;
        last.counter = kMaxCounters - 1;
        last.description = "MAIN ENGINE";
        last.dateDone = DateSerial(2026, 1, 1);
        last.hours = 1000;
        last.enteredAt = kNow;
        std::vector<HistoryEntry> entries = {last};
        auto journal = HistoryJournal::Open(HistoryPath(vessel.path), VesselIdentity(s.db, vessel.path));
        ASSERT_TRUE(journal.ok());
        ASSERT_FALSE(journal->Append(entries));
    }
    LoadHours(s);
    ASSERT_NE(s.Hours.find(kMaxCounters - 1), nullptr);
    EXPECT_EQ(s.Hours.nextCounter, kMaxCounters);

    const auto added = AddCounter(s.Hours, s.db, "AUX ENGINE", DateSerial(2026, 12, 1), 0, {}, kNow);
    ASSERT_TRUE(std::holds_alternative<CounterRefusal>(added)) << "a counter numbered past the last";
    EXPECT_EQ(std::get<CounterRefusal>(added), CounterRefusal::NumbersUsedUp);
    EXPECT_EQ(s.Hours.counters.size(), 1u);
    EXPECT_EQ(s.Hours.nextCounter, kMaxCounters) << "never wrapped, never given again";

    // A maintenance update and a reading, kept; a crash; both come back.
    vessel.change(1);
    const auto read = AddReading(s.Hours, kMaxCounters - 1, DateSerial(2026, 12, 10), 1200, kNow, kNow);
    ASSERT_TRUE(std::holds_alternative<HistoryEntry>(read));
    s.RunHistory.push_back(std::get<HistoryEntry>(read));
    ASSERT_EQ(KeepRun(s, kNow), std::nullopt);
    const VesselHours confirmed = s.Hours;
    const VesselDatabase changed = s.db;
    vessel.session.file.close();
    vessel.open();
    LoadHours(vessel.session);
    auto found = FindRun(vessel.session);
    ASSERT_EQ(found.kind, FoundRun::Kind::Recoverable) << found.reason;
    RecoverRun(vessel.session, std::move(*found.run));
    EXPECT_EQ(vessel.session.Hours, confirmed);
    EXPECT_EQ(vessel.session.db, changed);
    ASSERT_EQ(SaveRun(vessel.session, kNow).error, std::nullopt);
    vessel.open();
    LoadHours(vessel.session);
    EXPECT_EQ(vessel.session.Hours, confirmed);
}

// Every number of the run file's entries and facts is read whole or the
// file is refused: none wraps, none is cut to what fits.
TEST(RunFile, NumbersThatDoNotFitAreRefusedAndTheLimitsReadBack)
{
    HistoryEntry e = Entry("E-A0101001", HistoryAction::MaintenanceDone, "limits");
    e.counter = INT64_MAX;
    e.corrects = INT64_MAX;
    e.intervalMonths = INT_MAX;
    e.postponeMonths = INT_MIN;
    e.regeneration = INT_MAX;
    e.intervalHours = kMaxIntervalHours;
    e.hours = kMaxHours;
    e.before = ItemBefore{kMinDate, kMaxDate, INT_MIN, INT_MAX, "", kMaxHours, kMaxHours};
    std::string line;
    WriteEntry(line, PendingEntry{e, {}});
    line.pop_back();
    const auto back = ReadEntry(line);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entry, e);

    // Field by field: the number one past what fits, in place of the limit.
    const struct {
        std::size_t field;
        const char *text;
    } tooBig[] = {
        {6, "2147483648"},  {7, "-2147483649"},          {13, "99999999999"},         {17, "-99999999999"},
        {18, "2147483648"}, {21, "9223372036854775808"}, {22, "9223372036854775808"}, {22, ""},
        {22, "12x"},        {25, "4294967296"},
    };
    for (const auto &c : tooBig) {
        std::vector<std::string> fields;
        for (std::size_t from = 0;;) {
            const auto tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        fields.at(c.field) = c.text;
        std::string bad;
        for (const auto &f : fields)
            bad += (bad.empty() ? "" : "\t") + f;
        EXPECT_FALSE(ReadEntry(bad)) << "field " << c.field << " = " << c.text;
    }

    RunFacts facts;
    facts.base = Fingerprint{LLONG_MAX, LLONG_MIN, 0, -1};
    const VesselDatabase db = MakeItemsDb("MV LIMITS", 3);
    const std::string bytes = EncodeRun(facts, db, {e});
    const auto run = DecodeRun(bytes);
    ASSERT_TRUE(run) << run.error().detail;
    EXPECT_EQ(run->facts.base, facts.base);
    for (const char *base : {"9223372036854775808 1 2 3", "1 2 3", "1 2 3 4 5", "1 2 3 4x", "1  2 3 4"}) {
        std::string bad = bytes;
        const std::string from = "base\t" + std::to_string(LLONG_MAX) + " " + std::to_string(LLONG_MIN) + " 0 -1";
        ASSERT_NE(bad.find(from), std::string::npos);
        bad.replace(bad.find(from), from.size(), std::string("base\t") + base);
        EXPECT_FALSE(DecodeRun(bad)) << base;
    }
}
