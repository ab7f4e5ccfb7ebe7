/*
 * Exercises the editing operations that work on a WorkingCopy of a vessel maintenance database:
 * adding and deleting main groups, sub-groups and items, switching an item's department, and
 * committing the copy back. Each test builds a small database with the shared builders, runs the
 * matching Check function or edit, and then looks at the outcome, the returned selection, the
 * counts and the item codes. Item codes such as D-B02-005 come from department, main-group letter,
 * sub-group number and item position. ExpectConsistent re-derives every code and count after each
 * successful edit. The last sections pin the refusal and confirmation texts and the rules for
 * reading interval text.
 */
#include "edit/WorkingCopy.h"
#include "model/MCode.h"
#include "support/Builders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kbz;
using kbz::test::MakeDb;
using kbz::test::MakeItem;
using kbz::test::MakeLargeDb;
using kbz::test::MakeMain;
using kbz::test::MakeSub;

namespace {

// Names the items prefix plus a space and 1..n, so Items("BRAVO", 5) gives "BRAVO 1" to "BRAVO 5",
// which later tests look up by description. An n of 0 gives an empty vector; deck sets the
// department of every item.
std::vector<MaintenanceItem> Items(const std::string &prefix, int n, bool deck = true)
{
    std::vector<MaintenanceItem> items;
    for (int k = 1; k <= n; ++k)
        items.push_back(MakeItem(prefix + " " + std::to_string(k), deck));
    return items;
}

// Three main groups A, B, C; each has an empty sub-group 1 and a sub-group 2
// of five Deck items, so the fifth item of B's second sub-group is D-B02-005.
VesselDatabase ThreeGroups()
{
    std::vector<MainGroup> mains;
    for (const char *name : {"ALPHA", "BRAVO", "CHARLIE"})
        mains.push_back(MakeMain(name, {MakeSub("EMPTY"), MakeSub("PUMPS", Items(name, 5))}));
    // The password is given so the commit tests can check that it survives.
    return MakeDb("TEST VESSEL", std::move(mains), "pw");
}

// mains main groups of subs sub-groups of items items each.
WorkingCopy Shape(int mains, int subs, int items)
{
    // Items here are not Deck, so their codes start with E. Shape(2, 99, 0) and Shape(26, 1, 0)
    // put a database exactly at a limit without any items.
    std::vector<MainGroup> mgs;
    for (int i = 1; i <= mains; ++i) {
        std::vector<SubGroup> sgs;
        for (int j = 1; j <= subs; ++j)
            sgs.push_back(MakeSub("S" + std::to_string(j), Items("I", items, false)));
        mgs.push_back(MakeMain("M" + std::to_string(i), std::move(sgs)));
    }
    return MakeWorkingCopy(MakeDb("SHAPE", std::move(mgs)));
}

// Every code equals the one its position and department give, and every count
// equals its array.
void ExpectConsistent(const WorkingCopy &wc)
{
    // ASSERT on the counts so that a mismatch stops the walk before item(k) or subGroup(j) can
    // index past its vector. Inside a void helper the ASSERT returns only from this function.
    ASSERT_EQ(wc.MainGroupCount, wc.MainGroups.size());
    for (int i = 1; i <= wc.MainGroupCount; ++i) {
        const auto &mg = wc.mainGroup(i);
        ASSERT_EQ(mg.SubGroupCount, mg.SubGroups.size());
        for (int j = 1; j <= mg.SubGroupCount; ++j) {
            const auto &sg = mg.subGroup(j);
            ASSERT_EQ(sg.ItemCount, sg.Items.size());
            for (int k = 1; k <= sg.ItemCount; ++k)
                EXPECT_EQ(sg.item(k).MCode.str(), MakeMCode(IsTrue(sg.item(k).DeckDept), i, j, k));
        }
    }
}

// Gives a valid entry: maintenance 12 months, survey interval "0" with Surveyable left at its
// default. The not-surveyable test further down shows that this combination is accepted. Entry("")
// is how the limit table reaches DescriptionMissing.
AddItemEntry Entry(std::string description = "NEW PUMP")
{
    AddItemEntry e;
    e.Description = std::move(description);
    e.MaintInterval = "12";
    e.SurveyInterval = "0";
    return e;
}

// ---- New main group ----

struct NewMainCase {
    const char *name;
    int position; // 0: append
    // The 1-based index the edit should return as its selection, which is where the new group
    // lands.
    int expectedSelection;
    // Where BRAVO, originally second, is expected to end up after the edit.
    int formerBPosition;
    const char *formerBCode; // fifth item of its second sub-group
};

class NewMainGroupTable : public testing::TestWithParam<NewMainCase> {};

TEST_P(NewMainGroupTable, PlacesTheGroupAndRewritesTheLetters)
{
    const auto &c = GetParam();
    auto wc = MakeWorkingCopy(ThreeGroups());
    // A position of 0 takes the append path; any other value inserts before that index.
    const auto r = c.position == 0 ? AppendMainGroup(wc) : InsertMainGroup(wc, c.position);
    ASSERT_EQ(r.outcome, EditOutcome::Done);
    EXPECT_EQ(r.selection, c.expectedSelection);
    EXPECT_EQ(wc.MainGroupCount, 4);
    const auto &added = wc.mainGroup(r.selection);
    // The new group is named "Main group" and has a single empty "Sub group", so it adds no items.
    EXPECT_EQ(added.Name.trimmed(), "Main group");
    ASSERT_EQ(added.SubGroupCount, 1);
    EXPECT_EQ(added.subGroup(1).Name.trimmed(), "Sub group");
    EXPECT_EQ(added.subGroup(1).ItemCount, 0);
    // Inserting at 1 or 2 pushes BRAVO to position 3, which rewrites its letter to C (D-C02-005).
    // Inserting at 3 or appending leaves it at 2 with code D-B02-005.
    EXPECT_EQ(wc.mainGroup(c.formerBPosition).Name.trimmed(), "BRAVO");
    EXPECT_EQ(wc.mainGroup(c.formerBPosition).subGroup(2).item(5).MCode.str(), c.formerBCode);
    // Stays 15, the three groups of five, because the added group is empty.
    EXPECT_EQ(wc.TotalItems, 15);
    ExpectConsistent(wc);
}

// The test-name generator uses the name field, so each case reports as
// Examples/NewMainGroupTable.insertBeforeB and so on.
INSTANTIATE_TEST_SUITE_P(Examples, NewMainGroupTable,
                         testing::Values(NewMainCase{"insertBeforeB", 2, 2, 3, "D-C02-005"},
                                         NewMainCase{"insertFirst", 1, 1, 3, "D-C02-005"},
                                         NewMainCase{"insertBeforeC", 3, 3, 2, "D-B02-005"},
                                         NewMainCase{"append", 0, 4, 2, "D-B02-005"}),
                         [](const auto &tp) { return std::string(tp.param.name); });

// ---- Limits: the check refuses, and the change refuses the same way ----

struct LimitCase {
    const char *name;
    // Builds a fresh copy for each run, so a successful change cannot leak into another case.
    std::function<WorkingCopy()> make;
    // The stand-alone check that the dialog would ask before offering the change.
    std::function<EditOutcome(const WorkingCopy &)> check;
    // The edit itself, which must reach the same verdict as check on the same copy.
    std::function<EditResult(WorkingCopy &)> change;
    EditOutcome expected;
};

class LimitTable : public testing::TestWithParam<LimitCase> {};

TEST_P(LimitTable, CheckAndChangeAgree)
{
    const auto &c = GetParam();
    // The check runs before the snapshot is taken. The equality on refusal therefore also covers
    // whatever the change left behind, while check gets only a const reference.
    auto wc = c.make();
    EXPECT_EQ(c.check(wc), c.expected);
    const auto before = wc;
    const auto r = c.change(wc);
    EXPECT_EQ(r.outcome, c.expected);
    if (c.expected == EditOutcome::Done) {
        // A Done change has to alter the copy; an edit that reported Done yet changed nothing
        // would fail here.
        EXPECT_NE(wc, before);
        ExpectConsistent(wc);
    } else {
        // A refusal returns selection 0 and leaves the copy equal to the snapshot.
        EXPECT_EQ(r.selection, 0);
        EXPECT_EQ(wc, before);
    }
}

// The large database: 32,767 items, 99 sub-groups in main group 1, and
// main group 2's sub-group 33 holding the last 17.
const WorkingCopy &Full()
{
    // Built once on first use, because the large database is expensive to make. The lambdas that
    // call Full() return WorkingCopy by value, so each case edits its own copy and the static
    // stays intact.
    static const WorkingCopy wc = MakeWorkingCopy(MakeLargeDb());
    return wc;
}

// Each limit appears twice: at the bound, where it must refuse, and one below, where it must
// succeed. The limits are 26 main groups, 99 sub-groups, 250 items in a sub-group and
// kMaxTotalItems in the database. Insert and append are mixed so that both edit paths meet the
// same check.
INSTANTIATE_TEST_SUITE_P(
    Examples, LimitTable,
    testing::Values(
        LimitCase{"mainGroups26", [] { return Shape(26, 1, 0); }, [](auto &wc) { return CheckNewMainGroup(wc); },
                  [](auto &wc) { return AppendMainGroup(wc); }, EditOutcome::TooManyMainGroups},
        LimitCase{"mainGroups25", [] { return Shape(25, 1, 0); }, [](auto &wc) { return CheckNewMainGroup(wc); },
                  [](auto &wc) { return InsertMainGroup(wc, 1); }, EditOutcome::Done},
        LimitCase{"subGroups99", [] { return Shape(2, 99, 0); }, [](auto &wc) { return CheckNewSubGroup(wc, 2); },
                  [](auto &wc) { return InsertSubGroup(wc, 2, 1); }, EditOutcome::TooManySubGroups},
        LimitCase{"subGroups98", [] { return Shape(2, 98, 0); }, [](auto &wc) { return CheckNewSubGroup(wc, 2); },
                  [](auto &wc) { return AppendSubGroup(wc, 2); }, EditOutcome::Done},
        LimitCase{"items250", [] { return Shape(1, 2, 250); }, [](auto &wc) { return CheckAddItem(wc, 1, 2); },
                  [](auto &wc) { return AddItem(wc, 1, 2, 1, ItemPlacement::Insert, Entry()); },
                  EditOutcome::TooManyItemsInSubGroup},
        LimitCase{"items249", [] { return Shape(1, 2, 249); }, [](auto &wc) { return CheckAddItem(wc, 1, 2); },
                  [](auto &wc) { return AddItem(wc, 1, 2, 0, ItemPlacement::Append, Entry()); }, EditOutcome::Done},
        LimitCase{"database32767", [] { return Full(); }, [](auto &wc) { return CheckAddItem(wc, 2, 33); },
                  [](auto &wc) { return AddItem(wc, 2, 33, 1, ItemPlacement::Insert, Entry()); },
                  EditOutcome::DatabaseFull},
        // A full sub-group is named before a full database.
        LimitCase{"fullSubInFullDatabase", [] { return Full(); }, [](auto &wc) { return CheckAddItem(wc, 1, 1); },
                  [](auto &wc) { return AddItem(wc, 1, 1, 1, ItemPlacement::Insert, Entry()); },
                  EditOutcome::TooManyItemsInSubGroup},
        LimitCase{"database32766", [] { return MakeWorkingCopy(MakeLargeDb(kMaxTotalItems - 1)); },
                  [](auto &wc) { return CheckAddItem(wc, 2, 33); },
                  [](auto &wc) { return AddItem(wc, 2, 33, 0, ItemPlacement::Append, Entry()); }, EditOutcome::Done},
        // The entry is checked again when the item is stored.
        LimitCase{"emptyDescription", [] { return Shape(1, 1, 0); },
                  [](auto &) { return CheckAddItemEntry(Entry("")); },
                  [](auto &wc) { return AddItem(wc, 1, 1, 0, ItemPlacement::Append, Entry("")); },
                  EditOutcome::DescriptionMissing}),
    [](const auto &tp) { return std::string(tp.param.name); });

TEST(EditLimits, TheBoundIsJudgedOnTheRealCountNotAStaleTotal)
{
    auto wc = Shape(1, 1, 3);
    // Sets the stored total to the maximum while only 3 items really exist. The check must count
    // the items themselves and allow the add.
    wc.TotalItems = kMaxTotalItems; // a damaged file's figure
    ASSERT_EQ(CheckAddItem(wc, 1, 1), EditOutcome::Done);
    ASSERT_EQ(AddItem(wc, 1, 1, 0, ItemPlacement::Append, Entry()).outcome, EditOutcome::Done);
    // After the add, the total must still read kMaxTotalItems instead of wrapping past the 16-bit
    // range.
    EXPECT_EQ(wc.TotalItems, kMaxTotalItems); // not wrapped to -32768

    auto low = Shape(1, 1, 1);
    // The same guard at the bottom. Removing an item from a total already at -32768 must not wrap
    // it to the top of the range.
    low.TotalItems = -32768;
    ASSERT_EQ(RemoveItem(low, 1, 1, 1).outcome, EditOutcome::Done);
    EXPECT_EQ(low.TotalItems, -32768); // not wrapped to 32767
}

// ---- Deleting groups ----

struct DeleteCase {
    const char *name;
    std::function<WorkingCopy()> make;
    // 1-based main group to act on.
    int mainGroup;
    // With subGroup 0 the case goes through the main-group check and delete; otherwise through the
    // sub-group ones.
    int subGroup; // 0: delete the main group
    EditOutcome expected;
};

class DeleteRefusalTable : public testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteRefusalTable, RefusesInOrder)
{
    const auto &c = GetParam();
    auto wc = c.make();
    const auto before = wc;
    // The check runs on the copy first. The delete that follows must report the same outcome, and
    // on refusal it must leave the copy equal to before.
    const auto check =
        c.subGroup == 0 ? CheckDeleteMainGroup(wc, c.mainGroup) : CheckDeleteSubGroup(wc, c.mainGroup, c.subGroup);
    EXPECT_EQ(check, c.expected);
    const auto r = c.subGroup == 0 ? DeleteMainGroup(wc, c.mainGroup) : DeleteSubGroup(wc, c.mainGroup, c.subGroup);
    EXPECT_EQ(r.outcome, c.expected);
    if (c.expected != EditOutcome::Done)
        EXPECT_EQ(wc, before);
    else
        ExpectConsistent(wc);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, DeleteRefusalTable,
    testing::Values(
        // Main groups: the only one is refused before its items are looked at.
        DeleteCase{"onlyMainWithItems", [] { return Shape(1, 2, 3); }, 1, 0, EditOutcome::OnlyMainGroup},
        DeleteCase{"onlyMainEmpty", [] { return Shape(1, 1, 0); }, 1, 0, EditOutcome::OnlyMainGroup},
        DeleteCase{"mainWithItems", [] { return MakeWorkingCopy(ThreeGroups()); }, 2, 0,
                   EditOutcome::MainGroupHasItems},
        DeleteCase{"mainWithSeveralEmptySubs", [] { return Shape(3, 4, 0); }, 2, 0, EditOutcome::Done},
        // Sub-groups: not empty is refused before only one.
        DeleteCase{"onlySubWithItems", [] { return Shape(2, 1, 3); }, 1, 1, EditOutcome::SubGroupNotEmpty},
        DeleteCase{"onlySubEmpty", [] { return Shape(2, 1, 0); }, 2, 1, EditOutcome::OnlySubGroup},
        DeleteCase{"subWithItems", [] { return MakeWorkingCopy(ThreeGroups()); }, 1, 2, EditOutcome::SubGroupNotEmpty},
        DeleteCase{"emptySubAmongOthers", [] { return MakeWorkingCopy(ThreeGroups()); }, 1, 1, EditOutcome::Done}),
    [](const auto &tp) { return std::string(tp.param.name); });

