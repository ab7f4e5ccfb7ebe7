/*
 * Tests the demo vessel that MakeDemoVessel builds for a given day. The vessel must be
 * self-consistent and must survive SerializeDatabase and ParseDatabase unchanged. Its counts,
 * intervals, survey codes and texts must stay within ship-like bounds, and every status code must
 * arise on whatever day it is built. The running-hours layer, added by SetDemoHourItems and then
 * AddDemoHours, must replay through ApplyHourEntry into four counters with the expected places,
 * rates and staleness. The status and hours suites run over the same five days, so every demo date
 * has to be relative to the day passed in.
 */
#include "model/DemoVessel.h"
#include "model/HourLimits.h"
#include "model/HoursChanges.h"
#include "model/MCode.h"
#include "model/StatusRules.h"
#include "model/VesselHours.h"
#include "store/DatabaseFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>

using namespace kbz;

namespace {

Date Today()
{
    return DateSerial(2024, 3, 15);
}

TEST(DemoVessel, IsConsistent)
{
    const VesselDatabase db = MakeDemoVessel(Today());

    EXPECT_TRUE(CountsMatchArrays(db));
    EXPECT_FALSE(ModelFault(db).has_value());
    EXPECT_EQ(db.TotalItems, CountItems(db));
    EXPECT_EQ(db.ProjectName.trimmed(), "MV NORDIC STAR");
    // The password field is ten characters wide and padded with spaces, so "demo" is followed by
    // six blanks.
    EXPECT_EQ(db.Password.raw(), "demo      ");

    VesselDatabase regenerated = db;
    // Regenerating codes on a copy and finding it unchanged shows that each stored MCode already
    // equals the code its position yields.
    RegenerateCodes(regenerated);
    EXPECT_EQ(regenerated, db) << "every MCode equals the code of its position";

    // The loader takes it back unchanged.
    VesselDatabase copy = db;
    const auto loaded = ParseDatabase(SerializeDatabase(copy));
    // The ASSERT stops the test before a failed parse result is dereferenced on the next line.
    ASSERT_TRUE(loaded.ok()) << loaded.error().detail;
    EXPECT_EQ(*loaded, db);

    EXPECT_EQ(MakeDemoVessel(Today()), db) << "the same day gives the same vessel";
}

TEST(DemoVessel, RespectsTheLimitsAndLooksLikeAShip)
{
    const Date today = Today();
    const VesselDatabase db = MakeDemoVessel(today);

    EXPECT_GE(db.MainGroupCount, 8);
    EXPECT_LE(db.MainGroupCount, 14);
    EXPECT_GE(db.TotalItems, 200);
    EXPECT_LE(db.TotalItems, 500);

    // Each tally is checked after the loop against loose bounds, so the demo content can vary as
    // long as its overall shape holds.
    int emptySubs = 0, deck = 0, engine = 0, surveyable = 0, mixedCase = 0, remarks = 0;
    std::set<std::string> surveyCodes;
    for (const auto &mg : db.MainGroups) {
        EXPECT_GE(mg.SubGroupCount, 1);
        EXPECT_LE(mg.SubGroupCount, kMaxSubGroups);
        EXPECT_FALSE(mg.Name.trimmed().empty());
        for (const auto &sg : mg.SubGroups) {
            EXPECT_LE(sg.ItemCount, kMaxItemsPerSub);
            // The comparison adds 0 or 1, so this counts sub groups that have no items.
            emptySubs += sg.ItemCount == 0;
        }
    }
    ForEachItem(db, [&](const MaintenanceItem &item, int, int, int) {
        const std::string description = item.Description.trimmed();
        SCOPED_TRACE(description);
        EXPECT_FALSE(description.empty());
        // Every text shorter than its field: nothing was cut when stored.
        EXPECT_EQ(item.Description.raw().back(), ' ');
        EXPECT_EQ(item.Remarks.raw().back(), ' ');
        bool lower = false;
        for (const char c : description)
            lower |= std::islower(static_cast<unsigned char>(c)) != 0;
        mixedCase += lower;
        remarks += !item.Remarks.trimmed().empty();

        // Each item falls in exactly one department, so deck plus engine equals the number of
        // items visited.
        IsTrue(item.DeckDept) ? ++deck : ++engine;
        EXPECT_GE(item.MaintInterval, 1);
        EXPECT_LE(item.MaintInterval, 60);
        if (IsTrue(item.Surveyable)) {
            ++surveyable;
            EXPECT_EQ(item.SurveyCode.trimmed().size(), 6u);
            EXPECT_TRUE(surveyCodes.insert(item.SurveyCode.trimmed()).second) << "survey codes are unique";
            const std::set<int> intervals = {12, 24, 30, 60};
            // Only these four survey intervals are allowed for a surveyable item.
            EXPECT_TRUE(intervals.count(item.SurveyInterval)) << int(item.SurveyInterval);
            EXPECT_LE(item.LastSurvey, today);
        } else {
            EXPECT_EQ(item.SurveyCode.trimmed(), "");
            EXPECT_EQ(item.SurveyInterval, 0);
        }
        // Postponed is the only nonzero status flag the demo stores, and only it carries 1 to 6
        // postponement months.
        if (item.StatusFlag == StatusPostponed) {
            EXPECT_GE(item.PostponeMonths, 1);
            EXPECT_LE(item.PostponeMonths, 6);
        } else {
            EXPECT_EQ(item.StatusFlag, 0);
            EXPECT_EQ(item.PostponeMonths, 0);
        }
        // A value equal to its floor has no fractional part, so no time of day is stored, even
        // when today is 23:59:59.
        EXPECT_EQ(item.LastMaintenance, std::floor(item.LastMaintenance)) << "stored dates are whole days";
        EXPECT_EQ(item.LastSurvey, std::floor(item.LastSurvey));
        EXPECT_LE(item.LastMaintenance, today);
    });

    EXPECT_EQ(emptySubs, 1);
    EXPECT_GT(deck, 50);
    EXPECT_GT(engine, 50);
    EXPECT_GT(surveyable, 30);
    EXPECT_LT(surveyable, db.TotalItems);
    EXPECT_GT(mixedCase, 5);
    // Integer division sets the bound; with 300 items, fewer than 60 may contain a lower-case
    // letter.
    EXPECT_LT(mixedCase, db.TotalItems / 5) << "descriptions are mostly upper case";
    EXPECT_GT(remarks, 20);
}

// The dates follow `today`, so every status shows whatever day it is made
// on: month ends, a leap day, a time of day late in the evening.
class DemoVesselStatuses : public testing::TestWithParam<Date> {};

TEST_P(DemoVesselStatuses, EveryStatusArisesOnItsDay)
{
    const Date today = GetParam();
    const VesselDatabase db = MakeDemoVessel(today);

    std::set<int> codes;
    bool postponementNotYetDue = false;
    ForEachItem(db, [&](const MaintenanceItem &item, int, int, int) {
        const int code = ItemStatusCode(item, today);
        codes.insert(code);
        // This case is postponed but not yet due: the status code is still OK while the tree icon
        // already shows the postponement.
        postponementNotYetDue |= code == StatusOK && TreeIcon(item, today) == ImagePostponed;
    });
    // Set equality requires all six codes to appear and no other code to occur.
    EXPECT_EQ(codes, (std::set<int>{StatusOK, StatusMaintOverdue, StatusSurveyOverdue, StatusBothOverdue,
                                    StatusPostponed, StatusSurveyOverduePostponed}));
    EXPECT_TRUE(postponementNotYetDue);

    // The same database made on another day differs only in its dates.
    const VesselDatabase other = MakeDemoVessel(today + 400);
    int n = 0;
    ForEachItem(other, [&](const MaintenanceItem &item, int i, int j, int k) {
        // The positions from one ForEachItem index the other database directly, which works only
        // if both have the same structure.
        const MaintenanceItem &mine = db.mainGroup(i).subGroup(j).item(k);
        EXPECT_EQ(ItemStatusCode(item, today + 400), ItemStatusCode(mine, today)) << item.MCode.str();
        ++n;
    });
    // Visiting TotalItems items shows that the comparison covered the whole vessel.
    EXPECT_EQ(n, db.TotalItems);
}

INSTANTIATE_TEST_SUITE_P(Days, DemoVesselStatuses,
                         testing::Values(DateSerial(2024, 3, 15), DateSerial(2024, 2, 29), DateSerial(2023, 1, 31),
                                         DateSerial(1998, 7, 17), DateTimeSerial(2025, 12, 31, 23, 59, 59)));

// The running hours on top: four counters with a year of daily readings at
// a ship's rates, the third generator stale, items by hours both ways, one
// by hours alone, and some overdue by their hours while the calendar says
// OK, whatever day the demo is made on.
class DemoVesselHours : public testing::TestWithParam<Date> {};

TEST_P(DemoVesselHours, ShowEveryCaseOnItsDay)
{
    const Date now = GetParam();
    const VesselDatabase calendar = MakeDemoVessel(now);
    VesselDatabase db = calendar;
    SetDemoHourItems(db);
    int changed = 0;
    ForEachItem(db, [&](const MaintenanceItem &item, int i, int j, int k) {
        const MaintenanceItem &was = calendar.mainGroup(i).subGroup(j).item(k);
        // Unchanged items are skipped; any change must be to the months alone, checked by
        // restoring them and comparing.
        if (item == was)
            return;
        ++changed;
        EXPECT_EQ(item.MaintInterval, kHoursOnlyMonths);
        MaintenanceItem back = item;
        back.MaintInterval = was.MaintInterval;
        EXPECT_EQ(back, was) << "only the months of the item by hours alone change";
    });
    EXPECT_EQ(changed, 1);

    std::vector<HistoryEntry> history;
    AddDemoHours(db, history, now);
    std::map<std::string, ItemPos> places;
    ForEachItem(db, [&](const MaintenanceItem &item, int i, int j, int k) {
        // Entries name their item by code. This map turns a code into a position, and codes not
        // found are passed as nullopt.
        places[item.MCode.trimmed()] = {i, j, k};
    });
    VesselHours hours;
    Date entered = 0;
    for (const HistoryEntry &e : history) {
        // Entries must come in nondecreasing order of entry, none later than now.
        EXPECT_GE(e.enteredAt, entered) << "in the order of entry";
        EXPECT_LE(e.enteredAt, now);
        entered = e.enteredAt;
        const auto at = places.find(e.code);
        EXPECT_TRUE(ApplyHourEntry(hours, e, at == places.end() ? std::nullopt : std::optional<ItemPos>(at->second)));
    }
    ASSERT_EQ(hours.counters.size(), 4u);
    const char *names[] = {"MAIN ENGINE", "D/G NO. 1", "D/G NO. 2", "D/G NO. 3"};
    for (std::size_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(names[c]);
        const Counter &counter = hours.counters[c];
        EXPECT_EQ(counter.meter.name, names[c]);
        const CounterFigures f = FiguresOf(counter.meter, now);
        ASSERT_TRUE(f.rate);
        if (c == 0) {
            // The main engine's counter sits on main group 1; each generator's sits on sub group c
            // of main group 2.
            EXPECT_EQ(counter.place, (CounterPlace{1, 0, 0}));
            EXPECT_GT(*f.rate, 17.0);
            EXPECT_LT(*f.rate, 24.0);
        } else {
            EXPECT_EQ(counter.place, (CounterPlace{2, static_cast<int>(c), 0}));
            EXPECT_GE(*f.rate, 8.0);
            EXPECT_LE(*f.rate, 16.0);
        }
        // Only the third generator is stale, with its last reading ten days before now.
        EXPECT_EQ(f.stale, c == 3);
        EXPECT_EQ(f.daysSince, c == 3 ? 10 : 0);
        // More than 350 readings corresponds to roughly a year of daily readings.
        EXPECT_GT(counter.meter.readings.size(), 350u);
    }

    const HourLimits limits(db, hours, now);
    int byHours = 0, hoursGovern = 0, calendarGoverns = 0, hoursOnly = 0, overdueByHoursAlone = 0;
    std::set<int> intervals;
    ForEachItem(db, [&](const MaintenanceItem &item, int i, int j, int k) {
        const HourLimit *limit = limits.at(i, j, k);
        // at() returns null for items that have no hour limit, so those items are calendar-only
        // here.
        if (!limit)
            return;
        ++byHours;
        intervals.insert(limit->intervalHours);
        HoursGovern(item, limit) ? ++hoursGovern : ++calendarGoverns;
        hoursOnly += item.MaintInterval == kHoursOnlyMonths;
        // Counts items that are OK by the calendar but not OK once their hour limit is taken into
        // account.
        overdueByHoursAlone += ItemStatusCode(item, now) == StatusOK && ItemStatusCode(item, now, limit) != StatusOK;
    });
    EXPECT_GT(byHours, 20);
    EXPECT_GT(hoursGovern, 3);
    EXPECT_GT(calendarGoverns, 3);
    EXPECT_EQ(hoursOnly, 1);
    EXPECT_GE(overdueByHoursAlone, 1);
    // The three intervals must all appear among the hour items.
    EXPECT_TRUE(intervals.count(500) && intervals.count(4000) && intervals.count(8000));
}

INSTANTIATE_TEST_SUITE_P(Days, DemoVesselHours,
                         testing::Values(DateSerial(2024, 3, 15), DateSerial(2024, 2, 29), DateSerial(2023, 1, 31),
                                         DateSerial(1998, 7, 17), DateTimeSerial(2025, 12, 31, 23, 59, 59)));

TEST(EmptyVessel, IsTheSmallestDatabaseTheLoaderAccepts)
{
    VesselDatabase db = MakeEmptyVessel("MV TEST", "");
    EXPECT_TRUE(CountsMatchArrays(db));
    EXPECT_FALSE(ModelFault(db).has_value());
    EXPECT_EQ(db.Password.raw(), "          ");
    EXPECT_EQ(db.mainGroup(1).Name.trimmed(), "Main group");
    EXPECT_EQ(db.mainGroup(1).subGroup(1).Name.trimmed(), "Sub group");
    EXPECT_EQ(db.mainGroup(1).subGroup(1).ItemCount, 0);

    const std::string bytes = SerializeDatabase(db);
    // Eight records of kRecordLength make up the smallest database the loader accepts.
    EXPECT_EQ(bytes.size(), 8 * kRecordLength);
    const auto loaded = ParseDatabase(bytes);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(*loaded, db);
    // A given password is padded to the same ten-character field.
    EXPECT_EQ(MakeEmptyVessel("MV TEST", "pw").Password.raw(), "pw        ");
}

} // namespace
