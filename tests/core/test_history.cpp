// The maintenance history journal: what it keeps, how an item is followed
// across code regeneration, and what each damaged, foreign or unwritable
// journal does to a run's entries and to the database file.

#include "exchange/HistoryExport.h"
#include "model/Cp1252.h"
#include "store/DatabaseFile.h"
#include "store/HistoryJournal.h"
#include "store/HistoryRecovery.h"
#include "store/HistorySave.h"
#include "store/JournalFiles.h"
#include "support/Builders.h"
#include "support/Files.h"
#include "support/HistoryBuilders.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kbz;
namespace fs = std::filesystem;

namespace {

const Date kNow = DateTimeSerial(2024, 5, 2, 9, 30, 15);
const std::string kIdentity = VesselIdentity("MV HISTORY", "vessel.kbz");

// The entries here carry who entered them and who did the job, so that the
// journal is seen to keep the names.
const test::HistoryEntryMaker Entry{"chief", "J. Smith"};
using test::ReadFile;
using test::Remarks;
using test::WriteFile;

// The two ways an exit carries a run's entries with its save: the steps one
// after another, and HistorySave, which does them beside the save.
enum class Way { OneByOne, BesideTheSave };
constexpr Way kWays[] = {Way::OneByOne, Way::BesideTheSave};

const char *NameOf(Way way)
{
    return way == Way::OneByOne ? "one step after another" : "beside the save";
}

// An exit: the save (which tells whether it succeeded) with the run's
// entries, then their commit or their abandon as the save went.
HistoryOutcome Exit(Way way, const std::string &database, const std::vector<HistoryEntry> &run,
                    const std::function<bool()> &save, const HistoryRunOptions &options = {})
{
    if (way == Way::OneByOne) {
        EXPECT_TRUE(PrepareHistory(database, run));
        if (!save()) {
            AbandonHistory(database);
            return {};
        }
        return CommitHistory(database, kIdentity, run, options);
    }
    HistorySave history(database, kIdentity, run, options);
    // What the save puts in place comes after the pending file, as in
    // DatabaseFile::save.
    history.beforeReplace();
    if (!save()) {
        history.abandon();
        return {};
    }
    return history.commit();
}

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = (dir / "vessel.kbz").string();
        journal = HistoryPath(database);
        WriteFile(database, "the database before the save");
    }

    HistoryJournal Open()
    {
        auto j = HistoryJournal::Open(journal, kIdentity);
        EXPECT_TRUE(j.ok()) << (j.ok() ? "" : j.error().detail);
        return j.ok() ? std::move(*j) : HistoryJournal();
    }
    void Save() { ASSERT_FALSE(WriteFileAtomically(database, "the database after the save")); }
    // For a case of its own: nothing left in the folder from the last one.
    void EmptyFolder()
    {
        for (const auto &e : fs::directory_iterator(dir))
            fs::remove_all(e.path());
    }
    // The folder emptied and the database as it is before a save.
    void Afresh()
    {
        EmptyFolder();
        WriteFile(database, "the database before the save");
    }
    // The journal with entries of an earlier run in it, on the disk when flushed.
    void Recorded(std::vector<HistoryEntry> entries, bool flushed = false)
    {
        auto j = Open();
        ASSERT_FALSE(j.Append(entries));
        if (flushed) {
            ASSERT_FALSE(j.Flush());
        }
    }

    test::ScratchDir scratch{"kbz-history"};
    const fs::path dir = scratch.path();
    std::string database;
    std::string journal;
};

} // namespace

// --- the journal itself --------------------------------------------------

TEST_F(HistoryTest, KeepsEveryFieldAndNamesTheSchemaVersion)
{
    auto j = Open();
    HistoryEntry e = Entry("A0101001", HistoryAction::Postponed, "waiting for spares", DateSerial(2024, 5, 1));
    e.previousDue = DateSerial(2024, 6, 1);
    e.newDue = DateSerial(2024, 9, 1);
    e.intervalMonths = 6;
    e.postponeMonths = 3;
    std::vector<HistoryEntry> entries{e};
    ASSERT_FALSE(j.Append(entries));
    auto back = j.ForItem("A0101001");
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(back->size(), 1u);
    e.id = entries[0].id;
    EXPECT_NE(e.id, 0);
    EXPECT_EQ((*back)[0], e);

    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(journal.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), kHistorySchemaVersion);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "delete");
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

TEST_F(HistoryTest, ReadingAMissingJournalFindsNothingAndMakesNoFile)
{
    HistoryOptions readOnly;
    readOnly.readOnly = true;
    auto j = HistoryJournal::Open(journal, kIdentity, readOnly);
    ASSERT_TRUE(j.ok());
    EXPECT_TRUE(j->ForDates(std::nullopt, std::nullopt)->empty());
    EXPECT_EQ(j->Summary("A0101001")->count, 0);
    EXPECT_FALSE(fs::exists(journal));
}

