// The journal's files on disk: after every clean end of a run the journal is
// one file that carries every saved entry on its own; readers make, move or
// change no file, even beside a log they did not leave or in a folder they
// cannot write; a log that is not the journal's own is moved aside by a
// writer and never taken in; and no query on a crafted journal runs longer
// than its deadline.

#include "browse/HistoryList.h"
#include "store/Companions.h"
#include "store/HistoryJournal.h"
#include "store/HistoryRecovery.h"
#include "store/HistorySave.h"
#include "store/JournalFiles.h"
#include "store/Sqlite.h"
#include "support/Builders.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/HistoryBuilders.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kbz;
namespace fs = std::filesystem;

namespace {

const Date kNow = DateTimeSerial(2024, 5, 2, 9, 30, 15);
const test::HistoryEntryMaker Entry{"chief", "J. Smith"};
using test::ReadFile;
using test::Remarks;
using test::WriteFile;

// Every file of a folder with its bytes.
std::map<std::string, std::string> Folder(const fs::path &dir)
{
    std::map<std::string, std::string> found;
    for (const auto &e : fs::directory_iterator(dir))
        found[e.path().filename().string()] = ReadFile(e.path());
    return found;
}

std::set<std::string> Names(const fs::path &dir)
{
    std::set<std::string> names;
    for (const auto &e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

void RawSql(const std::string &path, const char *sqlText)
{
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, sqlText, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

// A log that another database left: an SQLite file in WAL mode whose last
// connection did not fold its log in.
std::string ForeignLog(const fs::path &dir)
{
    const std::string other = (dir / "other.db").string();
    sqlite3 *raw = nullptr;
    sqlite3_open(other.c_str(), &raw);
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL; CREATE TABLE entry(x); INSERT INTO entry VALUES (1)", nullptr, nullptr,
                 nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(raw);
    std::string log = ReadFile(other + "-wal");
    for (const char *suffix : {"", "-wal", "-shm"})
        fs::remove(other + suffix);
    return log;
}

class JournalFilesTest : public ::testing::Test {
public:
    void SetUp() override
    {
        database = (dir / "vessel.kbz").string();
        journal = HistoryPath(database);
        db = test::MakeLargeDb(40);
        ASSERT_FALSE(WriteFileAtomically(database, SerializeDatabase(db)));
        identity = VesselIdentity(db, database);
    }
    // The journal with entries of earlier runs.
    void Recorded(std::vector<HistoryEntry> entries)
    {
        auto j = HistoryJournal::Open(journal, identity);
        ASSERT_TRUE(j.ok());
        ASSERT_FALSE(j->Append(entries));
    }
    std::vector<std::string> Read(const std::string &path, const std::string &who)
    {
        HistoryOptions reading;
        reading.readOnly = true;
        auto j = HistoryJournal::Open(path, who, reading);
        EXPECT_TRUE(j.ok()) << (j.ok() ? "" : HistoryErrorText(j.error()));
        if (!j)
            return {};
        auto entries = j->ForDates(std::nullopt, std::nullopt);
        EXPECT_TRUE(entries.ok());
        return entries.ok() ? Remarks(*entries) : std::vector<std::string>{};
    }

    test::ScratchDir scratch{"kbz-journal-files"};
    const fs::path dir = scratch.path();
    std::string database, journal, identity;
    VesselDatabase db;
};

} // namespace

// After an exit that saved, one that ended unsaved and a read-only run, the
// folder holds the database, its previous version and the journal: no log,
// index, rollback journal or pending file. The database and the journal
// copied alone elsewhere carry every saved entry.
TEST_F(JournalFilesTest, EveryCleanEndLeavesTheJournalWholeInOneFile)
{
    struct End {
        const char *name;
        bool fullAccess;
        bool saved;
        std::vector<std::string> runRemarks;
    };
    const End ends[] = {
        {"save at exit with entries", true, true, {"one", "two", "three"}},
        {"save at exit without entries", true, true, {}},
        {"end without saving", true, false, {"never saved"}},
        {"read-only run", false, false, {}},
    };
    const std::set<std::string> whole{"vessel.kbz", "vessel.kbz.bak", "vessel.kbz-history"};
    for (const bool firstJournal : {false, true}) {
        for (const auto &end : ends) {
            SCOPED_TRACE(std::string(end.name) + (firstJournal ? ", no journal before" : ", a journal before"));
            for (const auto &e : fs::directory_iterator(dir))
                fs::remove_all(e.path());
            ASSERT_FALSE(WriteFileAtomically(database, SerializeDatabase(db)));
            ASSERT_FALSE(WriteFileAtomically(database + ".bak", SerializeDatabase(db)));
            std::vector<std::string> expected;
            if (!firstJournal || !end.saved) {
                Recorded({Entry("A", HistoryAction::MaintenanceDone, "earlier")});
                expected.push_back("earlier");
            }

            Session session;
            session.db = db;
            auto file = DatabaseFile::Open(database);
            ASSERT_TRUE(file.ok());
            session.file = std::move(*file);
            session.FullAccess = end.fullAccess;
            EXPECT_EQ(StartRun(session, kNow).message, "");
            for (const auto &remark : end.runRemarks)
                session.RunHistory.push_back(Entry("B", HistoryAction::SurveyDone, remark));
            if (end.saved) {
                const auto saved = SaveRun(session, kNow);
                ASSERT_FALSE(saved.error);
                EXPECT_EQ(saved.history.message, "");
                EXPECT_EQ(saved.history.added, static_cast<int>(end.runRemarks.size()));
                expected.insert(expected.end(), end.runRemarks.begin(), end.runRemarks.end());
            } else {
                if (end.fullAccess)
                    EndRunUnsaved(database, kNow);
                session.file.close();
            }
            if (expected.empty() && firstJournal) {
                EXPECT_EQ(Names(dir), (std::set<std::string>{"vessel.kbz", "vessel.kbz.bak"}));
                continue;
            }
            EXPECT_EQ(Names(dir), whole);

            // Ashore: the two files alone.
            const test::ScratchDir ashore("kbz-ashore");
            const std::string copied = (ashore.path() / "vessel.kbz").string();
            fs::copy_file(database, copied);
            fs::copy_file(journal, HistoryPath(copied));
            EXPECT_EQ(Read(HistoryPath(copied), VesselIdentity(db, copied)), expected);
        }
    }
}

// A run's save killed at any moment beside the journal's work: the journal
// then holds the run's entries once or not at all, and after the next
// full-access log-in exactly as the save went, with nothing left beside it.
TEST_F(JournalFilesTest, AKilledExitNeverLosesNorDoublesAnEntryAndTheNextLogInTidiesUp)
{
    Recorded({Entry("A", HistoryAction::MaintenanceDone, "earlier")});
    const std::string before = ReadFile(database);
    for (int delayUs : {0, 200, 1000, 3000, 10000, 30000}) {
        SCOPED_TRACE("killed after " + std::to_string(delayUs) + " us");
        struct stat was {};
        ASSERT_EQ(::stat(database.c_str(), &was), 0);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            Session session;
            session.db = db;
            auto file = DatabaseFile::Open(database);
            if (!file)
                ::_exit(2);
            session.file = std::move(*file);
            session.FullAccess = true;
            for (int n = 0; n < 20; ++n)
                session.RunHistory.push_back(Entry("B", HistoryAction::SurveyDone, "run " + std::to_string(delayUs)));
            (void)!::write(ready[1], "g", 1);
            ::_exit(SaveRun(session, kNow).error ? 3 : 0);
        }
        ::close(ready[1]);
        char go = 0;
        (void)!::read(ready[0], &go, 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(delayUs));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        struct stat now {};
        ASSERT_EQ(::stat(database.c_str(), &now), 0);
        const bool saved = now.st_ino != was.st_ino;

        const auto recovered = RecoverPendingHistory(database, identity, {});
        EXPECT_FALSE(recovered.error.has_value()) << recovered.message;
        HistoryRunOptions options;
        options.now = kNow;
        EXPECT_EQ(CheckJournal(database, identity, options).message, "");
        const auto remarks = Read(journal, identity);
        const auto ofRun = std::count(remarks.begin(), remarks.end(), "run " + std::to_string(delayUs));
        EXPECT_EQ(ofRun, saved ? 20 : 0);
        for (const char *suffix : {"-wal", "-shm", "-journal", "-pending"})
            EXPECT_FALSE(fs::exists(journal + suffix)) << suffix;
        // The next run starts from the file as it now is.
        ASSERT_FALSE(WriteFileAtomically(database, before));
    }
}

// Readers (the History screen's reader, kbz-cli history's, a read-only
// log-in) leave every file as they found it, whatever lies beside the
// journal; a log beside it that is not its own is not read.
TEST_F(JournalFilesTest, ReadersChangeNoFileWhateverLiesBesideTheJournal)
{
    struct Beside {
        const char *name;
        std::function<void(const JournalFilesTest &)> make;
        std::optional<HistoryErrorKind> error; // what a reader says
    };
    const Beside cases[] = {
        {"nothing", [](const JournalFilesTest &) {}, std::nullopt},
        {"a foreign log and its index",
         [](const JournalFilesTest &t) {
             WriteFile(t.journal + "-wal", ForeignLog(t.dir));
             WriteFile(t.journal + "-shm", std::string(32768, '\0'));
         },
         std::nullopt},
        {"a foreign log alone", [](const JournalFilesTest &t) { WriteFile(t.journal + "-wal", ForeignLog(t.dir)); },
         std::nullopt},
        {"a log of garbage", [](const JournalFilesTest &t) { WriteFile(t.journal + "-wal", std::string(5000, 'W')); },
         std::nullopt},
        {"a rollback journal of a write cut short",
         [](const JournalFilesTest &t) {
             // A child stages entries and dies before their commit.
             const pid_t pid = ::fork();
             if (pid == 0) {
                 auto j = HistoryJournal::Open(t.journal, t.identity);
                 std::vector<HistoryEntry> staged{Entry("A", HistoryAction::SurveyDone, "staged")};
                 ::_exit(j && !j->stage(staged) ? 0 : 1);
             }
             int status = 0;
             ::waitpid(pid, &status, 0);
             ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
             ASSERT_TRUE(fs::exists(t.journal + "-journal"));
         },
         HistoryErrorKind::Unfinished},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &e : fs::directory_iterator(dir))
            fs::remove_all(e.path());
        ASSERT_FALSE(WriteFileAtomically(database, SerializeDatabase(db)));
        Recorded({Entry("A", HistoryAction::MaintenanceDone, "kept")});
        c.make(*this);
        const auto before = Folder(dir);

        HistoryOptions reading;
        reading.readOnly = true;
        auto j = HistoryJournal::Open(journal, identity, reading);
        ASSERT_EQ(j.ok(), !c.error);
        if (c.error) {
            EXPECT_EQ(j.error().kind, *c.error);
        } else {
            EXPECT_EQ(Remarks(*j->ForItem("A")), std::vector<std::string>{"kept"});
        }
        j = HistoryJournal();
        HistoryReader screen;
        screen.open(database, identity);
        const auto rows = screen.rowsFor({"A"}, {});
        EXPECT_EQ(rows.error.has_value(), c.error.has_value());
        EXPECT_EQ(rows.rows.size(), c.error ? 0u : 1u);
        screen = HistoryReader();
        {
            Session session;
            session.db = db;
            auto file = DatabaseFile::Open(database);
            ASSERT_TRUE(file.ok());
            session.file = std::move(*file);
            EXPECT_EQ(StartRun(session, kNow).message, "");
        }
        EXPECT_TRUE(Folder(dir) == before) << "a reader changed the folder";

        // In a folder it may not write, as another user.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(99);
            auto r = HistoryJournal::Open(journal, identity, reading);
            if (!r)
                ::_exit(10 + static_cast<int>(r.error().kind));
            const auto found = r->ForItem("A");
            ::_exit(found && found->size() == 1 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.error ? 10 + static_cast<int>(*c.error) : 0);
        fs::permissions(dir, fs::perms::all);
        EXPECT_TRUE(Folder(dir) == before) << "a reader in a folder it may not write changed it";
    }
}

// A log or an index beside the journal that it did not leave is moved aside
// on its own by the full-access log-in or by the save, and said so, whether
// the journal is kept in one file or in a log (as earlier versions kept
// it); the journal keeps its entries and never takes the log's pages in,
// and the files set aside keep every byte.
TEST_F(JournalFilesTest, AForeignLogIsMovedAsideByAWriterAndTheJournalKept)
{
    const std::string logAside = "vessel.kbz-history-wal.foreign-20240502-093015";
    const std::string indexAside = "vessel.kbz-history-shm.foreign-20240502-093015";
    const std::string index(32768, '\0');
    struct Case {
        const char *name;
        bool journalInLog; // the journal's header says it is kept in a log
        bool log, index;   // what is planted beside it
    };
    const Case cases[] = {
        {"one file, a foreign log", false, true, false},
        {"one file, a foreign log and an index", false, true, true},
        {"one file, an index alone", false, false, true},
        {"kept in a log, another database's log", true, true, false},
        {"kept in a log, another database's log and an index", true, true, true},
        {"kept in a log, an index alone", true, false, true},
    };
    for (const auto &c : cases) {
        for (const bool atLogIn : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (atLogIn ? ", the log-in" : ", the save at exit"));
            for (const auto &e : fs::directory_iterator(dir))
                fs::remove_all(e.path());
            ASSERT_FALSE(WriteFileAtomically(database, SerializeDatabase(db)));
            Recorded({Entry("A", HistoryAction::MaintenanceDone, "kept"),
                      Entry("B", HistoryAction::SurveyDone, "kept too")});
            if (c.journalInLog)
                RawSql(journal, "PRAGMA journal_mode=WAL");
            const std::string planted = ForeignLog(dir);
            if (c.log)
                WriteFile(journal + "-wal", planted);
            if (c.index)
                WriteFile(journal + "-shm", index);
            HistoryRunOptions options;
            options.now = kNow;

            HistoryOutcome outcome;
            std::vector<std::string> expected{"kept", "kept too"};
            if (atLogIn) {
                outcome = CheckJournal(database, identity, options);
            } else {
                Session session;
                session.db = db;
                auto file = DatabaseFile::Open(database);
                ASSERT_TRUE(file.ok());
                session.file = std::move(*file);
                session.RunHistory.push_back(Entry("A", HistoryAction::SurveyDone, "this run"));
                const auto saved = SaveRun(session, kNow);
                ASSERT_FALSE(saved.error);
                outcome = saved.history;
                EXPECT_EQ(outcome.added, 1);
                expected.push_back("this run");
            }
            EXPECT_EQ(outcome.error ? std::optional(outcome.error->kind) : std::nullopt,
                      std::optional(HistoryErrorKind::ForeignLog));
            const std::string aside = c.log ? logAside : indexAside;
            EXPECT_EQ(outcome.message, "A log file beside the maintenance history file was not left by this program "
                                       "(vessel.kbz-history-" +
                                           std::string(c.log ? "wal" : "shm") + "). It has been moved aside as " +
                                           aside + "; the history itself is kept.");
            if (c.log) {
                EXPECT_EQ(ReadFile(dir / logAside), planted);
            }
            if (c.index) {
                EXPECT_TRUE(ReadFile(dir / indexAside) == index) << "the index is not kept aside whole";
            }
            EXPECT_FALSE(fs::exists(journal + "-wal"));
            EXPECT_FALSE(fs::exists(journal + "-shm"));
            EXPECT_EQ(Read(journal, identity), expected);
            // Nothing else beside the vessel: no journal moved aside as
            // damaged, no copy left of the look at the log.
            std::set<std::string> names{"vessel.kbz", "vessel.kbz-history"};
            if (c.log)
                names.insert(logAside);
            if (c.index)
                names.insert(indexAside);
            if (!atLogIn)
                names.insert("vessel.kbz.bak");
            EXPECT_EQ(Names(dir), names);
        }
    }
}

