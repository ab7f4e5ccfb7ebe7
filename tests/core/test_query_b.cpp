/*
 * Checks the completed-work query: an item matches when its last maintenance or, if surveyable,
 * its last survey falls between From and To, both days included. Matches are listed in Query A's
 * layout of headings and blanks. A run stores its own dates and leaves Query A's period, unit and
 * flags 5 to 7 as they were. Entry tests cover the default one-month period, the order in which
 * the screen's fields are checked, and the command-line group check.
 */
#include "query/QueryB.h"
#include "support/Builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kbz;
using kbz::test::MakeDb;
using kbz::test::MakeItem;
using kbz::test::MakeMain;
using kbz::test::MakeSub;

namespace {

Date D(int y, int m, int d)
{
    return DateSerial(y, m, d);
}

std::string Pad(std::string s)
{
    s.resize(60, ' ');
    return s;
}

MaintenanceItem Done(std::string name, Date maintained, std::optional<Date> surveyed = std::nullopt, bool deck = false)
{
    // Interval 6; when a survey date is given, also Surveyable with interval 12.
    auto item = MakeItem(std::move(name), deck, 6, maintained);
    if (surveyed) {
        item.Surveyable = kTrue;
        item.SurveyInterval = 12;
        item.LastSurvey = *surveyed;
    }
    return item;
}

// Other fields keep their defaults, which the row test shows ask for both maintenance and surveys.
QueryBParams Period(Date from, Date to)
{
    QueryBParams p;
    p.From = from;
    p.To = to;
    return p;
}

// ---------------------------------------------------------------- the test of an item

struct CodeCase {
    const char *name;
    MaintenanceItem item;
    bool maintenance, surveys, deck, engine;
    int code;
    std::string text;
};

TEST(QueryB, PeriodEndsAreIncludedAndUnsurveyableItemsNeverCountForSurveys)
{
    // Both ends count: 17 June and 17 July match, the days either side do not. Code 1 is
    // maintenance, 2 survey, 3 both, each only when its kind is asked. Texts read "Lm : " then "Ls
    // : ".
    const Date from = D(1998, 6, 17);
    const Date to = D(1998, 7, 17);
    // The survey date lies in the period but Surveyable is not set.
    auto notSurveyable = Done("PUMP", D(1997, 1, 1));
    notSurveyable.LastSurvey = D(1998, 7, 1);
    const std::vector<CodeCase> cases = {
        {"maintained on From", Done("A", from), true, true, true, true, 1, "Lm : 17/06/1998"},
        {"maintained on To", Done("A", to), true, true, true, true, 1, "Lm : 17/07/1998"},
        {"the day before From", Done("A", from - 1), true, true, true, true, 0, ""},
        {"the day after To", Done("A", to + 1), true, true, true, true, 0, ""},
        {"both in the period", Done("A", D(1998, 7, 2), D(1998, 6, 20)), true, true, true, true, 3,
         "Lm : 02/07/1998  Ls : 20/06/1998"},
        {"both, surveys only", Done("A", D(1998, 7, 2), D(1998, 6, 20)), false, true, true, true, 2, "Ls : 20/06/1998"},
        {"both, maintenance only", Done("A", D(1998, 7, 2), D(1998, 6, 20)), true, false, true, true, 1,
         "Lm : 02/07/1998"},
        {"survey only in the period", Done("A", D(1990, 1, 1), to), true, true, true, true, 2, "Ls : 17/07/1998"},
        {"not surveyable, survey date in the period", notSurveyable, true, true, true, true, 0, ""},
        {"deck item, deck not asked", Done("A", to, std::nullopt, true), true, true, false, true, 0, ""},
        {"engine item, engine not asked", Done("A", to), true, true, true, false, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QueryBParams p = Period(from, to);
        p.MaintenanceDone = c.maintenance;
        p.SurveysDone = c.surveys;
        p.Deck = c.deck;
        p.Engine = c.engine;
        // The code depends on the item and params alone; no current time is passed.
        const int code = QueryBStatusCode(c.item, p);
        EXPECT_EQ(code, c.code);
        if (code != 0) {
            EXPECT_EQ(QueryBStatusText(code, c.item), c.text);
        }
    }
}

TEST(QueryB, OneDayPeriodWhenFromEqualsTo)
{
    // From equal to To makes the period that single day.
    const auto p = Period(D(1998, 7, 17), D(1998, 7, 17));
    EXPECT_EQ(QueryBStatusCode(Done("A", D(1998, 7, 17)), p), 1);
    EXPECT_EQ(QueryBStatusCode(Done("A", D(1998, 7, 16)), p), 0);
    EXPECT_EQ(QueryBStatusCode(Done("A", D(1998, 7, 18)), p), 0);
}

TEST(QueryB, RowsFollowQueryAsHeadingsAndLeaveQueryAsSettingsAlone)
{
    const auto db =
        MakeDb("MV TEST", {MakeMain("Engine room", {MakeSub("Pumps", {Done("P1", D(1998, 7, 1))})}),
                           MakeMain("Deck", {MakeSub("Winches", {Done("W1", D(1997, 7, 1))})}),
                           MakeMain("Galley", {MakeSub("Stoves", {Done("S1", D(1997, 1, 1), D(1998, 7, 10))})})});
    // Presets Query A's flags 5 to 7, period and unit, so the run's effect on them shows.
    QueryState state;
    state.QueryFlags[5] = true;
    state.QueryFlags[6] = false;
    state.QueryFlags[7] = true;
    state.QueryPeriod = 3;
    state.QueryPeriodUnit = "m";
    int calls = 0;
    // The base is the three items in scope, and the callback runs once per item.
    RunQueryB(db, Period(D(1998, 6, 17), D(1998, 7, 17)), state, [&](int, int base) {
        ++calls;
        EXPECT_EQ(base, 3);
    });

    // W1, last maintained in 1997, falls outside the period, so the Deck group leaves no rows.
    const std::vector<ResultRow> expected = {
        {Pad("ENGINE ROOM"), ""}, {}, {"    " + Pad("Pumps"), ""},  {"        " + Pad("P1"), "Lm : 01/07/1998"}, {}, {},
        {Pad("GALLEY"), ""},      {}, {"    " + Pad("Stoves"), ""}, {"        " + Pad("S1"), "Ls : 10/07/1998"},
    };
    EXPECT_EQ(state.Rows, expected);
    EXPECT_EQ(state.MatchCount, 2);
    EXPECT_EQ(state.ScopeItemCount, 3);
    EXPECT_EQ(calls, 3);
    // The run records its period in QueryFrom and QueryTo, and afterwards flags 1 to 4 read true.
    EXPECT_EQ(state.QueryFrom, D(1998, 6, 17));
    EXPECT_EQ(state.QueryTo, D(1998, 7, 17));
    EXPECT_TRUE(state.QueryFlags[1] && state.QueryFlags[2] && state.QueryFlags[3] && state.QueryFlags[4]);
    EXPECT_TRUE(state.QueryFlags[5]);
    EXPECT_FALSE(state.QueryFlags[6]);
    EXPECT_TRUE(state.QueryFlags[7]);
    EXPECT_EQ(state.QueryPeriod, 3);
    EXPECT_EQ(state.QueryPeriodUnit, "m");

    RunQueryB(db, Period(D(1998, 6, 17), D(1998, 7, 17)), state);
    EXPECT_EQ(state.Rows.size(), expected.size()); // a second search starts afresh

    // A sub-group scope with no match still heads both its groups, then the no-items row.
    QueryBParams sub = Period(D(1998, 6, 17), D(1998, 7, 17));
    sub.Group = {QueryScope::SubGroup, 2, 1};
    RunQueryB(db, sub, state);
    EXPECT_EQ(state.Rows,
              (std::vector<ResultRow>{{Pad("DECK"), ""}, {}, {"    " + Pad("Winches"), ""}, {kNoItemsFound, ""}}));
    EXPECT_EQ(state.MatchCount, 0);
}

// ---------------------------------------------------------------- the screen's entry

TEST(QueryB, OpeningShowsTheMonthUpToToday)
{
    // To keeps only the date; From is one calendar month earlier, clamped to the month's end: 29
    // February in the leap year 2000, 28 February in 1999.
    const auto p = DefaultQueryBPeriod(DateTimeSerial(2000, 3, 31, 16, 5, 0));
    EXPECT_EQ(p.To, D(2000, 3, 31));
    EXPECT_EQ(p.From, D(2000, 2, 29));
    EXPECT_EQ(DefaultQueryBPeriod(D(1999, 3, 31)).From, D(1999, 2, 28));
    // Day and year come back as text, the day without a leading zero; the month is a number.
    const auto fields = DateFieldsOf(D(1998, 7, 5));
    EXPECT_EQ(fields.Day, "5");
    EXPECT_EQ(fields.Month, 7);
    EXPECT_EQ(fields.Year, "1998");
}

struct EntryCase {
    const char *name;
    // A plain function pointer, which each case's captureless lambda converts to.
    void (*change)(QueryBEntry &);
    std::optional<Message> expected;
};

Message Warn(const char *text, const char *title)
{
    return {text, title, MessageIcon::Warning};
}

TEST(QueryB, ValidationReportsTheFirstFailureInTheScreensOrder)
{
    // The order is type, department, a year below 1900 in either date, a year of 3000 or more, the
    // From date, the To date, then From not after To. Only the first failure is returned.
    const auto below = Warn("Invalid year entered\rYear must be later than 1900", "Error");
    const auto above = Warn("Invalid year entered\rYear must be less than 3000", "Error");
    const auto badFrom = Warn("'From' date is invalid", "Error");
    const auto badTo = Warn("'To' date is invalid", "Error");
    const std::vector<EntryCase> cases = {
        {"valid", [](QueryBEntry &) {}, std::nullopt},
        {"equal dates", [](QueryBEntry &e) { e.From = e.To; }, std::nullopt},
        {"no type before anything else",
         [](QueryBEntry &e) {
             e.MaintenanceDone = e.SurveysDone = false;
             e.Deck = e.Engine = false;
             e.From.Year = "1850";
         },
         Warn("No Query type selected", "Search error")},
        {"no department before the years",
         [](QueryBEntry &e) {
             e.Deck = e.Engine = false;
             e.From.Year = "1850";
         },
         Warn("No Query department selected", "Search error")},
        {"'From' year below 1900", [](QueryBEntry &e) { e.From.Year = "1850"; }, below},
        {"'To' year below 1900", [](QueryBEntry &e) { e.To.Year = "185"; }, below},
        {"below is reported before above",
         [](QueryBEntry &e) {
             e.From.Year = "3500";
             e.To.Year = "1850";
         },
         below},
        {"year 3000", [](QueryBEntry &e) { e.To.Year = "3000"; }, above},
        {"years before the dates",
         [](QueryBEntry &e) {
             e.From.Day = "31";
             e.From.Month = 4;
             e.To.Year = "3000";
         },
         above},
        {"31 April",
         [](QueryBEntry &e) {
             e.From = {"31", 4, "1998"};
         },
         badFrom},
        {"29 February of a common year",
         [](QueryBEntry &e) {
             e.From = {"29", 2, "1998"};
         },
         badFrom},
        {"29 February of a leap year",
         [](QueryBEntry &e) {
             e.From = {"29", 2, "1996"};
         },
         std::nullopt},
        {"empty day", [](QueryBEntry &e) { e.From.Day = ""; }, badFrom},
        {"day 0", [](QueryBEntry &e) { e.From.Day = "0"; }, badFrom},
        {"day not a number", [](QueryBEntry &e) { e.From.Day = "x1"; }, badFrom},
        {"'From' before 'To' is checked",
         [](QueryBEntry &e) {
             e.From.Day = "0";
             e.To.Day = "0";
         },
         badFrom},
        {"'To' date invalid",
         [](QueryBEntry &e) {
             e.To = {"31", 6, "1998"};
         },
         badTo},
        {"'To' earlier than 'From'",
         [](QueryBEntry &e) {
             e.From = {"18", 7, "1998"};
             e.To = {"17", 7, "1998"};
         },
         Warn("'From' date is later than 'To' date", "Error")},
    };
    // Each case starts from the valid 17 June to 17 July 1998 entry and changes only what it
    // tests.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QueryBEntry entry;
        entry.From = {"17", 6, "1998"};
        entry.To = {"17", 7, "1998"};
        c.change(entry);
        const auto result = ValidateQueryB(entry);
        if (c.expected) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), *c.expected);
        } else {
            ASSERT_TRUE(result.ok());
            // A valid entry yields dates in order.
            EXPECT_LE(result->From, result->To);
        }
    }
}