TEST_F(HistoryTest, AnItemIsFollowedAcrossRegenerationEvenWhenCodesAreSwapped)
{
    auto j = Open();
    // A is at X, B at W. One regeneration moves B to X and A to Y, B's change
    // written first; a later one moves A on to Z. Another item then takes Y.
    std::vector<HistoryEntry> run1{Entry("X", HistoryAction::MaintenanceDone, "A at X"),
                                   Entry("W", HistoryAction::MaintenanceDone, "B at W")};
    std::vector<HistoryEntry> run2{Entry("X", HistoryAction::SurveyDone, "A at X again"), Entry.CodeChange("W", "X", 1),
                                   Entry.CodeChange("X", "Y", 1), Entry("Y", HistoryAction::RemarkChanged, "A at Y"),
                                   Entry("X", HistoryAction::MaintenanceDone, "B at X")};
    std::vector<HistoryEntry> run3{Entry.CodeChange("Y", "Z", 1), Entry("Q", HistoryAction::MaintenanceDone, "C at Q"),
                                   Entry.CodeChange("Q", "Y", 2)};
    ASSERT_FALSE(j.Append(run1));
    ASSERT_FALSE(j.Append(run2));
    ASSERT_FALSE(j.Append(run3));

    using V = std::vector<std::string>;
    EXPECT_EQ(Remarks(*j.ForItem("Z")), (V{"A at X", "A at X again", "", "A at Y", ""}));
    EXPECT_EQ(Remarks(*j.ForItem("X")), (V{"B at W", "", "B at X"}));
    EXPECT_EQ(Remarks(*j.ForItem("Y")), (V{"C at Q", ""}));
    // A group: both items, merged oldest first, each entry once.
    EXPECT_EQ(Remarks(*j.ForItems({"X", "Z", "X"})),
              (V{"A at X", "B at W", "A at X again", "", "", "A at Y", "B at X", ""}));
    EXPECT_EQ(j.Summary("Z")->count, 5);
    // A large group is read in one pass over the journal, with the chains
    // followed in memory: the same entries.
    std::vector<std::string> many{"X", "Z"};
    for (int n = 0; n < 100; ++n)
        many.push_back("P" + std::to_string(n));
    EXPECT_EQ(Remarks(*j.ForItems(many)), (V{"A at X", "B at W", "A at X again", "", "", "A at Y", "B at X", ""}));
    many.push_back("Y");
    EXPECT_EQ(Remarks(*j.ForItems(many)),
              (V{"A at X", "B at W", "A at X again", "", "", "A at Y", "B at X", "", "C at Q", ""}));
}

TEST_F(HistoryTest, AnItemAddedUnderAFormerCodeStartsItsOwnHistory)
{
    auto j = Open();
    std::vector<HistoryEntry> entries{Entry("A0101002", HistoryAction::MaintenanceDone, "old pump"),
                                      Entry("A0101002", HistoryAction::ItemRemoved, "old pump gone"),
                                      Entry("A0101002", HistoryAction::ItemAdded, "new pump"),
                                      Entry("A0101002", HistoryAction::MaintenanceDone, "new pump serviced")};
    ASSERT_FALSE(j.Append(entries));
    EXPECT_EQ(Remarks(*j.ForItem("A0101002")), (std::vector<std::string>{"new pump", "new pump serviced"}));
    std::vector<std::string> many(100, "A0101003");
    many.push_back("A0101002");
    EXPECT_EQ(Remarks(*j.ForItems(many)), (std::vector<std::string>{"new pump", "new pump serviced"}));
}

TEST_F(HistoryTest, DateRangeSelectsByDateDoneOrElseTheDayOfEntry)
{
    auto j = Open();
    std::vector<HistoryEntry> entries{
        Entry("A", HistoryAction::MaintenanceDone, "March", DateSerial(2024, 3, 31)),
        Entry("B", HistoryAction::MaintenanceDone, "April", DateSerial(2024, 4, 1)),
        Entry("C", HistoryAction::RemarkChanged, "entered in May"),
        Entry("D", HistoryAction::SurveyDone, "June", DateSerial(2024, 6, 1)),
    };
    ASSERT_FALSE(j.Append(entries));
    using V = std::vector<std::string>;
    EXPECT_EQ(Remarks(*j.ForDates(DateSerial(2024, 4, 1), DateSerial(2024, 5, 31))), (V{"April", "entered in May"}));
    EXPECT_EQ(Remarks(*j.ForDates(std::nullopt, DateSerial(2024, 3, 31))), (V{"March"}));
    EXPECT_EQ(Remarks(*j.ForDates(DateSerial(2024, 5, 3), std::nullopt)), (V{"June"}));
    const auto summary = j.Summary("D");
    EXPECT_EQ(summary->count, 1);
    EXPECT_EQ(summary->lastDate, DateSerial(2024, 6, 1));
}

TEST_F(HistoryTest, WindowsLettersArriveUnchangedInTheJournalAndTheCsv)
{
    auto item = test::MakeItem("Caf\xE9 machine \x80 5", false, 6, DateSerial(2024, 1, 1));
    item.MCode = "A0101001";
    item.Remarks = "Na\xEFve \"seal\", \x80 20";
    std::vector<HistoryEntry> entries{HistoryEntryFor(item, HistoryAction::MaintenanceDone, kNow)};
    auto j = Open();
    ASSERT_FALSE(j.Append(entries));
    const auto back = j.ForItem("A0101001");
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ((*back)[0].description, "Caf\xC3\xA9 machine \xE2\x82\xAC 5");
    EXPECT_EQ((*back)[0].remark, "Na\xC3\xAFve \"seal\", \xE2\x82\xAC 20");
    EXPECT_EQ(Utf8ToCp1252((*back)[0].description), item.Description.trimmed());

    const std::string csv = HistoryCsv(*back);
    EXPECT_NE(csv.find(",Caf\xC3\xA9 machine \xE2\x82\xAC 5,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",\"Na\xC3\xAFve \"\"seal\"\", \xE2\x82\xAC 20\","), std::string::npos) << csv;
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "Entry,M-Code,Description,Action,Date done,Previous due,New due,Interval (months),Postponed "
              "(months),Remark,Entered at,System user,Done by,Old M-Code,Withdrawn,Corrects entry,Corrected by entry");
}