// Deleting the last group selects the new last one. Deleting any other selects the group that
// moved into the freed place, shown by the cases for 4, 3 and 1.
TEST(DeleteMainGroup, SelectsTheGroupThatMovedInOrTheNewLast)
{
    struct Case {
        int deleted;
        int expectedSelection;
        std::vector<std::string> names;
        const char *keptCode; // the one item, in M2's second sub-group
    };
    for (const auto &c : {Case{4, 3, {"M1", "M2", "M3"}, "D-B02-001"}, Case{3, 3, {"M1", "M2", "M4"}, "D-B02-001"},
                          Case{1, 1, {"M2", "M3", "M4"}, "D-A02-001"}}) {
        SCOPED_TRACE(c.deleted);
        auto wc = Shape(4, 2, 0);
        auto &sg = wc.mainGroup(2).subGroup(2);
        // The item is pushed straight into the vector, outside the edit operations. Its count and
        // the total are set by hand, and RegenerateCodes gives it the code for its place.
        sg.Items.push_back(MakeItem("KEEP", true));
        sg.ItemCount = 1;
        wc.TotalItems = 1;
        RegenerateCodes(wc);

        // When M1 is deleted, M2 moves to position 1 and the kept item's letter changes from B to
        // A. Deleting M3 or M4 leaves it at D-B02-001.
        const auto r = DeleteMainGroup(wc, c.deleted);
        ASSERT_EQ(r.outcome, EditOutcome::Done);
        EXPECT_EQ(r.selection, c.expectedSelection);
        ASSERT_EQ(wc.MainGroupCount, 3);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(wc.mainGroup(i).Name.trimmed(), c.names[static_cast<std::size_t>(i - 1)]);
        // The one item sits under M2, which is at index 1 only when the first group was deleted.
        const int kept = c.deleted == 1 ? 1 : 2;
        EXPECT_EQ(wc.mainGroup(kept).subGroup(2).item(1).MCode.str(), c.keptCode);
        EXPECT_EQ(wc.TotalItems, 1);
        ExpectConsistent(wc);
    }
}

