/*
 * Checks the maintenance-and-survey query from end to end. It covers how an item's due date is
 * worked out, which status code and text each mix of flags gives inside a window that runs from
 * now, how matches become heading, blank and item rows for each scope, and how the screen and
 * command-line entries are checked. The builders set due dates through interval 0, so each case
 * names its dates directly. A fixture database with three main groups drives the row tests, and
 * each run records the progress callback's (count, base) pairs.
 */
#include "model/TextCase.h"
#include "query/QueryA.h"
#include "support/Builders.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace kbz;
using kbz::test::MakeDb;
using kbz::test::MakeItem;
using kbz::test::MakeMain;
using kbz::test::MakeSub;

namespace {

// Friday 17 July 1998, 14:32.
const Date kNow = DateTimeSerial(1998, 7, 17, 14, 32, 0);
// Midnight of kNow's day, so a due date equal to kToday lies before 14:32 and has already passed.
const Date kToday = DateSerial(1998, 7, 17);

Date D(int y, int m, int d)
{
    return DateSerial(y, m, d);
}

// Pads or cuts a name to the fixed column width of the result rows.
std::string Pad(std::string s, std::size_t width = 60)
{
    s.resize(width, ' ');
    return s;
}

// An item whose maintenance falls due on `due` (interval 0: due the day
// before the last maintenance).
MaintenanceItem MaintDueOn(Date due, bool deck = false)
{
    // A due date is the last maintenance plus the interval in months, less one day, so zero months
    // added to due + 1, minus the day, lands on `due`.
    return MakeItem("PUMP", deck, 0, due + 1);
}

// Adds a survey that falls due on `due`.
MaintenanceItem WithSurveyDueOn(MaintenanceItem item, Date due)
{
    // Without Surveyable the survey dates are ignored, as the "not surveyable, old survey" case
    // shows.
    item.Surveyable = kTrue;
    item.SurveyInterval = 0;
    item.LastSurvey = due + 1;
    return item;
}

// Flags 4 (the default here) and 6 count as postponed; the due-date test shows that flag 3 leaves
// the months unused.
MaintenanceItem Postponed(MaintenanceItem item, int months, std::uint8_t flag = 4)
{
    item.StatusFlag = flag;
    item.PostponeMonths = static_cast<std::uint8_t>(months);
    return item;
}

// Slots 1 to 7 in the order the stored query flags use: maintenance due, survey due, maintenance
// overdue, survey overdue, postponed, then deck and engine. Slot 0 is not set.
QueryFlagTable Flags(bool md, bool sd, bool mo, bool so, bool pp, bool deck = true, bool engine = true)
{
    QueryFlagTable f;
    f[1] = md;
    f[2] = sd;
    f[3] = mo;
    f[4] = so;
    f[5] = pp;
    f[6] = deck;
    f[7] = engine;
    return f;
}

const QueryFlagTable kAll = Flags(true, true, true, true, false);

// ---------------------------------------------------------------- dates

struct DueCase {
    const char *name;
    MaintenanceItem item;
    CivilDate expected;
};

TEST(QueryA, QueryMaintDueAddsThePostponementBeforeTheDayIsTakenOff)
{
    // Interval 1 from 31 January 1998 reaches 28 February, less a day 27 February. A one-month
    // postponement makes two months: 31 March, less a day 30 March. Subtracting the day first
    // would give 27 March. In the last case 250 + 60 = 310 months (more than 255) from 15 January
    // 1990 reaches 15 November 2015, giving 14 November.
    const MaintenanceItem jan31 = MakeItem("PUMP", false, 1, D(1998, 1, 31));
    const std::vector<DueCase> cases = {
        {"not postponed", jan31, {1998, 2, 27}},
        {"postponed one month", Postponed(jan31, 1), {1998, 3, 30}},
        {"flag 6 also postponed", Postponed(jan31, 1, 6), {1998, 3, 30}},
        {"flag 3 is not a postponement", Postponed(jan31, 5, 3), {1998, 2, 27}},
        {"sum beyond a byte", Postponed(MakeItem("PUMP", false, 250, D(1990, 1, 15)), 60), {2015, 11, 14}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ToCivil(QueryMaintDue(c.item)), c.expected) << c.name;
}

TEST(QueryA, WindowEndMovesNowOnByDaysCalendarMonthsOrYears)
{
    // Days add whole days and keep the time of day. Months and years move the calendar date and
    // clamp to the month's last day, so 29 February 2000 plus a year is 28 February 2001.
    EXPECT_EQ(WindowEnd(kNow, 1, PeriodUnit::Days), kNow + 1);
    EXPECT_EQ(WindowEnd(kNow, 3, PeriodUnit::Months), DateTimeSerial(1998, 10, 17, 14, 32, 0));
    EXPECT_EQ(WindowEnd(DateTimeSerial(1998, 1, 31, 9, 0, 0), 1, PeriodUnit::Months),
              DateTimeSerial(1998, 2, 28, 9, 0, 0));
    EXPECT_EQ(WindowEnd(DateTimeSerial(2000, 2, 29, 9, 0, 0), 1, PeriodUnit::Years),
              DateTimeSerial(2001, 2, 28, 9, 0, 0));
}

// ---------------------------------------------------------------- codes and texts

struct CodeCase {
    const char *name;
    MaintenanceItem item;
    QueryFlagTable flags;
    int period;
    PeriodUnit unit;
    int code;
    std::string text;
};

TEST(QueryA, StatusCodeAndTextOfEveryForm)
{
    // Worked from kToday: tomorrow is 18 July, inTen is 27 July, and lastMonth is 10 June 1998, as
    // the expected texts show.
    const Date tomorrow = kToday + 1;
    const Date inTen = kToday + 10;
    const Date lastMonth = D(1998, 6, 10);
    const auto months3 = PeriodUnit::Months;
    // Codes add up: maintenance due 1 or overdue 10, survey due 2 or overdue 20, postponed 40; so
    // 21 is a survey overdue with maintenance due. The survey part comes first, two spaces apart.
    // A due date at or before now is overdue, never due. A later date is due up to the window end,
    // that day included.
    const std::vector<CodeCase> cases = {
        // Due versus overdue on the due day.
        {"due today is overdue", MaintDueOn(kToday), kAll, 3, months3, 10, "Mo:17/07/1998"},
        {"due today is not due", MaintDueOn(kToday), Flags(true, false, false, false, false), 3, months3, 0, ""},
        {"due tomorrow, period 1 day", MaintDueOn(tomorrow), kAll, 1, PeriodUnit::Days, 1, "Md:18/07/1998"},
        {"due in 2 days, period 1 day", MaintDueOn(kToday + 2), kAll, 1, PeriodUnit::Days, 0, ""},
        {"due on the day of the window end", MaintDueOn(D(1998, 8, 17)), kAll, 1, PeriodUnit::Months, 1,
         "Md:17/08/1998"},
        {"due the day after the window end", MaintDueOn(D(1998, 8, 18)), kAll, 1, PeriodUnit::Months, 0, ""},
        {"survey due", WithSurveyDueOn(MaintDueOn(D(1999, 7, 1)), inTen), kAll, 3, months3, 2, "Sd:27/07/1998"},
        {"survey and maintenance due", WithSurveyDueOn(MaintDueOn(tomorrow), inTen), kAll, 3, months3, 3,
         "Sd:27/07/1998  Md:18/07/1998"},
        {"survey due, maintenance overdue", WithSurveyDueOn(MaintDueOn(lastMonth), inTen), kAll, 3, months3, 12,
         "Sd:27/07/1998  Mo:10/06/1998"},
        {"survey overdue", WithSurveyDueOn(MaintDueOn(D(1999, 7, 1)), lastMonth), kAll, 3, months3, 20,
         "So:10/06/1998"},
        {"survey overdue, maintenance due", WithSurveyDueOn(MaintDueOn(inTen), lastMonth), kAll, 3, months3, 21,
         "So:10/06/1998  Md:27/07/1998"},
        {"both overdue", WithSurveyDueOn(MaintDueOn(kToday), lastMonth), kAll, 3, months3, 30,
         "So:10/06/1998  Mo:17/07/1998"},
        {"postponed alone", Postponed(MakeItem("PUMP", false, 6, D(1997, 12, 20)), 6),
         Flags(false, false, false, false, true), 3, months3, 40, "Lm:20/12/1997  Pp:6"},
        {"postponed, survey due", WithSurveyDueOn(Postponed(MakeItem("PUMP", false, 6, D(1997, 12, 20)), 6), inTen),
         Flags(false, true, false, true, true), 3, months3, 42, "Sd:27/07/1998  LM:20/12/1997  Pp:6"},
        {"postponed, survey overdue",
         WithSurveyDueOn(Postponed(MakeItem("PUMP", false, 6, D(1997, 12, 20)), 12), lastMonth),
         Flags(false, true, false, true, true), 3, months3, 60, "So:10/06/1998  LM:20/12/1997  Pp:12"},
        // Normal due date (19 June) has passed, the postponed one (19 December) has not.
        {"postponed, not yet overdue", Postponed(MakeItem("PUMP", false, 6, D(1997, 12, 20)), 6), kAll, 3, months3, 0,
         ""},
        {"postponed, due within the window", Postponed(MakeItem("PUMP", false, 6, D(1997, 12, 20)), 6), kAll, 6,
         months3, 1, "Md:19/12/1998"},
        // Postponed by one month from 31 January: 30 March, long past.
        {"postponed and overdue", Postponed(MakeItem("PUMP", false, 1, D(1998, 1, 31)), 1), kAll, 3, months3, 10,
         "Mo:30/03/1998"},
        {"not surveyable, old survey",
         [] {
             auto item = MaintDueOn(D(1999, 7, 1));
             item.LastSurvey = D(1990, 1, 1);
             item.SurveyInterval = 12;
             return item;
         }(),
         kAll, 3, months3, 0, ""},
        {"deck item, deck not asked", MaintDueOn(kToday, true), Flags(true, true, true, true, false, false, true), 3,
         months3, 0, ""},
        {"engine item, engine not asked", MaintDueOn(kToday, false), Flags(true, true, true, true, false, true, false),
         3, months3, 0, ""},
        {"deck item, only deck asked", MaintDueOn(kToday, true), Flags(true, true, true, true, false, true, false), 3,
         months3, 10, "Mo:17/07/1998"},
    };
    // Postponed items use the postponed date. Interval 6 from 20 December 1997 is normally due 19
    // June, already past; six months more gives 19 December, outside a 3-month window but inside a
    // 6-month one. With postponed asked, the text gives last maintenance and months, as "Lm:"
    // alone and "LM:" after a survey part.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The window end is taken from kNow, so a 1-day period ends at 14:32 on 18 July: it takes
        // in 18 July and not 19 July.
        const int code = QueryStatusCode(c.item, c.flags, kNow, WindowEnd(kNow, c.period, c.unit));
        EXPECT_EQ(code, c.code);
        // A zero code leaves the item out, so no text is asked for.
        if (code != 0) {
            EXPECT_EQ(QueryAStatusText(code, c.item), c.text);
        }
    }
}

TEST(QueryA, CodesNoTextCoversAreInvalid)
{
    // Postponed plus maintenance overdue sums to 40 + 10 = 50, a code the text routine has no form
    // for, as with 41. A window ending at kNow leaves no due span.
    const auto item = Postponed(MaintDueOn(D(1998, 1, 1)), 2); // postponed to 1 March, long past
    EXPECT_EQ(QueryStatusCode(item, Flags(false, false, true, false, true), kNow, kNow), 50);
    EXPECT_EQ(QueryAStatusText(50, item), "Invalid status");
    EXPECT_EQ(QueryAStatusText(41, item), "Invalid status");
}

// ---------------------------------------------------------------- rows per scope

class QueryAScopes : public testing::Test {
protected:
    // Main group 2 and sub-group B2 hold nothing overdue; "EMPTY" holds no item.
    QueryAScopes()
        : db(MakeDb("MV TEST",
                    {MakeMain("Engine room", {MakeSub("Main engine", {MaintDueOn(D(1998, 7, 1))}),
                                              MakeSub("Generators", {MaintDueOn(D(1999, 1, 1))}),
                                              MakeSub("Pumps", {MaintDueOn(D(1998, 7, 2)), MaintDueOn(D(1999, 1, 1)),
                                                                MaintDueOn(D(1998, 7, 3))})}),
                     MakeMain("Deck", {MakeSub("Winches", {MaintDueOn(D(1999, 1, 1))}), MakeSub("EMPTY")}),
                     MakeMain("Caf\xe9 galley", {MakeSub("Stoves", {MaintDueOn(D(1998, 7, 4))})})}))
    {
        // Only maintenance overdue is asked, so the four items due in early July 1998 match and
        // the three due 1 January 1999 do not.
        params.MaintenanceDue = false;
        params.SurveyDue = false;
        params.MaintenanceOverdue = true;
    }

