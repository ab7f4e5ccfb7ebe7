/*
 * Tests the browse core of a vessel maintenance database with GoogleTest. It covers building the
 * flat browse tree, reading node keys, formatting item details, deciding on and applying updates,
 * and finding text in node captions. Every case uses the fixed clock kNow, and those that need a
 * database use the one Fixture builds, so node numbers, keys and images expected later follow from
 * that fixture's order of groups and items. DecideUpdate is tested as a decision that changes
 * nothing, while ApplyUpdate and StoreShownStatus are the calls that write to an item.
 */
#include "browse/BrowseTree.h"
#include "browse/Find.h"
#include "browse/ItemUpdate.h"
#include "model/ItemDetails.h"
#include "model/NumberText.h"
#include "model/StatusRules.h"
#include "model/TextCase.h"
#include "support/Builders.h"

#include <gtest/gtest.h>

using namespace kbz;

namespace {

// Builds a date with no time of day, so comparisons against it are whole-day values, unlike kNow
// which carries 14:32.
Date D(int y, int m, int d)
{
    return DateSerial(y, m, d);
}

// 17 July 1998, 14:32: the clock of every case below.
const Date kNow = DateTimeSerial(1998, 7, 17, 14, 32, 0);

// A vessel with one item of every tree image, an empty sub-group, a main
// group typed in mixed case and one with an accented letter.
VesselDatabase Fixture()
{
    // The padded description checks that item texts are trimmed in the tree (node 4 shows "Fuel
    // Pump"). The false flag gives "Engine" in the details, and a 6-month interval from 1 Jun 1998
    // is not yet due at kNow, so the node gets ImageOK.
    auto ok = test::MakeItem("  Fuel Pump  ", false, 6, D(1998, 6, 1));
    // A 3-month interval from 15 Jan 1998 falls due well before 17 Jul 1998, giving
    // ImageMaintOverdue. As a whole word "PUMP-2" also matches the find tests, because a hyphen is
    // not a letter.
    auto maint = test::MakeItem("PUMP-2", true, 3, D(1998, 1, 15));
    // Maintenance here is not due, but a 12-month survey counted from 1 Jan 1997 is past due at
    // kNow, so the survey image wins for node 6.
    auto survey = test::MakeItem("Boiler & burner", false, 6, D(1998, 6, 1));
    survey.Surveyable = kTrue;
    survey.SurveyInterval = 12;
    survey.LastSurvey = D(1997, 1, 1);
    // Stored flag 4 with 3 postponed months. The tree shows ImagePostponed for it even though it
    // is not due, and StoreShownStatus later clears the flag on this same item.
    auto postponedNotDue = test::MakeItem("PUMPS AND PUMP", false, 6, D(1998, 6, 1));
    postponedNotDue.StatusFlag = 4;
    postponedNotDue.PostponeMonths = 3;
    // The last item in tree order (node 11), used by the find-next tests at the end of the list.
    auto anchor = test::MakeItem("Anchor winch", true, 12, D(1998, 2, 1));
    // The vessel name is trimmed and suffixed with " Database" for the root. Main-group names are
    // trimmed and upper-cased with the code page. "Spare parts" has no items, so it becomes a leaf
    // sub-group node and makes ItemAt return null for position {1, 2, 1}.
    return test::MakeDb("  MV Test Vessel ",
                        {test::MakeMain(" Engine room ", {test::MakeSub(" Fuel system ", {ok, maint, survey}),
                                                          test::MakeSub("Spare parts")}),
                         test::MakeMain("d\xE9"
                                        "ck",
                                        {test::MakeSub("Mooring", {postponedNotDue, anchor})})});
}

// ---------------------------------------------------------------- tree

TEST(BrowseTree, NodesInPreOrderWithKeysTextsParentsAndImages)
{
    // Nodes are numbered from 1 in pre-order, each with key, text, parent number (0 for the root),
    // level and image. A main-group key is its letter by position, a sub-group adds two digits,
    // and an item adds three more.
    const auto nodes = BuildBrowseTree(Fixture(), kNow);
    const std::vector<BrowseNode> expected = {
        {1, "KBZ", "MV Test Vessel Database", 0, NodeLevel::Root, ImageDatabase},
        {2, "A", "ENGINE ROOM", 1, NodeLevel::MainGroup, ImageMainGroup},
        {3, "A01", "Fuel system", 2, NodeLevel::SubGroup, ImageSubGroup},
        {4, "A01001", "Fuel Pump", 3, NodeLevel::Item, ImageOK},
        {5, "A01002", "PUMP-2", 3, NodeLevel::Item, ImageMaintOverdue},
        {6, "A01003", "Boiler & burner", 3, NodeLevel::Item, ImageSurveyOverdue},
        {7, "A02", "Spare parts", 2, NodeLevel::SubGroup, ImageSubGroup},
        {8, "B",
         "D\xC9"
         "CK",
         1, NodeLevel::MainGroup, ImageMainGroup},
        {9, "B01", "Mooring", 8, NodeLevel::SubGroup, ImageSubGroup},
        {10, "B01001", "PUMPS AND PUMP", 9, NodeLevel::Item, ImagePostponed},
        {11, "B01002", "Anchor winch", 9, NodeLevel::Item, ImageOK},
    };
    // Comparing the whole vector also checks node count and order, not just the fields of each
    // node.
    EXPECT_EQ(nodes, expected);
}

TEST(BrowseTree, BuildStoresNothingInTheItems)
{
    const auto db = Fixture();
    // Snapshot copy used to show that building the tree changed no field of the database.
    const auto before = db;
    BuildBrowseTree(db, kNow);
    EXPECT_EQ(db, before);
    // The postponed item keeps its stored flag 4. Only StoreShownStatus, tested below, writes a
    // flag back.
    EXPECT_EQ(db.mainGroup(2).subGroup(1).item(1).StatusFlag, 4);
}

// Plain ASCII letters are upper-cased, while digits, blanks and punctuation pass through. The
// later lines cover the code-page letters above 0x7F, including the ones in the 0x80–0x9F range.
TEST(BrowseTree, UpperCaseCoversTheCodePageLetters)
{
    EXPECT_EQ(UpperCp1252("abc xyz 09-"), "ABC XYZ 09-");
    // a grave, o diaeresis, y acute, thorn; division sign and sharp s stay
    EXPECT_EQ(UpperCp1252("\xE0\xF6\xFD\xFE\xF7\xDF"), "\xC0\xD6\xDD\xDE\xF7\xDF");
    // s caron, oe, z caron, y diaeresis
    EXPECT_EQ(UpperCp1252("\x9A\x9C\x9E\xFF"), "\x8A\x8C\x8E\x9F");
}

// One row of the key table. position is nullopt where the key should not decode to an item.
struct KeyCase {
    const char *key;
    KeyKind kind;
    std::optional<ItemPosition> position;
};

// The kind depends only on length: 1 or 3 characters is a group, 6 is an item, anything else is
// Other. So "a01001" and "A0X001" count as items yet fail to decode. A letter maps to its alphabet
// position, so "K04007" decodes to main 11, sub 4, item 7.
TEST(BrowseTree, KeyLengthTellsTheLevelAndItemKeysDecode)
{
    const KeyCase cases[] = {
        {"KBZ", KeyKind::Group, std::nullopt},
        {"A", KeyKind::Group, std::nullopt},
        {"K04", KeyKind::Group, std::nullopt},
        {"K04007", KeyKind::Item, ItemPosition{11, 4, 7}},
        {"Z99250", KeyKind::Item, ItemPosition{26, 99, 250}},
        {"A01001", KeyKind::Item, ItemPosition{1, 1, 1}},
        {"A0100", KeyKind::Other, std::nullopt},
        {"", KeyKind::Other, std::nullopt},
        {"a01001", KeyKind::Item, std::nullopt},
        {"A0X001", KeyKind::Item, std::nullopt},
    };
    for (const auto &c : cases) {
        // Tags any failure with the key being tested, since one loop covers every row.
        SCOPED_TRACE(c.key);
        EXPECT_EQ(KindOfKey(c.key), c.kind);
        EXPECT_EQ(DecodeItemKey(c.key), c.position);
    }
}

TEST(BrowseTree, ItemAtRefusesPositionsOutsideTheDatabase)
{
    auto db = Fixture();
    // Positions are 1-based and point into the database. Main group 0 and main group 3 (the
    // fixture has two) both give nullptr instead of an out-of-range access.
    ASSERT_NE(ItemAt(db, {1, 1, 3}), nullptr);
    // The stored description keeps its original padding, hence trimmed() before comparing.
    EXPECT_EQ(ItemAt(db, {1, 1, 3})->Description.trimmed(), "Boiler & burner");
    EXPECT_EQ(ItemAt(db, {1, 2, 1}), nullptr); // empty sub-group
    EXPECT_EQ(ItemAt(db, {3, 1, 1}), nullptr);
    EXPECT_EQ(ItemAt(db, {0, 1, 1}), nullptr);
}

// ---------------------------------------------------------------- details

TEST(ItemDetails, SurveyableItem)
{
    // A deck item with a 1-month maintenance interval and a 1-month survey interval. Both its
    // dates are past due at kNow.
    auto item = test::MakeItem("  Boiler & burner ", true, 1, D(1998, 3, 5));
    item.MCode = "D-A01-003";
    item.Surveyable = kTrue;
    item.SurveyCode = "BX12";
    item.SurveyInterval = 1;
    item.LastSurvey = D(1998, 1, 31);
    item.Remarks = " Check the nozzle ";
    // dtls is indexed by fixed row: 0 description, 2 MCode, 4 Deck or Engine, 6 survey code, 12
    // and 13 last and next survey, 14 and 15 last and next maintenance, 16 status text, 17 and 18
    // the interval texts, 19 remarks.
    const auto d = MakeItemDetails(item, kNow);
    EXPECT_EQ(d.dtls[0], "Boiler & burner");
    EXPECT_EQ(d.dtls[2], "D-A01-003");
    EXPECT_EQ(d.dtls[4], "Deck");
    EXPECT_EQ(d.dtls[6], "BX12");
    EXPECT_EQ(d.dtls[12], "31 Jan 1998");
    // The survey interval text keeps "months" even for 1, unlike the maintenance text in row 17.
    EXPECT_EQ(d.dtls[18], "1 months");
    // Worked dates: a last survey of 31 Jan 1998 with 1 month shows due 27 Feb 1998, and a last
    // maintenance of 05 Mar 1998 with 1 month shows due 04 Apr 1998. Both are before 17 Jul 1998,
    // hence StatusBothOverdue.
    EXPECT_EQ(d.dtls[13], "27 Feb 1998");
    EXPECT_EQ(d.dtls[14], "05 Mar 1998");
    EXPECT_EQ(d.dtls[17], "1 month");
    EXPECT_EQ(d.dtls[15], "04 Apr 1998");
    EXPECT_EQ(d.statusCode, StatusBothOverdue);
    EXPECT_EQ(d.dtls[16], "Survey & maintanence overdue");
    // Remarks are shown trimmed of the blanks they were stored with.
    EXPECT_EQ(d.dtls[19], "Check the nozzle");
    // These rows stay empty in the result.
    for (int caption : {1, 3, 5, 7, 8, 9, 10, 11})
        EXPECT_TRUE(d.dtls[static_cast<std::size_t>(caption)].empty());
}

// Survey fields are filled in but the item is not surveyable, so every survey row is blank and the
// old survey date cannot make it overdue.
TEST(ItemDetails, NonSurveyableItemLeavesTheSurveyRowsEmpty)
{
    auto item = test::MakeItem("Fuel pump", false, 3, D(1998, 6, 1));
    item.SurveyCode = "OLD1";
    item.SurveyInterval = 12;
    item.LastSurvey = D(1990, 1, 1); // long past, but never overdue for this item
    const auto d = MakeItemDetails(item, kNow);
    EXPECT_EQ(d.dtls[4], "Engine");
    for (int i : {6, 12, 13, 18})
        EXPECT_EQ(d.dtls[static_cast<std::size_t>(i)], "") << i;
    EXPECT_EQ(d.dtls[14], "01 Jun 1998");
    // 01 Jun 1998 with 3 months shows due 31 Aug 1998, after kNow, so the status is OK.
    EXPECT_EQ(d.dtls[15], "31 Aug 1998");
    EXPECT_EQ(d.dtls[17], "3 months");
    EXPECT_EQ(d.dtls[16], "OK");
    EXPECT_EQ(d.statusCode, StatusOK);
}

// The maintenance text is singular only for exactly 1, so 0 reads "0 month". The survey text is
// always plural.
TEST(ItemDetails, IntervalTexts)
{
    const std::pair<int, const char *> maint[] = {
        {0, "0 month"}, {1, "1 month"}, {3, "3 months"}, {12, "12 months"}, {255, "255 months"}};
    for (const auto &[n, text] : maint)
        EXPECT_EQ(MaintIntervalText(n), text);
    EXPECT_EQ(SurveyIntervalText(1), "1 months");
    EXPECT_EQ(SurveyIntervalText(0), "0 months");
    EXPECT_EQ(SurveyIntervalText(24), "24 months");
}

// StoreShownStatus works out the status at the given time, writes a flag into the item and returns
// the status code.
TEST(ItemDetails, ShowingStoresTheStatusCode)
{
    auto db = Fixture();
    auto &postponedNotDue = db.mainGroup(2).subGroup(1).item(1);
    // Postponed but not due: the status is OK and the flag is reset to 0, while the postponed
    // months are left as they were.
    EXPECT_EQ(StoreShownStatus(postponedNotDue, kNow), StatusOK);
    EXPECT_EQ(postponedNotDue.StatusFlag, 0);
    EXPECT_EQ(postponedNotDue.PostponeMonths, 3); // untouched

    // Last maintained 1 Jan 1998 with a 1-month interval, so overdue at kNow. With flag 4 set, it
    // stays postponed and keeps flag 4.
    auto overduePostponed = test::MakeItem("X", false, 1, D(1998, 1, 1));
    overduePostponed.StatusFlag = 4;
    EXPECT_EQ(StoreShownStatus(overduePostponed, kNow), StatusPostponed);
    EXPECT_EQ(overduePostponed.StatusFlag, 4);

    // The same overdue item with no stored flag gets StatusMaintOverdue and flag 1.
    auto overdue = test::MakeItem("Y", false, 1, D(1998, 1, 1));
    EXPECT_EQ(StoreShownStatus(overdue, kNow), StatusMaintOverdue);
    EXPECT_EQ(overdue.StatusFlag, 1);
    EXPECT_FALSE(IsPostponed(overdue)); // a stored 1 is not a postponement
}

// ---------------------------------------------------------------- update

struct DecideCase {
    // Used as the generated test name, so each row needs a distinct identifier.
    const char *name;
    UpdateType type;
    const char *day;
    int month;
    const char *year;
    const char *postpone;
    UpdateDecision::Kind kind;
    const char *message;
    const char *postponeBox; // nullptr: the box was not read
};

// Empty fixture that lets the table below drive one parameterised test.
class DecideTable : public testing::TestWithParam<DecideCase> {};

TEST_P(DecideTable, RefusalsAndQuestionsInOrder)
{
    const auto &c = GetParam();
    // Day and year are passed as typed text and month as a number. The last member of the entry is
    // left unset for every row.
    const auto d = DecideUpdate({c.type, {c.day, c.month, c.year}, c.postpone, std::nullopt}, kNow);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.message, c.message);
    // Only postpone rows that pass the date check read the box back. There the echoed text is the
    // parsed month count, so "-5" comes back as "5".
    if (c.postponeBox)
        EXPECT_EQ(d.postponeBox, std::optional<std::string>(c.postponeBox));
    else
        EXPECT_EQ(d.postponeBox, std::nullopt);
}