// A log far larger than any an earlier version left (a sparse one made to
// look large) is set aside as it is, not copied for a look at what it holds:
// under a file-size limit well below it, the log-in still sets it aside and
// keeps the journal.
TEST_F(JournalFilesTest, AHugeLogBesideAJournalInALogIsSetAsideUncopied)
{
    Recorded({Entry("A", HistoryAction::MaintenanceDone, "kept")});
    RawSql(journal, "PRAGMA journal_mode=WAL");
    constexpr std::uintmax_t kHuge = std::uintmax_t{300} << 20;
    WriteFile(journal + "-wal", ForeignLog(dir));
    fs::resize_file(journal + "-wal", kHuge);
    const auto report = test::RunInChild(
        [&] {
            HistoryRunOptions options;
            options.now = kNow;
            const auto outcome = CheckJournal(database, identity, options);
            return outcome.error ? std::to_string(static_cast<int>(outcome.error->kind)) + " " + outcome.message
                                 : std::string("no error");
        },
        {.fileLimit = rlim_t{16} << 20});
    ASSERT_TRUE(report);
    EXPECT_EQ(report->substr(0, report->find(' ')), std::to_string(static_cast<int>(HistoryErrorKind::ForeignLog)))
        << *report;
    const fs::path aside = dir / "vessel.kbz-history-wal.foreign-20240502-093015";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(fs::file_size(aside), kHuge);
    EXPECT_EQ(Read(journal, identity), std::vector<std::string>{"kept"});
    EXPECT_EQ(Names(dir), (std::set<std::string>{"vessel.kbz", "vessel.kbz-history", aside.filename().string()}));
}

