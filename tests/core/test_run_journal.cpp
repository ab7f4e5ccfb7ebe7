// A confirmed change recorded in one call, its entries signed one way; and
// the journal as the run reads it: opened once at log-in, and shared by the
// hours and every screen that reads the history.

#include "browse/HistoryList.h"
#include "model/HoursChanges.h"
#include "store/Companions.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "store/Session.h"
#include "support/Builders.h"
#include "support/Files.h"
#include "support/HistoryBuilders.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

using namespace kbz;
using namespace kbz::test;
namespace fs = std::filesystem;

namespace {

const Date kNow = DateTimeSerial(2026, 12, 14, 9, 30, 5);

} // namespace

TEST(RecordChange, SignsTheEntriesAddsThemAndMarksTheRun)
{
    struct Case {
        const char *name;
        std::size_t entries;
        Signature signature;
        const char *doneBy;
    };
    const std::vector<Case> cases = {
        {"an update", 1, Signature::Author, "J. Smith"},
        {"readings", 2, Signature::Author, "J. Smith"},
        {"a change of structure", 2, Signature::AccountOnly, ""},
        {"a new password", 0, Signature::Author, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        session.SystemUser = "chief";
        session.DoneBy = "J. Smith";
        const HistoryEntry earlier = HistoryEntryMaker{"second", "A. Petrov"}("A", HistoryAction::MaintenanceDone);
        session.RunHistory = {earlier};
        std::vector<HistoryEntry> entries;
        for (std::size_t n = 0; n < c.entries; ++n)
            entries.push_back(
                HistoryEntryMaker{"nobody", "no one"}("B", HistoryAction::HoursRead, "new " + std::to_string(n)));
        RecordChange(session, entries, c.signature);
        EXPECT_FALSE(session.DatabaseClean);
        ASSERT_EQ(session.RunHistory.size(), 1 + c.entries);
        EXPECT_EQ(session.RunHistory[0], earlier) << "the run's earlier entries stay as they were signed";
        for (std::size_t n = 0; n < c.entries; ++n) {
            const HistoryEntry &e = session.RunHistory[1 + n];
            EXPECT_EQ(e.remark, "new " + std::to_string(n));
            EXPECT_EQ(e.systemUser, "chief");
            EXPECT_EQ(e.doneBy, c.doneBy);
        }
    }
}

namespace {

// A vessel whose journal holds a job on its first item and a counter.
struct VesselWithJournal {
    explicit VesselWithJournal(const fs::path &dir) : path((dir / "ship.kbz").string())
    {
        const VesselDatabase db = MakeItemsDb("MV LOGIN", 4);
        WriteFile(path, Bytes(db));
        code = db.MainGroups[0].SubGroups[0].Items[0].MCode.trimmed();
        VesselHours hours;
        auto counter = AddCounter(hours, db, "MAIN ENGINE", DateSerial(2026, 12, 1), 1000, {1, 0, 0}, kNow);
        std::vector<HistoryEntry> entries = {Entry(code, HistoryAction::MaintenanceDone, "done"),
                                             std::get<HistoryEntry>(counter)};
        auto journal = HistoryJournal::Open(HistoryPath(path), VesselIdentity(db, path));
        EXPECT_TRUE(journal.ok());
        if (journal) {
            EXPECT_FALSE(journal->Append(entries));
        }
    }
    // Logged in as the program does: the file opened and read, the run
    // started, the database loaded, the hours read.
    void logIn(Session &session, bool fullAccess) const
    {
        auto file = DatabaseFile::Open(path);
        ASSERT_TRUE(file.ok());
        session.file = std::move(*file);
        auto header = session.file.readHeader();
        ASSERT_TRUE(header.ok());
        session.db.ProjectName = header->ProjectName;
        session.FullAccess = fullAccess;
        StartRun(session, kNow);
        auto db = session.file.load(*header);
        ASSERT_TRUE(db.ok());
        session.db = std::move(*db);
        LoadHours(session, JournalReading::AsLoggedIn);
    }
    std::string path;
    std::string code;
};

} // namespace

// The check at log-in, the running hours and each screen that reads the
// history (the browse screen's details and history list, the Running Hours
// screen's) share one reading of the journal.
TEST(RunJournal, ALogInOpensTheJournalOnceForTheHoursAndEveryScreen)
{
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full access" : "read-only");
        const ScratchDir dir("kbz-login");
        const VesselWithJournal vessel(dir.path());
        Session session;
        const long before = HistoryJournal::OpenCount();
        vessel.logIn(session, full);
        HistoryReader browse;
        browse.open(session);
        HistoryReader hours;
        hours.open(session);
        const auto rows = browse.rowsFor({vessel.code}, {});
        const auto summary = browse.summaryFor(vessel.code, {});
        const auto counter = hours.rowsForCounter(1, {});
        EXPECT_EQ(HistoryJournal::OpenCount() - before, 1);

        EXPECT_TRUE(session.HoursUnreadable.empty()) << session.HoursUnreadable;
        EXPECT_NE(session.Hours.find(1), nullptr);
        ASSERT_FALSE(rows.error);
        ASSERT_EQ(rows.rows.size(), 1u);
        EXPECT_EQ(rows.rows[0].entry.remark, "done");
        ASSERT_TRUE(summary.ok());
        EXPECT_EQ(summary->count, 1);
        ASSERT_FALSE(counter.error);
        EXPECT_EQ(counter.rows.size(), 1u);
    }
}

// The run's reading is its own copy: a file set aside and another put in
// its place (as a restore does at the save) leaves what the screens read
// as the log-in found it, and nothing of the file is held open.
TEST(RunJournal, TheRunsReadingIsNotDisturbedByTheFileChangingUnderIt)
{
    const ScratchDir dir("kbz-login");
    const VesselWithJournal vessel(dir.path());
    Session session;
    vessel.logIn(session, true);
    const std::string journal = HistoryPath(vessel.path);
    fs::rename(journal, journal + ".aside");
    WriteFile(journal, std::string(4096, 'x'));
    HistoryReader reader;
    reader.open(session);
    const auto rows = reader.rowsFor({vessel.code}, {});
    ASSERT_FALSE(rows.error);
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0].entry.remark, "done");

    // Read again, the run has the file as it is now.
    EXPECT_TRUE(ReadRunJournal(session).has_value());
    EXPECT_FALSE(session.Journal);
}