    // Presets QueryFrom and QueryTo to marker values so a test can see whether the run changes
    // them.
    QueryState run(QueryScope scope, int main = 1, int sub = 1)
    {
        params.Group = {scope, main, sub};
        QueryState state;
        state.QueryFrom = 11.0;
        state.QueryTo = 12.0;
        RunQueryA(db, params, kNow, state, [&](int k, int base) { progress.emplace_back(k, base); });
        return state;
    }

    // Names are padded to 60 and indented 0, 4 or 8 spaces for main group, sub-group and item;
    // only item rows carry a status. Main group names appear upper-cased, sub-group names as
    // given.
    static ResultRow Main(std::string name) { return {Pad(std::move(name)), ""}; }
    static ResultRow Sub(std::string name) { return {"    " + Pad(std::move(name)), ""}; }
    static ResultRow Item(std::string status) { return {"        " + Pad("PUMP"), std::move(status)}; }
    static ResultRow Blank() { return {}; }

    VesselDatabase db;
    QueryAParams params;
    std::vector<std::pair<int, int>> progress;
};

TEST_F(QueryAScopes, WholeDatabaseHeadsOnlyGroupsWithMatches)
{
    // Groups with no match leave no rows at all, here Generators and the whole Deck group. A blank
    // precedes each sub-group heading and two blanks part main groups. Progress runs once per item
    // in scope.
    const auto state = run(QueryScope::AllItems);
    const std::vector<ResultRow> expected = {
        Main("ENGINE ROOM"),
        Blank(),
        Sub("Main engine"),
        Item("Mo:01/07/1998"),
        Blank(),
        Sub("Pumps"),
        Item("Mo:02/07/1998"),
        Item("Mo:03/07/1998"),
        Blank(),
        Blank(),
        Main("CAF\xc9 GALLEY"),
        Blank(),
        Sub("Stoves"),
        Item("Mo:04/07/1998"),
    };
    EXPECT_EQ(state.Rows, expected);
    EXPECT_EQ(state.MatchCount, 4);
    EXPECT_EQ(state.ScopeItemCount, 7);
    ASSERT_EQ(progress.size(), 7u);
    EXPECT_EQ(progress.back(), std::make_pair(7, 7));
}

TEST_F(QueryAScopes, MainGroupIsAlwaysHeaded)
{
    // A main-group scope heads its group even without a match, then puts the no-items row straight
    // beneath it with no blank.
    auto state = run(QueryScope::MainGroup, 1);
    EXPECT_EQ(state.Rows.front(), Main("ENGINE ROOM"));
    EXPECT_EQ(state.Rows[1], Blank());
    EXPECT_EQ(state.Rows[2], Sub("Main engine"));
    EXPECT_EQ(state.Rows.size(), 8u); // main, 2 x (blank, sub), 3 items, no blank pair
    EXPECT_EQ(state.ScopeItemCount, 5);

    state = run(QueryScope::MainGroup, 2);
    EXPECT_EQ(state.Rows, (std::vector<ResultRow>{Main("DECK"), {kNoItemsFound, ""}}));
    EXPECT_EQ(state.MatchCount, 0);
}

TEST_F(QueryAScopes, EmptySubGroupKeepsItsThreeHeadingRows)
{
    // A sub-group scope heads both its groups even when empty; with no items in scope no progress
    // call is made.
    const auto state = run(QueryScope::SubGroup, 2, 2);
    EXPECT_EQ(state.Rows, (std::vector<ResultRow>{Main("DECK"), Blank(), Sub("EMPTY"), {kNoItemsFound, ""}}));
    EXPECT_EQ(state.MatchCount, 0);
    EXPECT_EQ(state.ScopeItemCount, 0);
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(MatchCountCaption(state.MatchCount), "Total number of items matching query :  0");
}

TEST_F(QueryAScopes, NoMatchAnywhereListsOnlyNoItemsFound)
{
    // With no match anywhere, the whole-database scope writes no heading.
    params.MaintenanceOverdue = false;
    params.MaintenancePostponed = true;
    const auto state = run(QueryScope::AllItems);
    EXPECT_EQ(state.Rows, (std::vector<ResultRow>{{kNoItemsFound, ""}}));
}

TEST_F(QueryAScopes, DepartmentFilterDropsItemsAndTheirHeadings)
{
    // Marking the galley's only item as deck, with deck off, drops it along with the CAFÉ GALLEY
    // headings and the two blanks before them: 14 rows become 8.
    db.mainGroup(3).subGroup(1).item(1).DeckDept = kTrue;
    params.Deck = false;
    const auto state = run(QueryScope::AllItems);
    EXPECT_EQ(state.MatchCount, 3);
    EXPECT_EQ(state.Rows.size(), 8u);
    EXPECT_EQ(state.Rows.back(), Item("Mo:03/07/1998"));
}

TEST_F(QueryAScopes, StoresTheSearchAndLeavesQueryBsDatesAlone)
{
    // The stored flags follow the params slot by slot, Years is stored as "yyyy", and the preset
    // 11 and 12 are kept.
    params.Period = 12;
    params.Unit = PeriodUnit::Years;
    params.Engine = false;
    const auto state = run(QueryScope::AllItems);
    EXPECT_EQ(state.QueryFlags, Flags(false, false, true, false, false, true, false));
    EXPECT_EQ(state.QueryPeriod, 12);
    EXPECT_EQ(state.QueryPeriodUnit, "yyyy");
    EXPECT_EQ(state.QueryFrom, 11.0);
    EXPECT_EQ(state.QueryTo, 12.0);
}

TEST_F(QueryAScopes, WholeDatabaseCountsTheStoredTotal)
{
    db.TotalItems = 3; // stale, as a damaged file may hold; shown and used as the base all the same
    const auto state = run(QueryScope::AllItems);
    // The scope count is db.TotalItems, not the seven items visited, and the progress base is the
    // same figure, so 7 of 3 shows 233 percent.
    EXPECT_EQ(state.ScopeItemCount, 3);
    EXPECT_EQ(progress.back(), std::make_pair(7, 3));
    EXPECT_EQ(ProgressText(7, 3), " 233 % done");
}

TEST(QueryA, ScopeCountsAndCaptions)
{
    // Percentages drop the fraction: 32766 of 32767 is 99.997 and gives 99. A base of 0 or -1
    // gives 100.
    EXPECT_EQ(QueryGroupCaption(1234), "Query group - 1234 Items");
    EXPECT_EQ(TotalItemsCaption(7), "Total number of items -  7");
    EXPECT_EQ(ProgressText(1, 3), " 33 % done");
    EXPECT_EQ(ProgressText(0, 0), " 100 % done");
    EXPECT_EQ(ProgressPercent(32766, 32767), 99);
    EXPECT_EQ(ProgressPercent(32767, 32767), 100);
    EXPECT_EQ(ProgressPercent(5, -1), 100);
    EXPECT_EQ(MatchCountCaption(12), "Total number of items matching query :  12");
}

// ---------------------------------------------------------------- validation

struct ValidationCase {
    const char *name;
    QueryAParams params;
    std::optional<Message> expected;
};

QueryAParams With(void (*change)(QueryAParams &))
{
    QueryAParams p;
    change(p);
    return p;
}

const Message kNoType{"No Query type selected", "Search error", MessageIcon::Warning};
const Message kNoDept{"No Query department selected", "Search error", MessageIcon::Warning};
const Message kNoPeriod{"Query period must be greater that zero", "Query Error", MessageIcon::Warning};

TEST(QueryA, ValidationReportsTheFirstFailureInTheScreensOrder)
{
    // The defaults pass, so they hold a type, a department and a period above zero. Checks run
    // type, then department, then period, and only the first failure is returned. Any of the five
    // types, postponed included, satisfies the type check.
    const std::vector<ValidationCase> cases = {
        {"defaults pass", QueryAParams{}, std::nullopt},
        {"everything wrong: type first", With([](QueryAParams &p) {
             p.MaintenanceDue = p.SurveyDue = false;
             p.Deck = p.Engine = false;
             p.Period = 0;
         }),
         kNoType},
        {"department before period", With([](QueryAParams &p) {
             p.Deck = p.Engine = false;
             p.Period = 0;
         }),
         kNoDept},
        {"period 0 even for overdue only", With([](QueryAParams &p) {
             p.MaintenanceDue = p.SurveyDue = false;
             p.SurveyOverdue = true;
             p.Period = 0;
         }),
         kNoPeriod},
        {"postponed alone is a type", With([](QueryAParams &p) {
             p.MaintenanceDue = p.SurveyDue = false;
             p.MaintenancePostponed = true;
         }),
         std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ValidateQueryA(c.params), c.expected) << c.name;
}

TEST(QueryA, CommandLineRefusesWhatTheScreenCannotAskFor)
{
    const auto db = MakeDb("MV TEST", {MakeMain("A", {MakeSub("A1"), MakeSub("A2")})});
    // Beyond the screen's checks: postponed may not stand with maintenance due or overdue, a
    // period of 100 is refused, and the typed group must exist (one main group with two sub-groups
    // here).
    auto check = [&](void (*change)(QueryAParams &)) { return ValidateQueryACommandLine(db, With(change)); };

    EXPECT_EQ(check([](QueryAParams &) {}), std::nullopt);
    EXPECT_EQ(check([](QueryAParams &p) { p.Deck = p.Engine = false; }), kNoDept); // the screen's checks first

    const auto ppWithMd = check([](QueryAParams &p) { p.MaintenancePostponed = true; });
    ASSERT_TRUE(ppWithMd);
    EXPECT_EQ(ppWithMd->title, "Search error");
    EXPECT_NE(ppWithMd->text.find("(pp)"), std::string::npos);
    EXPECT_TRUE(check([](QueryAParams &p) {
        p.MaintenanceDue = false;
        p.MaintenanceOverdue = p.MaintenancePostponed = true;
    }));
    EXPECT_EQ(check([](QueryAParams &p) {
                  p.MaintenanceDue = false;
                  p.MaintenancePostponed = true;
              }),
              std::nullopt); // with survey due only

    EXPECT_TRUE(check([](QueryAParams &p) { p.Period = 100; }));
    EXPECT_TRUE(check([](QueryAParams &p) { p.Group = {QueryScope::MainGroup, 2, 1}; }));
    EXPECT_TRUE(check([](QueryAParams &p) { p.Group = {QueryScope::SubGroup, 1, 3}; }));
    EXPECT_EQ(check([](QueryAParams &p) { p.Group = {QueryScope::SubGroup, 1, 2}; }), std::nullopt);
}

TEST(QueryA, PeriodBoxReadsTheAbsoluteRoundedLeadingNumber)
{
    // The leading number is made positive and rounded half to even; text with no leading digit
    // gives 0, and letters after the digits are ignored.
    const std::vector<std::pair<const char *, int>> cases = {{"3", 3}, {"-5", 5}, {" 7", 7}, {"2.5", 2}, {"3.5", 4},
                                                             {"", 0},  {"ab", 0}, {"9x", 9}, {".", 0}};
    for (const auto &[text, period] : cases)
        EXPECT_EQ(PeriodFromText(text), period) << '"' << text << '"';
}

TEST(QueryA, UpperCaseCoversTheAccentedLetters)
{
    // Lower-case letters above ASCII are raised within the code page, while 0xF7, not a letter,
    // stays.
    EXPECT_EQ(UpperCp1252("caf\xe9 \xf7 \xff \x9c x1"), "CAF\xc9 \xf7 \x9f \x8c X1");
}

// A broken position from a typed option reaches no item and no heading.
TEST(QueryA, PositionOutsideTheDatabaseVisitsNothing)
{
    const auto db = MakeDb("MV TEST", {MakeMain("A", {MakeSub("A1", {MaintDueOn(kToday)})})});
    QueryAParams p;
    // Both positions lie beyond this one-group database.
    p.Group = {QueryScope::SubGroup, 4, 9};
    QueryState state;
    RunQueryA(db, p, kNow, state);
    EXPECT_EQ(state.Rows, (std::vector<ResultRow>{{kNoItemsFound, ""}}));
    EXPECT_EQ(state.ScopeItemCount, 0);
}

} // namespace
