// What the update screen and the edit screen's "Update database" record in
// the maintenance history, and that an item's entries still follow it after
// the edit screen has renumbered it.

#include "browse/ItemUpdate.h"
#include "edit/EditHistory.h"
#include "edit/WorkingCopy.h"
#include "model/Cp1252.h"
#include "model/StatusRules.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "support/Builders.h"
#include "support/HistoryBuilders.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace kbz;
using namespace kbz::test;

namespace {

// Stamped on each recorded entry as enteredAt; kDone differs from it so dateDone can be told
// apart.
const Date kNow = DateTimeSerial(2024, 5, 2, 9, 30, 15);
const Date kDone = DateSerial(2024, 4, 28);
// Expected back as systemUser and doneBy, in that order.
const UpdateSigner kSigner{"chief", "J. Smith"};

// --- the update screen ---------------------------------------------------

struct UpdateCase {
    const char *name;
    UpdateType type;
    int months;
    std::string remarks; // the remarks box, file bytes
    std::optional<HistoryAction> action;
    bool dated;           // the date done is kept
    bool surveyDue;       // the due dates are the survey's
    int expectedPostpone; // postponement months recorded
};

class UpdateHistory : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateHistory, RecordsWhatWasDoneWithTheDueDatesBeforeAndAfter)
{
    const UpdateCase &c = GetParam();
    // The description has a byte above 0x7F, so the description check shows a CP1252-to-UTF-8
    // conversion.
    MaintenanceItem before = MakeItem("Fuel pump \xE9tanche", false, 6, DateSerial(2023, 11, 1));
    before.MCode = "E-A01-001";
    // Surveyable on a 12-month interval, so the survey case records 12 where the others record the
    // maintenance interval of 6.
    before.Surveyable = kTrue;
    before.SurveyInterval = 12;
    before.LastSurvey = DateSerial(2023, 6, 1);
    // The sameRemark case repeats this remark, which is why it records nothing.
    before.Remarks = "old remark";
    MaintenanceItem after = before;
    ApplyUpdate(after, c.type, kDone, c.months, c.remarks);

    // Compares the item before and after the update; an empty result means no entry is due.
    const auto entry = UpdateHistoryEntry(before, after, c.type, kDone, kNow, kSigner);
    ASSERT_EQ(entry.has_value(), c.action.has_value());
    if (!entry)
        return;
    EXPECT_EQ(entry->action, *c.action);
    EXPECT_EQ(entry->code, "E-A01-001");
    EXPECT_EQ(entry->description, "Fuel pump \xC3\xA9tanche"); // UTF-8
    // The new remark is recorded, trimmed and converted, not the old one still held in before.
    EXPECT_EQ(entry->remark, Cp1252ToUtf8(after.Remarks.trimmed()));
    EXPECT_EQ(entry->systemUser, "chief");
    EXPECT_EQ(entry->doneBy, "J. Smith");
    EXPECT_EQ(entry->enteredAt, kNow);
    EXPECT_EQ(entry->postponeMonths, c.expectedPostpone);
    // Only the three done updates keep the date done; postponements and remark changes record
    // none.
    EXPECT_EQ(entry->dateDone, c.dated ? std::optional<Date>(kDone) : std::nullopt);
    if (c.surveyDue) {
        EXPECT_EQ(entry->previousDue, SurveyDue(before));
        EXPECT_EQ(entry->newDue, SurveyDue(after));
        EXPECT_EQ(entry->intervalMonths, 12);
    } else if (c.type != UpdateType::RemarkOnly) {
        EXPECT_EQ(entry->intervalMonths, 6);
        EXPECT_EQ(entry->previousDue, MaintenanceDue(before));
        // A postponement moves the due date on by its months.
        const Date due = MaintenanceDue(after);
        // Example: the postpone case has months 3, so newDue is the updated item's due date moved
        // on three more months.
        EXPECT_EQ(entry->newDue, c.type == UpdateType::Postpone ? AddMonths(due, c.months) : due);
        EXPECT_NE(entry->newDue, entry->previousDue);
    }
}