TEST(DeleteSubGroup, RegeneratesTheMainGroupAndClampsTheSelection)
{
    auto wc = MakeWorkingCopy(ThreeGroups());
    // A full copy of main group 1, taken to show that deleting in group 2 leaves every other group
    // untouched.
    const auto others = wc.mainGroup(1);
    // Removes BRAVO's empty first sub-group. PUMPS moves up to 1, so its fifth item becomes
    // D-B01-005, and the selection stays at the deleted index 1.
    auto r = DeleteSubGroup(wc, 2, 1);
    ASSERT_EQ(r.outcome, EditOutcome::Done);
    EXPECT_EQ(r.selection, 1);
    EXPECT_EQ(wc.mainGroup(2).SubGroupCount, 1);
    EXPECT_EQ(wc.mainGroup(2).subGroup(1).item(5).MCode.str(), "D-B01-005");
    EXPECT_EQ(wc.mainGroup(1), others);

    // Deleting the last sub-group selects the new last one.
    auto shape = Shape(1, 3, 0);
    // Deleting sub-group 3 of 3 leaves no group at index 3, so the selection is clamped to the new
    // last, 2.
    r = DeleteSubGroup(shape, 1, 3);
    ASSERT_EQ(r.outcome, EditOutcome::Done);
    EXPECT_EQ(r.selection, 2);
}

