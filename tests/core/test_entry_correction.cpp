// Taking back an update entered by mistake: an entry of the run withdrawn,
// a saved one corrected, both refused while a later change of the item
// depends on them, and what the run file and the journal keep of it.

#include "browse/ItemUpdate.h"
#include "model/Cp1252.h"
#include "model/EntryCorrection.h"
#include "query/HistoryExport.h"
#include "store/Companions.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "store/PendingHistory.h"
#include "store/RunFile.h"
#include "support/Builders.h"
#include "support/Files.h"
#include "support/HistoryBuilders.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace kbz;
using namespace kbz::test;
namespace fs = std::filesystem;

namespace {

const Date kNow = DateTimeSerial(2026, 12, 14, 9, 30, 5);
const Date kLater = DateTimeSerial(2026, 12, 15, 10, 0, 0);

// Dates with a time of day, a postponement and a remark: what the item had
// before must come back to the last bit.
VesselDatabase Vessel()
{
    VesselDatabase db = MakeItemsDb("MV UNDO", 4);
    ForEachItem(db, [](MaintenanceItem &item, int, int, int k) {
        item.LastMaintenance = DateSerial(2026, 3, 4) + 0.3712345 + k;
        item.LastSurvey = DateSerial(2025, 11, 20) + 0.125;
        item.Surveyable = kTrue;
        item.SurveyInterval = 12;
        item.PostponeMonths = 2;
        item.StatusFlag = 4;
        item.Remarks = "  Seal \xE9 worn";
    });
    return db;
}

struct OpenedVessel {
    explicit OpenedVessel(const fs::path &dir) : path((dir / "ship.kbz").string())
    {
        WriteFile(path, Bytes(Vessel()));
        open();
    }
    void open()
    {
        session = Session{};
        auto file = DatabaseFile::Open(path);
        if (!file)
            throw std::runtime_error(file.error().detail);
        session.file = std::move(*file);
        auto header = session.file.readHeader();
        session.db = std::move(*session.file.load(*header));
        session.FullAccess = true;
        session.SystemUser = "crew";
        StartRun(session, kNow);
    }
    MaintenanceItem &item(int k) { return session.db.MainGroups[0].SubGroups[0].item(k); }
    std::string code(int k) { return Cp1252ToUtf8(item(k).MCode.trimmed()); }
    // What the update screen does for a confirmed update.
    void update(int k, UpdateType type, Date date, int months = 0, const std::string &remark = "Done")
    {
        const MaintenanceItem before = item(k);
        ApplyUpdate(item(k), type, date, months, remark);
        auto entry = UpdateHistoryEntry(before, item(k), type, date, kNow, {"crew", "Chief"});
        ASSERT_TRUE(entry);
        session.RunHistory.push_back(*entry);
        session.DatabaseClean = false;
    }
    HistoryJournal journal()
    {
        HistoryOptions reading;
        reading.readOnly = true;
        auto j = HistoryJournal::Open(HistoryPath(path), VesselIdentity(session.db, path), reading);
        EXPECT_TRUE(j.ok());
        return std::move(*j);
    }
    void saveAndReopen()
    {
        ASSERT_EQ(SaveRun(session, kNow).error, std::nullopt);
        open();
    }
    std::string path;
    Session session;
};

struct WithdrawCase {
    const char *name;
    UpdateType type;
    int months;
    const char *remark;
};

class WithdrawEach : public ::testing::TestWithParam<WithdrawCase> {};

} // namespace