// --- whose journal it is ----------------------------------------------------

namespace {

std::string StoredIdentity(const std::string &path)
{
    sqlite3 *raw = nullptr;
    std::string value;
    if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT value FROM meta WHERE key = 'vessel'", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            value = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(raw);
    return value;
}

struct IdentityCase {
    const char *name;
    const char *project;
    const char *file;
    bool readOnly;
    bool accepted;
    bool storedFollows; // the journal now names the vessel as it is opened
};

} // namespace

TEST_F(HistoryTest, AJournalFollowsARenamedProjectOrFileButNotBoth)
{
    const IdentityCase cases[] = {
        {"same", "MV HISTORY", "vessel.kbz", false, true, true},
        {"project renamed", "MV RENAMED", "vessel.kbz", false, true, true},
        {"file renamed", "MV HISTORY", "renamed.kbz", false, true, true},
        {"both differ", "MV OTHER", "other.kbz", false, false, false},
        {"read-only open of a renamed project", "MV RENAMED", "vessel.kbz", true, true, false},
        {"read-only open, both differ", "MV OTHER", "other.kbz", true, false, false},
        // Only whole names count: one that merely begins or ends alike is
        // another vessel's.
        {"project name that only begins alike", "MV HIST", "other.kbz", false, false, false},
        {"file name that only ends alike", "MV OTHER", "sel.kbz", false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(journal);
        {
            auto j = Open();
            std::vector<HistoryEntry> entries{Entry("A", HistoryAction::MaintenanceDone, "before the rename")};
            ASSERT_FALSE(j.Append(entries));
        }
        const std::string identity = VesselIdentity(c.project, c.file);
        HistoryOptions options;
        options.readOnly = c.readOnly;
        auto j = HistoryJournal::Open(journal, identity, options);
        ASSERT_EQ(j.ok(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(Remarks(*j->ForItem("A")), std::vector<std::string>{"before the rename"});
        } else {
            EXPECT_EQ(j.error().kind, HistoryErrorKind::OtherVessel);
        }
        EXPECT_EQ(StoredIdentity(journal), c.storedFollows ? identity : kIdentity);
    }
}

// The save that carries a new project name is followed by a kill: the next
// log-in, under the new name, still adds the run's entries; and once the
// journal has taken the new name, renaming the file pair keeps it the
// vessel's.
TEST_F(HistoryTest, ARunThatRenamedTheProjectIsRecoveredUnderTheNewName)
{
    {
        auto j = Open();
        std::vector<HistoryEntry> entries{Entry("A", HistoryAction::MaintenanceDone, "under the old name")};
        ASSERT_FALSE(j.Append(entries));
    }
    std::vector<HistoryEntry> run{Entry("A", HistoryAction::SurveyDone, "under the new name")};
    ASSERT_TRUE(PrepareHistory(database, run));
    Save();
    const std::string renamed = VesselIdentity("MV NEW NAME", "vessel.kbz");
    const auto recovered = RecoverPendingHistory(database, renamed);
    EXPECT_EQ(recovered.added, 1);
    EXPECT_FALSE(recovered.error.has_value());
    EXPECT_FALSE(recovered.movedAside.has_value());

    auto j = HistoryJournal::Open(journal, VesselIdentity("MV NEW NAME", "new-file.kbz"));
    ASSERT_TRUE(j.ok()) << j.error().detail;
    EXPECT_EQ(Remarks(*j->ForItem("A")), (std::vector<std::string>{"under the old name", "under the new name"}));
}

// --- a run's entries and the save -----------------------------------------

// Entries staged beside a save are written but no part of the journal until
// their commit: a reader meanwhile is kept out (it finds the journal in use),
// and a drop or a journal closed (the process ended) leave it as it was.
TEST_F(HistoryTest, StagedEntriesJoinTheJournalOnlyWithTheirCommit)
{
    for (const char *end : {"committed", "dropped", "closed"}) {
        SCOPED_TRACE(end);
        EmptyFolder();
        auto j = Open();
        std::vector<HistoryEntry> earlier{Entry("A", HistoryAction::MaintenanceDone, "earlier")};
        ASSERT_FALSE(j.Append(earlier));
        std::vector<HistoryEntry> staged{Entry("A", HistoryAction::SurveyDone, "staged")};
        ASSERT_FALSE(j.stage(staged, {"run-1"}));
        auto readerSees = [&] {
            HistoryOptions readOnly;
            readOnly.readOnly = true;
            readOnly.busyTimeoutMs = 20;
            auto reader = HistoryJournal::Open(journal, kIdentity, readOnly);
            if (!reader)
                return std::vector<std::string>{HistoryErrorText(reader.error())};
            return Remarks(*reader->ForItem("A"));
        };
        const auto meanwhile = readerSees();
        ASSERT_EQ(meanwhile.size(), 1u);
        EXPECT_NE(meanwhile[0].find("in use by another program"), std::string::npos) << meanwhile[0];

        const bool committed = std::string(end) == "committed";
        if (committed)
            ASSERT_FALSE(j.commitStaged());
        else if (std::string(end) == "dropped")
            j.dropStaged();
        else
            j = HistoryJournal();
        const auto expected =
            committed ? std::vector<std::string>{"earlier", "staged"} : std::vector<std::string>{"earlier"};
        EXPECT_EQ(readerSees(), expected);
        auto again = Open();
        EXPECT_EQ(*again.HasRun("run-1"), committed);
        // Nothing is left open that would keep the next write out.
        std::vector<HistoryEntry> later{Entry("A", HistoryAction::Postponed, "later")};
        EXPECT_FALSE(again.Append(later));
    }
}

// The save puts its new file in place only once the pending file is on disk:
// whether it replaces the file or rewrites it in place (a folder that takes
// no new files), the database file is still the one from before when the
// history is waited for, and the run's entries are in the journal after the
// commit.
TEST_F(HistoryTest, TheSaveWaitsForThePendingFileBeforeTheDatabaseChanges)
{
    VesselDatabase db = test::MakeLargeDb(40);
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "rewritten in place" : "replaced");
        EmptyFolder();
        ASSERT_FALSE(WriteFileAtomically(database, SerializeDatabase(db)));
        const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, database.c_str(), anHourAgo, 0), 0);
        struct stat before {};
        ASSERT_EQ(::stat(database.c_str(), &before), 0);
        ASSERT_TRUE(Open().isOpen()); // an empty journal: the exit's work goes beside the save
        auto unchanged = [&] {
            struct stat now {};
            return ::stat(database.c_str(), &now) == 0 && now.st_ino == before.st_ino &&
                   now.st_mtim.tv_sec == before.st_mtim.tv_sec;
        };

        std::vector<HistoryEntry> run{Entry("A", HistoryAction::MaintenanceDone, "waited for")};
        HistorySave history(database, kIdentity, run);
        auto file = DatabaseFile::Open(database);
        ASSERT_TRUE(file.ok());
        IoHooks folderRefusesNewFiles;
        folderRefusesNewFiles.open = [](const char *, int, int) {
            errno = EACCES;
            return -1;
        };
        int calls = 0;
        bool databaseAsBefore = false, pendingOnDisk = false;
        ASSERT_EQ(file->save(db, {}, inPlace ? &folderRefusesNewFiles : nullptr,
                             [&] {
                                 history.beforeReplace();
                                 ++calls;
                                 databaseAsBefore = unchanged();
                                 pendingOnDisk =
                                     ReadFile(PendingHistoryPath(database)).find("waited for") != std::string::npos;
                             }),
                  std::nullopt);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(databaseAsBefore);
        EXPECT_TRUE(pendingOnDisk);
        EXPECT_FALSE(unchanged());
        const auto outcome = history.commit();
        EXPECT_EQ(outcome.added, 1);
        EXPECT_EQ(outcome.message, "");
        EXPECT_EQ(Remarks(*Open().ForItem("A")), std::vector<std::string>{"waited for"});
        EXPECT_EQ(RecoverPendingHistory(database, kIdentity).added, 0);
    }
}