// sameRemark repeats the existing remark and so expects no action; the maintenance remark holds a
// byte above 0x7F to exercise the conversion.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateHistory,
    ::testing::Values(
        UpdateCase{"maintenance", UpdateType::MaintenanceOnly, 0, "filters \x80 12", HistoryAction::MaintenanceDone,
                   true, false, 0},
        UpdateCase{"survey", UpdateType::SurveyOnly, 0, "class", HistoryAction::SurveyDone, true, true, 0},
        UpdateCase{"both", UpdateType::SurveyAndMaintenance, 0, "", HistoryAction::BothDone, true, false, 0},
        UpdateCase{"postpone", UpdateType::Postpone, 3, "spares awaited", HistoryAction::Postponed, false, false, 3},
        UpdateCase{"remark", UpdateType::RemarkOnly, 0, "new remark", HistoryAction::RemarkChanged, false, false, 0},
        UpdateCase{"sameRemark", UpdateType::RemarkOnly, 0, "old remark", std::nullopt, false, false, 0}),
    [](const auto &row) { return std::string(row.param.name); });

// --- the edit screen -----------------------------------------------------

VesselDatabase Loaded()
{
    // Numbered E-A01-001 to E-A01-003 and D-B01-001, as the expected old codes below show.
    return MakeDb("MV EDIT",
                  {MakeMain("Engine", {MakeSub("Pumps", {MakeItem("Pump"), MakeItem("Fan"), MakeItem("Valve")})}),
                   MakeMain("Deck", {MakeSub("Winches", {MakeItem("Winch \xE9", true)})})});
}

using Seen = std::tuple<HistoryAction, std::string, std::string>; // action, code, old code

// Keeps action, code and old code, with an empty string for none, so comparisons ignore time
// stamps and dates.
std::vector<Seen> Summarise(const std::vector<HistoryEntry> &entries)
{
    std::vector<Seen> out;
    for (const auto &e : entries)
        out.emplace_back(e.action, e.code, e.oldCode.value_or(""));
    return out;
}

TEST(EditHistory, RecordsEachChangeAndTheRegenerationInTheOrderTheJournalFollows)
{
    // db stays the original and wc takes the edits; EditHistoryEntries finds the changes by
    // comparing the two.
    const VesselDatabase db = Loaded();
    WorkingCopy wc = MakeWorkingCopy(db);
    // A main group in front renumbers every item; then the items change.
    ASSERT_EQ(InsertMainGroup(wc, 1).outcome, EditOutcome::Done);
    ASSERT_EQ(RemoveItem(wc, 2, 1, 2).outcome, EditOutcome::Done); // Fan
    AddItemEntry compressor;
    compressor.Description = "Compressor";
    compressor.MaintInterval = "3";
    compressor.Deck = false;
    // With Engine now main group 2, this appends to its Pumps sub-group, so the compressor ends up
    // third.
    ASSERT_EQ(AddItem(wc, 2, 1, 0, ItemPlacement::Append, compressor).outcome, EditOutcome::Done);
    wc.mainGroup(2).subGroup(1).item(1).Description = "Pump No. 1";
    wc.mainGroup(3).subGroup(1).item(1).MaintInterval = 12;
    wc.mainGroup(3).subGroup(1).item(1).SurveyCode = "W1";
    SetDepartment(wc, 2, 1, 2, true); // Valve, now second
    // Must run before the comparison, since the entries carry the regenerated codes.
    RegenerateCodes(wc);

    // The 4 is stamped as regeneration on code-change entries only, as the loop below checks.
    const auto entries = EditHistoryEntries(db, wc, kNow, "chief", 4);
    // The removal keeps the fan's old code; each code change pairs new with old, e.g. the pump
    // going from E-A01-001 to E-B01-001 once Engine becomes the second main group; the remaining
    // changes follow under the new codes.
    const std::vector<Seen> expected{
        {HistoryAction::ItemRemoved, "E-A01-002", ""},
        {HistoryAction::CodeChanged, "E-B01-001", "E-A01-001"},
        {HistoryAction::CodeChanged, "D-B01-002", "E-A01-003"},
        {HistoryAction::CodeChanged, "D-C01-001", "D-B01-001"},
        {HistoryAction::ItemRenamed, "E-B01-001", ""},
        {HistoryAction::DepartmentChanged, "D-B01-002", ""},
        {HistoryAction::ItemAdded, "E-B01-003", ""},
        {HistoryAction::IntervalsChanged, "D-C01-001", ""},
        {HistoryAction::SurveyCodeChanged, "D-C01-001", ""},
    };
    EXPECT_EQ(Summarise(entries), expected);
    for (const auto &e : entries) {
        EXPECT_EQ(e.systemUser, "chief");
        EXPECT_EQ(e.regeneration, e.action == HistoryAction::CodeChanged ? 4 : 0);
    }
    // Finds the winch by its interval change and checks its converted description, 12-month
    // interval and moved due date.
    const auto winch = std::find_if(entries.begin(), entries.end(),
                                    [](const HistoryEntry &e) { return e.action == HistoryAction::IntervalsChanged; });
    ASSERT_NE(winch, entries.end());
    EXPECT_EQ(winch->description, "Winch \xC3\xA9");
    EXPECT_EQ(winch->intervalMonths, 12);
    EXPECT_NE(winch->previousDue, winch->newDue);

    // Nothing changed, nothing recorded; a copy that lost track of its items
    // records nothing rather than guessing.
    EXPECT_TRUE(EditHistoryEntries(db, MakeWorkingCopy(db), kNow, "chief", 1).empty());
    // Keeps the edits but empties Origins, so no item can be matched back to the original.
    WorkingCopy untracked = wc;
    untracked.Origins.clear();
    EXPECT_TRUE(EditHistoryEntries(db, untracked, kNow, "chief", 1).empty());
}