TEST_P(WithdrawEach, GivesTheItemBackExactlyWhatTheEntryFoundInIt)
{
    const WithdrawCase &c = GetParam();
    const ScratchDir dir("kbz-undo");
    OpenedVessel v(dir.path());
    const MaintenanceItem original = v.item(2);
    v.update(2, c.type, DateSerial(2026, 12, 1), c.months, c.remark);
    ASSERT_NE(v.item(2), original);
    ASSERT_EQ(WithdrawRefusal(v.session.db, v.session.RunHistory, 0), std::nullopt);

    ASSERT_TRUE(WithdrawRunEntry(v.session.db, v.session.RunHistory, 0));
    EXPECT_EQ(v.item(2), original); // every field, padding and time of day included
    ASSERT_EQ(v.session.RunHistory.size(), 1u);
    EXPECT_TRUE(v.session.RunHistory[0].withdrawn);
    EXPECT_EQ(WithdrawRefusal(v.session.db, v.session.RunHistory, 0), std::string(kAlreadyWithdrawn));
    EXPECT_FALSE(WithdrawRunEntry(v.session.db, v.session.RunHistory, 0));
}

INSTANTIATE_TEST_SUITE_P(Updates, WithdrawEach,
                         ::testing::Values(WithdrawCase{"maintenance", UpdateType::MaintenanceOnly, 0, "Done"},
                                           WithdrawCase{"survey", UpdateType::SurveyOnly, 0, "Surveyed"},
                                           WithdrawCase{"both", UpdateType::SurveyAndMaintenance, 0, "Both"},
                                           WithdrawCase{"postponement", UpdateType::Postpone, 5, "Parts due"},
                                           WithdrawCase{"remark", UpdateType::RemarkOnly, 0, "New remark"}),
                         [](const ::testing::TestParamInfo<WithdrawCase> &p) { return std::string(p.param.name); });

TEST(Withdraw, IsRefusedWhileALaterChangeOfTheSameItemStands)
{
    const ScratchDir dir("kbz-undo");
    OpenedVessel v(dir.path());
    const MaintenanceItem original = v.item(1);
    v.update(1, UpdateType::MaintenanceOnly, DateSerial(2026, 12, 1));
    const MaintenanceItem afterFirst = v.item(1);
    v.update(2, UpdateType::MaintenanceOnly, DateSerial(2026, 12, 2)); // another item: no bearing
    v.update(1, UpdateType::Postpone, DateSerial(2026, 12, 3), 3);

    auto refused = WithdrawRefusal(v.session.db, v.session.RunHistory, 0);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("Item " + v.code(1) + " has a later entry (postponed"), std::string::npos) << *refused;
    EXPECT_FALSE(WithdrawRunEntry(v.session.db, v.session.RunHistory, 0));
    EXPECT_FALSE(v.session.RunHistory[0].withdrawn);

    // Taken back newest first, each gives back what the one before left.
    ASSERT_TRUE(WithdrawRunEntry(v.session.db, v.session.RunHistory, 2));
    EXPECT_EQ(v.item(1), afterFirst);
    ASSERT_TRUE(WithdrawRunEntry(v.session.db, v.session.RunHistory, 0));
    EXPECT_EQ(v.item(1), original);

    // A change on the edit screen is a later change too.
    v.update(3, UpdateType::MaintenanceOnly, DateSerial(2026, 12, 4));
    v.session.RunHistory.push_back(Entry(v.code(3), HistoryAction::IntervalsChanged));
    refused = WithdrawRefusal(v.session.db, v.session.RunHistory, 3);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("was changed on the edit screen after this entry (intervals changed)"), std::string::npos)
        << *refused;
    // So does a new code, and the entry under the old one is refused alike.
    v.update(4, UpdateType::MaintenanceOnly, DateSerial(2026, 12, 4));
    v.session.RunHistory.push_back(CodeChange(v.code(4), "E-A0199999", 1));
    EXPECT_TRUE(WithdrawRefusal(v.session.db, v.session.RunHistory, 5));
    // Nor can a change on the edit screen itself be withdrawn here.
    EXPECT_EQ(WithdrawRefusal(v.session.db, v.session.RunHistory, 4), std::string(kCannotTakeBack));
}