TEST(NewSubGroup, InsertMovesTheLaterSubGroupsAndTheirCodes)
{
    auto wc = MakeWorkingCopy(ThreeGroups());
    const auto others = wc.mainGroup(3);
    // Inserting before BRAVO's sub-group 2 puts an empty "Sub group" there and moves PUMPS to 3.
    // Its codes then change from D-B02-xxx to D-B03-xxx.
    auto r = InsertSubGroup(wc, 2, 2);
    ASSERT_EQ(r.outcome, EditOutcome::Done);
    EXPECT_EQ(r.selection, 2);
    ASSERT_EQ(wc.mainGroup(2).SubGroupCount, 3);
    EXPECT_EQ(wc.mainGroup(2).subGroup(2).Name.trimmed(), "Sub group");
    EXPECT_EQ(wc.mainGroup(2).subGroup(2).ItemCount, 0);
    EXPECT_EQ(wc.mainGroup(2).subGroup(3).item(5).MCode.str(), "D-B03-005");
    EXPECT_EQ(wc.mainGroup(3), others);

    // Appending puts a fourth sub-group after PUMPS and selects index 4. Nothing moves, so PUMPS
    // keeps D-B03-005.
    r = AppendSubGroup(wc, 2);
    ASSERT_EQ(r.outcome, EditOutcome::Done);
    EXPECT_EQ(r.selection, 4);
    EXPECT_EQ(wc.mainGroup(2).subGroup(3).item(5).MCode.str(), "D-B03-005");
    ExpectConsistent(wc);
}

// ---- Items ----

struct AddCase {
    const char *name;
    int itemsBefore;
    // The item selected when Add is pressed; Insert puts the new item at this position.
    int currentItem;
    ItemPlacement placement;
    // The place the new item should take and the selection the edit should return. Into an empty
    // sub-group it is 1 for both placements.
    int expectedPosition;
};