TEST(QueryB, ValidEntryGivesTheDatesItNames)
{
    QueryBEntry entry;
    entry.SurveysDone = false;
    entry.Engine = false;
    entry.From = {"1", 2, "1998"};
    // A leading space in the day box still reads as 28.
    entry.To = {" 28", 2, "1998"};
    const auto result = ValidateQueryB(entry);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->From, D(1998, 2, 1));
    EXPECT_EQ(result->To, D(1998, 2, 28));
    EXPECT_TRUE(result->MaintenanceDone);
    EXPECT_FALSE(result->SurveysDone);
    EXPECT_TRUE(result->Deck);
    EXPECT_FALSE(result->Engine);
}

TEST(QueryB, CommandLineAlsoChecksTheTypedGroup)
{
    const auto db = MakeDb("MV TEST", {MakeMain("A", {MakeSub("A1")})});
    QueryBEntry entry;
    entry.From = {"17", 6, "1998"};
    entry.To = {"17", 7, "1998"};
    entry.Group = {QueryScope::MainGroup, 2, 1};
    // The typed group must exist: main group 2 is refused in a one-group database with a "Query
    // Error" title, sub-group 1 of group 1 passes, and the department check still applies.
    const auto result = ValidateQueryBCommandLine(db, entry);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().title, "Query Error");
    entry.Group = {QueryScope::SubGroup, 1, 1};
    EXPECT_TRUE(ValidateQueryBCommandLine(db, entry).ok());
    entry.Deck = entry.Engine = false;
    EXPECT_EQ(ValidateQueryBCommandLine(db, entry).error().text, "No Query department selected");
}

} // namespace