TEST(Withdraw, IsKeptInTheRunFileAndSavedMarked)
{
    const ScratchDir dir("kbz-undo");
    OpenedVessel v(dir.path());
    const MaintenanceItem original = v.item(1);
    v.update(1, UpdateType::SurveyAndMaintenance, DateSerial(2026, 12, 1));
    ASSERT_TRUE(WithdrawRunEntry(v.session.db, v.session.RunHistory, 0));
    ASSERT_EQ(KeepRun(v.session, kNow), std::nullopt);

    // A crash now: the run file holds the withdrawn state, exact.
    auto kept = ReadRun(v.path);
    ASSERT_TRUE(kept.ok() && kept->has_value());
    ASSERT_EQ((*kept)->history.size(), 1u);
    EXPECT_TRUE((*kept)->history[0].withdrawn);
    EXPECT_EQ((*kept)->history[0].before, ItemBeforeOf(original));
    EXPECT_EQ((*kept)->db.MainGroups[0].SubGroups[0].item(1), original);
    // The next log-in takes the run back as it stood.
    v.session.file.close();
    v.open();
    auto found = FindRun(v.session);
    ASSERT_EQ(found.kind, FoundRun::Kind::Recoverable) << found.reason;
    RecoverRun(v.session, std::move(*found.run));
    EXPECT_EQ(v.item(1), original);
    ASSERT_EQ(v.session.RunHistory.size(), 1u);
    EXPECT_TRUE(v.session.RunHistory[0].withdrawn);

    v.saveAndReopen();
    EXPECT_EQ(v.item(1), original);
    auto j = v.journal();
    const auto saved = j.ForItem(v.code(1));
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(saved->size(), 1u);
    EXPECT_TRUE((*saved)[0].withdrawn);
    EXPECT_EQ((*saved)[0].action, HistoryAction::BothDone);
    EXPECT_EQ((*saved)[0].before, ItemBeforeOf(original));
    EXPECT_EQ(HistoryRowOf((*saved)[0])[14], "yes");
    // A withdrawn entry stands for nothing: it is no last date.
    EXPECT_EQ(j.Summary(v.code(1))->count, 1);
    EXPECT_EQ(j.Summary(v.code(1))->lastDate, std::nullopt);
}

TEST(Correct, RestoresTheItemAndMarksTheOriginalThroughSaveAndReload)
{
    const ScratchDir dir("kbz-undo");
    OpenedVessel v(dir.path());
    const MaintenanceItem original = v.item(2);
    v.update(2, UpdateType::MaintenanceOnly, DateSerial(2026, 12, 1));
    v.saveAndReopen();
    const MaintenanceItem updated = v.item(2);

    std::vector<HistoryEntry> itemJournal;
    {
        auto j = v.journal();
        itemJournal = *j.ForItem(v.code(2));
    }
    ASSERT_EQ(itemJournal.size(), 1u);
    const HistoryEntry saved = itemJournal[0];
    ASSERT_TRUE(saved.before);
    EXPECT_EQ(CorrectionRefusal(v.session.db, saved, itemJournal, v.session.RunHistory), std::nullopt);
    // The reason is required.
    EXPECT_EQ(CorrectionReasonRefusal("   "), std::string(kCorrectionNeedsReason));
    EXPECT_FALSE(CorrectSavedEntry(v.session.db, saved, itemJournal, v.session.RunHistory, " ", kLater, {}));
    EXPECT_EQ(v.item(2), updated);

    auto correction = CorrectSavedEntry(v.session.db, saved, itemJournal, v.session.RunHistory,
                                        " Entered on the wrong item ", kLater, {"crew", "Chief"});
    ASSERT_TRUE(correction);
    EXPECT_EQ(v.item(2), original);
    EXPECT_EQ(correction->action, HistoryAction::Correction);
    EXPECT_EQ(correction->corrects, saved.id);
    EXPECT_EQ(correction->remark, "Entered on the wrong item");
    EXPECT_EQ(correction->before, ItemBeforeOf(updated));
    v.session.RunHistory.push_back(*correction);
    // The run's correction counts at once: no second one.
    EXPECT_EQ(CorrectionRefusal(v.session.db, saved, itemJournal, v.session.RunHistory),
              std::string(kAlreadyCorrected));

    v.saveAndReopen();
    EXPECT_EQ(v.item(2), original);
    auto j = v.journal();
    const auto back = j.ForItem(v.code(2));
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(back->size(), 2u);
    const HistoryEntry &was = (*back)[0];
    const HistoryEntry &fix = (*back)[1];
    EXPECT_EQ(was.correctedBy, fix.id);
    EXPECT_EQ(fix.corrects, was.id);
    EXPECT_EQ(fix.correctedBy, 0);
    EXPECT_EQ(fix.action, HistoryAction::Correction);
    EXPECT_EQ(fix.remark, "Entered on the wrong item");
    const HistoryRow wasRow = HistoryRowOf(was);
    const HistoryRow fixRow = HistoryRowOf(fix);
    EXPECT_EQ(fixRow[3], "correction");
    EXPECT_EQ(fixRow[15], std::to_string(was.id));
    EXPECT_EQ(wasRow[16], std::to_string(fix.id));
    EXPECT_EQ(CorrectionRefusal(v.session.db, was, *back, v.session.RunHistory), std::string(kAlreadyCorrected));
    // The item's last date is no longer that of the job taken back.
    EXPECT_NE(j.Summary(v.code(2))->lastDate, std::optional<Date>(DateSerial(2026, 12, 1)));
}

