// Running hours in the queries and reports: query A, the export and the
// fleet figures by whichever comes first; the hours tables; the readings
// taken in from a file, all or nothing.

#include "exchange/Csv.h"
#include "exchange/HistoryExport.h"
#include "exchange/HoursImport.h"
#include "exchange/HoursReport.h"
#include "exchange/ItemExport.h"
#include "model/HourLimits.h"
#include "model/HoursChanges.h"
#include "model/StatusRules.h"
#include "model/VesselHours.h"
#include "query/FleetSummary.h"
#include "query/QueryA.h"
#include "store/HistoryJournal.h"
#include "support/Builders.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

namespace kbz {
namespace {

using test::MakeDb;
using test::MakeItem;
using test::MakeMain;
using test::MakeSub;

const Date kToday = DateSerial(2024, 3, 15);
const Date kNow = kToday + 0.5;

// A main engine run 20 h a day from 1 January (10,000 h then); its fuel
// injectors, done on 14 February at 10,900 h, are due every 6 months or
// 500 h: the calendar says OK until August, the hours say overdue since
// 11 March (11,400 h). Its lub oil filter is by the calendar alone; the
// purifier is postponed, by 3 months and by 1,000 h.
struct Vessel {
    VesselDatabase db;
    VesselHours hours;

    Vessel()
    {
        auto purifier = MakeItem("Purifier", false, 1, DateSerial(2024, 1, 20));
        purifier.StatusFlag = 4;
        purifier.PostponeMonths = 3;
        db = MakeDb("MV HOURS",
                    {MakeMain("MAIN ENGINE", {MakeSub("Fuel system",
                                                      {
                                                          MakeItem("Fuel injectors", false, 6, DateSerial(2024, 2, 14)),
                                                          MakeItem("Lub oil filter", false, 6, DateSerial(2024, 2, 14)),
                                                          purifier,
                                                      })}),
                     MakeMain("DECK", {MakeSub("Winches", {MakeItem("Windlass", true, 6, kToday - 10)})})});
        const Date start = DateSerial(2024, 1, 1);
        auto added = AddCounter(hours, db, "MAIN ENGINE", start, 10000, {1, 0, 0}, start);
        EXPECT_TRUE(std::holds_alternative<HistoryEntry>(added));
        for (Date day = start + 1; day <= kToday; ++day)
            EXPECT_TRUE(std::holds_alternative<HistoryEntry>(
                AddReading(hours, 1, day, 10000 + 20 * (day - start), kToday, kNow)));
        hours.items[{1, 1, 1}] = ItemHours{500, 10900.0, 0.0};
        hours.items[{1, 1, 3}] = ItemHours{600, 10300.0, 1000.0};
    }
};

TEST(HoursQueries, QueryAListsAnItemOverdueByHoursWhileTheCalendarSaysOk)
{
    const Vessel v;
    const HourLimits limits(v.db, v.hours, kNow);
    const MaintenanceItem &injectors = v.db.mainGroup(1).subGroup(1).item(1);
    ASSERT_EQ(ItemStatusCode(injectors, kNow), StatusOK);
    ASSERT_NE(limits.at(1, 1, 1), nullptr);
    EXPECT_EQ(QueryMaintDue(injectors, limits.at(1, 1, 1)), DateSerial(2024, 3, 11));
    EXPECT_EQ(QueryMaintDue(injectors), CalendarMaintenanceDue(injectors));

    QueryAParams p;
    p.MaintenanceDue = false;
    p.SurveyDue = false;
    p.MaintenanceOverdue = true;
    QueryState byHours, byCalendar, noLimits;
    RunQueryA(v.db, p, kNow, byHours, {}, &limits);
    RunQueryA(v.db, p, kNow, byCalendar);
    const HourLimits none;
    RunQueryA(v.db, p, kNow, noLimits, {}, &none);
    EXPECT_EQ(byHours.MatchCount, 1);
    EXPECT_EQ(byCalendar.MatchCount, 0);
    ASSERT_EQ(byHours.Rows.size(), 4u) << "main group, blank, sub group, item";
    EXPECT_EQ(byHours.Rows[3].Description.rfind("        Fuel injectors ", 0), 0u);
    EXPECT_EQ(byHours.Rows[3].Status, "Mo:11/03/2024");
    EXPECT_EQ(noLimits.Rows, byCalendar.Rows) << "empty limits are the calendar alone";

    // The same item is due within a period by its hours too.
    QueryAParams soon;
    soon.SurveyDue = false;
    soon.Period = 15;
    soon.Unit = PeriodUnit::Days;
    QueryState early;
    RunQueryA(v.db, soon, DateSerial(2024, 3, 1), early, {}, &limits);
    ASSERT_EQ(early.MatchCount, 1);
    EXPECT_EQ(early.Rows.back().Status, "Md:11/03/2024");
}

// A postponement defers the hour due as it defers the date: query A takes
// the postponed due hours.
TEST(HoursQueries, PostponedDueTakesThePostponementInHours)
{
    const Vessel v;
    const HourLimits limits(v.db, v.hours, kNow);
    const MaintenanceItem &purifier = v.db.mainGroup(1).subGroup(1).item(3);
    const HourLimit *limit = limits.at(1, 1, 3);
    ASSERT_NE(limit, nullptr);
    // Due at 10,900 h (15 February), postponed to 11,900 h: 5 April, before
    // the calendar's postponed due date (19 May).
    ASSERT_TRUE(limit->postponedDay);
    EXPECT_EQ(*limit->postponedDay, DateSerial(2024, 4, 5));
    EXPECT_EQ(QueryMaintDue(purifier, limit), DateSerial(2024, 4, 5));
    EXPECT_EQ(QueryMaintDue(purifier), DateSerial(2024, 5, 19));
}

TEST(HoursQueries, ExportAndFleetFiguresTakeTheHours)
{
    const Vessel v;
    const HourLimits limits(v.db, v.hours, kNow);
    const auto calendar = ExportRows(v.db, kNow);
    const auto hours = ExportRows(v.db, kNow, &limits);
    ASSERT_EQ(calendar.size(), hours.size());
    EXPECT_EQ(calendar[0][9], "2024-08-13");
    EXPECT_EQ(calendar[0][11], "OK");
    EXPECT_EQ(hours[0][9], "2024-03-11");
    EXPECT_EQ(hours[0][11], "Maintenance overdue");
    for (std::size_t n = 1; n < hours.size(); ++n) {
        if (n == 2)
            continue; // the purifier, by hours too
        EXPECT_EQ(hours[n], calendar[n]) << "items by the calendar alone are as they were";
    }
    EXPECT_EQ(ExportCsv(v.db, kNow, CsvMode::Safe, nullptr), ExportCsv(v.db, kNow));

    const VesselSummary byCalendar = SummarizeVessel(v.db, kNow);
    const VesselSummary byHours = SummarizeVessel(v.db, kNow, &v.hours);
    EXPECT_EQ(byHours.MaintenanceOverdue, byCalendar.MaintenanceOverdue + 1);
    EXPECT_EQ(byHours.Counters, 1);
    EXPECT_EQ(byHours.StaleCounters, 0);
    EXPECT_EQ(byCalendar.Counters, 0);
    // Eight days without a reading: stale.
    const VesselSummary later = SummarizeVessel(v.db, kToday + 8, &v.hours);
    EXPECT_EQ(later.StaleCounters, 1);
    EXPECT_EQ(SummarizeVessel(v.db, kToday + 7, &v.hours).StaleCounters, 0);
}

TEST(HoursQueries, TablesGiveTheCoresFigures)
{
    const Vessel v;
    const HourLimits limits(v.db, v.hours, kNow);
    const auto counters = CounterRows(v.db, v.hours, kNow);
    ASSERT_EQ(counters.size(), 1u);
    EXPECT_EQ(counters[0],
              (CounterRow{"MAIN ENGINE", "Main group: MAIN ENGINE", "11480", "2024-03-15", "0", "20", "11480", "no"}));
    EXPECT_EQ(CounterRows(v.db, v.hours, kToday + 10)[0][7], "yes");
    EXPECT_EQ(CounterRows(v.db, v.hours, kToday + 10)[0][6], "11680");

    const auto items = HourItemRows(v.db, v.hours, limits, kNow);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], (HourItemRow{"E-A01-001", "Fuel injectors", "MAIN ENGINE", "500", "10900", "11400", "-80",
                                     "2024-03-11", "no", "hours", "2024-03-11", "Maintenance overdue"}));
    EXPECT_EQ(items[1][0], "E-A01-003");
    EXPECT_EQ(items[1][7], "2024-02-15") << "the hours reached without the postponement";