class AddItemTable : public testing::TestWithParam<AddCase> {};

TEST_P(AddItemTable, PlacesTheItemWithItsDefaults)
{
    const auto &c = GetParam();
    // Two main groups of the same shape, so the new item's code uses letter B and group A gives a
    // second group to leave alone.
    auto wc = MakeWorkingCopy(MakeDb("V", {MakeMain("A", {MakeSub("S", Items("OLD", c.itemsBefore))}),
                                           MakeMain("B", {MakeSub("S", Items("OLD", c.itemsBefore))})}));
    const auto before = wc.mainGroup(2).subGroup(1);
    const int total = wc.TotalItems;

    AddItemEntry e;
    // The padding on the description and survey code tests how text is stored. The non-default
    // Deck and Surveyable settings test that the entry's flags reach the item.
    e.Description = "  NEW PUMP  ";
    e.MaintInterval = "6";
    e.SurveyInterval = "24";
    e.SurveyCode = " AB12 ";
    e.Surveyable = true;
    e.Deck = false;
    const auto r = AddItem(wc, 2, 1, c.currentItem, c.placement, e);
    ASSERT_EQ(r.outcome, EditOutcome::Done);
    EXPECT_EQ(r.selection, c.expectedPosition);
    EXPECT_EQ(wc.TotalItems, total + 1);

    const auto &sg = wc.mainGroup(2).subGroup(1);
    ASSERT_EQ(sg.ItemCount, c.itemsBefore + 1);
    const auto &item = sg.item(c.expectedPosition);
    EXPECT_EQ(item.Description.trimmed(), "NEW PUMP");
    // The stored text starts at the first letter, so leading blanks were removed before storing.
    EXPECT_EQ(item.Description.raw().substr(0, 8), "NEW PUMP");
    EXPECT_EQ(item.MCode.str(), MakeMCode(false, 2, 1, c.expectedPosition));
    // The survey code is trimmed and then stored as "AB12" followed by two blanks, six characters
    // in all.
    EXPECT_EQ(item.SurveyCode.str(), "AB12  ");
    EXPECT_EQ(item.MaintInterval, 6);
    EXPECT_EQ(item.SurveyInterval, 24);
    EXPECT_TRUE(IsTrue(item.Surveyable));
    EXPECT_FALSE(IsTrue(item.DeckDept));
    // A new item starts with both dates at 1 January 1990, status 0, no postponement and blank
    // remarks.
    EXPECT_EQ(item.LastMaintenance, DateSerial(1990, 1, 1));
    EXPECT_EQ(item.LastSurvey, DateSerial(1990, 1, 1));
    EXPECT_EQ(item.StatusFlag, 0);
    EXPECT_EQ(item.PostponeMonths, 0);
    EXPECT_EQ(item.Remarks.trimmed(), "");

    // Items before the new one keep their codes; the ones after moved down.
    for (int k = 1; k <= c.itemsBefore; ++k) {
        // Old items before the new position keep their index; the rest shift by one. In
        // insertAt3of5, old items 3, 4 and 5 now sit at 4, 5 and 6.
        const int now = k < c.expectedPosition ? k : k + 1;
        EXPECT_EQ(sg.item(now).Description, before.item(k).Description);
        // The old items were made with Deck true, so their rebuilt codes use the Deck prefix even
        // though the new item is not Deck.
        EXPECT_EQ(sg.item(now).MCode.str(), MakeMCode(true, 2, 1, now));
    }
    ExpectConsistent(wc);
}

INSTANTIATE_TEST_SUITE_P(Examples, AddItemTable,
                         testing::Values(AddCase{"insertAt3of5", 5, 3, ItemPlacement::Insert, 3},
                                         AddCase{"appendTo5", 5, 3, ItemPlacement::Append, 6},
                                         AddCase{"insertAtFirst", 5, 1, ItemPlacement::Insert, 1},
                                         AddCase{"emptyInsert", 0, 0, ItemPlacement::Insert, 1},
                                         AddCase{"emptyAppend", 0, 0, ItemPlacement::Append, 1}),
                         [](const auto &tp) { return std::string(tp.param.name); });

TEST(AddItem, InsertAt3Of5RewritesTheCodesOfTheMovedItems)
{
    auto wc = MakeWorkingCopy(ThreeGroups());
    // Inserting at 3 in BRAVO's five-item sub-group moves "BRAVO 3" to 4 and "BRAVO 5" to 6. Both
    // codes are rewritten to the new positions, and the total goes from 15 to 16.
    ASSERT_EQ(AddItem(wc, 2, 2, 3, ItemPlacement::Insert, Entry()).outcome, EditOutcome::Done);
    const auto &sg = wc.mainGroup(2).subGroup(2);
    EXPECT_EQ(sg.item(4).Description.trimmed(), "BRAVO 3");
    EXPECT_EQ(sg.item(4).MCode.str(), "D-B02-004");
    EXPECT_EQ(sg.item(6).Description.trimmed(), "BRAVO 5");
    EXPECT_EQ(sg.item(6).MCode.str(), "D-B02-006");
    EXPECT_EQ(wc.TotalItems, 16);
}