TEST(Correct, IsRefusedWhileALaterEntryOfTheItemStandsSavedOrInTheRun)
{
    const ScratchDir dir("kbz-undo");
    OpenedVessel v(dir.path());
    v.update(1, UpdateType::MaintenanceOnly, DateSerial(2026, 11, 1));
    v.update(1, UpdateType::SurveyOnly, DateSerial(2026, 11, 2));
    v.update(2, UpdateType::MaintenanceOnly, DateSerial(2026, 11, 3));
    v.saveAndReopen();
    std::vector<HistoryEntry> first, second;
    {
        auto j = v.journal();
        first = *j.ForItem(v.code(1));
        second = *j.ForItem(v.code(2));
    }
    ASSERT_EQ(first.size(), 2u);
    const auto refused = CorrectionRefusal(v.session.db, first[0], first, v.session.RunHistory);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("has a later entry (survey of 02 Nov 2026)"), std::string::npos) << *refused;
    EXPECT_EQ(CorrectionRefusal(v.session.db, first[1], first, v.session.RunHistory), std::nullopt);

    // An entry of this run counts as well.
    v.update(2, UpdateType::RemarkOnly, DateSerial(2026, 12, 1), 0, "Checked");
    EXPECT_TRUE(CorrectionRefusal(v.session.db, second[0], second, v.session.RunHistory));
    ASSERT_TRUE(WithdrawRunEntry(v.session.db, v.session.RunHistory, 0));
    EXPECT_EQ(CorrectionRefusal(v.session.db, second[0], second, v.session.RunHistory), std::nullopt);

    // An item whose dates no longer are the entry's cannot be put back on it.
    v.item(2).LastMaintenance = DateSerial(2026, 11, 30);
    const auto moved = CorrectionRefusal(v.session.db, second[0], second, v.session.RunHistory);
    ASSERT_TRUE(moved);
    EXPECT_NE(moved->find("no longer has the dates this entry gave it"), std::string::npos) << *moved;
}