    // An hour item whose counter is gone keeps its interval, by the calendar.
    VesselHours gone = v.hours;
    gone.counters.clear();
    const auto orphans = HourItemRows(v.db, gone, HourLimits(v.db, gone, kNow), kNow);
    ASSERT_EQ(orphans.size(), 2u);
    EXPECT_EQ(orphans[0], (HourItemRow{"E-A01-001", "Fuel injectors", "", "500", "", "", "", "", "no", "calendar",
                                       "2024-08-13", "OK"}));

    const std::string csv = CounterCsv(counters);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "Counter,Place,Latest hours,Latest date,Days since,Hours per day,Estimated today,Stale");
    EXPECT_EQ(HoursText(-0.04), "0");
    EXPECT_EQ(HoursText(-12.34), "-12.3");
}

TEST(HoursQueries, CsvLinesSplitIntoFields)
{
    const struct {
        const char *line;
        std::vector<std::string> fields; // empty: refused
    } cases[] = {
        {"MAIN ENGINE,2024-03-15,1234", {"MAIN ENGINE", "2024-03-15", "1234"}},
        {"  \"D/G NO. 1\" , 2024-03-15 ,12.5 ", {"D/G NO. 1", "2024-03-15", "12.5"}},
        {"\"say \"\"hi\"\", ok\",,", {"say \"hi\", ok", "", ""}},
        {"", {""}},
        {"\"open,2024", {}},
        {"\"closed\" x,1", {}},
        {"in\"side,1", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        std::string why;
        const auto fields = SplitCsvLine(c.line, why);
        if (c.fields.empty()) {
            EXPECT_FALSE(fields);
            EXPECT_FALSE(why.empty());
        } else {
            ASSERT_TRUE(fields) << why;
            EXPECT_EQ(*fields, c.fields);
        }
    }
}

// Each counter's readings are held against the rules by day, on the hours
// the days before have left; any refusal keeps every reading out, and each
// refused line is named.
TEST(HoursImport, RefusesEachBadLineByNumberAndKeepsEveryReadingOut)
{
    const Vessel v;
    const Date now = kToday + 6 + 0.5; // 21 March
    const std::string text = "\xEF\xBB\xBF"
                             "counter,date,hours\r\n"
                             "MAIN ENGINE,2024-03-16,11500\r\n"  // 2 fine
                             "\r\n"                              // 3 blank
                             "MAIN ENGINE,2024-03-17,11499\n"    // 4 below line 2's
                             "AUX ENGINE,2024-03-17,1\n"         // 5 unknown
                             "MAIN ENGINE,2024-03-18,11560\n"    // 6 over 24 h a day since line 2
                             "MAIN ENGINE,2024-03-19,11540\n"    // 7 two of one day
                             "MAIN ENGINE,2024-03-22,11600\n"    // 8 in the future
                             "MAIN ENGINE,17/03/2024,11510\n"    // 9 not a date
                             "MAIN ENGINE,2024-03-17,11510.55\n" // 10 two decimals
                             "MAIN ENGINE,2024-03-17\n"          // 11 two fields
                             "\"MAIN ENGINE,2024-03-17,11510\n"  // 12 not CSV
                             "MAIN ENGINE,2023-12-31,9990\n"     // 13 before the start
                             "MAIN ENGINE,2024-03-10,11330\n"    // 14 back-dated, a day read
                             "MAIN ENGINE,2024-03-19,11545\n"    // 15 two of one day
                             "MAIN ENGINE,2024-03-20,11540\n";   // 16 fine
    const CheckedReadings checked = CheckReadings(text, v.hours, now);
    EXPECT_TRUE(checked.entries.empty());
    EXPECT_TRUE(checked.fileRefused.empty());
    const std::vector<std::pair<std::size_t, std::string>> expected = {
        {4, "MAIN ENGINE: the hours are below the previous reading (11500 h on 2024-03-16)."},
        {5, "no counter named \"AUX ENGINE\""},
        {6, "MAIN ENGINE: more than 24 h a day since the previous reading (11500 h on 2024-03-16)."},
        {7, "MAIN ENGINE: more than one reading on 2024-03-19 is given."},
        {8, "MAIN ENGINE: the date is after today (2024-03-21)."},
        {9, "the date \"17/03/2024\" is not a real date as YYYY-MM-DD"},
        {10, "the value \"11510.55\" is not running hours: a number from 0 to 9999999 with at most one decimal place"},
        {11, "a reading is three fields (counter name, date, value), not 2"},
        {12, "not CSV: a quoted field is not closed on its line"},
        {13, "MAIN ENGINE: the date is before the counter's start (10000 h on 2024-01-01)."},
        {14, "MAIN ENGINE already has a reading on 2024-03-10 (11380 h)."},
        {15, "MAIN ENGINE: more than one reading on 2024-03-19 is given."},
    };
    ASSERT_EQ(checked.refused.size(), expected.size());
    EXPECT_EQ(checked.refusedLines, expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n) {
        EXPECT_EQ(checked.refused[n].line, expected[n].first);
        EXPECT_EQ(checked.refused[n].reason, expected[n].second);
    }
}

// In order or back-dated, the readings are taken as AddReading takes them
// on the whole hours one after the other by day: the same entries, the same
// refusals.
TEST(HoursImport, TakesTheReadingsAsAddReadingDoesByDay)
{
    const Vessel v;
    const Date now = kToday + 3 + 0.25;
    const std::vector<std::pair<Date, double>> readings = {
        {kToday + 1, 11500},
        {kToday + 3, 11540},
        {kToday + 2, 11520},             // back-dated between two
        {kToday - 20, 11060},            // a day already read
        {DateSerial(2024, 1, 1), 10000}, // the start's day
    };
    std::string text;
    for (const auto &[day, meter] : readings)
        text += "MAIN ENGINE," + FormatIsoDate(day) + "," + FormatHours(meter) + "\n";
    const CheckedReadings checked = CheckReadings(text, v.hours, now);
    ASSERT_EQ(checked.refused.size(), 1u);
    EXPECT_EQ(checked.refused[0].line, 4u);

    // Without the refused line, the entries are AddReading's, by day.
    std::string good;
    for (std::size_t n : {0u, 1u, 2u, 4u})
        good += "MAIN ENGINE," + FormatIsoDate(readings[n].first) + "," + FormatHours(readings[n].second) + "\n";
    std::vector<HistoryEntry> goodEntries;
    VesselHours again = v.hours;
    for (std::size_t n : {4u, 0u, 2u, 1u})
        goodEntries.push_back(
            std::get<HistoryEntry>(AddReading(again, 1, readings[n].first, readings[n].second, WholeDay(now), now)));
    const CheckedReadings taken = CheckReadings(good, v.hours, now);
    EXPECT_TRUE(taken.refused.empty());
    EXPECT_EQ(taken.entries, goodEntries);

    EXPECT_EQ(CheckReadings("counter,date,value\n\n", v.hours, now).fileRefused, "the file holds no readings");
}

// A log given newest first is taken as the same log given oldest first: the
// same hours, and the same readings refused for the same reasons.
TEST(HoursImport, NewestFirstAndOldestFirstGiveTheSameHoursAndRefusals)
{
    const Vessel v;
    const Date now = kToday + 6 + 0.5;
    const Date start = DateSerial(2024, 1, 1);
    VesselHours hours = v.hours;
    ASSERT_TRUE(std::holds_alternative<HistoryEntry>(AddCounter(hours, v.db, "AUX", start, 100, {}, start)));
    using Log = std::vector<std::string>; // oldest first
    const struct {
        const char *what;
        Log lines;
        std::vector<std::string> refused; // the lines, as the oldest-first file has them
    } cases[] = {
        {"every reading fits",
         {"AUX,2024-01-02,110", "MAIN ENGINE,2024-03-16,11500", "AUX,2024-01-03,130", "MAIN ENGINE,2024-03-18,11540"},
         {}},
        {"a low outlier",
         {"AUX,2024-01-02,110", "AUX,2024-01-03,120", "AUX,2024-01-04,50", "AUX,2024-01-05,140"},
         {"AUX,2024-01-04,50"}},
        {"a high outlier",
         {"MAIN ENGINE,2024-03-16,11500", "MAIN ENGINE,2024-03-17,11900", "MAIN ENGINE,2024-03-18,11540"},
         {"MAIN ENGINE,2024-03-17,11900"}},
        {"two of one day",
         {"AUX,2024-01-02,110", "AUX,2024-01-02,112", "AUX,2024-01-03,130"},
         {"AUX,2024-01-02,110", "AUX,2024-01-02,112"}},
        {"a back-dated reading that does not fit",
         {"MAIN ENGINE,2024-03-01,12000", "MAIN ENGINE,2024-03-16,11500"},
         {"MAIN ENGINE,2024-03-01,12000"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        struct Taken {
            VesselHours hours;
            std::vector<std::pair<std::string, std::string>> refused; // the line and why
        };
        auto take = [&](const Log &lines) {
            std::string text;
            for (const auto &line : lines)
                text += line + "\n";
            const CheckedReadings checked = CheckReadings(text, hours, now);
            Taken t{hours, {}};
            for (const HistoryEntry &e : checked.entries)
                EXPECT_TRUE(ApplyHourEntry(t.hours, e, {}));
            for (const RefusedReading &r : checked.refused)
                t.refused.emplace_back(lines.at(r.line - 1), r.reason);
            std::sort(t.refused.begin(), t.refused.end());
            return t;
        };
        const Taken oldest = take(c.lines);
        const Taken newest = take(Log(c.lines.rbegin(), c.lines.rend()));
        std::vector<std::string> refusedLines;
        for (const auto &r : oldest.refused)
            refusedLines.push_back(r.first);
        std::vector<std::string> expected = c.refused;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(refusedLines, expected);
        EXPECT_EQ(newest.refused, oldest.refused);
        EXPECT_EQ(newest.hours, oldest.hours);
        if (c.refused.empty()) {
            EXPECT_NE(oldest.hours, hours);
        }
    }
}

// The first line is a header by its words alone: one that names a counter
// and a value is a reading, and is refused when its date is none.
TEST(HoursImport, AHeaderIsKnownByItsWordsAlone)
{
    const Vessel v;
    const std::string reading = "MAIN ENGINE,2024-03-16,11500\n";
    const struct {
        const char *first;
        std::size_t refusedLine; // 0: skipped as the header
        const char *reason;
    } cases[] = {
        {"counter,date,hours", 0, ""},
        {"Counter,Date,Hours", 0, ""},
        {"\"Counter Name\",Day,Value", 0, ""},
        {"name,date,running hours", 0, ""},
        {"MAIN ENGINE,yesterday,11480", 1, "the date \"yesterday\" is not a real date as YYYY-MM-DD"},
        {"MAIN ENGINE,date,11480", 1, "the date \"date\" is not a real date as YYYY-MM-DD"},
        {"counter,date", 1, "a reading is three fields (counter name, date, value), not 2"},
        {"counter,date,hours,remark", 1, "a reading is three fields (counter name, date, value), not 4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        const CheckedReadings checked = CheckReadings(std::string(c.first) + "\n" + reading, v.hours, kToday + 1.5);
        if (c.refusedLine == 0) {
            EXPECT_TRUE(checked.refused.empty());
            EXPECT_EQ(checked.entries.size(), 1u);
        } else {
            ASSERT_EQ(checked.refused.size(), 1u);
            EXPECT_EQ(checked.refused[0].line, c.refusedLine);
            EXPECT_EQ(checked.refused[0].reason, c.reason);
            EXPECT_TRUE(checked.entries.empty());
        }
    }
}

// Counter names are told apart as a crew tells them: letter case and the
// spaces around them aside. No change gives two counters one name.
TEST(HoursImport, NoChangeGivesTwoCountersOneName)
{
    const Vessel v;
    const struct {
        const char *name;
        bool taken;
    } names[] = {
        {"MAIN ENGINE", true},   {"main engine", true},    {" Main Engine ", true},
        {"MAIN  ENGINE", false}, {"MAIN ENGINE 2", false},
    };
    for (const auto &n : names) {
        SCOPED_TRACE(n.name);
        VesselHours trial = v.hours;
        const auto added = AddCounter(trial, v.db, n.name, kToday, 0, {}, kNow);
        EXPECT_EQ(std::holds_alternative<CounterRefusal>(added), n.taken);
        if (n.taken) {
            EXPECT_EQ(std::get<CounterRefusal>(added), CounterRefusal::NameTaken);
        }
    }
    VesselHours both = v.hours;
    ASSERT_TRUE(std::holds_alternative<HistoryEntry>(AddCounter(both, v.db, "\xC3\xA9TOILE", kToday, 0, {}, kNow)));
    const auto renamed = RenameCounter(both, 2, "main engine", kNow);
    ASSERT_TRUE(std::holds_alternative<CounterRefusal>(renamed)) << "renamed to another's name";
    EXPECT_EQ(std::get<CounterRefusal>(renamed), CounterRefusal::NameTaken);
    EXPECT_EQ(std::get<CounterRefusal>(AddCounter(both, v.db, "\xC3\x89toile", kToday, 0, {}, kNow)),
              CounterRefusal::NameTaken)
        << "accented capitals too";
    EXPECT_TRUE(std::holds_alternative<HistoryEntry>(RenameCounter(both, 1, "Main Engine", kNow)))
        << "a counter keeps its own name in other letters";
}

// A journal written by hand that holds two counters of one name still
// reads; a reading by that name is refused as naming neither.
TEST(HoursImport, ANameTwoCountersShareIsRefusedAsNamingNeither)
{
    const Vessel v;
    test::ScratchDir scratch{"kbz-names"};
    const std::string path = (scratch.path() / "vessel.kbz-history").string();
    std::vector<HistoryEntry> entries;
    for (const auto &[id, name] : {std::pair<std::int64_t, const char *>{1, "MAIN ENGINE"}, {2, "AUX"}}) {
        HistoryEntry e;
        e.action = HistoryAction::CounterAdded;
        e.counter = id;
        e.description = name;
        e.dateDone = DateSerial(2024, 1, 1);
        e.hours = 10000;
        e.enteredAt = kNow;
        entries.push_back(e);
    }
    HistoryEntry renamedByHand = entries[1];
    renamedByHand.action = HistoryAction::CounterRenamed;
    renamedByHand.description = "MAIN ENGINE";
    entries.push_back(renamedByHand);
    {
        auto journal = HistoryJournal::Open(path, "MV HOURS");
        ASSERT_TRUE(journal.ok());
        ASSERT_FALSE(journal->Append(entries));
    }
    auto journal = HistoryJournal::Open(path, "MV HOURS", {.readOnly = true});
    ASSERT_TRUE(journal.ok());
    const auto hours = journal->Hours(v.db);
    ASSERT_TRUE(hours.ok());
    ASSERT_EQ(hours->counters.size(), 2u);
    EXPECT_EQ(hours->find(1)->meter.name, "MAIN ENGINE");
    EXPECT_EQ(hours->find(2)->meter.name, "MAIN ENGINE");
    const CheckedReadings checked = CheckReadings("MAIN ENGINE,2024-01-02,10010\n", *hours, kNow);
    ASSERT_EQ(checked.refused.size(), 1u);
    EXPECT_EQ(checked.refused[0].line, 1u);
    EXPECT_EQ(checked.refused[0].reason, "more than one counter is named \"MAIN ENGINE\": rename all but one on the "
                                         "Running Hours screen, then take the readings in");
    EXPECT_TRUE(checked.entries.empty());
    // Either one renamed, the name is one counter's again.
    VesselHours mended = *hours;
    ASSERT_TRUE(std::holds_alternative<HistoryEntry>(RenameCounter(mended, 2, "AUX ENGINE", kNow)));
    EXPECT_EQ(CheckReadings("main engine,2024-01-02,10010\n", mended, kNow).entries.size(), 1u);
}

// A name is matched letter case and the spaces around it aside; two
// counters whose names differ only in letter case (a journal written by
// hand) make the name ambiguous, and the refusal names them both.
TEST(HoursImport, NamesMatchLetterCaseAsideAndAnAmbiguousOneNamesBoth)
{
    const Vessel v;
    VesselHours two = v.hours;
    Counter other = two.counters.front();
    other.id = 2;
    other.meter.name = "Main Engine";
    two.counters.push_back(other);
    const std::string ambiguous = "(\"MAIN ENGINE\", \"Main Engine\"): rename all but one on the Running Hours "
                                  "screen, then take the readings in";
    const struct {
        const char *line;
        const VesselHours *hours;
        const char *reason; // "" when taken
    } cases[] = {
        {"MAIN ENGINE,2024-03-16,11500", &v.hours, ""},
        {"Main Engine,2024-03-16,11500", &v.hours, ""},
        {" MAIN ENGINE ,2024-03-16,11500", &v.hours, ""},
        {"\" main engine \",2024-03-16,11500", &v.hours, ""},
        {"MAIN  ENGINE,2024-03-16,11500", &v.hours, "no counter named \"MAIN  ENGINE\""},
        {"Main Engine,2024-03-16,11500", &two, "more than one counter is named \"Main Engine\" "},
        {" main engine ,2024-03-16,11500", &two, "more than one counter is named \"main engine\" "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const CheckedReadings checked = CheckReadings(std::string(c.line) + "\n", *c.hours, kToday + 1.5);
        if (*c.reason == '\0') {
            EXPECT_TRUE(checked.refused.empty());
            EXPECT_EQ(checked.entries.size(), 1u);
            continue;
        }
        ASSERT_EQ(checked.refused.size(), 1u);
        const std::string reason = c.reason;
        if (reason.back() == ' ')
            EXPECT_EQ(checked.refused[0].reason, reason + ambiguous);
        else
            EXPECT_EQ(checked.refused[0].reason, reason);
    }
}

// A line that names no counter is marked so, and the names there are are
// given for the report.
TEST(HoursImport, AnUnknownCounterIsMarkedWithTheNamesThereAre)
{
    const Vessel v;
    VesselHours more = v.hours;
    Counter dg = more.counters.front();
    dg.id = 2;
    dg.meter.name = "D/G NO. 1";
    more.counters.push_back(dg);
    const struct {
        const VesselHours *hours;
        const char *names;
    } cases[] = {
        {&v.hours, "the counters are: MAIN ENGINE"},
        {&more, "the counters are: MAIN ENGINE, D/G NO. 1"},
        {nullptr, "the vessel has no counters"},
    };
    const VesselHours none;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.names);
        const VesselHours &hours = c.hours ? *c.hours : none;
        EXPECT_EQ(CounterNamesText(hours), c.names);
        const CheckedReadings checked = CheckReadings("BOILER,2024-03-16,1\nMAIN ENGINE,2024-03-32,1\n", hours, kNow);
        ASSERT_EQ(checked.refused.size(), 2u);
        EXPECT_TRUE(checked.refused[0].unknownCounter);
        EXPECT_EQ(checked.refused[0].reason, "no counter named \"BOILER\"");
        EXPECT_FALSE(checked.refused[1].unknownCounter);
    }
}

// A log exported again over days already taken in brings only its new
// days: a reading the counter holds, same day and same value, is skipped and
// counted; another value on a day already read stays refused.
TEST(HoursImport, ReadingsAlreadyHeldAreSkippedAndCounted)
{
    const Vessel v;                    // MAIN ENGINE: 10000 + 20 h a day from 1 January to 15 March
    const Date now = kToday + 3 + 0.5; // 18 March
    const struct {
        const char *what;
        std::vector<std::string> lines;
        std::size_t entries, skipped;
        std::vector<std::size_t> refused;
        bool fileRefused;
    } cases[] = {
        {"a rolling seven days",
         {"MAIN ENGINE,2024-03-12,11420", "MAIN ENGINE,2024-03-13,11440", "MAIN ENGINE,2024-03-14,11460",
          "MAIN ENGINE,2024-03-15,11480", "MAIN ENGINE,2024-03-16,11500", "MAIN ENGINE,2024-03-17,11520",
          "MAIN ENGINE,2024-03-18,11540"},
         3,
         4,
         {},
         false},
        {"newest first, with a header",
         {"counter,date,hours", "main engine,2024-03-16,11500", "MAIN ENGINE,2024-03-15,11480.0"},
         1,
         1,
         {},
         false},
        {"every day held", {"MAIN ENGINE,2024-03-14,11460", "MAIN ENGINE,2024-03-15,11480"}, 0, 2, {}, false},
        {"another value on a held day",
         {"MAIN ENGINE,2024-03-14,11460", "MAIN ENGINE,2024-03-15,11481", "MAIN ENGINE,2024-03-16,11500"},
         0,
         1,
         {2},
         false},
        {"the start is no reading", {"MAIN ENGINE,2024-01-01,10000"}, 1, 0, {}, false},
        {"nothing at all", {"counter,date,hours"}, 0, 0, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        for (const auto &line : c.lines)
            text += line + "\n";
        const CheckedReadings checked = CheckReadings(text, v.hours, now);
        EXPECT_EQ(checked.entries.size(), c.entries);
        EXPECT_EQ(checked.skipped, c.skipped);
        std::vector<std::size_t> refused;
        for (const RefusedReading &r : checked.refused)
            refused.push_back(r.line);
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(checked.fileRefused.empty(), !c.fileRefused);
    }
}

// A file whose header is separated by semicolons is read so throughout, and
// a field may then hold a comma; one without such a header is comma
// separated.
TEST(HoursImport, ASemicolonHeaderMakesEveryLineSemicolonSeparated)
{
    const Vessel v;
    const Date start = DateSerial(2024, 1, 1);
    VesselHours hours = v.hours;
    ASSERT_TRUE(std::holds_alternative<HistoryEntry>(AddCounter(hours, v.db, "AUX, AFT", start, 100, {}, start)));
    const struct {
        const char *text;
        std::size_t entries;
        std::vector<std::pair<std::size_t, std::string>> refused;
    } cases[] = {
        {"counter;date;hours\nMAIN ENGINE;2024-03-16;11500\nAUX, AFT;2024-01-02;110\n", 2, {}},
        {"\xEF\xBB\xBF Counter ; Date ; Hours \r\n\r\n\"AUX, AFT\" ; 2024-01-02 ; 110\r\n", 1, {}},
        {"counter;date;hours\nMAIN ENGINE,2024-03-16,11500\n",
         0,
         {{2, "a reading is three fields (counter name, date, value), not 1"}}},
        {"counter,date,hours\n\"AUX, AFT\",2024-01-02,110\nMAIN ENGINE;2024-03-16;11500\n",
         0,
         {{3, "a reading is three fields (counter name, date, value), not 1"}}},
        {"MAIN ENGINE;2024-03-16;11500\n", 0, {{1, "a reading is three fields (counter name, date, value), not 1"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const CheckedReadings checked = CheckReadings(c.text, hours, kToday + 1.5);
        EXPECT_EQ(checked.entries.size(), c.entries);
        std::vector<std::pair<std::size_t, std::string>> refused;
        for (const RefusedReading &r : checked.refused)
            refused.emplace_back(r.line, r.reason);
        EXPECT_EQ(refused, c.refused);
    }
}

// The history's CSV gains its hour columns only when an entry holds hours.
TEST(HoursHistoryCsv, HourColumnsOnlyWhenAnEntryHoldsHours)
{
    HistoryEntry job;
    job.id = 1;
    job.code = "E-A01-001";
    job.action = HistoryAction::MaintenanceDone;
    job.enteredAt = DateSerial(2026, 3, 1);
    const std::string calendar = HistoryCsv({job});
    EXPECT_EQ(calendar.find("Hours"), std::string::npos);

    HistoryEntry reading;
    reading.id = 2;
    reading.action = HistoryAction::HoursRead;
    reading.counter = 1;
    reading.description = "MAIN ENGINE";
    reading.dateDone = DateSerial(2026, 3, 2);
    reading.hours = 1234.5;
    reading.enteredAt = DateSerial(2026, 3, 2);
    const std::string withHours = HistoryCsv({job, reading});
    const auto header = withHours.substr(0, withHours.find('\n'));
    EXPECT_NE(header.find(",Hours,New meter (h),Interval (h),Postponed (h)"), std::string::npos) << header;
    EXPECT_NE(withHours.find("hours read,2026-03-02"), std::string::npos);
    EXPECT_NE(withHours.find(",1234.5,,,"), std::string::npos) << withHours;
    // The calendar entry's row has the same number of fields, left empty.
    const auto firstRow =
        withHours.substr(header.size() + 1, withHours.find('\n', header.size() + 1) - header.size() - 1);
    EXPECT_EQ(std::count(firstRow.begin(), firstRow.end(), ','), std::count(header.begin(), header.end(), ','));
}

} // namespace
} // namespace kbz