using K = UpdateDecision::Kind;
// Short aliases that keep each table row on one or two lines.
constexpr auto Maint = UpdateType::MaintenanceOnly;
constexpr auto Survey = UpdateType::SurveyOnly;
constexpr auto Both = UpdateType::SurveyAndMaintenance;
constexpr auto Postpone = UpdateType::Postpone;
constexpr auto Remark = UpdateType::RemarkOnly;

// The rows fix the order of checks. An invalid date is refused for every type first, even remark
// and postpone. Then maintenance and survey dates after today are refused, then postpone counts of
// 0 or above 60. Everything else asks, except a remark, which goes straight on with an empty
// message. Messages use \r as the line break, and the 0.5 and 1.5 rows show postponements rounding
// half to even.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecideTable,
    testing::Values(
        DecideCase{"maintToday", Maint, "17", 7, "1998", "", K::Ask, "Update last maintenance date to 17 Jul 1998 ?",
                   nullptr},
        DecideCase{"maintTomorrow", Maint, "18", 7, "1998", "", K::Refuse,
                   "Date is later than today's date.\rThe program will not accept post-dated maintenance updates",
                   nullptr},
        DecideCase{"surveyTomorrow", Survey, "18", 7, "1998", "", K::Refuse,
                   "Date is later than today's date.\rThe program will not accept post-dated survey updates", nullptr},
        DecideCase{"surveyPast", Survey, "5", 3, "1998", "", K::Ask, "Update last survey date to 05 Mar 1998 ?",
                   nullptr},
        DecideCase{"bothNextYear", Both, "5", 3, "1999", "", K::Ask,
                   "Update last survey and maintenance date to 05 Mar 1999 ?", nullptr},
        DecideCase{"leapDay2000", Both, "29", 2, "2000", "", K::Ask,
                   "Update last survey and maintenance date to 29 Feb 2000 ?", nullptr},
        DecideCase{"leapDay1999", Both, "29", 2, "1999", "", K::Refuse, "Invalid date specified", nullptr},
        DecideCase{"april31", Maint, "31", 4, "1998", "", K::Refuse, "Invalid date specified", nullptr},
        DecideCase{"dayZero", Maint, "0", 4, "1998", "", K::Refuse, "Invalid date specified", nullptr},
        DecideCase{"dayText", Maint, "ab", 4, "1998", "", K::Refuse, "Invalid date specified", nullptr},
        DecideCase{"dayEmpty", Maint, "", 4, "1998", "", K::Refuse, "Invalid date specified", nullptr},
        DecideCase{"dayRoundsHalfToEven", Maint, "2.5", 4, "1998", "", K::Ask,
                   "Update last maintenance date to 02 Apr 1998 ?", nullptr},
        DecideCase{"yearNotANumber", Maint, "1", 4, "19x8", "", K::Refuse, "Invalid date specified", nullptr},
        DecideCase{"yearEmpty", Maint, "1", 4, "", "", K::Refuse, "Invalid date specified", nullptr},
        DecideCase{"remarkWithBadDate", Remark, "31", 4, "1998", "", K::Refuse, "Invalid date specified", nullptr},
        DecideCase{"postponeWithBadDate", Postpone, "30", 2, "1998", "5", K::Refuse, "Invalid date specified", nullptr},
        DecideCase{"remark", Remark, "17", 7, "1998", "", K::Go, "", nullptr},
        DecideCase{"postponeZero", Postpone, "17", 7, "1998", "0", K::Refuse,
                   "Maintenance cannot be postponed for 0 months", "0"},
        DecideCase{"postponeEmpty", Postpone, "17", 7, "1998", "", K::Refuse,
                   "Maintenance cannot be postponed for 0 months", "0"},
        DecideCase{"postponeText", Postpone, "17", 7, "1998", "abc", K::Refuse,
                   "Maintenance cannot be postponed for 0 months", "0"},
        DecideCase{"postpone61", Postpone, "17", 7, "1998", "61", K::Refuse,
                   "Maintenance cannot be postponed for more than 60 months", "61"},
        DecideCase{"postpone60", Postpone, "17", 7, "1998", "60", K::Ask,
                   "Are you sure you want to postpone the maintenance of this item by 60 months ?", "60"},
        DecideCase{"postponeMinus5", Postpone, "17", 7, "1998", "-5", K::Ask,
                   "Are you sure you want to postpone the maintenance of this item by 5 months ?", "5"},
        DecideCase{"postpone1", Postpone, "17", 7, "1998", "1", K::Ask,
                   "Are you sure you want to postpone the maintenance of this item by 1 month ?", "1"},
        DecideCase{"postponeHalfDown", Postpone, "17", 7, "1998", "0.5", K::Refuse,
                   "Maintenance cannot be postponed for 0 months", "0"},
        DecideCase{"postponeHalfUp", Postpone, "17", 7, "1998", "1.5", K::Ask,
                   "Are you sure you want to postpone the maintenance of this item by 2 months ?", "2"},
        DecideCase{"postponeLeadingDigits", Postpone, "17", 7, "1998", "3x", K::Ask,
                   "Are you sure you want to postpone the maintenance of this item by 3 months ?", "3"},
        // A postponement ignores the date beyond its validity: a future date is fine.
        DecideCase{"postponeFutureDate", Postpone, "1", 1, "2005", "2", K::Ask,
                   "Are you sure you want to postpone the maintenance of this item by 2 months ?", "2"}),
    [](const auto &tp) { return std::string(tp.param.name); });

