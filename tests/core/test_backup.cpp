// Backup to and restore from a floppy drive, here a temporary directory.

#include "backup/Backup.h"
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

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace kbz;
using namespace kbz::test;
namespace fs = std::filesystem;

namespace {

// Two main groups, three sub-groups (one of them empty) and three items in all, one of them made
// with the flag set.
VesselDatabase SmallDb(std::string project = "MV BACKUP")
{
    return MakeDb(project,
                  {MakeMain("ENGINE ROOM", {MakeSub("MAIN ENGINE", {MakeItem("CYLINDER HEAD"), MakeItem("PISTON")}),
                                            MakeSub("EMPTY")}),
                   MakeMain("DECK", {MakeSub("WINCHES", {MakeItem("ANCHOR WINCH", true)})})},
                  "Secret");
}

// The scratch directory stands in for the floppy drive; scratch must be declared before drive,
// because members are made in declaration order and drive is taken from scratch's path.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override { path = BackupPath(drive.string(), "vessel.kbz"); }

    // Only the drive's top level is counted, so a temporary file left by a failed write shows as a
    // second entry.
    int FilesInDrive() const
    {
        return static_cast<int>(std::distance(fs::directory_iterator(drive), fs::directory_iterator()));
    }

    kbz::test::ScratchDir scratch{"kbz-backup"};
    const fs::path drive = scratch.path();
    std::string path;
};

TEST(BackupPathTest, JoinsDriveAndFileName)
{
    // A trailing slash on the drive is not doubled in the joined path.
    EXPECT_EQ(BackupPath("/media/floppy1", "ship.kbz"), "/media/floppy1/ship.kbz");
    EXPECT_EQ(BackupPath("/media/floppy1/", "ship.kbz"), "/media/floppy1/ship.kbz");
}

TEST_F(BackupTest, WritesTheDatabaseAsHeldWithoutRecounting)
{
    // A total of 9 against the three items really held shows the save writes the count as given
    // instead of recounting it.
    VesselDatabase db = SmallDb();
    db.TotalItems = 9; // stale: three items are really there
    const VesselDatabase before = db;
    int calls = 0;
    int lastTotal = 0;
    // Progress is reported once for each of the three items written, with the held total 9 as its
    // second argument.
    ASSERT_FALSE(SaveToFloppy(db, path, [&](int, int total) {
        ++calls;
        lastTotal = total;
    }));
    EXPECT_EQ(db, before);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(lastTotal, 9);
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(bytes, SerializeDatabaseAsHeld(before));
    EXPECT_EQ(bytes.size(), 17 * kRecordLength);
    // Record 3 holds the total as it was held.
    EXPECT_EQ(static_cast<unsigned char>(bytes[2 * kRecordLength]), 9);
    // Only the backup itself is left in the drive, with no temporary file beside it.
    EXPECT_EQ(FilesInDrive(), 1);
}

TEST_F(BackupTest, ReplacesALongerOldBackupWhole)
{
    // The old file is 40 records long and the new one 17; an exact match afterwards shows none of
    // the old tail survives the replacement.
    WriteFile(path, std::string(40 * kRecordLength, 'x'));
    const VesselDatabase db = SmallDb();
    ASSERT_FALSE(SaveToFloppy(db, path));
    EXPECT_EQ(ReadFile(path), SerializeDatabaseAsHeld(db));
}

