/*
 * Tests date serials and month arithmetic, the maintenance and survey status rules, the
 * status-screen counts, the MakeMCode codes and FixedText padding. Dates are plain doubles
 * counting days from 30 December 1899, with the time of day as the fraction, so every rule is
 * checked against hand-worked calendar dates. AddMonthsTable and StatusTable are parameterised
 * suites: each case is fed through GetParam and named by its name field.
 */
#include "model/MCode.h"
#include "model/StatusCounts.h"
#include "model/StatusRules.h"
#include "support/Builders.h"
#include <limits>

#include <gtest/gtest.h>

using namespace kbz;

namespace {

// Shorthand for DateSerial, so that the tables read as year, month, day.
Date D(int y, int m, int d)
{
    return DateSerial(y, m, d);
}

// One AddMonths example: a start date, a month count that may be zero or negative, and the civil
// date expected after clamping.
struct AddMonthsCase {
    CivilDate from;
    int months;
    CivilDate expected;
};

class AddMonthsTable : public testing::TestWithParam<AddMonthsCase> {};

// When the target month is shorter, the day drops to its last day. 31 Jan 1998 plus 1 gives 28
// Feb. 2000 is a leap year, so it gives 29 Feb. 1900 is not, by the century rule, so it gives 28.
TEST_P(AddMonthsTable, ClampsToMonthEnd)
{
    const auto &c = GetParam();
    EXPECT_EQ(ToCivil(AddMonths(DateSerial(c.from), c.months)), c.expected);
}

// 255 months is 21 years and 3 months, so 15 Jan 1998 lands on 15 Apr 2019. Minus 1 from 31 March
// clamps back to 28 February.
INSTANTIATE_TEST_SUITE_P(
    Examples, AddMonthsTable,
    testing::Values(AddMonthsCase{{1998, 1, 31}, 1, {1998, 2, 28}}, AddMonthsCase{{2000, 1, 31}, 1, {2000, 2, 29}},
                    AddMonthsCase{{1900, 1, 31}, 1, {1900, 2, 28}}, AddMonthsCase{{1998, 11, 30}, 3, {1999, 2, 28}},
                    AddMonthsCase{{1998, 3, 15}, 0, {1998, 3, 15}}, AddMonthsCase{{1998, 12, 15}, 1, {1999, 1, 15}},
                    AddMonthsCase{{1998, 1, 15}, 255, {2019, 4, 15}}, AddMonthsCase{{1998, 3, 31}, -1, {1998, 2, 28}}));

// Day 0 is 30 Dec 1899 and 1 Jan 1990 is day 32874. The formatters read the hours, minutes and
// seconds out of the serial's fraction.
TEST(Dates, SerialMatchesTheFile)
{
    EXPECT_EQ(DateSerial(1990, 1, 1), 32874.0);
    EXPECT_EQ(DateSerial(1899, 12, 30), 0.0);
    EXPECT_EQ(ToCivil(32874.0), (CivilDate{1990, 1, 1}));
    EXPECT_EQ(FormatLongDate(D(1998, 7, 17)), "Friday, 17 July 1998");
    EXPECT_EQ(FormatDdMmmYyyy(D(1998, 7, 17)), "17 Jul 1998");
    EXPECT_EQ(FormatDdMmYyyy(D(1998, 3, 5)), "05/03/1998");
    EXPECT_EQ(FormatHhmm(DateTimeSerial(1998, 7, 17, 14, 32, 0)), "1432");
    EXPECT_EQ(FormatHhMmSs(DateTimeSerial(1998, 7, 17, 0, 0, 5)), "00:00:05");
}

// NaN falls back to serial zero's date. Huge values of either sign are held to the years 100 and
// 9999 rather than overflowing.
TEST(Dates, HostileValuesAreClamped)
{
    EXPECT_EQ(ToCivil(std::numeric_limits<double>::quiet_NaN()), (CivilDate{1899, 12, 30}));
    EXPECT_EQ(ToCivil(1e300).year, 9999);
    EXPECT_EQ(ToCivil(-1e300).year, 100);
    EXPECT_EQ(ToCivil(AddMonths(1e300, 255)).year, 9999);
}

// Due is the last maintenance plus the interval, minus one day. 15 Mar plus 3 months is 15 Jun, so
// due 14 Jun. 31 Jan plus 1 clamps to 28 Feb, so due 27 Feb. An interval of 0 gives the day
// before.
TEST(StatusRules, DueDatesSubtractTheDayAfterTheMonths)
{
    auto item = test::MakeItem("X", false, 3, D(1998, 3, 15));
    EXPECT_EQ(ToCivil(MaintenanceDue(item)), (CivilDate{1998, 6, 14}));
    item = test::MakeItem("X", false, 1, D(1998, 1, 31));
    EXPECT_EQ(ToCivil(MaintenanceDue(item)), (CivilDate{1998, 2, 27}));
    item = test::MakeItem("X", false, 0, D(1998, 1, 31));
    EXPECT_EQ(ToCivil(MaintenanceDue(item)), (CivilDate{1998, 1, 30}));
}

// Overdue starts exactly at 00:00:00 of the due day, so one second earlier it is still not
// overdue.
TEST(StatusRules, OverdueFromMidnightOfTheDueDay)
{
    const auto item = test::MakeItem("X", false, 3, D(1998, 3, 15));
    EXPECT_FALSE(MaintenanceOverdue(item, DateTimeSerial(1998, 6, 13, 23, 59, 59)));
    EXPECT_TRUE(MaintenanceOverdue(item, DateTimeSerial(1998, 6, 14, 0, 0, 0)));
    EXPECT_EQ(ItemStatusCode(item, D(1998, 6, 14)), StatusMaintOverdue);
    EXPECT_EQ(StatusIcon(ItemStatusCode(item, D(1998, 6, 14))), ImageMaintOverdue);
}

// StatusFlag is the value stored in the item. The expected fields are the code, its text and both
// icons for that item at the fixed now.
struct StatusCase {
    const char *name;
    bool surveyable;
    Date lastSurvey;
    Date lastMaintenance;
    int statusFlag;
    int expectedCode;
    const char *expectedText;
    int expectedIcon;
    int expectedTreeIcon;
};

class StatusTable : public testing::TestWithParam<StatusCase> {};

// Every item has a 6-month maintenance interval and a 12-month survey interval. It is judged at
// 14:32 on 17 July 1998.
TEST_P(StatusTable, CodeTextAndIcons)
{
    const auto &c = GetParam();
    auto item = test::MakeItem("X", false, 6, c.lastMaintenance);
    item.Surveyable = ToBool16(c.surveyable);
    item.SurveyInterval = 12;
    item.LastSurvey = c.lastSurvey;
    // The stored flag alone does not decide the code. In the table, flag 4 with maintenance not
    // yet due still gives code 0, though the tree icon shows 4.
    item.StatusFlag = static_cast<std::uint8_t>(c.statusFlag);
    const Date now = DateTimeSerial(1998, 7, 17, 14, 32, 0);
    // In the table the codes add like bits: maintenance 1, survey 2, postponed 4. Both overdue is
    // 3, and survey overdue with maintenance postponed is 6.
    const int code = ItemStatusCode(item, now);
    EXPECT_EQ(code, c.expectedCode);
    EXPECT_STREQ(StatusText(code), c.expectedText);
    EXPECT_EQ(StatusIcon(code), c.expectedIcon);
    EXPECT_EQ(TreeIcon(item, now), c.expectedTreeIcon);
}

// now is 17 July 1998; maintenance 6 months; survey 12 months.
INSTANTIATE_TEST_SUITE_P(
    Examples, StatusTable,
    testing::Values(
        StatusCase{"ok", true, D(1998, 1, 1), D(1998, 5, 1), 0, 0, "OK", 1, 1},
        StatusCase{"maint", false, D(1990, 1, 1), D(1997, 5, 1), 0, 1, "Maintenance overdue", 2, 2},
        StatusCase{"notSurveyableOldSurvey", false, D(1990, 1, 1), D(1998, 5, 1), 0, 0, "OK", 1, 1},
        StatusCase{"survey", true, D(1997, 1, 1), D(1998, 5, 1), 0, 2, "Survey overdue", 3, 3},
        StatusCase{"both", true, D(1997, 1, 1), D(1997, 5, 1), 0, 3, "Survey & maintanence overdue", 3, 3},
        StatusCase{"postponed", false, D(1990, 1, 1), D(1997, 5, 1), 4, 4, "Maintenance postponed", 4, 4},
        StatusCase{"postponedSurvey", true, D(1997, 1, 1), D(1997, 5, 1), 4, 6,
                   "Survey overdue and maintenance postponed", 3, 3},
        StatusCase{"storedPostponedNotDue", false, D(1990, 1, 1), D(1998, 5, 1), 4, 0, "OK", 1, 4},
        StatusCase{"storedThreeNotPostponed", false, D(1990, 1, 1), D(1997, 5, 1), 3, 1, "Maintenance overdue", 2, 2},
        StatusCase{"storedSixPostponed", false, D(1990, 1, 1), D(1997, 5, 1), 6, 4, "Maintenance postponed", 4, 4}),
    [](const auto &tp) { return std::string(tp.param.name); });

// Due is 15 Jan plus 6 months minus a day, which is 14 July. With flag 4 the 2 postponement months
// move it to 14 September. With flag 0 it stays 14 July.
TEST(StatusCounts, PostponementAndSurveyRulesOfTheStatusScreen)
{
    auto postponed = test::MakeItem("P", false, 6, D(1998, 1, 15));
    postponed.StatusFlag = 4;
    postponed.PostponeMonths = 2;
    EXPECT_FALSE(StatusScreenMaintOverdue(postponed, D(1998, 9, 13)));
    EXPECT_TRUE(StatusScreenMaintOverdue(postponed, D(1998, 9, 14)));
    postponed.StatusFlag = 0;
    EXPECT_FALSE(StatusScreenMaintOverdue(postponed, D(1998, 7, 13)));
    EXPECT_TRUE(StatusScreenMaintOverdue(postponed, D(1998, 7, 14)));

    // The survey is due 28 Feb 1998 and SurveyOverdue agrees that day. The status screen counts it
    // only from the next day, 1 March.
    auto surveyed = test::MakeItem("S", false, 6, D(1998, 1, 15));
    surveyed.Surveyable = kTrue;
    surveyed.SurveyInterval = 12;
    surveyed.LastSurvey = D(1997, 3, 1);
    EXPECT_TRUE(SurveyOverdue(surveyed, D(1998, 2, 28)));
    EXPECT_FALSE(StatusScreenSurveyOverdue(surveyed, D(1998, 2, 28)));
    EXPECT_TRUE(StatusScreenSurveyOverdue(surveyed, D(1998, 3, 1)));
}

// TotalItems is passed through as stored, not counted. The empty S2 still counts as a sub-group.
// Any non-zero Surveyable counts as surveyable.
TEST(StatusCounts, FixtureWithKnownAnswers)
{
    auto overdue = test::MakeItem("A", false, 6, D(1997, 1, 1));
    auto fine = test::MakeItem("B", true, 6, D(1998, 6, 1));
    fine.Surveyable = kTrue;
    fine.SurveyInterval = 12;
    fine.LastSurvey = D(1998, 1, 1);
    auto surveyLate = test::MakeItem("C", true, 6, D(1998, 6, 1));
    surveyLate.Surveyable = -2; // any non-zero is true
    surveyLate.SurveyInterval = 12;
    surveyLate.LastSurvey = D(1997, 1, 1);
    auto db = test::MakeDb("V", {test::MakeMain("M1", {test::MakeSub("S1", {overdue, fine}), test::MakeSub("S2")}),
                                 test::MakeMain("M2", {test::MakeSub("S3", {surveyLate})})});
    db.TotalItems = 99; // shown as stored
    const auto c = CountStatus(db, D(1998, 7, 17));
    EXPECT_EQ(c.TotalItems, 99);
    EXPECT_EQ(c.MaintenanceOverdue, 1);
    EXPECT_EQ(c.SurveyItems, 2);
    EXPECT_EQ(c.SurveyOverdue, 1);
    EXPECT_EQ(c.MainGroups, 2);
    EXPECT_EQ(c.SubGroups, 3);
}

// The boolean picks D or E. The number 1 to 26 becomes the letters A to Z. The next two numbers
// are zero-padded to two and three digits.
TEST(MCode, PositionsAndLimits)
{
    EXPECT_EQ(MakeMCode(false, 11, 4, 7), "E-K04-007");
    EXPECT_EQ(MakeMCode(true, 26, 99, 250), "D-Z99-250");
    EXPECT_EQ(MakeMCode(false, 26, 99, 250), "E-Z99-250");
    EXPECT_EQ(MakeMCode(true, 1, 1, 1), "D-A01-001");
}

// Group indices are 1-based. Giving a main and a sub index limits regeneration to that sub-group,
// a main index alone covers its main group, and no index covers the whole database.
TEST(MCode, RegenerateRespectsItsScope)
{
    auto db = test::MakeDb("V", {test::MakeMain("A", {test::MakeSub("1", {test::MakeItem("x", true)})}),
                                 test::MakeMain("B", {test::MakeSub("1", {test::MakeItem("y"), test::MakeItem("z")}),
                                                      test::MakeSub("2", {test::MakeItem("w")})})});
    // Each code is first overwritten with a marker, so any item left outside the scope keeps the
    // marker and shows it.
    for (auto *sg : {&db.mainGroup(1).subGroup(1), &db.mainGroup(2).subGroup(1), &db.mainGroup(2).subGroup(2)})
        for (auto &item : sg->Items)
            item.MCode = "?????????";
    RegenerateCodes(db, 2, 1);
    EXPECT_EQ(db.mainGroup(2).subGroup(1).item(2).MCode.trimmed(), "E-B01-002");
    EXPECT_EQ(db.mainGroup(2).subGroup(2).item(1).MCode.trimmed(), "?????????");
    RegenerateCodes(db, 2);
    EXPECT_EQ(db.mainGroup(2).subGroup(2).item(1).MCode.trimmed(), "E-B02-001");
    EXPECT_EQ(db.mainGroup(1).subGroup(1).item(1).MCode.trimmed(), "?????????");
    RegenerateCodes(db);
    EXPECT_EQ(db.mainGroup(1).subGroup(1).item(1).MCode.trimmed(), "D-A01-001");
}

// FixedText<10> pads with spaces to 10 and cuts longer text. trimmed drops trailing spaces only: a
// NUL byte is kept, and all spaces become empty.
TEST(FixedText, PadsCutsAndTrimsSpacesOnly)
{
    FixedText<10> t("abc");
    EXPECT_EQ(t.raw(), "abc       ");
    t = "0123456789XYZ";
    EXPECT_EQ(t.raw(), "0123456789");
    t = std::string_view("\0 a ", 4);
    EXPECT_EQ(t.trimmed(), std::string("\0 a", 3));
    t = "          ";
    EXPECT_EQ(t.trimmed(), "");
}

} // namespace
