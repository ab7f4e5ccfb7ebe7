// The database listing, drawn on the recording printer. Its metrics are fixed
// (a character is 10 twips wide per point, a line 23 twips high per point) on
// a printable area of 10,800 x 14,400 twips, so every position below can be
// worked out by hand: PageX(u) = 10800 x u / 2040 with the remainder dropped,
// and the title lines are centred on PageX(1020) + 360 = 5760.

#include "print/Listing.h"
#include "support/Builders.h"
#include "support/PrintoutTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kbz;
using namespace kbz::test;

namespace {

// Tests how the listing counts items, sets its progress maximum, lays out its pages and handles
// failure, using a recording printer whose metrics are fixed. Each test builds ListingDb (or a
// large generated database) and calls a counting function or PrintListing with a ListingChoice of
// category, department, main group and sub-group. It then compares the recorded texts and rule
// lines with positions worked out by hand. kNow fixes the print time, so the timestamp line in the
// title block is known in advance. The failure tests make the printer fail at a chosen step and
// check the message returned and how far printing got.
const Date kNow = DateTimeSerial(1998, 7, 17, 14, 32, 0);

double X(int units)
{
    // The product is formed in 64-bit before the division, so the remainder is dropped only once.
    // For example, X(1090) = 11,772,000 / 2040 = 5770, and X(2040) gives the right edge, 10800.
    return static_cast<double>(10800LL * units / 2040);
}

// The screen's own font in these tests: 90 twips a character, unlike the
// printer's 100, so the intervals show which font measured them.
double ScreenWidth(std::string_view text)
{
    // Right-aligned values are shifted left by this width. A one-character interval "6" sits at
    // X(1530) - 90, and "24" sits at X(1970) - 180.
    return 90.0 * static_cast<double>(text.size());
}

// Marks an item made by MakeItem as surveyable with a code and an interval. The static_cast keeps
// the interval modulo 256, so only 0 to 255 survive unchanged; the values used here are 24 and 60.
MaintenanceItem Surveyed(std::string description, bool deck, int maint, std::string code, int survey)
{
    auto item = MakeItem(std::move(description), deck, maint);
    item.Surveyable = kTrue;
    item.SurveyCode = code;
    item.SurveyInterval = static_cast<std::uint8_t>(survey);
    return item;
}

// Engine room: Main engine (two Engine items), Pumps (one Deck item).
// Deck machinery: Winches (one Deck item), Cranes (one Engine item).
// Generators only: Diesel sets (one Engine item), Spare (empty).
VesselDatabase ListingDb()
{
    // The database totals six items: two Deck (Bilge pump and Anchor winch) and four Engine. The
    // vessel name's leading spaces are not printed; the title shows "MV TEST".
    return MakeDb(
        "  MV TEST",
        {MakeMain("Engine room", {MakeSub("Main engine", {Surveyed("Cylinder head", false, 6, "LR12", 24),
                                                          MakeItem("Piston", false, 12)}),
                                  MakeSub("Pumps", {MakeItem("Bilge pump", true, 3)})}),
         MakeMain("Deck machinery", {MakeSub("Winches", {Surveyed("Anchor winch", true, 1, "AW", 60)}),
                                     MakeSub("Cranes", {MakeItem("Crane motor", false, 12)})}),
         MakeMain("Generators only", {MakeSub("Diesel sets", {MakeItem("Generator", false, 6)}), MakeSub("Spare")})});
}

// The category, department and the two one-based indexes are in ListingChoice order, followed by
// the expected item count.
struct CountCase {
    const char *name;
    ListingCategory catt;
    int dept, main, sub;
    int expected;
};

TEST(ListingCount, PerCategoryAndDepartment)
{
    const VesselDatabase db = ListingDb();
    // Department 0 counts nothing, and indexes past the end give 0 rather than an error. For
    // example, main group 1 with both departments gives 2 + 1 = 3, and main group 2 with Engine
    // gives only the Crane motor.
    const CountCase cases[] = {
        {"database, both", ListingCategory::Database, kDeptBoth, 1, 1, 6},
        {"database, deck", ListingCategory::Database, kDeptDeck, 1, 1, 2},
        {"database, engine", ListingCategory::Database, kDeptEngine, 1, 1, 4},
        {"database, neither", ListingCategory::Database, 0, 1, 1, 0},
        {"main group 1, both", ListingCategory::MainGroup, kDeptBoth, 1, 2, 3},
        {"main group 2, engine", ListingCategory::MainGroup, kDeptEngine, 2, 1, 1},
        {"Engine-only main group, deck", ListingCategory::MainGroup, kDeptDeck, 3, 1, 0},
        {"sub-group 1 of 1, engine", ListingCategory::SubGroup, kDeptEngine, 1, 1, 2},
        {"sub-group 1 of 1, deck", ListingCategory::SubGroup, kDeptDeck, 1, 1, 0},
        {"empty sub-group", ListingCategory::SubGroup, kDeptBoth, 3, 2, 0},
        {"sub-group, neither", ListingCategory::SubGroup, 0, 1, 1, 0},
        {"main group beyond the database", ListingCategory::MainGroup, kDeptBoth, 4, 1, 0},
        {"sub-group beyond its main group", ListingCategory::SubGroup, kDeptBoth, 1, 3, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The braces build a ListingChoice in the order category, department, main group,
        // sub-group.
        EXPECT_EQ(CountItemsToPrint(db, {c.catt, c.dept, c.main, c.sub}), c.expected);
    }
}

TEST(ListingCount, ProgressMaximumCountsEveryDepartment)
{
    VesselDatabase db = ListingDb();
    // The department is ignored here. Main group 1 gives all three items even though only the
    // Bilge pump is Deck, and sub-group 1/1 gives its two Engine items.
    EXPECT_EQ(ListingProgressMaximum(db, {ListingCategory::MainGroup, kDeptDeck, 1, 1}), 3);
    EXPECT_EQ(ListingProgressMaximum(db, {ListingCategory::SubGroup, kDeptDeck, 1, 1}), 2);
    // The whole database's maximum is the stored total, right or not.
    db.TotalItems = 40;
    EXPECT_EQ(ListingProgressMaximum(db, {ListingCategory::Database, kDeptEngine, 1, 1}), 40);
}

TEST(ListingLayout, SubGroupListingWholeDocument)
{
    const VesselDatabase db = ListingDb();
    RecordingPrinter p;
    // Passing ScreenWidth makes the interval columns right-align by the screen font's 90 twips per
    // character.
    const auto error = PrintListing(p, db, {ListingCategory::SubGroup, kDeptBoth, 1, 1}, kNow, ScreenWidth);
    ASSERT_FALSE(error) << *error;

    // A line is 23 twips per point, so the title block steps by 460 (20 pt), 460, 345 (15 pt) and
    // 184 (8 pt), giving 1449; body lines then step by 230. Centred text starts at 5760 minus half
    // its width. For example, "Quellmark" is 9 × 200 = 1800 wide and starts at 4860, and "MV TEST"
    // is 1400 wide and starts at 5060.
    const std::vector<T> expected = {
        {1, 4860, 0, 20, true, "Quellmark", true},
        {1, 5060, 460, 20, false, "MV TEST", true},
        {1, 4485, 920, 15, false, "Sub-group Listing", true},
        {1, 4280, 1265, 8, false, "(Printed at 1432 hrs on 17 July 1998)", true},
        {1, 0, 1449, 10, false, "", true},
        {1, 720, 1679, 10, true, "Main group - " + Pad("Engine room"), true},
        {1, 720, 1909, 10, true, "Sub group - " + Pad("Main engine"), true},
        {1, 0, 2139, 10, true, "", true},
        {1, 720, 2369, 10, true, "Department - Deck and Engine", true},
        {1, 0, 2599, 10, true, "", true},
        {1, 3060 - 1150, 2829, 10, true, "Item name / description", false},
        {1, X(1090) - 250, 2829, 10, true, "Dept.", false},
        {1, X(1310) - 300, 2829, 10, true, "M-Code", false},
        {1, X(1530) - 250, 2829, 10, true, "M-Int", false},
        {1, X(1750) - 300, 2829, 10, true, "S-Code", false},
        {1, X(1970) - 250, 2829, 10, true, "S-Int", true},
        {1, 0, 3059, 10, true, "", true},
        {1, 0, 3289, 10, false, "", true},
        {1, 0, 3519, 10, false, "", true},
        // The one listing that keeps the main group's name as written.
        {1, 720, 3749, 10, false, Pad("Engine room"), true},
        {1, 0, 3979, 10, false, "", true},
        {1, 720, 4209, 10, false, "      " + Pad("Main engine"), true},
        {1, 720, 4439, 10, false, "            Cylinder head", false},
        {1, X(1040), 4439, 10, false, "Engine", false},
        {1, X(1210), 4439, 10, false, "E-A01-001", false},
        {1, X(1530) - 90, 4439, 10, false, "6", false},
        {1, X(1675), 4439, 10, false, "LR12  ", false},
        {1, X(1970) - 180, 4439, 10, false, "24", true},
        // Not surveyable: the survey columns stay empty.
        {1, 720, 4669, 10, false, "            Piston", false},
        {1, X(1040), 4669, 10, false, "Engine", false},
        {1, X(1210), 4669, 10, false, "E-A01-002", false},
        {1, X(1530) - 180, 4669, 10, false, "12", true},
        {1, 0, 4899, 10, false, "", true},
        {1, 0, 5129, 10, false, "", true},
        {1, (10800 - 4200) / 2 + 360, 5359, 10, false, std::string(kListingEndMarker), false},
    };
    // The whole document fits on one page and is ended. Each heading is centred on its column, for
    // example "Dept." at X(1090) - 5 × 100 / 2.
    EXPECT_EQ(Texts(p), expected);
    EXPECT_TRUE(p.ended());
    EXPECT_EQ(p.pageCount(), 1);
}

TEST(ListingLayout, ColumnHeadingBox)
{
    const VesselDatabase db = ListingDb();
    RecordingPrinter p;
    ASSERT_FALSE(PrintListing(p, db, {ListingCategory::Database, kDeptBoth, 1, 1}, kNow));
    // Title block, empty line, department line, empty line: the heading row
    // stands at 1449 + 4 x 230.
    const double top = 1449 + 4 * 230;
    const double bottom = top + 230;
    std::vector<L> expected = {
        {720, top - 30, 10800, top - 30, 3},
        {720, bottom, 10800, bottom, 3},
        {720, top - 30, 720, bottom, 3},
    };
    // There is one vertical divider per column edge. The last one, X(2040), is the same x as the
    // box's right end.
    for (int units : {1020, 1160, 1460, 1600, 1900, 2040})
        expected.push_back({X(units), top - 30, X(units), bottom, 3});
    EXPECT_EQ(Lines(p), expected);
    EXPECT_EQ(X(2040), 10800);
}

TEST(ListingLayout, DeckOnlyDatabaseLeavesOutGroupsWithoutDeckItems)
{
    const VesselDatabase db = ListingDb();
    RecordingPrinter p;
    // In a database listing the main-group names are upper case. A main group or sub-group with no
    // Deck item is left out entirely, together with its items.
    ASSERT_FALSE(PrintListing(p, db, {ListingCategory::Database, kDeptDeck, 1, 1}, kNow));

    EXPECT_TRUE(Printed(p, "Department - Deck"));
    EXPECT_TRUE(Printed(p, Pad("ENGINE ROOM")));
    EXPECT_FALSE(Printed(p, "      " + Pad("Main engine")));
    EXPECT_TRUE(Printed(p, "      " + Pad("Pumps")));
    EXPECT_TRUE(Printed(p, Pad("DECK MACHINERY")));
    EXPECT_TRUE(Printed(p, "      " + Pad("Winches")));
    EXPECT_FALSE(Printed(p, "      " + Pad("Cranes")));
    EXPECT_FALSE(Printed(p, Pad("GENERATORS ONLY")));
    EXPECT_FALSE(Printed(p, "      " + Pad("Diesel sets")));
    EXPECT_FALSE(Printed(p, "            Piston"));
    EXPECT_TRUE(Printed(p, "            Bilge pump"));
    EXPECT_TRUE(Printed(p, "            Anchor winch"));

    // Two empty lines before a main group's name, one before a sub-group's.
    const auto t = Texts(p);
    // The test finds DECK MACHINERY and checks the spacing around it: two empty texts before it,
    // one after it, and then the Winches sub-group line.
    const auto at = std::find_if(t.begin(), t.end(), [](const T &e) { return e.text == Pad("DECK MACHINERY"); });
    ASSERT_NE(at, t.end());
    ASSERT_GE(at - t.begin(), 2);
    EXPECT_EQ((at - 1)->text, "");
    EXPECT_EQ((at - 2)->text, "");
    EXPECT_EQ((at + 1)->text, "");
    EXPECT_EQ((at + 2)->text, "      " + Pad("Winches"));
}

TEST(ListingLayout, TitleAndHeadingsPerCategory)
{
    const VesselDatabase db = ListingDb();
    struct Case {
        ListingChoice choice;
        std::string title, department;
        bool mainLine, subLine;
    };
    // Every case picks main group 2, sub-group 1 (Deck machinery / Winches). The "Main group -"
    // line appears for main-group and sub-group listings, and the "Sub group -" line only for the
    // sub-group listing.
    const Case cases[] = {
        {{ListingCategory::Database, kDeptBoth, 2, 1},
         "Database Listing",
         "Department - Deck and Engine",
         false,
         false},
        {{ListingCategory::MainGroup, kDeptEngine, 2, 1}, "Main-group Listing", "Department - Engine", true, false},
        {{ListingCategory::SubGroup, kDeptDeck, 2, 1}, "Sub-group Listing", "Department - Deck", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        RecordingPrinter p;
        ASSERT_FALSE(PrintListing(p, db, c.choice, kNow));
        EXPECT_TRUE(Printed(p, c.title));
        EXPECT_TRUE(Printed(p, c.department));
        EXPECT_EQ(Printed(p, "Main group - " + Pad("Deck machinery")), c.mainLine);
        EXPECT_EQ(Printed(p, "Sub group - " + Pad("Winches")), c.subLine);
        // Upper case except in a sub-group listing.
        const bool sub = c.choice.Catt == ListingCategory::SubGroup;
        EXPECT_EQ(Printed(p, Pad("DECK MACHINERY")), !sub);
        EXPECT_EQ(Printed(p, Pad("Deck machinery")), sub);
    }
}

TEST(ListingLayout, MainGroupListingStartsWithItsNameWithoutEmptyLines)
{
    const VesselDatabase db = ListingDb();
    RecordingPrinter p;
    // The Engine department drops Winches, whose only item is Deck. Cranes then follows the main
    // group's name directly, with one empty line between them.
    ASSERT_FALSE(PrintListing(p, db, {ListingCategory::MainGroup, kDeptEngine, 2, 1}, kNow));
    const auto t = Texts(p);
    const auto heading = std::find_if(t.begin(), t.end(), [](const T &e) { return e.text == "S-Int"; });
    ASSERT_NE(heading, t.end());
    // The empty line after the box, then at once the main group's name.
    EXPECT_EQ((heading + 1)->text, "");
    EXPECT_EQ((heading + 2)->text, Pad("DECK MACHINERY"));
    EXPECT_EQ((heading + 3)->text, "");
    EXPECT_EQ((heading + 4)->text, "      " + Pad("Cranes"));
    EXPECT_FALSE(Printed(p, "      " + Pad("Winches")));
}

TEST(ListingLayout, IntervalsMeasuredInThePrintersFontWhenNoScreenFont)
{
    const VesselDatabase db = ListingDb();
    RecordingPrinter p;
    ASSERT_FALSE(PrintListing(p, db, {ListingCategory::SubGroup, kDeptBoth, 1, 1}, kNow));
    const auto t = Texts(p);
    // Without a screen-width function, "24" is measured at the printer's 100 twips per character.
    // It therefore lands at X(1970) - 200 instead of X(1970) - 180.
    EXPECT_NE(std::find(t.begin(), t.end(), T{1, X(1970) - 200, 4439, 10, false, "24", true}), t.end());
}

TEST(ListingLayout, LongerThanAPageContinuesWithoutRepeatedHeadings)
{
    const VesselDatabase db = MakeLargeDb(300);
    RecordingPrinter p;
    int calls = 0;
    int last = -1;
    int maximum = -1;
    // The {} leaves the screen-width function empty. The callback records each progress call as
    // the count so far and the maximum.
    ASSERT_FALSE(PrintListing(p, db, {ListingCategory::Database, kDeptBoth, 1, 1}, kNow, {}, [&](int n, int max) {
        ++calls;
        last = n;
        maximum = max;
    }));
    ASSERT_GE(p.pageCount(), 2);
    // One call before the body, then one per visited item.
    EXPECT_EQ(calls, 301);
    EXPECT_EQ(last, 300);
    EXPECT_EQ(maximum, 300);

    int secondPageTexts = 0;
    double firstY = -1;
    // Pages are numbered from 1. Every later page starts at y 0 and carries neither the title, the
    // column headings nor the department line.
    for (const auto &e : p.texts()) {
        if (e.page < 2)
            continue;
        if (firstY < 0)
            firstY = e.y;
        ++secondPageTexts;
        EXPECT_NE(e.text, "Quellmark");
        EXPECT_NE(e.text, "Item name / description");
        EXPECT_EQ(e.text.find("Department - "), std::string::npos);
    }
    EXPECT_GT(secondPageTexts, 0);
    EXPECT_EQ(firstY, 0);
    // The rule lines of the heading box appear only on the first page.
    for (const auto &e : p.lines())
        EXPECT_EQ(e.page, 1);
    // Nothing is printed below the printable area.
    for (const auto &e : p.texts())
        EXPECT_LE(e.y + e.size * RecordingPrinter::kLineHeightPerPoint, 14400.0);
}

TEST(ListingLayout, EndMarkerTwoLinesBelowTheLastRow)
{
    const VesselDatabase db = ListingDb();
    RecordingPrinter p;
    ASSERT_FALSE(PrintListing(p, db, {ListingCategory::Database, kDeptEngine, 1, 1}, kNow));
    const auto t = Texts(p);
    ASSERT_GE(t.size(), 4u);
    // The marker is centred on the printable area: (10800 - 4200) / 2 + 360 = 3660.
    const T &marker = t.back();
    EXPECT_EQ(marker.text, kListingEndMarker);
    EXPECT_EQ(marker.x, 3660);
    // After the last row come two empty texts and then the marker. The row's final text is
    // therefore fourth from the end, and the marker is three line steps (3 × 230) below it.
    const T &lastRowEnd = t[t.size() - 4];
    EXPECT_TRUE(lastRowEnd.endsLine);
    EXPECT_EQ(marker.y, lastRowEnd.y + 3 * 230);
    EXPECT_EQ(p.events().back().kind, PrintEvent::Kind::EndDoc);
}

TEST(ListingFailure, StopsAtThePrintersFirstFailure)
{
    const VesselDatabase db = MakeLargeDb(300);
    {
        RecordingPrinter p;
        // A failure at the start of the document returns the printer's message unchanged, before
        // any progress call.
        p.failBegin("No printer is installed.");
        int calls = 0;
        // The {} gives a default ListingChoice for the print.
        const auto error = PrintListing(p, db, {}, kNow, {}, [&](int, int) { ++calls; });
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, "No printer is installed.");
        EXPECT_EQ(calls, 0);
    }
    {
        RecordingPrinter p;
        // A failing new page stops the print partway, after some items but before all 300, and the
        // document is never ended.
        p.failNewPage(1, "The printer is out of paper.");
        int visited = 0;
        const auto error = PrintListing(p, db, {}, kNow, {}, [&](int n, int) { visited = n; });
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, "The printer is out of paper.");
        EXPECT_GT(visited, 0);
        EXPECT_LT(visited, 300);
        EXPECT_FALSE(p.ended());
    }
}

TEST(ListingFailure, RefusesAGroupThatIsNotThere)
{
    const VesselDatabase db = ListingDb();
    RecordingPrinter p;
    // A sub-group index past the end of its main group makes PrintListing return an error, whereas
    // counting returns 0. The printer records no event at all.
    EXPECT_TRUE(PrintListing(p, db, {ListingCategory::SubGroup, kDeptBoth, 1, 7}, kNow));
    EXPECT_TRUE(p.events().empty());
}

} // namespace