// The post-dated check compares days, not times: 17 Jul is accepted at 00:00 that day but refused
// when now is 23:59:59 on 16 Jul.
TEST(ItemUpdate, PostDatedTestIsAgainstTheWholeDay)
{
    UpdateEntry today;
    today.type = Maint;
    today.date.day = "17";
    today.date.month = 7;
    today.date.year = "1998";
    EXPECT_EQ(DecideUpdate(today, DateTimeSerial(1998, 7, 17, 0, 0, 0)).kind, K::Ask);
    EXPECT_EQ(DecideUpdate(today, DateTimeSerial(1998, 7, 16, 23, 59, 59)).kind, K::Refuse);
    // The accepted date comes back as a whole day with no time part.
    EXPECT_EQ(DecideUpdate(today, kNow).date, D(1998, 7, 17));
}

// The year box keeps a leading sign-free run of digits after skipping blanks, so "-1995" gives
// 1995 and "2001x" gives 2001. Anything outside 1990 to 2999, or unreadable, falls back to 1990.
TEST(ItemUpdate, YearBoxReading)
{
    const std::pair<const char *, int> cases[] = {
        {"2005", 2005}, {"1850", 1990}, {"1990", 1990},  {"2999", 2999}, {"3000", 1990},  {"-1995", 1995},
        {"", 1990},     {"abc", 1990},  {"2001x", 2001}, {"1989", 1990}, {" 1998", 1998}, {"1998.5", 1998},
    };
    for (const auto &[text, year] : cases)
        EXPECT_EQ(ReadYearBox(text), year) << text;
}