TEST(AddItem, NotSurveyableStoresNoSurveyInterval)
{
    auto wc = Shape(1, 1, 0);
    // Entry leaves Surveyable and Deck at the AddItemEntry defaults, which this test shows to be
    // not surveyable and Deck.
    auto e = Entry();
    e.SurveyInterval = "0";
    e.SurveyCode = "XY";
    ASSERT_EQ(AddItem(wc, 1, 1, 0, ItemPlacement::Append, e).outcome, EditOutcome::Done);
    const auto &item = wc.mainGroup(1).subGroup(1).item(1);
    // A survey interval of 0 is stored because the item is not surveyable; for a surveyable entry,
    // 0 is refused.
    EXPECT_EQ(item.SurveyInterval, 0);
    EXPECT_FALSE(IsTrue(item.Surveyable));
    EXPECT_EQ(item.SurveyCode.trimmed(), "XY"); // whatever the state of the check box
    EXPECT_TRUE(IsTrue(item.DeckDept));
    EXPECT_EQ(item.MCode.str(), "D-A01-001");
}

TEST(RemoveItem, MovesTheLaterItemsUpAndSelectsTheFirst)
{
    // Nine items: four in A, four plus one in B. Removing one leaves 8.
    auto wc = MakeWorkingCopy(MakeDb("V", {MakeMain("A", {MakeSub("S", Items("X", 4))}),
                                           MakeMain("B", {MakeSub("S", Items("Y", 4)), MakeSub("T", Items("Z", 1))})}));
    // Removes "Y 2". "Y 3" and "Y 4" move up to 2 and 3 with rewritten codes, and the selection
    // returns to the first item.
    auto r = RemoveItem(wc, 2, 1, 2);
    ASSERT_EQ(r.outcome, EditOutcome::Done);
    EXPECT_EQ(r.selection, 1);
    EXPECT_EQ(wc.TotalItems, 8);
    const auto &sg = wc.mainGroup(2).subGroup(1);
    ASSERT_EQ(sg.ItemCount, 3);
    EXPECT_EQ(sg.item(2).Description.trimmed(), "Y 3");
    EXPECT_EQ(sg.item(2).MCode.str(), "D-B01-002");
    EXPECT_EQ(sg.item(3).Description.trimmed(), "Y 4");
    EXPECT_EQ(sg.item(3).MCode.str(), "D-B01-003");
    ExpectConsistent(wc);

    // The only item: the sub-group is left empty and nothing is selected.
    r = RemoveItem(wc, 2, 2, 1);
    ASSERT_EQ(r.outcome, EditOutcome::Done);
    EXPECT_EQ(r.selection, 0);
    EXPECT_EQ(wc.mainGroup(2).subGroup(2).ItemCount, 0);
    EXPECT_EQ(wc.TotalItems, 7);
    // CountItems walks the groups, so it confirms that TotalItems was decremented and not just
    // reset.
    EXPECT_EQ(CountItems(wc), 7);

    // Sub-group 2 is now empty and position 0 is not an item. The call throws std::out_of_range
    // instead of returning a refusal outcome.
    EXPECT_THROW(RemoveItem(wc, 2, 2, 0), std::out_of_range);
}

TEST(SetDepartment, RewritesThePrefixAtOnce)
{
    auto wc = MakeWorkingCopy(ThreeGroups());
    // Changing the department flag rewrites only the first letter of the code, at once, without a
    // separate regeneration. Deck gives D and non-Deck gives E.
    SetDepartment(wc, 2, 2, 5, false);
    EXPECT_EQ(wc.mainGroup(2).subGroup(2).item(5).MCode.str(), "E-B02-005");
    EXPECT_FALSE(IsTrue(wc.mainGroup(2).subGroup(2).item(5).DeckDept));
    SetDepartment(wc, 2, 2, 5, true);
    EXPECT_EQ(wc.mainGroup(2).subGroup(2).item(5).MCode.str(), "D-B02-005");
    EXPECT_TRUE(IsTrue(wc.mainGroup(2).subGroup(2).item(5).DeckDept));
}

// ---- The copy and its commit ----

TEST(WorkingCopy, TheLoadedDatabaseIsUntouchedUntilCommit)
{
    auto db = ThreeGroups();
    // A separate copy of the database, used to prove that no edit of the working copy reaches db
    // before the commit.
    const auto loaded = db;
    auto wc = MakeWorkingCopy(db);
    EXPECT_EQ(wc.MainGroupCount, 3);
    EXPECT_EQ(wc.TotalItems, 15);
    EXPECT_EQ(wc.ProjectName, db.ProjectName);
    EXPECT_EQ(wc.MainGroups, db.MainGroups);

    // Direct field writes and two edit operations on the copy. After them, db must still equal
    // loaded.
    wc.mainGroup(1).subGroup(2).item(1).Description = "CHANGED";
    wc.mainGroup(1).Name = "RENAMED";
    wc.ProjectName = "OTHER VESSEL";
    ASSERT_EQ(InsertMainGroup(wc, 1).outcome, EditOutcome::Done);
    // After inserting at 1, ALPHA is at 2 and BRAVO at 3, so this removes one of BRAVO's five
    // items and the total drops to 14.
    ASSERT_EQ(RemoveItem(wc, 3, 2, 1).outcome, EditOutcome::Done);
    EXPECT_EQ(db, loaded);

    CommitWorkingCopy(wc, db);
    EXPECT_EQ(db.MainGroupCount, 4);
    EXPECT_EQ(db.MainGroups, wc.MainGroups);
    EXPECT_EQ(db.TotalItems, 14);
    EXPECT_EQ(db.ProjectName.trimmed(), "OTHER VESSEL");
    // The password is not carried over from the copy; db keeps what it loaded.
    EXPECT_EQ(db.Password, loaded.Password);
    EXPECT_TRUE(CountsMatchArrays(db));

    // The committed database owns its groups: later edits of the copy stay
    // in the copy.
    wc.mainGroup(2).Name = "AFTER";
    // db still shows the name set before the commit.
    EXPECT_EQ(db.mainGroup(2).Name.trimmed(), "RENAMED");
}