TEST_F(BackupTest, AFailureLeavesThePreviousBackupWhole)
{
    VesselDatabase old = SmallDb("OLD BACKUP");
    ASSERT_FALSE(SaveToFloppy(old, path));
    const std::string oldBytes = ReadFile(path);

    // 600 items make the file far longer than the 10,000 bytes the full disk lets through, so that
    // hook is sure to fail partway.
    const VesselDatabase db = MakeLargeDb(600);
    // The disk fills up after the first 10,000 bytes.
    std::size_t written = 0;
    IoHooks full;
    // written is never reset, so once the loop has used this hook it fails at the very first
    // write; the extra save at the end relies on that to get ENOSPC.
    full.write = [&](int fd, const char *data, std::size_t size) -> long {
        if (written >= 10000) {
            errno = ENOSPC;
            return -1;
        }
        const std::size_t n = std::min<std::size_t>(size, 10000 - written);
        written += n;
        return static_cast<long>(::write(fd, data, n));
    };
    IoHooks renameFails;
    renameFails.rename = [](const char *, const char *) {
        errno = EIO;
        return -1;
    };
    // A write-protected disk refuses to make the new file.
    IoHooks writeProtected;
    writeProtected.open = [](const char *, int, int) {
        errno = EROFS;
        return -1;
    };
    IoHooks flushFails;
    flushFails.fsync = [](int) {
        errno = EIO;
        return -1;
    };
    // Each hook breaks a different step (write, rename, open, fsync); every one must end as
    // WriteFailed, with the old backup byte for byte as it was, still parsing to the old database,
    // and no leftover file.
    for (const IoHooks *hooks : {&full, &renameFails, &writeProtected, &flushFails}) {
        const auto error = SaveToFloppy(db, path, {}, hooks);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, FileErrorKind::WriteFailed);
        EXPECT_EQ(ReadFile(path), oldBytes);
        EXPECT_EQ(FilesInDrive(), 1) << "the half-written file is removed";
        auto kept = ParseDatabase(ReadFile(path));
        ASSERT_TRUE(kept.ok());
        EXPECT_EQ(*kept, old);
    }
    // The description is the system's text for ENOSPC, with no wording of its own added.
    EXPECT_EQ(BackupErrorDescription(*SaveToFloppy(db, path, {}, &full)), "No space left on device");
}

TEST_F(BackupTest, NoDiskInTheDrive)
{
    // A drive directory that does not exist plays the part of an empty drive, giving the ENOENT
    // text.
    const auto error = SaveToFloppy(SmallDb(), BackupPath((drive / "absent").string(), "vessel.kbz"));
    ASSERT_TRUE(error);
    EXPECT_EQ(BackupErrorDescription(*error), "No such file or directory");
}

TEST_F(BackupTest, AFileAnotherProgramHoldsIsRefused)
{
    ASSERT_FALSE(SaveToFloppy(SmallDb("FIRST"), path));
    const std::string before = ReadFile(path);
    // held keeps the backup open to the end of the test; both a save and a restore must then fail
    // as Locked and leave the file and the database untouched.
    auto held = DatabaseFile::Open(path);
    ASSERT_TRUE(held);

    VesselDatabase db = SmallDb("SECOND");
    auto error = SaveToFloppy(db, path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, FileErrorKind::Locked);
    EXPECT_EQ(ReadFile(path), before);

    const VesselDatabase unchanged = db;
    error = Restore(db, path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, FileErrorKind::Locked);
    EXPECT_EQ(db, unchanged);
}

TEST_F(BackupTest, RestoreReplacesEverything)
{
    // 700 items with a stored total of 650: the restore takes 650 as read, yet reports progress
    // once per item, so the last call passes 700 as its first argument and 650 as its second.
    VesselDatabase backup = MakeLargeDb(700);
    backup.TotalItems = 650; // a stored total is taken as it was read
    ASSERT_FALSE(SaveToFloppy(backup, path));

    VesselDatabase db = SmallDb("CURRENT");
    int calls = 0;
    int last = 0;
    int total = 0;
    ASSERT_FALSE(Restore(db, path, [&](int n, int t) {
        ++calls;
        last = n;
        total = t;
    }));
    EXPECT_EQ(db, backup);
    EXPECT_EQ(db.TotalItems, 650);
    EXPECT_EQ(calls, 700);
    EXPECT_EQ(last, 700);
    EXPECT_EQ(total, 650);
}