// A journal kept in a log by an earlier version: a reader reads the file as
// it is and changes nothing; the full-access log-in folds the log in and
// leaves one file.
TEST_F(JournalFilesTest, AJournalOfAnEarlierVersionKeptInALogIsFoldedInAtLogIn)
{
    Recorded({Entry("A", HistoryAction::MaintenanceDone, "in the file")});
    RawSql(journal, "PRAGMA journal_mode=WAL");
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(journal.c_str(), &raw), SQLITE_OK);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        ASSERT_EQ(sqlite3_exec(raw, "UPDATE entry SET remark = 'in the log'", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    ASSERT_TRUE(fs::exists(journal + "-wal"));
    const auto before = Folder(dir);
    EXPECT_EQ(Read(journal, identity), std::vector<std::string>{"in the file"});
    EXPECT_TRUE(Folder(dir) == before);

    HistoryRunOptions options;
    options.now = kNow;
    EXPECT_EQ(CheckJournal(database, identity, options).message, "");
    EXPECT_EQ(Names(dir), (std::set<std::string>{"vessel.kbz", "vessel.kbz-history"}));
    EXPECT_EQ(Read(journal, identity), std::vector<std::string>{"in the log"});
}

// Every statement on a journal's connection stops at its deadline and is
// told as a history error: a recursive query that would never end, and a
// journal crafted with far more rows than a deadline allows to read.
TEST_F(JournalFilesTest, NoQueryOnAJournalOutlivesItsDeadline)
{
    {
        sql::OpenOptions options;
        options.create = true;
        options.deadline = std::chrono::milliseconds(50);
        auto raw = sql::Database::Open(journal + "-spin", options);
        try {
            sql::Statement spin(raw, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                     "SELECT count(*) FROM c");
            spin.step();
            ADD_FAILURE() << "the query was not stopped";
        } catch (const sql::SqlException &e) {
            const HistoryError error = HistoryErrorFromSql(e);
            EXPECT_EQ(error.kind, HistoryErrorKind::TooSlow);
            EXPECT_EQ(HistoryErrorText(error), "Reading the maintenance history file took too long and was stopped; "
                                               "the file may be damaged (interrupted).");
        }
    }
    Recorded({Entry("A", HistoryAction::MaintenanceDone, "first")});
    RawSql(journal, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 100000) "
                    "INSERT INTO entry(code, description, action, interval_months, postpone_months, remark, "
                    "entered_at, system_user, done_by, day, item) SELECT 'A', 'd', 'maintenance', 0, 0, '', "
                    "'2024-01-01T00:00:00', 'u', 'u', '2024-01-01', 1 FROM c");
    HistoryOptions reading;
    reading.readOnly = true;
    reading.deadline = std::chrono::milliseconds(1);
    auto j = HistoryJournal::Open(journal, identity, reading);
    ASSERT_TRUE(j.ok());
    const auto all = j->ForDates(std::nullopt, std::nullopt);
    ASSERT_FALSE(all.ok());
    EXPECT_EQ(all.error().kind, HistoryErrorKind::TooSlow);
    const auto one = j->ForItem("A");
    ASSERT_FALSE(one.ok());
    EXPECT_EQ(one.error().kind, HistoryErrorKind::TooSlow);
}