// The sign is dropped, text with no number gives 0, halves round to even, and a value too large to
// hold caps at 1000.
TEST(ItemUpdate, NumberReading)
{
    EXPECT_EQ(ReadPostponeMonths("-5"), 5);
    EXPECT_EQ(ReadPostponeMonths("abc"), 0);
    EXPECT_EQ(ReadPostponeMonths(""), 0);
    EXPECT_EQ(ReadPostponeMonths("2.5"), 2);
    EXPECT_EQ(ReadPostponeMonths("3.5"), 4);
    EXPECT_EQ(ReadPostponeMonths("99999999999999999999"), 1000);
}

// Expected state of the item after ApplyUpdate: which dates were set to the entered date, and the
// resulting flag and postponed months.
struct ApplyCase {
    const char *name;
    UpdateType type;
    bool maintenanceSet;
    bool surveySet;
    int statusFlag;
    int postponeMonths;
};

// Maintenance and both clear the postponement flag to 0. Survey and remark keep flag 4. Postpone
// writes the new count of 7 and keeps flag 4. Every type replaces the remark.
TEST(ItemUpdate, WhatEachTypeWrites)
{
    // The item starts postponed (flag 4 by 2 months) with an old remark.
    const ApplyCase cases[] = {
        {"maintenance", Maint, true, false, 0, 2}, {"survey", Survey, false, true, 4, 2},
        {"both", Both, true, true, 0, 2},          {"postpone", Postpone, false, false, 4, 7},
        {"remark", Remark, false, false, 4, 2},
    };
    const Date entered = D(1998, 7, 10);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto item = test::MakeItem("X", false, 6, D(1997, 1, 1));
        item.Surveyable = kTrue;
        item.LastSurvey = D(1996, 1, 1);
        item.StatusFlag = 4;
        item.PostponeMonths = 2;
        item.Remarks = "old";
        // The month count of 7 is passed to every type, but only the postpone row expects it
        // stored.
        ApplyUpdate(item, c.type, entered, 7, "   new remark  ");
        EXPECT_EQ(item.LastMaintenance, c.maintenanceSet ? entered : D(1997, 1, 1));
        EXPECT_EQ(item.LastSurvey, c.surveySet ? entered : D(1996, 1, 1));
        EXPECT_EQ(item.StatusFlag, c.statusFlag);
        EXPECT_EQ(item.PostponeMonths, c.postponeMonths);
        EXPECT_EQ(item.Remarks.trimmed(), "new remark");
    }
}