TEST_F(BackupTest, AFailedRestoreChangesNothing)
{
    // Zeroing the first byte of record 4 and of record 6 gives the two damaged files whose
    // expected messages below name those records as the main-group count and main group 1's
    // sub-group count.
    const std::string good = SerializeDatabaseAsHeld(SmallDb("BACKUP"));
    std::string noMainGroups = good;
    noMainGroups[3 * kRecordLength] = 0;
    std::string noSubGroups = good;
    noSubGroups[5 * kRecordLength] = 0;

    struct Case {
        const char *name;
        std::optional<std::string> bytes; // nothing: no file at all
        FileErrorKind kind;
        std::string description;
    };
    const std::string corrupt = "The file is not a KBZ database or is corrupted";
    // An empty file fails at record 1; cutting the last 100 bytes leaves record 17, the last of
    // the 17, incomplete.
    const Case cases[] = {
        {"no file", std::nullopt, FileErrorKind::NotFound, "No such file or directory"},
        {"empty file", std::string(), FileErrorKind::Truncated, corrupt + " (record 1: the file ends before it)."},
        {"cut short", good.substr(0, good.size() - 100), FileErrorKind::Truncated,
         corrupt + " (record 17: the file ends before it)."},
        {"no main groups", noMainGroups, FileErrorKind::NoMainGroups,
         corrupt + " (record 4: the database has no main groups)."},
        {"no sub-groups", noSubGroups, FileErrorKind::NoSubGroups,
         corrupt + " (record 6: main group 1 has no sub-groups)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's file is removed first, so the no-file case really has none and no
        // bytes carry over.
        fs::remove(path);
        if (c.bytes)
            WriteFile(path, *c.bytes);
        // A failed restore must leave the database in memory equal to its copy taken beforehand.
        VesselDatabase db = SmallDb("CURRENT");
        const VesselDatabase before = db;
        const auto error = Restore(db, path);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, c.kind);
        EXPECT_EQ(BackupErrorDescription(*error), c.description);
        EXPECT_EQ(db, before);
    }
}

TEST_F(BackupTest, RestoreOfAnOldLongerBackupReadsOnlyTheNewContent)
{
    // A backup left behind by an older program version, longer than the new
    // one: restoring reads only what the counts describe.
    const VesselDatabase small = SmallDb("NEW");
    // Ten records of filler follow a complete backup; the restore stops where the counts say the
    // data ends, so the filler is never read.
    WriteFile(path, SerializeDatabaseAsHeld(small) + std::string(10 * kRecordLength, 'x'));
    VesselDatabase db = MakeLargeDb(10);
    ASSERT_FALSE(Restore(db, path));
    EXPECT_EQ(db, small);
}

} // namespace

// --- the maintenance history goes with the database -----------------------

namespace {

// The ship's database sits in its own subdirectory, so it and the backup at the drive's root each
// have a separate journal at their own HistoryPath.
class HistoryBackupTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        // The ship's own directory, apart from the drive's root.
        ship = drive / "ship";
        fs::create_directory(ship);
        database = (ship / "vessel.kbz").string();
        WriteFile(database, SerializeDatabaseAsHeld(SmallDb()));
    }

    // The journal is opened read-only under the fixture's identity and every remark is listed,
    // with no date bound at either end; on a failed open the failure is recorded and an empty list
    // returned.
    std::vector<std::string> Remarks(const std::string &journal)
    {
        HistoryOptions readOnly;
        readOnly.readOnly = true;
        auto j = HistoryJournal::Open(journal, identity, readOnly);
        EXPECT_TRUE(j.ok()) << (j.ok() ? "" : j.error().detail);
        std::vector<std::string> out;
        if (!j.ok())
            return out;
        const auto entries = j->ForDates(std::nullopt, std::nullopt);
        for (const auto &e : *entries)
            out.push_back(e.remark);
        return out;
    }
    // Appends a single MaintenanceDone entry with the given remark; the ASSERT macros return only
    // from this helper, not from the calling test.
    void Record(const std::string &journal, const std::string &remark)
    {
        auto j = HistoryJournal::Open(journal, identity);
        ASSERT_TRUE(j.ok());
        std::vector<HistoryEntry> entries{Entry("A0101001", HistoryAction::MaintenanceDone, remark)};
        ASSERT_FALSE(j->Append(entries));
    }

    fs::path ship;
    std::string database;
    // Built from SmallDb's default project name and the database's file name, so it matches the
    // journals this fixture records.
    const std::string identity = VesselIdentity("MV BACKUP", "vessel.kbz");
};

} // namespace