struct RunCase {
    const char *name;
    bool saved;     // the database file was replaced
    bool committed; // the exit went on after a successful save
    bool abandoned; // the exit went on after a failed save
    int inJournal;  // after the next log-in's recovery
};

TEST_F(HistoryTest, RunEntriesReachTheJournalOnlyWithASavedDatabase)
{
    const RunCase cases[] = {
        {"saved and committed", true, true, false, 2},
        {"killed between the save and the journal write", true, false, false, 2},
        {"killed before the save", false, false, false, 0},
        {"save failed", false, false, true, 0},
    };
    for (const Way way : kWays) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(NameOf(way)) + ", " + c.name);
            Afresh();
            Recorded({Entry("C", HistoryAction::MaintenanceDone, "earlier")});
            std::vector<HistoryEntry> run{Entry("A", HistoryAction::MaintenanceDone, "one"),
                                          Entry("B", HistoryAction::SurveyDone, "two")};
            if (c.committed || c.abandoned) {
                const auto outcome = Exit(way, database, run, [&] {
                    if (c.saved)
                        Save();
                    return c.saved;
                });
                EXPECT_EQ(outcome.added, c.committed ? 2 : 0);
                EXPECT_EQ(outcome.message, "");
            } else {
                // The process is killed once the entries wait and the save is
                // done or not: whatever the history was doing beside the save
                // dies with it.
                const pid_t pid = ::fork();
                if (pid == 0) {
                    if (way == Way::OneByOne) {
                        PrepareHistory(database, run);
                    } else {
                        auto *history = new HistorySave(database, kIdentity, run);
                        history->beforeReplace();
                    }
                    if (c.saved && WriteFileAtomically(database, "the database after the save"))
                        ::_exit(1);
                    ::_exit(0);
                }
                int status = -1;
                ASSERT_EQ(::waitpid(pid, &status, 0), pid);
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            }
            const auto recovered = RecoverPendingHistory(database, kIdentity);
            EXPECT_EQ(recovered.added, c.committed ? 0 : c.inJournal);
            EXPECT_EQ(recovered.dropped, !c.saved && !c.abandoned ? 2 : 0);
            EXPECT_EQ(recovered.message.empty(), c.committed || !c.saved);
            EXPECT_FALSE(fs::exists(PendingHistoryPath(database)));
            HistoryOptions readOnly;
            readOnly.readOnly = true;
            auto j = HistoryJournal::Open(journal, kIdentity, readOnly);
            ASSERT_TRUE(j.ok());
            EXPECT_EQ(j->ForDates(std::nullopt, std::nullopt)->size(), static_cast<std::size_t>(1 + c.inJournal));
        }
    }
}

