// Running-hour counters: the reading rules, the running total across a meter
// replacement, the rate and the estimates, and an item's hour limit.

#include "model/HourLimits.h"
#include "model/RunningHours.h"

#include <gtest/gtest.h>

#include <string>

namespace kbz {
namespace {

Date Day(int month, int day)
{
    return DateSerial(2026, month, day);
}

// Started on 1 January at 1,000 h; read on 11 and 21 January.
HourCounter MainEngine()
{
    HourCounter c;
    c.name = "MAIN ENGINE";
    c.start = Day(1, 1);
    c.startValue = 1000;
    c.readings = {{Day(1, 11), 1200}, {Day(1, 21), 1400}};
    return c;
}

TEST(RunningHours, ReadingRules)
{
    const Date today = Day(1, 31);
    struct Case {
        const char *what;
        Date day;
        double meter;
        std::optional<HourRefusal> refusal;
        HourPoint limit;
    };
    const Case cases[] = {
        {"next day's value", Day(1, 31), 1640, std::nullopt, {}},
        {"unchanged", Day(1, 31), 1400, std::nullopt, {}},
        {"tomorrow", Day(2, 1), 1420, HourRefusal::InFuture, {Day(1, 31), 0}},
        {"before the start", Day(12, 31) - 365, 900, HourRefusal::BeforeStart, {Day(1, 1), 1000}},
        {"second of a day", Day(1, 11), 1210, HourRefusal::SameDay, {Day(1, 11), 1200}},
        {"below the previous", Day(1, 31), 1399, HourRefusal::BelowPrevious, {Day(1, 21), 1400}},
        {"over 24 h a day", Day(1, 31), 1641, HourRefusal::TooFast, {Day(1, 21), 1400}},
        {"back-dated, fits", Day(1, 15), 1290, std::nullopt, {}},
        {"back-dated, below", Day(1, 15), 1199, HourRefusal::BelowPrevious, {Day(1, 11), 1200}},
        {"back-dated, too fast", Day(1, 15), 1297, HourRefusal::TooFast, {Day(1, 11), 1200}},
        {"back-dated, next too far", Day(1, 15), 1255, HourRefusal::DoesNotFit, {Day(1, 21), 1400}},
        {"back-dated, above next", Day(1, 20), 1401, HourRefusal::DoesNotFit, {Day(1, 21), 1400}},
        {"on the start day", Day(1, 1), 1024, std::nullopt, {}},
        {"negative", Day(1, 31), -1, HourRefusal::Negative, {Day(1, 31), 0}},
    };
    const HourCounter c = MainEngine();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        const auto check = CheckReading(c, k.day, k.meter, today + 0.75);
        ASSERT_EQ(check.has_value(), k.refusal.has_value());
        if (check) {
            EXPECT_EQ(check->refusal, *k.refusal);
            EXPECT_EQ(check->limit, k.limit);
        }
    }
}

TEST(RunningHours, RefusalNamesTheCounterAndTheLimit)
{
    const HourCounter c = MainEngine();
    const auto check = CheckReading(c, Day(1, 31), 1641, Day(1, 31));
    ASSERT_TRUE(check);
    EXPECT_EQ(HourRefusalText(c, *check),
              "MAIN ENGINE: more than 24 h a day since the previous reading (1400 h on 2026-01-21).");
}

TEST(RunningHours, TotalGoesOnAcrossAMeterReplacement)
{
    HourCounter c = MainEngine();
    const MeterReplacement change{Day(1, 25), 1480, 5};
    ASSERT_FALSE(CheckReplacement(c, change, Day(1, 25)));
    c.replacements.push_back(change);
    // The new meter's readings count on from the old one's last value.
    EXPECT_DOUBLE_EQ(TotalFor(c, Day(1, 30), 105), 1580);
    ASSERT_FALSE(CheckReading(c, Day(1, 30), 105, Day(1, 30)));
    // A reading of the old meter's scale is far beyond a day's running.
    const auto oldScale = CheckReading(c, Day(1, 30), 1500, Day(1, 30));
    ASSERT_TRUE(oldScale);
    EXPECT_EQ(oldScale->refusal, HourRefusal::TooFast);
    EXPECT_EQ(oldScale->limit, (HourPoint{Day(1, 25), 1480}));
    c.readings.push_back({Day(1, 30), 105});
    EXPECT_EQ(Timeline(c),
              (std::vector<HourPoint>{
                  {Day(1, 1), 1000}, {Day(1, 11), 1200}, {Day(1, 21), 1400}, {Day(1, 25), 1480}, {Day(1, 30), 1580}}));
    // A second replacement counts both.
    c.replacements.push_back({Day(1, 31), 120, 0});
    EXPECT_DOUBLE_EQ(TotalFor(c, Day(2, 1), 10), 1605);
}

TEST(RunningHours, ReplacementRules)
{
    const HourCounter c = MainEngine();
    struct Case {
        const char *what;
        MeterReplacement change;
        std::optional<HourRefusal> refusal;
    };
    const Case cases[] = {
        {"before the latest reading", {Day(1, 15), 1300, 0}, HourRefusal::BeforeLatest},
        {"on a reading's day", {Day(1, 21), 1400, 0}, HourRefusal::SameDay},
        {"old meter below its reading", {Day(1, 25), 1390, 0}, HourRefusal::BelowPrevious},
        {"old meter too far on", {Day(1, 25), 1497, 0}, HourRefusal::TooFast},
        {"in the future", {Day(2, 2), 1410, 0}, HourRefusal::InFuture},
        {"negative new meter", {Day(1, 25), 1410, -1}, HourRefusal::Negative},
        {"sound", {Day(1, 25), 1410, 0}, std::nullopt},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        const auto check = CheckReplacement(c, k.change, Day(2, 1));
        ASSERT_EQ(check.has_value(), k.refusal.has_value());
        if (check) {
            EXPECT_EQ(check->refusal, *k.refusal);
        }
    }
}

TEST(RunningHours, RateAndEstimates)
{
    HourCounter c = MainEngine();
    // 20 h a day over the last 30 days (start to 21 January).
    ASSERT_TRUE(AverageRate(c));
    EXPECT_DOUBLE_EQ(*AverageRate(c), 20);
    EXPECT_DOUBLE_EQ(*TotalOn(c, Day(1, 16)), 1300);       // interpolated
    EXPECT_DOUBLE_EQ(*TotalOn(c, Day(1, 31)), 1600);       // carried on at the rate
    EXPECT_DOUBLE_EQ(*TotalOn(c, Day(1, 11) + 0.5), 1210); // within a day
    EXPECT_FALSE(TotalOn(c, Day(1, 1) - 1));

    // The rate looks back over the window only: a slow first month is
    // forgotten once later readings cover 30 days.
    c.readings = {{Day(1, 31), 1010}, {Day(3, 2), 1310}, {Day(3, 22), 1710}};
    EXPECT_DOUBLE_EQ(*AverageRate(c), 20);
    // With readings further apart than the window, the last two give it.
    c.readings = {{Day(3, 1), 1100}, {Day(6, 9), 3100}};
    EXPECT_DOUBLE_EQ(*AverageRate(c), 20);

    // Without a reading there is no rate, and the total holds.
    c.readings.clear();
    EXPECT_FALSE(AverageRate(c));
    EXPECT_DOUBLE_EQ(*TotalOn(c, Day(3, 1)), 1000);
}

TEST(RunningHours, StaleAfterSevenDaysWithoutAReading)
{
    const HourCounter c = MainEngine();
    EXPECT_FALSE(IsStale(c, Day(1, 28) + 0.9));
    EXPECT_TRUE(IsStale(c, Day(1, 29)));
}

TEST(RunningHours, HourDue)
{
    const HourCounter c = MainEngine();
    // Last job at 1,100 h, every 500 h: due at 1,600 h, which 20 h a day
    // from 1,400 h on 21 January reaches on 31 January.
    auto due = HourDueOf(c, 1100, 500, Day(1, 26));
    EXPECT_DOUBLE_EQ(due.dueHours, 1600);
    EXPECT_DOUBLE_EQ(due.remaining, 100);
    EXPECT_FALSE(due.reached);
    ASSERT_TRUE(due.estimatedDay);
    EXPECT_EQ(*due.estimatedDay, Day(1, 31));
    EXPECT_FALSE(due.estimate);
    // Stale readings: the same day, said to be an estimate.
    due = HourDueOf(c, 1100, 500, Day(1, 30));
    EXPECT_TRUE(due.estimate);
    EXPECT_EQ(*due.estimatedDay, Day(1, 31));

    // Reached by the readings: due the day the counter crossed the hours.
    due = HourDueOf(c, 1000, 300, Day(1, 26));
    EXPECT_TRUE(due.reached);
    EXPECT_DOUBLE_EQ(due.remaining, -200);
    EXPECT_EQ(*due.estimatedDay, Day(1, 16));

    // No rate: no day, only the hours.
    HourCounter idle = c;
    idle.readings.clear();
    due = HourDueOf(idle, 1000, 300, Day(1, 5));
    EXPECT_FALSE(due.estimatedDay);
    EXPECT_DOUBLE_EQ(due.remaining, 300);
}

// Without a rate nothing is estimated: a counter with its start alone has
// no figure for today (not the start value of months ago); with a reading,
// today's figure runs on at the rate.
TEST(RunningHours, NoRateNoEstimateOfToday)
{
    HourCounter c;
    c.start = Day(1, 1);
    c.startValue = 1000;
    CounterFigures f = FiguresOf(c, Day(6, 1));
    EXPECT_FALSE(f.rate);
    EXPECT_FALSE(f.today);
    c.readings = {{Day(1, 11), 1200}};
    f = FiguresOf(c, Day(1, 21));
    ASSERT_TRUE(f.rate);
    ASSERT_TRUE(f.today);
    EXPECT_DOUBLE_EQ(*f.today, 1400);
}

} // namespace
} // namespace kbz