TEST_F(HistoryBackupTest, TheBackupCarriesTheJournalOrNoneAtAll)
{
    // The backup takes the ship's journal along, so reading the journal beside the backup shows
    // the same remark.
    Record(HistoryPath(database), "on board");
    ASSERT_FALSE(BackupToFloppy(SmallDb(), database, path));
    EXPECT_EQ(Remarks(HistoryPath(path)), (std::vector<std::string>{"on board"}));

    // A failed backup leaves the previous one whole, its journal included.
    Record(HistoryPath(database), "later");
    // Every write fails, so the second backup fails as a whole: the journal at the backup still
    // holds only the first remark and no .new file is left.
    IoHooks failing;
    failing.write = [](int, const char *, std::size_t) -> long {
        errno = ENOSPC;
        return -1;
    };
    EXPECT_TRUE(BackupToFloppy(SmallDb("MV CHANGED"), database, path, {}, &failing));
    EXPECT_EQ(Remarks(HistoryPath(path)), (std::vector<std::string>{"on board"}));
    EXPECT_FALSE(fs::exists(HistoryPath(path) + ".new"));

    // A database without a journal leaves no older one in its backup.
    fs::remove(HistoryPath(database));
    // With the ship's journal gone, a successful backup also removes the older journal from the
    // drive instead of leaving it beside the new database.
    ASSERT_FALSE(BackupToFloppy(SmallDb(), database, path));
    EXPECT_FALSE(fs::exists(HistoryPath(path)));
}