TEST_F(HistoryTest, EntriesOfAnEarlierSavedRunSurviveALaterFailedSave)
{
    // Run 1 saved, journal locked away (a directory in its place): pending.
    fs::create_directory(journal);
    std::vector<HistoryEntry> run1{Entry("A", HistoryAction::MaintenanceDone, "run 1")};
    ASSERT_TRUE(PrepareHistory(database, run1));
    Save();
    auto outcome = CommitHistory(database, kIdentity, run1);
    EXPECT_EQ(outcome.pending, 1);
    EXPECT_NE(outcome.message.find("kept in vessel.kbz-history-pending"), std::string::npos) << outcome.message;
    // Run 2 fails its save.
    std::vector<HistoryEntry> run2{Entry("A", HistoryAction::SurveyDone, "run 2")};
    ASSERT_TRUE(PrepareHistory(database, run2));
    AbandonHistory(database);
    fs::remove(journal);
    outcome = RecoverPendingHistory(database, kIdentity);
    EXPECT_EQ(outcome.added, 1);
    EXPECT_NE(outcome.message.find("1 maintenance history entries"), std::string::npos) << outcome.message;
    EXPECT_EQ(Remarks(*Open().ForItem("A")), (std::vector<std::string>{"run 1"}));
}

// The save that cannot put a new file in place rewrites the database file
// in place: same inode, same size when the run changed no length, and only
// its modification time tells the saved file from the one before. A run
// killed after such a save still has its entries added at the next log-in.
TEST_F(HistoryTest, AnInPlaceRewriteCountsAsTheSaveOfThePendingEntries)
{
    VesselDatabase db = test::MakeLargeDb(40);
    ASSERT_FALSE(WriteFileAtomically(database, SerializeDatabase(db)));
    // Last saved an hour ago, as a run's database file was.
    const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, database.c_str(), anHourAgo, 0), 0);
    struct stat before {};
    ASSERT_EQ(::stat(database.c_str(), &before), 0);

    std::vector<HistoryEntry> run{Entry("A", HistoryAction::MaintenanceDone, "in place")};
    ASSERT_TRUE(PrepareHistory(database, run));
    {
        auto file = DatabaseFile::Open(database);
        ASSERT_TRUE(file.ok());
        IoHooks folderRefusesNewFiles;
        folderRefusesNewFiles.open = [](const char *, int, int) {
            errno = EACCES;
            return -1;
        };
        ASSERT_EQ(file->save(db, {}, &folderRefusesNewFiles), std::nullopt);
    }
    struct stat after {};
    ASSERT_EQ(::stat(database.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino) << "the file was not rewritten in place";
    ASSERT_EQ(after.st_size, before.st_size);

    const auto recovered = RecoverPendingHistory(database, kIdentity);
    EXPECT_EQ(recovered.added, 1);
    EXPECT_EQ(recovered.dropped, 0);
    EXPECT_EQ(Remarks(*Open().ForItem("A")), std::vector<std::string>{"in place"});
}

// The journal's commit at exit is on the disk before the pending file, flushed
// before the save, is removed. Should the machine stop with the commit lost,
// or with the pending file's removal lost, the journal ends up with the run's
// entries once.
TEST_F(HistoryTest, AJournalWriteLostWithThePowerIsMadeGoodFromThePendingFile)
{
    for (const Way way : kWays) {
        for (const bool reachedTheDisk : {true, false}) {
            SCOPED_TRACE(std::string(NameOf(way)) + ", " +
                         (reachedTheDisk ? "the journal write reached the disk" : "the journal write was lost"));
            Afresh();
            Recorded({Entry("A", HistoryAction::MaintenanceDone, "earlier run")}, true);
            // What the disk holds of the journal before the exit's write.
            const std::string onDisk = ReadFile(journal);

            std::vector<HistoryEntry> run{Entry("A", HistoryAction::SurveyDone, "this run"),
                                          Entry("B", HistoryAction::Postponed, "this run too")};
            std::string pendingOnDisk;
            const auto committed = Exit(way, database, run, [&] {
                pendingOnDisk = ReadFile(PendingHistoryPath(database));
                Save();
                return true;
            });
            ASSERT_EQ(committed.added, 2);
            EXPECT_EQ(committed.message, "");
            EXPECT_FALSE(fs::exists(PendingHistoryPath(database)));
            EXPECT_FALSE(fs::exists(journal + "-journal"));
            ASSERT_FALSE(pendingOnDisk.empty());
            // The pending file's removal did not reach the disk (the exit
            // beside the save does not wait for it; one step after another
            // flushes it before the journal forgets the run); nor, perhaps,
            // the commit.
            if (way == Way::BesideTheSave || !reachedTheDisk)
                WriteFile(PendingHistoryPath(database), pendingOnDisk);
            if (!reachedTheDisk) {
                WriteFile(journal, onDisk);
                EXPECT_EQ(Remarks(*Open().ForItem("A")), std::vector<std::string>{"earlier run"});
            }

            const auto recovered = RecoverPendingHistory(database, kIdentity);
            EXPECT_EQ(recovered.added, reachedTheDisk ? 0 : 2);
            EXPECT_FALSE(recovered.error.has_value());
            EXPECT_FALSE(fs::exists(PendingHistoryPath(database)));
            EXPECT_EQ(Remarks(*Open().ForItems({"A", "B"})),
                      (std::vector<std::string>{"earlier run", "this run", "this run too"}));
            // Settled: a later log-in finds nothing more to add.
            EXPECT_EQ(RecoverPendingHistory(database, kIdentity).added, 0);
        }
    }
}