// A 70-character remark is stored as its first 60 characters. A blank remark replaces the old one
// rather than leaving it.
TEST(ItemUpdate, RemarkIsCutAtItsWidth)
{
    auto item = test::MakeItem("X");
    ApplyUpdate(item, Remark, 0, 0, std::string(70, 'r'));
    EXPECT_EQ(item.Remarks.str(), std::string(60, 'r'));
    ApplyUpdate(item, Remark, 0, 0, "   ");
    EXPECT_EQ(item.Remarks.trimmed(), "");
}

// ---------------------------------------------------------------- find

struct MatchCase {
    const char *text;
    const char *search;
    bool matchCase;
    bool wholeWord;
    bool expected;
};

// Text is trimmed first. Without match case, both sides are upper-cased with the code page. The
// whole-word test looks only at the first occurrence and counts a neighbour as a letter only if it
// is A to Z after upper-casing. An empty search never matches.
TEST(Find, MatchTest)
{
    const MatchCase cases[] = {
        {"FUEL PUMP", "PUMP", false, true, true},
        {"PUMP-2", "PUMP", false, true, true},
        {"PUMP 1", "PUMP", false, true, true},
        {"PUMP", "PUMP", false, true, true},
        {"PUMPS", "PUMP", false, true, false},
        {"SPUMP", "PUMP", false, true, false},
        {"PUMPS AND PUMP", "PUMP", false, true, false}, // only the first occurrence counts
        {"PUMPS AND PUMP", "PUMP", false, false, true},
        {"Fuel Pump", "pump", false, false, true},
        {"Fuel Pump", "pump", true, false, false},
        {"Fuel Pump", "Pump", true, true, true},
        {"fuel pump", "PUMP", false, true, true},
        {"2PUMP", "PUMP", false, true, true},    // a digit is not a letter
        {"\xC9PUMP", "PUMP", false, true, true}, // E acute lies after Z
        {"xPUMP", "PUMP", true, true, false},    // x is a letter once upper-cased
        {"  PUMP  ", "PUMP", false, true, true}, // blanks around the text are removed
        {"PUMP", "", false, false, false},
        {"MV Test Vessel Database", "database", false, false, true},
        {"\xE9t\xE9", "\xC9T\xC9", false, false, true}, // accented letters upper-cased with the code page
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.search);
        EXPECT_EQ(NodeTextMatches(c.text, c.search, c.matchCase, c.wholeWord), c.expected);
    }
}