TEST(Correct, AnEntryOfAnOlderJournalIsReadButCannotBeCorrected)
{
    const ScratchDir dir("kbz-undo");
    OpenedVessel v(dir.path());
    v.update(1, UpdateType::MaintenanceOnly, DateSerial(2026, 11, 1));
    v.saveAndReopen();
    // Back to the journal of version 2, which kept no earlier dates.
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(HistoryPath(v.path).c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw,
                               "DROP INDEX entry_corrects; ALTER TABLE entry DROP COLUMN before_maintenance; "
                               "ALTER TABLE entry DROP COLUMN before_survey; ALTER TABLE entry DROP COLUMN "
                               "before_postpone; ALTER TABLE entry DROP COLUMN before_status; ALTER TABLE entry "
                               "DROP COLUMN before_remarks; ALTER TABLE entry DROP COLUMN withdrawn; ALTER TABLE "
                               "entry DROP COLUMN corrects; PRAGMA user_version = 2;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    std::vector<HistoryEntry> old;
    {
        auto j = v.journal(); // read through an upgraded copy; the file stays as it is
        old = *j.ForItem(v.code(1));
    }
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].dateDone, std::optional<Date>(DateSerial(2026, 11, 1)));
    EXPECT_FALSE(old[0].before);
    EXPECT_EQ(CorrectionRefusal(v.session.db, old[0], old, v.session.RunHistory), std::string(kCorrectNoDates));

    // The next save brings the file up to date; its old entry stays as it was.
    v.update(2, UpdateType::MaintenanceOnly, DateSerial(2026, 11, 2));
    v.saveAndReopen();
    auto j = v.journal();
    const auto all = *j.ForDates(std::nullopt, std::nullopt);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_FALSE(all[0].before);
    EXPECT_TRUE(all[1].before);
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(HistoryPath(v.path).c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), kHistorySchemaVersion);
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

TEST(Correct, AWithdrawnCorrectionLeavesTheOriginalStanding)
{
    const ScratchDir dir("kbz-undo");
    OpenedVessel v(dir.path());
    v.update(3, UpdateType::Postpone, DateSerial(2026, 11, 1), 4);
    v.saveAndReopen();
    const MaintenanceItem postponed = v.item(3);
    std::vector<HistoryEntry> itemJournal;
    {
        auto j = v.journal();
        itemJournal = *j.ForItem(v.code(3));
    }
    auto correction =
        CorrectSavedEntry(v.session.db, itemJournal[0], itemJournal, v.session.RunHistory, "Wrong item", kLater, {});
    ASSERT_TRUE(correction);
    v.session.RunHistory.push_back(*correction);
    ASSERT_TRUE(WithdrawRunEntry(v.session.db, v.session.RunHistory, 0));
    EXPECT_EQ(v.item(3), postponed);
    v.saveAndReopen();
    auto j = v.journal();
    const auto back = *j.ForItem(v.code(3));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].correctedBy, 0);
    EXPECT_TRUE(back[1].withdrawn);
    EXPECT_EQ(back[1].corrects, back[0].id);
}

TEST(Correct, WhatAnEntryFoundCrossesThePendingAndRunFilesExactly)
{
    HistoryEntry e = Entry("E-A01-001", HistoryAction::Correction, "Wrong\titem");
    e.before = ItemBefore{DateSerial(2026, 3, 4) + 0.37123456789, DateSerial(2025, 1, 2) + 1.0 / 3, 7, 4,
                          "  Na\xC3\xAFve\\seal\nworn"};
    e.corrects = 41;
    e.withdrawn = true;
    std::string line;
    WriteEntry(line, PendingEntry{e, "run-1"});
    const auto back = ReadEntry(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entry, e);
    EXPECT_EQ(back->run, "run-1");

    // A line of an earlier version ends with the run: read, with nothing to
    // take the entry back by.
    const std::string older = line.substr(0, line.find("\trun-1\t")) + "\trun-1";
    const auto old = ReadEntry(older);
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->entry.before);
    EXPECT_FALSE(old->entry.withdrawn);
    EXPECT_EQ(old->entry.corrects, 0);
    EXPECT_EQ(old->entry.remark, "Wrong\titem");
}