// A pending file of the program before runs were named: its entries are
// added once, whether through a later exit that keeps its pending file or
// the log-in after it.
TEST_F(HistoryTest, EntriesOfAnOlderPendingFileAreAddedOnce)
{
    WriteFile(PendingHistoryPath(database), "KBZ history pending 1\nbefore none\nconfirmed\n"
                                            "A\tItem A\tmaintenance\t\\N\t\\N\t\\N\t6\t0\tolder program\t"
                                            "2024-05-02T09:30:15\tchief\tJ. Smith\t\\N\t0\nconditional\n");
    std::vector<HistoryEntry> run{Entry("A", HistoryAction::SurveyDone, "this run")};
    ASSERT_TRUE(PrepareHistory(database, run));
    Save();
    EXPECT_EQ(CommitHistory(database, kIdentity, run).added, 2);
    EXPECT_EQ(RecoverPendingHistory(database, kIdentity).added, 0);
    EXPECT_FALSE(fs::exists(PendingHistoryPath(database)));
    EXPECT_EQ(Remarks(*Open().ForItem("A")), (std::vector<std::string>{"older program", "this run"}));
}

// --- bad journals ----------------------------------------------------------

namespace {

enum class Where { Here, AsNobody, WithSmallFileLimit };

struct JournalFault {
    const char *name;
    std::function<void(const std::string &journal)> damage;
    std::optional<HistoryErrorKind> error; // what the commit reports
    bool movedAside;
    Where where = Where::Here;
    bool lockedByOther = false;
};

void MakeJournal(const std::string &path, const std::string &identity, int entries)
{
    auto j = HistoryJournal::Open(path, identity);
    ASSERT_TRUE(j.ok());
    std::vector<HistoryEntry> many;
    for (int n = 0; n < entries; ++n)
        many.push_back(Entry("OLD", HistoryAction::MaintenanceDone, std::string(200, 'x')));
    ASSERT_FALSE(j->Append(many));
}

// Takes a journal back to the shape of version 2, which kept nothing to
// take an entry back by.
// Back from version 4 (running hours) and then from version 3.
constexpr const char *kDropVersion3 =
    "DROP INDEX entry_counter; ALTER TABLE entry DROP COLUMN counter; ALTER TABLE entry DROP COLUMN hours; ALTER TABLE "
    "entry DROP COLUMN "
    "hours_new; "
    "ALTER TABLE entry DROP COLUMN interval_hours; ALTER TABLE entry DROP COLUMN postpone_hours; "
    "ALTER TABLE entry DROP COLUMN place; ALTER TABLE entry DROP COLUMN before_hours; "
    "ALTER TABLE entry DROP COLUMN before_postpone_hours; "
    "DROP INDEX entry_corrects; ALTER TABLE entry DROP COLUMN before_maintenance; "
    "ALTER TABLE entry DROP COLUMN before_survey; ALTER TABLE entry DROP COLUMN before_postpone; "
    "ALTER TABLE entry DROP COLUMN before_status; ALTER TABLE entry DROP COLUMN before_remarks; "
    "ALTER TABLE entry DROP COLUMN withdrawn; ALTER TABLE entry DROP COLUMN corrects; ";

void RawSql(const std::string &path, const char *sqlText)
{
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, sqlText, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
}

// A child that holds the journal's write lock until it is killed.
pid_t HoldWriteLock(const std::string &path)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        sqlite3 *raw = nullptr;
        sqlite3_open(path.c_str(), &raw);
        const bool held = sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        const char c = held ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    return c == 'y' ? pid : -1;
}

} // namespace