TEST(WorkingCopy, CommitShrinksTheGroupsAndLeavesThePassword)
{
    auto db = MakeDb(
        "V",
        {MakeMain("A", {MakeSub("S")}), MakeMain("B", {MakeSub("S")}), MakeMain("C", {MakeSub("S", Items("X", 2))})},
        "secret");
    auto wc = MakeWorkingCopy(db);
    // Deletes A, then B, which moved into position 1. Both have no items, so neither delete is
    // refused.
    ASSERT_EQ(DeleteMainGroup(wc, 1).outcome, EditOutcome::Done);
    ASSERT_EQ(DeleteMainGroup(wc, 1).outcome, EditOutcome::Done);
    CommitWorkingCopy(wc, db);
    ASSERT_EQ(db.MainGroupCount, 1);
    // The vector itself shrinks to one group, not just the stored count.
    ASSERT_EQ(db.MainGroups.size(), 1u);
    // C is now at position 1, so its second item's code changes from D-C01-002 to D-A01-002.
    EXPECT_EQ(db.mainGroup(1).subGroup(1).item(2).MCode.str(), "D-A01-002");
    EXPECT_EQ(db.Password.trimmed(), "secret");
}

// ---- Messages ----

struct MessageCase {
    EditOutcome outcome;
    const char *text;
    const char *title;
    MessageIcon icon;
};

class RefusalMessageTable : public testing::TestWithParam<MessageCase> {};

TEST_P(RefusalMessageTable, ExactTexts)
{
    const auto &c = GetParam();
    // Maps an outcome to the message text, title and icon shown for a refusal.
    const auto m = RefusalMessage(c.outcome);
    EXPECT_EQ(m.text, c.text);
    EXPECT_EQ(m.title, c.title);
    EXPECT_EQ(m.icon, c.icon);
}

// The texts use "\r\r" as a paragraph break and must match character for character, spelling
// included. Done maps to empty text and title with the Information icon.
INSTANTIATE_TEST_SUITE_P(
    Examples, RefusalMessageTable,
    testing::Values(MessageCase{EditOutcome::TooManyMainGroups, "Number of Main-groups cannot exceed 26", "Limit error",
                                MessageIcon::Information},
                    MessageCase{EditOutcome::TooManySubGroups, "Number of Sub-groups in a main group cannot exceed 99",
                                "Limit error", MessageIcon::Information},
                    MessageCase{EditOutcome::OnlyMainGroup, "Database must have at least one main-group",
                                "Delete Error", MessageIcon::Warning},
                    MessageCase{
                        EditOutcome::MainGroupHasItems,
                        "One or more items were found in sub-group(s).\r\rA main group can be deleted only if all the "
                        "sub-groups are empty",
                        "Delete Error", MessageIcon::Warning},
                    MessageCase{EditOutcome::SubGroupNotEmpty,
                                "Sub-group not empty !\r\rTo delete a sub-group, you must remove all items from it.",
                                "Delete Error", MessageIcon::Warning},
                    MessageCase{EditOutcome::OnlySubGroup,
                                "A main-group must have at least one sub-group.\r\rCannot remove this sub-group.",
                                "Delete Error", MessageIcon::Warning},
                    MessageCase{EditOutcome::TooManyItemsInSubGroup, "Number of items in a subgroup cannot exceed 250",
                                "Error", MessageIcon::Warning},
                    MessageCase{EditOutcome::DatabaseFull, "Number of items in the database cannot exceed 32767",
                                "Limit error", MessageIcon::Information},
                    MessageCase{EditOutcome::DescriptionMissing, "Item name / description not supplied", "Error",
                                MessageIcon::Warning},
                    MessageCase{EditOutcome::MaintIntervalOutOfRange,
                                "Maintenance interval must be from 1 to 255 months", "Error", MessageIcon::Warning},
                    MessageCase{EditOutcome::SurveyIntervalOutOfRange, "Survey interval must be from 1 to 255 months",
                                "Error", MessageIcon::Warning},
                    MessageCase{EditOutcome::Done, "", "", MessageIcon::Information}));