TEST(EditHistory, AnItemsJobsFollowItThroughTheEditAndAnAddedItemStartsAfresh)
{
    ScratchDir dir("kbz-edit-history");
    const std::string database = dir.file("vessel.kbz");
    auto journal = HistoryJournal::Open(HistoryPath(database), VesselIdentity("MV EDIT", database));
    ASSERT_TRUE(journal);

    const VesselDatabase db = Loaded();
    // A maintenance-done entry whose remark later identifies the item it was filed under.
    auto job = [](const char *code, const char *remark) { return Entry(code, HistoryAction::MaintenanceDone, remark); };
    std::vector<HistoryEntry> earlier{job("E-A01-001", "pump job"), job("E-A01-002", "fan job"),
                                      job("E-A01-003", "valve job")};
    ASSERT_FALSE(journal->Append(earlier));

    // The fan goes and a new item goes in first: the pump moves to the
    // fan's old code, the new item takes the pump's.
    WorkingCopy wc = MakeWorkingCopy(db);
    ASSERT_EQ(RemoveItem(wc, 1, 1, 2).outcome, EditOutcome::Done);
    AddItemEntry entry;
    entry.Description = "New fan";
    entry.MaintInterval = "6";
    entry.Deck = false;
    ASSERT_EQ(AddItem(wc, 1, 1, 1, ItemPlacement::Insert, entry).outcome, EditOutcome::Done);
    auto edits = EditHistoryEntries(db, wc, kNow, "chief", 1);
    ASSERT_FALSE(journal->Append(edits));

    // Lists a code's journal entries as action name and remark; a failed lookup fails the test and
    // yields an empty list.
    auto remarksOf = [&](const std::string &code) {
        std::vector<std::string> out;
        auto found = journal->ForItem(code);
        EXPECT_TRUE(found);
        if (found)
            for (const auto &e : *found)
                out.push_back(std::string(HistoryActionName(e.action)) + ":" + e.remark);
        return out;
    };
    ASSERT_EQ(wc.mainGroup(1).subGroup(1).item(1).Description.trimmed(), "New fan");
    // The pump's earlier job followed it to the fan's old code, then its code change; the fan's
    // own job is not listed.
    EXPECT_EQ(remarksOf("E-A01-002"), (std::vector<std::string>{"maintenance:pump job", "code changed:"}));
    // The valve keeps its code, so only its own job is listed.
    EXPECT_EQ(remarksOf("E-A01-003"), (std::vector<std::string>{"maintenance:valve job"}));
    // Holds the pump's former code but none of the pump's jobs.
    EXPECT_EQ(remarksOf("E-A01-001"), (std::vector<std::string>{"item added:"}));
}

} // namespace