TEST_F(HistoryTest, AJournalOfTheFirstVersionIsReadAsItIsAndTakesItsItemsWhenWritten)
{
    using V = std::vector<std::string>;
    // Codes swapped in one regeneration, an item removed and a new one added
    // under its code, written by this program and then taken back to the
    // shape of the first version, which knew items by their codes only.
    {
        auto j = Open();
        std::vector<HistoryEntry> run{Entry("X", HistoryAction::MaintenanceDone, "A at X"),
                                      Entry("W", HistoryAction::MaintenanceDone, "B at W"),
                                      Entry("V", HistoryAction::MaintenanceDone, "D at V"),
                                      Entry.CodeChange("W", "X", 1),
                                      Entry.CodeChange("X", "Y", 1),
                                      Entry("Y", HistoryAction::RemarkChanged, "A at Y"),
                                      Entry("V", HistoryAction::ItemRemoved, "D gone"),
                                      Entry("V", HistoryAction::ItemAdded, "E at V")};
        ASSERT_FALSE(j.Append(run));
        ASSERT_FALSE(j.Flush());
    }
    RawSql(journal,
           (std::string(kDropVersion3) + "DROP INDEX entry_item; DROP TABLE item; ALTER TABLE entry DROP COLUMN item; "
                                         "PRAGMA user_version = 1; PRAGMA journal_mode = DELETE;")
               .c_str());
    const std::string before = ReadFile(journal);

    // A reader follows the items in a copy of its own and leaves the file.
    HistoryOptions reading;
    reading.readOnly = true;
    {
        auto r = HistoryJournal::Open(journal, kIdentity, reading);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(Remarks(*r->ForItem("Y")), (V{"A at X", "", "A at Y"}));
        EXPECT_EQ(Remarks(*r->ForItem("X")), (V{"B at W", ""}));
        EXPECT_EQ(Remarks(*r->ForItem("V")), (V{"E at V"}));
    }
    EXPECT_EQ(ReadFile(journal), before);
    EXPECT_FALSE(fs::exists(journal + "-wal"));
    // Nor does it bring up to date a copy that holds what this program never
    // made: the file is refused as it is.
    {
        const std::string planted = journal + "-planted";
        fs::copy_file(journal, planted);
        RawSql(planted, "CREATE TRIGGER planted AFTER UPDATE ON entry BEGIN DELETE FROM entry; END");
        const std::string plantedBytes = ReadFile(planted);
        auto r = HistoryJournal::Open(planted, kIdentity, reading);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, HistoryErrorKind::NotSqlite);
        EXPECT_EQ(ReadFile(planted), plantedBytes);
        fs::remove(planted);
    }

    // A writer brings the file up to date once: the same items, each with an
    // identity of its own that the next regeneration keeps.
    auto j = Open();
    const auto a = *j.ItemAt("Y"), b = *j.ItemAt("X"), e = *j.ItemAt("V");
    ASSERT_TRUE(a && b && e);
    EXPECT_NE(*a, *b);
    EXPECT_NE(*e, *a);
    std::vector<HistoryEntry> later{Entry.CodeChange("Y", "Z", 1),
                                    Entry("Z", HistoryAction::MaintenanceDone, "A at Z")};
    ASSERT_FALSE(j.Append(later));
    EXPECT_EQ(*j.ItemAt("Z"), a);
    EXPECT_FALSE(*j.ItemAt("Y"));
    EXPECT_EQ(Remarks(*j.ForItem("Z")), (V{"A at X", "", "A at Y", "", "A at Z"}));
    EXPECT_EQ(Remarks(*j.ForItem("V")), (V{"E at V"}));
    EXPECT_EQ(j.Summary("Z")->count, 5);
}

TEST_F(HistoryTest, ABadJournalNeverCostsTheDatabaseOrASavedEntry)
{
    const JournalFault faults[] = {
        {"missing", [](const std::string &) {}, std::nullopt, false},
        {"empty", [](const std::string &p) { WriteFile(p, ""); }, std::nullopt, false},
        {"truncated",
         [](const std::string &p) {
             MakeJournal(p, kIdentity, 200);
             RawSql(p, "PRAGMA wal_checkpoint(TRUNCATE)");
             fs::resize_file(p, fs::file_size(p) / 2);
         },
         HistoryErrorKind::NotSqlite, true},
        {"not SQLite", [](const std::string &p) { WriteFile(p, std::string(3000, 'K')); }, HistoryErrorKind::NotSqlite,
         true},
        {"another vessel", [](const std::string &p) { MakeJournal(p, VesselIdentity("MV OTHER", "other.kbz"), 1); },
         HistoryErrorKind::OtherVessel, true},
        {"newer schema",
         [](const std::string &p) {
             MakeJournal(p, kIdentity, 1);
             RawSql(p, ("PRAGMA user_version = " + std::to_string(kHistorySchemaVersion + 1)).c_str());
         },
         HistoryErrorKind::NewerSchema, true},
        {"a planted trigger",
         [](const std::string &p) {
             MakeJournal(p, kIdentity, 1);
             RawSql(p, "CREATE TRIGGER planted AFTER INSERT ON entry BEGIN DELETE FROM entry; END");
         },
         HistoryErrorKind::NotSqlite, true},
        {"read-only", [](const std::string &p) { MakeJournal(p, kIdentity, 1); }, HistoryErrorKind::ReadOnly, false,
         Where::AsNobody},
        {"locked by another process", [](const std::string &p) { MakeJournal(p, kIdentity, 1); },
         HistoryErrorKind::Locked, false, Where::Here, true},
        {"disk full while writing", [](const std::string &p) { MakeJournal(p, kIdentity, 1); }, HistoryErrorKind::Io,
         false, Where::WithSmallFileLimit},
    };
    for (const auto &f : faults) {
        for (const Way way : kWays) {
            SCOPED_TRACE(std::string(NameOf(way)) + ", " + f.name);
            Afresh();
            f.damage(journal);
            const std::string damaged = fs::exists(journal) ? ReadFile(journal) : std::string();
            // The directory and the database are the unprivileged child's to
            // write; the journal stays root's own.
            fs::permissions(dir, fs::perms::all);
            fs::permissions(database, fs::perms::all);
            const pid_t locker = f.lockedByOther ? HoldWriteLock(journal) : 0;
            ASSERT_GE(locker, 0);

            std::vector<HistoryEntry> run{Entry("A", HistoryAction::MaintenanceDone, "caf\xC3\xA9 \xE2\x82\xAC"),
                                          Entry("B", HistoryAction::Postponed, "spares")};
            HistoryRunOptions options;
            options.now = kNow;
            options.journal.busyTimeoutMs = 50;
            auto save = [&] { return !WriteFileAtomically(database, "the database after the save"); };

            std::optional<HistoryErrorKind> reported;
            bool movedAside = false;
            if (f.where == Where::Here) {
                const auto outcome = Exit(way, database, run, save, options);
                reported = outcome.error ? std::optional(outcome.error->kind) : std::nullopt;
                movedAside = outcome.movedAside.has_value();
                EXPECT_EQ(outcome.message.empty(), !reported);
                if (movedAside) {
                    EXPECT_NE(outcome.message.find("moved aside as vessel.kbz-history.damaged-20240502-093015"),
                              std::string::npos)
                        << outcome.message;
                }
            } else {
                const pid_t pid = ::fork();
                if (pid == 0) {
                    if (f.where == Where::AsNobody) {
                        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
                            ::_exit(99);
                    }
                    const auto outcome = Exit(
                        way, database, run,
                        [&] {
                            const bool saved = save();
                            // The disk fills once the database file is saved.
                            if (f.where == Where::WithSmallFileLimit) {
                                std::signal(SIGXFSZ, SIG_IGN);
                                const rlimit small{1024, 1024};
                                ::setrlimit(RLIMIT_FSIZE, &small);
                            }
                            return saved;
                        },
                        options);
                    const bool said = !outcome.message.empty();
                    ::_exit(outcome.error && said ? 10 + static_cast<int>(outcome.error->kind) : 1);
                }
                int status = 0;
                ::waitpid(pid, &status, 0);
                ASSERT_TRUE(WIFEXITED(status));
                if (WEXITSTATUS(status) >= 10)
                    reported = static_cast<HistoryErrorKind>(WEXITSTATUS(status) - 10);
            }
            if (locker > 0) {
                ::kill(locker, SIGKILL);
                ::waitpid(locker, nullptr, 0);
            }
            EXPECT_EQ(reported, f.error);
            EXPECT_EQ(movedAside, f.movedAside);
            EXPECT_EQ(ReadFile(database), "the database after the save");
            if (f.movedAside) {
                EXPECT_EQ(ReadFile(dir / "vessel.kbz-history.damaged-20240502-093015"), damaged);
            }
            // The next run adds whatever is still waiting; then the journal holds
            // the run's entries exactly once.
            const auto recovered = RecoverPendingHistory(database, kIdentity, options);
            EXPECT_EQ(recovered.added, f.error && !f.movedAside ? 2 : 0);
            const auto entries = Open().ForItems({"A", "B"});
            ASSERT_TRUE(entries.ok());
            EXPECT_EQ(Remarks(*entries), (std::vector<std::string>{"caf\xC3\xA9 \xE2\x82\xAC", "spares"}));
        }
    }
}