TEST(EditQuestions, NameTheGroupTrimmed)
{
    auto wc = MakeWorkingCopy(ThreeGroups());
    // The group names carry padding. The questions must quote them trimmed, as 'BRAVO DECK' and
    // 'PUMPS'.
    wc.mainGroup(2).Name = "  BRAVO DECK";
    wc.mainGroup(2).subGroup(2).Name = " PUMPS ";
    auto q = DeleteMainGroupQuestion(wc, 2);
    EXPECT_EQ(q.text, "Are you absolutely sure you want to delete main group 'BRAVO DECK' ?");
    EXPECT_EQ(q.title, "Confirm Delete");
    EXPECT_EQ(q.icon, MessageIcon::Question);
    q = DeleteSubGroupQuestion(wc, 2, 2);
    EXPECT_EQ(q.text, "Are you sure you want to delete 'PUMPS' ?");
    EXPECT_EQ(q.title, "Confirm Delete");
    // These three questions take no arguments and so quote no group name.
    q = RemoveItemQuestion();
    EXPECT_EQ(q.text, "Are you sure you want to remove this item?");
    EXPECT_EQ(q.title, "Confirm");
    q = UpdateDatabaseQuestion();
    EXPECT_EQ(q.text, "Warning : Changes updated cannot be undone.\rUpdate database with all changes made ?");
    EXPECT_EQ(q.title, "Confirm");
    q = DiscardChangesQuestion();
    EXPECT_EQ(q.text, "Loose all changes made ?");
    EXPECT_EQ(q.title, "Confirm cancel");
}

// ---- Entry rules ----

TEST(DefaultNames, LetterDigitsAndItemNumber)
{
    // Main groups are named by letter from their position, 1 to A and 26 to Z. Sub-groups and
    // items are named by number.
    EXPECT_EQ(DefaultMainGroupName(1), "Main group A");
    EXPECT_EQ(DefaultMainGroupName(3), "Main group C");
    EXPECT_EQ(DefaultMainGroupName(26), "Main group Z");
    EXPECT_EQ(DefaultSubGroupName(7), "Sub group 7");
    EXPECT_EQ(DefaultSubGroupName(99), "Sub group 99");
    EXPECT_EQ(DefaultItemDescription(12), "Item No. 12");
}

struct IntervalCase {
    const char *text;
    // The value left in the field when focus leaves it.
    int months; // after the focus-out rule
    // The text the field shows after focus-out.
    const char *shown;
    int atOk; // read at the Add dialog's OK; 0: refused
};

class IntervalTable : public testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalTable, FocusOutAndAddDialog)
{
    const auto &c = GetParam();
    // The two readers differ. On focus-out, negatives lose their sign, unreadable text and
    // anything below 1 become 1, and there is no upper bound. At OK, only 1 to 255 is accepted.
    const auto e = IntervalOnFocusOut(c.text);
    EXPECT_EQ(e.months, c.months);
    EXPECT_EQ(e.shown, c.shown);
    const auto ok = ReadAddDialogInterval(c.text);
    if (c.atOk == 0)
        EXPECT_FALSE(ok.has_value());
    else
        EXPECT_EQ(ok, std::optional<std::uint8_t>(static_cast<std::uint8_t>(c.atOk)));
}

// Leading blanks, a plus sign and trailing junk are tolerated, so " 5", "+9" and "7x" read 5, 9
// and 7. A half rounds to the even neighbour: "2.5" gives 2 and "3.5" gives 4. "-7" shows 7 after
// focus-out but is refused at OK, and "256" is kept on focus-out but refused at OK.
INSTANTIATE_TEST_SUITE_P(Examples, IntervalTable,
                         testing::Values(IntervalCase{"0", 1, "1", 0}, IntervalCase{"-7", 7, "7", 0},
                                         IntervalCase{"abc", 1, "1", 0}, IntervalCase{"", 1, "1", 0},
                                         IntervalCase{"12", 12, "12", 12}, IntervalCase{"7x", 7, "7", 7},
                                         IntervalCase{" 5", 5, "5", 5}, IntervalCase{"+9", 9, "9", 9},
                                         IntervalCase{"2.5", 2, "2", 2}, IntervalCase{"3.5", 4, "4", 4},
                                         IntervalCase{".5", 1, "1", 0}, IntervalCase{"1.", 1, "1", 1},
                                         IntervalCase{"255", 255, "255", 255}, IntervalCase{"256", 256, "256", 0},
                                         IntervalCase{"999", 999, "999", 0}, IntervalCase{"-0", 1, "1", 0}));

TEST(AddItemEntry, ChecksTheNameThenTheIntervals)
{
    struct Case {
        const char *description;
        const char *maint;
        const char *survey;
        bool surveyable;
        EditOutcome expected;
    };
    // The description is judged first: an empty name with two bad intervals reports only
    // DescriptionMissing. Maintenance is judged before survey. The survey interval counts only
    // when the item is surveyable, so "0" passes without the box ticked and fails with it.
    for (const auto &c :
         {Case{"", "0", "999", true, EditOutcome::DescriptionMissing},
          Case{"   ", "12", "0", false, EditOutcome::Done}, // blanks are a name as typed
          Case{"PUMP", "256", "999", true, EditOutcome::MaintIntervalOutOfRange},
          Case{"PUMP", "-7", "60", true, EditOutcome::MaintIntervalOutOfRange},
          Case{"PUMP", "12", "0", true, EditOutcome::SurveyIntervalOutOfRange},
          Case{"PUMP", "12", "300", true, EditOutcome::SurveyIntervalOutOfRange},
          Case{"PUMP", "12", "0", false, EditOutcome::Done}, Case{"PUMP", "255", "60", true, EditOutcome::Done}}) {
        SCOPED_TRACE(std::string(c.description) + "/" + c.maint + "/" + c.survey);
        AddItemEntry e;
        e.Description = c.description;
        e.MaintInterval = c.maint;
        e.SurveyInterval = c.survey;
        e.Surveyable = c.surveyable;
        EXPECT_EQ(CheckAddItemEntry(e), c.expected);
    }
}

} // namespace