// A restore never loses the vessel's history: a backup's own takes its place
// only with the save of the restored database, the vessel's then kept beside
// it under a dated name; a backup without one leaves the vessel's; another
// vessel's is refused with the whole restore.
TEST_F(HistoryBackupTest, ARestorePutsBackBothOrNeither)
{
    // A fixed time makes the dated name of the kept history predictable: 2024-05-02 09:30:15 gives
    // the suffix 20240502-093015.
    const Date now = DateTimeSerial(2024, 5, 2, 9, 30, 15);
    const std::string kept = "vessel.kbz-history.before-restore-20240502-093015";
    Record(HistoryPath(database), "on board");
    struct Case {
        const char *name;
        std::function<void(const std::string &backup)> prepare;
        bool restores;
        bool stages; // a journal of the backup waits for the save
        bool saved;  // the save at the end of the run succeeds
        std::vector<std::string> journalAfter;
        std::string message; // what the save says of the history
    };
    const std::string keptSaid = "The maintenance history of the restored backup has taken the place of the "
                                 "vessel's; the history from before the restore is kept as " +
                                 kept + ".";
    // The damaged database (cut to 500 bytes), the damaged journal (3000 bytes of filler) and
    // another vessel's journal each refuse the whole restore; an empty journal file counts as no
    // journal at all.
    const Case cases[] = {
        {"with its journal",
         [&](const std::string &b) {
             WriteFile(b, SerializeDatabaseAsHeld(SmallDb()));
             Record(HistoryPath(b), "in the backup");
         },
         true,
         true,
         true,
         {"in the backup"},
         keptSaid},
        {"without a journal",
         [&](const std::string &b) { WriteFile(b, SerializeDatabaseAsHeld(SmallDb())); },
         true,
         false,
         true,
         {"on board"},
         ""},
        {"with an empty journal file",
         [&](const std::string &b) {
             WriteFile(b, SerializeDatabaseAsHeld(SmallDb()));
             WriteFile(HistoryPath(b), "");
         },
         true,
         false,
         true,
         {"on board"},
         ""},
        {"with another vessel's journal",
         [&](const std::string &b) {
             WriteFile(b, SerializeDatabaseAsHeld(SmallDb()));
             auto j = HistoryJournal::Open(HistoryPath(b), VesselIdentity("MV OTHER", "other.kbz"));
             ASSERT_TRUE(j.ok());
             std::vector<HistoryEntry> entries{Entry("A0101001", HistoryAction::MaintenanceDone, "elsewhere")};
             ASSERT_FALSE(j->Append(entries));
         },
         false,
         false,
         true,
         {"on board"},
         ""},
        {"the save fails",
         [&](const std::string &b) {
             WriteFile(b, SerializeDatabaseAsHeld(SmallDb()));
             Record(HistoryPath(b), "in the backup");
         },
         true,
         true,
         false,
         {"on board"},
         ""},
        {"a damaged database",
         [&](const std::string &b) {
             WriteFile(b, SerializeDatabaseAsHeld(SmallDb()).substr(0, 500));
             Record(HistoryPath(b), "in the backup");
         },
         false,
         false,
         false,
         {"on board"},
         ""},
        {"a damaged journal",
         [&](const std::string &b) {
             WriteFile(b, SerializeDatabaseAsHeld(SmallDb()));
             WriteFile(HistoryPath(b), std::string(3000, 'K'));
         },
         false,
         false,
         false,
         {"on board"},
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The backup's journal and its -wal and -shm companions are cleared so that one case's
        // journal cannot carry over into the next.
        for (const char *suffix : {"", "-wal", "-shm"})
            fs::remove(HistoryPath(path) + suffix);
        c.prepare(path);
        VesselDatabase db = SmallDb("MV IN MEMORY");
        const VesselDatabase before = db;
        // The database in memory changes exactly when the restore succeeds, and a staged journal
        // appears only when the backup's own journal is to take the place of the ship's.
        const auto error = RestoreFromFloppy(db, path, database);
        EXPECT_EQ(!error, c.restores);
        EXPECT_EQ(db == before, !c.restores);
        EXPECT_EQ(fs::exists(StagedJournalPath(database)), c.stages);
        // The ship's journal is read before the save begins, so an abandoned save can be checked
        // against it byte for byte.
        const std::string journalBefore = ReadFile(HistoryPath(database));

        // The end of the run, as the exit does it.
        HistoryRunOptions options;
        options.now = now;
        // The steps follow the exit's order: beforeReplace, then the database is written, then
        // commit, or abandon when the save does not happen.
        HistorySave history(database, identity, {}, options);
        history.beforeReplace();
        if (c.saved) {
            ASSERT_FALSE(WriteFileAtomically(database, SerializeDatabaseAsHeld(db)));
            const auto outcome = history.commit();
            EXPECT_EQ(outcome.message, c.message);
            EXPECT_EQ(Remarks(HistoryPath(database)), c.journalAfter);
        } else {
            history.abandon();
            EXPECT_EQ(ReadFile(HistoryPath(database)), journalBefore);
            EXPECT_EQ(Remarks(HistoryPath(database)), c.journalAfter);
            // The run goes on after a failed save: the backup's journal
            // still waits for the restored database, so the save tried
            // again puts both in place, never the database alone.
            EXPECT_EQ(fs::exists(StagedJournalPath(database)), c.stages);
            // Only after the retried save is the backup's journal put in place, with the same
            // message as a save that succeeded the first time.
            if (c.stages) {
                HistorySave again(database, identity, {}, options);
                again.beforeReplace();
                ASSERT_FALSE(WriteFileAtomically(database, SerializeDatabaseAsHeld(db)));
                EXPECT_EQ(again.commit().message, keptSaid);
                EXPECT_EQ(Remarks(HistoryPath(database)), std::vector<std::string>{"in the backup"});
            }
        }
        // The vessel's own history is kept whenever another took its place,
        // and is nowhere else otherwise.
        const std::string keptPath = (ship / kept).string();
        // The dated copy exists exactly when a staged journal was put in place, whether by the
        // first save or by the retry, and holds the ship's earlier remark.
        EXPECT_EQ(fs::exists(keptPath), c.stages);
        if (fs::exists(keptPath)) {
            EXPECT_EQ(Remarks(keptPath), std::vector<std::string>{"on board"});
        }
        // Whatever the case, nothing is left staged or pending once the save has committed or been
        // retried.
        EXPECT_FALSE(fs::exists(StagedJournalPath(database)));
        EXPECT_FALSE(fs::exists(PendingHistoryPath(database)));
        // Put the ship's journal back for the next case.
        fs::remove(keptPath);
        fs::remove(HistoryPath(database));
        Record(HistoryPath(database), "on board");
    }
}

// A refused restore leaves what an earlier restore of the run staged; one
// without a journal after one with it leaves the vessel's own history.
TEST_F(HistoryBackupTest, ALaterRestoreDecidesWhatWaits)
{
    Record(HistoryPath(database), "on board");
    // The first restore succeeds and stages the backup's journal, giving the later restores
    // something to leave or to clear.
    WriteFile(path, SerializeDatabaseAsHeld(SmallDb()));
    Record(HistoryPath(path), "in the backup");
    VesselDatabase db = SmallDb("MV IN MEMORY");
    ASSERT_FALSE(RestoreFromFloppy(db, path, database));
    ASSERT_TRUE(fs::exists(StagedJournalPath(database)));

    // Another vessel's journal: refused, the first restore's stays.
    fs::remove(HistoryPath(path));
    {
        // Opening under another vessel's identity creates a journal for MV OTHER; the block closes
        // it before the restore reads it.
        auto j = HistoryJournal::Open(HistoryPath(path), VesselIdentity("MV OTHER", "other.kbz"));
        ASSERT_TRUE(j.ok());
    }
    const auto refused = RestoreFromFloppy(db, path, database);
    ASSERT_TRUE(refused.has_value());
    // The refusal names the journal file, the vessel it belongs to, and that neither the database
    // nor its history changed.
    EXPECT_EQ(refused->detail, "vessel.kbz-history: The maintenance history file belongs to another vessel's "
                               "database (it is the history of MV OTHER other.kbz). The backup has not been "
                               "restored; the database and its history are as they were.");
    EXPECT_EQ(Remarks(StagedJournalPath(database)), std::vector<std::string>{"in the backup"});

    // No journal: nothing waits, and the save keeps the vessel's own.
    fs::remove(HistoryPath(path));
    // A restore without a journal clears what the first one staged, so the following save commits
    // with an empty message and the ship's remark stays.
    ASSERT_FALSE(RestoreFromFloppy(db, path, database));
    EXPECT_FALSE(fs::exists(StagedJournalPath(database)));
    HistorySave history(database, identity, {});
    history.beforeReplace();
    ASSERT_FALSE(WriteFileAtomically(database, SerializeDatabaseAsHeld(db)));
    EXPECT_EQ(history.commit().message, "");
    EXPECT_EQ(Remarks(HistoryPath(database)), std::vector<std::string>{"on board"});
}

TEST_F(HistoryBackupTest, ARunKilledAfterARestoreIsSettledAtTheNextLogIn)
{
    // The run is treated as killed either after the restored database reached disk or before; the
    // next log-in's recovery must settle each one consistently.
    for (const bool savedBeforeKilled : {true, false}) {
        SCOPED_TRACE(savedBeforeKilled ? "killed after the save" : "killed before the save");
        // The ship's journal and its companions are cleared each round, since the first round
        // leaves the backup's journal in their place.
        for (const char *suffix : {"", "-wal", "-shm"})
            fs::remove(HistoryPath(database) + suffix);
        Record(HistoryPath(database), "on board");
        WriteFile(path, SerializeDatabaseAsHeld(SmallDb()));
        fs::remove(HistoryPath(path));
        Record(HistoryPath(path), "in the backup");
        VesselDatabase db = SmallDb("MV IN MEMORY");
        ASSERT_FALSE(RestoreFromFloppy(db, path, database));
        ASSERT_TRUE(PrepareHistory(database, {}));
        if (savedBeforeKilled) {
            ASSERT_FALSE(WriteFileAtomically(database, SerializeDatabaseAsHeld(db)));
        }

        HistoryRunOptions options;
        options.now = DateTimeSerial(2024, 5, 2, 9, 30, 15);
        const std::string kept = (ship / "vessel.kbz-history.before-restore-20240502-093015").string();
        // After the save the backup's journal takes over and the ship's is kept under the dated
        // name; without the save the ship's journal stays and no copy is made.
        RecoverPendingHistory(database, identity, options);
        EXPECT_EQ(Remarks(HistoryPath(database)),
                  std::vector<std::string>{savedBeforeKilled ? "in the backup" : "on board"});
        // The vessel's own history is kept when the backup's took its place.
        EXPECT_EQ(fs::exists(kept), savedBeforeKilled);
        if (savedBeforeKilled) {
            EXPECT_EQ(Remarks(kept), std::vector<std::string>{"on board"});
        }
        fs::remove(kept);
        EXPECT_FALSE(fs::exists(StagedJournalPath(database)));
        EXPECT_FALSE(fs::exists(PendingHistoryPath(database)));
    }
}
