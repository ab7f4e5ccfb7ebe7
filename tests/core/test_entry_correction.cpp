// Taking back an update entered by mistake: an entry of the run withdrawn,
// a saved one corrected, both refused while a later change of the item
// depends on them, and what the run file and the journal keep of it.

#include "browse/HistoryList.h"
#include "browse/ItemUpdate.h"
#include "exchange/HistoryExport.h"
#include "model/Cp1252.h"
#include "model/EntryCorrection.h"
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

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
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
        ASSERT_EQ(
            sqlite3_exec(
                raw,
                "DROP INDEX entry_counter; ALTER TABLE entry DROP COLUMN counter; ALTER TABLE entry DROP COLUMN hours; "
                "ALTER TABLE entry DROP COLUMN hours_new; ALTER TABLE entry DROP COLUMN interval_hours; "
                "ALTER TABLE entry DROP COLUMN postpone_hours; ALTER TABLE entry DROP COLUMN place; "
                "ALTER TABLE entry DROP COLUMN before_hours; "
                "ALTER TABLE entry DROP COLUMN before_postpone_hours; "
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
    e.before = ItemBefore{DateSerial(2026, 3, 4) + 0.37123456789,
                          DateSerial(2025, 1, 2) + 1.0 / 3,
                          7,
                          4,
                          "  Na\xC3\xAFve\\seal\nworn",
                          std::nullopt,
                          0.0};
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

namespace {

// One entry of an item's journal, appended on its own (a correction is made
// against a journal that already holds what it corrects): an update done on
// 1 June 2024 plus its place, or a correction of the entry at `corrects`
// (a place in the table), entered on 2 May 2024.
struct ChainEntry {
    int corrects = -1;
    bool withdrawn = false;
};

struct ChainCase {
    const char *name;
    std::vector<ChainEntry> entries;
    std::vector<int> takenBackBy; // for each entry: the place of the correction that stands for it, or -1
    std::optional<Date> lastDate;
};

const Date kCorrectionDay = WholeDay(kEnteredAt);

HistoryEntry ChainEntryFor(const std::vector<ChainEntry> &entries, std::size_t n)
{
    const ChainEntry &c = entries[n];
    HistoryEntry e = Entry("A01001", HistoryAction::MaintenanceDone, "entry " + std::to_string(n),
                           DateSerial(2024, 6, 1) + static_cast<double>(n));
    if (c.corrects >= 0) {
        e.action = HistoryAction::Correction;
        e.dateDone.reset();
        e.corrects = c.corrects + 1; // ids are given from 1, one an entry
    }
    e.withdrawn = c.withdrawn;
    return e;
}

class CorrectionChain : public ::testing::TestWithParam<ChainCase> {};

} // namespace

// Corrections may be corrected: an entry counts as taken back only while its
// correction stands. The journal's reads, the history list (with the last
// entry saved or still in the run) and the refusal to correct again all
// follow that one rule.
TEST_P(CorrectionChain, AnEntryIsTakenBackOnlyWhileItsCorrectionStands)
{
    const ChainCase &c = GetParam();
    const ScratchDir dir("kbz-chain");
    const std::string path = (dir.path() / "ship.kbz-history").string();
    const std::string identity = VesselIdentity("MV CHAIN", "ship.kbz");
    {
        auto j = HistoryJournal::Open(path, identity);
        ASSERT_TRUE(j.ok());
        for (std::size_t n = 0; n < c.entries.size(); ++n) {
            std::vector<HistoryEntry> one{ChainEntryFor(c.entries, n)};
            ASSERT_FALSE(j->Append(one));
            ASSERT_EQ(one[0].id, static_cast<std::int64_t>(n + 1));
        }
    }
    HistoryOptions reading;
    reading.readOnly = true;
    auto j = HistoryJournal::Open(path, identity, reading);
    ASSERT_TRUE(j.ok());
    const auto byItem = *j->ForItem("A01001");
    ASSERT_EQ(byItem.size(), c.entries.size());
    const auto byDates = *j->ForDates(std::nullopt, std::nullopt);
    const auto byEntry = *j->ItemHistoryOf(1);
    const auto rows = HistoryListRows(byItem, {});
    const VesselDatabase db = MakeItemsDb("MV CHAIN", 1);
    for (std::size_t n = 0; n < c.entries.size(); ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        const std::int64_t expected = c.takenBackBy[n] < 0 ? 0 : c.takenBackBy[n] + 1;
        EXPECT_EQ(byItem[n].correctedBy, expected);
        EXPECT_EQ(byDates[n].correctedBy, expected);
        EXPECT_EQ(byEntry[n].correctedBy, expected);
        EXPECT_EQ(HistoryRowOf(byItem[n])[16], expected ? std::to_string(expected) : std::string());
        const auto row =
            std::find_if(rows.begin(), rows.end(), [&](const auto &r) { return r.entry.id == byItem[n].id; });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->takenBack(), c.entries[n].withdrawn || expected != 0);
        EXPECT_EQ(CorrectionRefusal(db, byItem[n], byItem, {}) == std::string(kAlreadyCorrected), expected != 0);
    }
    EXPECT_EQ(j->Summary("A01001")->lastDate, c.lastDate);

    // The last entry still in the run, not yet saved: the same, with the
    // entry it takes back marked so.
    std::vector<HistoryEntry> journal(byItem.begin(), byItem.end() - 1);
    for (HistoryEntry &e : journal)
        e.correctedBy = 0; // as a journal without the last entry reads them
    HistoryEntry last = ChainEntryFor(c.entries, c.entries.size() - 1);
    const int lastPlace = static_cast<int>(c.entries.size()) - 1;
    const auto runRows = HistoryListRows(journal, {last});
    for (std::size_t n = 0; n + 1 < c.entries.size(); ++n) {
        SCOPED_TRACE("with the last in the run, entry " + std::to_string(n));
        const bool takenBack = c.entries[n].withdrawn || c.takenBackBy[n] >= 0;
        const auto row =
            std::find_if(runRows.begin(), runRows.end(), [&](const auto &r) { return r.entry.id == journal[n].id; });
        ASSERT_NE(row, runRows.end());
        EXPECT_EQ(row->takenBack(), takenBack);
        EXPECT_EQ(row->correctionUnsaved, c.takenBackBy[n] == lastPlace);
        EXPECT_EQ(CorrectionRefusal(db, journal[n], journal, {last}) == std::string(kAlreadyCorrected),
                  c.takenBackBy[n] >= 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Chains, CorrectionChain,
    ::testing::Values(
        ChainCase{"a_correction_corrected", {{}, {0}, {1}}, {-1, 2, -1}, DateSerial(2024, 6, 1)},
        ChainCase{"corrected_again_once_its_correction_was", {{}, {0}, {1}, {0}}, {3, 2, -1, -1}, kCorrectionDay},
        ChainCase{"three_deep", {{}, {0}, {1}, {2}}, {1, -1, 3, -1}, kCorrectionDay},
        ChainCase{"a_withdrawn_correction_of_a_correction", {{}, {0}, {1, true}}, {1, -1, -1}, kCorrectionDay},
        ChainCase{"the_first_correction_that_stands", {{}, {0, true}, {0}}, {2, -1, -1}, kCorrectionDay},
        ChainCase{"a_later_entry_corrected", {{}, {}, {1}}, {-1, 2, -1}, DateSerial(2024, 6, 1)}),
    [](const ::testing::TestParamInfo<ChainCase> &p) { return std::string(p.param.name); });

namespace {

struct CorrectionOfACorrectionCase {
    const char *name;
    bool saveSecond; // the correction of the correction saved, or still in the run
};

class CorrectionOfACorrection : public ::testing::TestWithParam<CorrectionOfACorrectionCase> {};

} // namespace

// Save A; correct A with C; save; correct C with D, which puts A's dates
// back: A stands again, on the screen and in the journal, and can be
// corrected once more.
TEST_P(CorrectionOfACorrection, PutsTheOriginalBackAndLetsItBeCorrectedAgain)
{
    const ScratchDir dir("kbz-undo");
    OpenedVessel v(dir.path());
    const MaintenanceItem original = v.item(2);
    v.update(2, UpdateType::MaintenanceOnly, DateSerial(2026, 12, 1));
    v.saveAndReopen();
    const MaintenanceItem updated = v.item(2);
    auto read = [&] {
        auto j = v.journal();
        return *j.ForItem(v.code(2));
    };
    auto first = read();
    auto c = CorrectSavedEntry(v.session.db, first[0], first, v.session.RunHistory, "Wrong item", kLater, {});
    ASSERT_TRUE(c);
    v.session.RunHistory.push_back(*c);
    v.saveAndReopen();
    ASSERT_EQ(v.item(2), original);

    auto second = read();
    ASSERT_EQ(second.size(), 2u);
    ASSERT_EQ(second[0].correctedBy, second[1].id);
    auto d = CorrectSavedEntry(v.session.db, second[1], second, v.session.RunHistory, "It was this item", kLater, {});
    ASSERT_TRUE(d);
    EXPECT_EQ(v.item(2), updated);
    v.session.RunHistory.push_back(*d);
    if (GetParam().saveSecond)
        v.saveAndReopen();

    const auto itemJournal = read();
    const auto &run = v.session.RunHistory;
    const auto rows = HistoryListRows(itemJournal, run);
    for (const auto &row : rows)
        EXPECT_EQ(row.takenBack(), row.entry.id == second[1].id) << HistoryListText(row, 1);
    if (GetParam().saveSecond) {
        ASSERT_EQ(itemJournal.size(), 3u);
        EXPECT_EQ(itemJournal[0].correctedBy, 0);
        EXPECT_EQ(itemJournal[1].correctedBy, itemJournal[2].id);
        auto j = v.journal();
        EXPECT_EQ(j.Summary(v.code(2))->lastDate, std::optional<Date>(WholeDay(kLater)));
    }

    // And A can be corrected once more, down to the dates it found.
    EXPECT_EQ(CorrectionRefusal(v.session.db, itemJournal[0], itemJournal, run), std::nullopt);
    auto again = CorrectSavedEntry(v.session.db, itemJournal[0], itemJournal, run, "Wrong item after all", kLater, {});
    ASSERT_TRUE(again);
    EXPECT_EQ(v.item(2), original);
    EXPECT_EQ(again->corrects, itemJournal[0].id);
}

INSTANTIATE_TEST_SUITE_P(Chains, CorrectionOfACorrection,
                         ::testing::Values(CorrectionOfACorrectionCase{"saved", true},
                                           CorrectionOfACorrectionCase{"in_the_run", false}),
                         [](const auto &p) { return std::string(p.param.name); });

namespace {

// What happens after B, the later of two entries of an item, is corrected
// by C, before A is corrected.
enum class Then { Nothing, LaterUpdate, CorrectTheCorrection };

struct EarlierEntryCase {
    const char *name;
    bool saveCorrection;
    Then then;
    const char *refusal; // a part of the refusal, or none when A can be corrected
};

class EarlierEntry : public ::testing::TestWithParam<EarlierEntryCase> {};

} // namespace

// A later entry taken back by a correction that stands, and that
// correction, cancel out: they no longer hold an earlier entry fast. Whatever
// stands after them still does.
TEST_P(EarlierEntry, CanBeCorrectedOnceTheLaterOnesCancelOut)
{
    const EarlierEntryCase &c = GetParam();
    const ScratchDir dir("kbz-undo");
    OpenedVessel v(dir.path());
    const MaintenanceItem original = v.item(1);
    v.update(1, UpdateType::MaintenanceOnly, DateSerial(2026, 11, 1));
    v.update(1, UpdateType::SurveyOnly, DateSerial(2026, 11, 2));
    v.saveAndReopen();
    auto read = [&] {
        auto j = v.journal();
        return *j.ForItem(v.code(1));
    };
    auto ab = read();
    ASSERT_EQ(ab.size(), 2u);
    auto fix = CorrectSavedEntry(v.session.db, ab[1], ab, v.session.RunHistory, "Not surveyed", kLater, {});
    ASSERT_TRUE(fix);
    v.session.RunHistory.push_back(*fix);
    if (c.saveCorrection)
        v.saveAndReopen();
    if (c.then == Then::LaterUpdate)
        v.update(1, UpdateType::Postpone, DateSerial(2026, 12, 3), 3);
    if (c.then == Then::CorrectTheCorrection) {
        auto abc = read();
        ASSERT_EQ(abc.size(), 3u);
        auto undo =
            CorrectSavedEntry(v.session.db, abc[2], abc, v.session.RunHistory, "Surveyed after all", kLater, {});
        ASSERT_TRUE(undo);
        v.session.RunHistory.push_back(*undo);
    }

    const auto itemJournal = read();
    const auto refused = CorrectionRefusal(v.session.db, itemJournal[0], itemJournal, v.session.RunHistory);
    if (!c.refusal) {
        ASSERT_EQ(refused, std::nullopt);
        ASSERT_TRUE(CorrectSavedEntry(v.session.db, itemJournal[0], itemJournal, v.session.RunHistory, "Wrong item",
                                      kLater, {}));
        EXPECT_EQ(v.item(1), original);
        return;
    }
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find(c.refusal), std::string::npos) << *refused;
}

INSTANTIATE_TEST_SUITE_P(Chains, EarlierEntry,
                         ::testing::Values(EarlierEntryCase{"correction_saved", true, Then::Nothing, nullptr},
                                           EarlierEntryCase{"correction_in_the_run", false, Then::Nothing, nullptr},
                                           EarlierEntryCase{"a_later_update_still_stands", true, Then::LaterUpdate,
                                                            "has a later entry (postponed"},
                                           EarlierEntryCase{"the_correction_corrected_in_turn", true,
                                                            Then::CorrectTheCorrection,
                                                            "has a later entry (survey of 02 Nov 2026)"}),
                         [](const ::testing::TestParamInfo<EarlierEntryCase> &p) { return std::string(p.param.name); });

namespace {

// Where a correction kept from before a backup was put back points in the
// journal it is finally written to.
enum class Names { ItsOwnEarlierEntry, AnotherItemsEntry, NoEntry, AnEntryOfTheSameAppend };

struct DanglingCase {
    const char *name;
    Names names;
    bool kept;
};

class DanglingCorrection : public ::testing::TestWithParam<DanglingCase> {};

} // namespace

// A correction keeps the entry it names only where that is an entry of its
// own item already in the journal; otherwise it is a plain correction, and
// takes nothing of another item's back.
TEST_P(DanglingCorrection, KeepsTheEntryItNamesOnlyWhereThatIsItsOwnItems)
{
    const DanglingCase &c = GetParam();
    const ScratchDir dir("kbz-dangling");
    const std::string path = (dir.path() / "ship.kbz-history").string();
    const std::string identity = VesselIdentity("MV DANGLING", "ship.kbz");
    {
        auto j = HistoryJournal::Open(path, identity);
        ASSERT_TRUE(j.ok());
        std::vector<HistoryEntry> before{Entry("X01", HistoryAction::MaintenanceDone, "x done", DateSerial(2024, 6, 1)),
                                         Entry("Y01", HistoryAction::SurveyDone, "y done", DateSerial(2024, 6, 2))};
        ASSERT_FALSE(j->Append(before)); // ids 1 and 2
        HistoryEntry fix = Entry("Y01", HistoryAction::Correction, "wrong");
        const std::map<Names, std::int64_t> target = {{Names::ItsOwnEarlierEntry, 2},
                                                      {Names::AnotherItemsEntry, 1},
                                                      {Names::NoEntry, 99},
                                                      {Names::AnEntryOfTheSameAppend, 3}};
        fix.corrects = target.at(c.names);
        std::vector<HistoryEntry> now{Entry("Y01", HistoryAction::Postponed, "y later", DateSerial(2024, 6, 3)), fix};
        ASSERT_FALSE(j->Append(now)); // ids 3 and 4, both Y01's
    }
    HistoryOptions reading;
    reading.readOnly = true;
    auto j = HistoryJournal::Open(path, identity, reading);
    ASSERT_TRUE(j.ok());
    const auto y = *j->ForItem("Y01");
    ASSERT_EQ(y.size(), 3u);
    EXPECT_EQ(y[2].corrects, c.kept ? 2 : 0);
    EXPECT_EQ(y[0].correctedBy, c.kept ? 4 : 0);
    EXPECT_EQ(y[1].correctedBy, 0);
    const auto x = *j->ForItem("X01");
    ASSERT_EQ(x.size(), 1u);
    EXPECT_EQ(x[0].correctedBy, 0);
    EXPECT_EQ(j->Summary("X01")->lastDate, std::optional<Date>(DateSerial(2024, 6, 1)));

    const auto rows = HistoryListRows(*j->ForItems({"X01", "Y01"}), {});
    const auto shown = std::find_if(rows.begin(), rows.end(), [](const auto &r) { return r.entry.id == 4; });
    ASSERT_NE(shown, rows.end());
    EXPECT_EQ(HistoryListText(*shown, 1), c.kept ? "Correction of 02 Jun 2024" : "Correction");
    for (const auto &row : rows)
        EXPECT_EQ(row.takenBack(), c.kept && row.entry.id == 2) << row.entry.remark;
}

INSTANTIATE_TEST_SUITE_P(Corrects, DanglingCorrection,
                         ::testing::Values(DanglingCase{"its_own_earlier_entry", Names::ItsOwnEarlierEntry, true},
                                           DanglingCase{"another_items_entry", Names::AnotherItemsEntry, false},
                                           DanglingCase{"no_entry", Names::NoEntry, false},
                                           DanglingCase{"an_entry_of_the_same_append", Names::AnEntryOfTheSameAppend,
                                                        false}),
                         [](const ::testing::TestParamInfo<DanglingCase> &p) { return std::string(p.param.name); });