// The check at a full-access log-in moves aside only a journal that can never
// be used; a usable one, one locked by another program for the moment, or
// none at all, is left exactly as it is.
TEST_F(HistoryTest, TheLogInCheckMovesAsideOnlyAJournalThatCanNeverBeUsed)
{
    struct Case {
        const char *name;
        std::function<void(const std::string &journal)> make;
        std::optional<HistoryErrorKind> error;
        bool lockedByOther = false;
    };
    const Case cases[] = {
        {"missing", [](const std::string &) {}, std::nullopt},
        {"usable", [](const std::string &p) { MakeJournal(p, kIdentity, 3); }, std::nullopt},
        {"not SQLite", [](const std::string &p) { WriteFile(p, std::string(3000, 'K')); }, HistoryErrorKind::NotSqlite},
        {"another vessel", [](const std::string &p) { MakeJournal(p, VesselIdentity("MV OTHER", "other.kbz"), 1); },
         HistoryErrorKind::OtherVessel},
        {"newer schema",
         [](const std::string &p) {
             MakeJournal(p, kIdentity, 1);
             RawSql(p, ("PRAGMA user_version = " + std::to_string(kHistorySchemaVersion + 1)).c_str());
         },
         HistoryErrorKind::NewerSchema},
        {"a planted trigger",
         [](const std::string &p) {
             MakeJournal(p, kIdentity, 1);
             RawSql(p, "CREATE TRIGGER planted AFTER INSERT ON entry BEGIN DELETE FROM entry; END");
         },
         HistoryErrorKind::NotSqlite},
        {"locked by another process", [](const std::string &p) { MakeJournal(p, kIdentity, 1); }, std::nullopt, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EmptyFolder();
        WriteFile(database, "the database");
        c.make(journal);
        // The files as they are (the shared-memory index changes with any
        // reader, and is no part of what is kept).
        auto files = [&] {
            std::map<std::string, std::string> found;
            for (const auto &e : fs::directory_iterator(dir))
                if (!e.path().string().ends_with("-shm"))
                    found[e.path().filename().string()] = ReadFile(e.path());
            return found;
        };
        const auto before = files();
        const pid_t locker = c.lockedByOther ? HoldWriteLock(journal) : 0;
        ASSERT_GE(locker, 0);

        HistoryRunOptions options;
        options.now = kNow;
        options.journal.busyTimeoutMs = 50;
        const auto outcome = CheckJournal(database, kIdentity, options);
        if (locker > 0) {
            ::kill(locker, SIGKILL);
            ::waitpid(locker, nullptr, 0);
        }
        EXPECT_EQ(outcome.error ? std::optional(outcome.error->kind) : std::nullopt, c.error);
        auto after = files();
        if (!c.error) {
            EXPECT_EQ(outcome.message, "");
            EXPECT_TRUE(after == before) << "the files beside the database changed";
            continue;
        }
        const std::string aside = "vessel.kbz-history.damaged-20240502-093015";
        EXPECT_EQ(outcome.movedAside, (dir / aside).string());
        EXPECT_NE(outcome.message.find("It has been moved aside as " + aside), std::string::npos) << outcome.message;
        EXPECT_TRUE(after[aside] == before.at("vessel.kbz-history")) << "the journal moved aside is not as it was";
        EXPECT_FALSE(fs::exists(journal));
        EXPECT_EQ(after["vessel.kbz"], "the database");
    }
}