// FindFrom searches nodes from the given node number inclusive and returns the first matching
// number, or 0. It never wraps back to the start.
TEST(Find, SearchOverTheTree)
{
    const auto nodes = BuildBrowseTree(Fixture(), kNow);

    FindState s{"database", false, false, true, 1};
    EXPECT_EQ(FindFrom(nodes, 1, s), 1);
    // Without match case, the search text in the state is upper-cased in place, so later calls
    // reuse it.
    EXPECT_EQ(s.SearchText, "DATABASE");

    // Main-group texts are upper case: a lower-case text with match case never finds one.
    s = {"engine", true, false, true, 1};
    EXPECT_EQ(FindFrom(nodes, 1, s), 0);
    s = {"engine", false, false, true, 1};
    EXPECT_EQ(FindFrom(nodes, 1, s), 2);
    s = {"Mooring", true, false, true, 1};
    EXPECT_EQ(FindFrom(nodes, 1, s), 9);

    // PUMP as a whole word: Fuel Pump (4), PUMP-2 (5), then PUMPS AND PUMP (10) fails.
    s = {"pump", false, true, true, 1};
    EXPECT_EQ(FindFrom(nodes, 1, s), 4);
    // Starting at node 5 finds node 5 itself, so find-next must pass the number after the current
    // match.
    EXPECT_EQ(FindFrom(nodes, 5, s), 5);
    // From node 6, the only other item containing PUMP is node 10, which fails the whole-word
    // test, so the search returns 0 rather than wrapping to node 4.
    EXPECT_EQ(FindFrom(nodes, 6, s), 0);

    // Find next from the next-to-last node tests the last one; from past the end finds nothing.
    s = {"winch", false, false, true, 1};
    EXPECT_EQ(FindFrom(nodes, 11, s), 11);
    // Node 12 is past the last of 11 nodes, so nothing is tested.
    EXPECT_EQ(FindFrom(nodes, 12, s), 0);
    EXPECT_EQ(FindFrom(nodes, 10, s), 11);

    // Nothing anywhere.
    s = {"no such thing", false, false, true, 1};
    EXPECT_EQ(FindFrom(nodes, 1, s), 0);
}

} // namespace
