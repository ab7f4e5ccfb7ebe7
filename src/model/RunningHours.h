#pragma once
// Running-hour counters: a named meter on a piece of machinery, its readings
// and the replacements of its meter, and what they tell of the hours it has
// run on any day. Machinery is maintained by the hour as well as by the
// calendar ("every 4,000 h or 12 months, whichever comes first"); this is the
// hour side. Pure functions, plain data, no time of day: a reading belongs to
// a day.
//
// Hours are the machine's running total. A reading is what the meter in use
// showed that day; after a meter is replaced, readings are the new meter's,
// and the total goes on across the change: the old meter's last value counts
// up to the replacement, the new meter's first value is where the new one
// starts.

#include "model/Dates.h"

#include <optional>
#include <string>
#include <vector>

namespace kbz {

// The most a counter may advance in one day.
constexpr double kHoursPerDay = 24.0;
// A counter whose latest reading (or start, before any) is older than this
// many days is stale: its estimates rest on old figures.
constexpr int kStaleAfterDays = 7;
// The rate is the average over the readings of this many days before the
// latest one (at least the two latest points).
constexpr int kRateWindowDays = 30;

struct HourReading {
    Date day = 0.0;
    double meter = 0.0; // as the meter in use that day showed it
    friend bool operator==(const HourReading &, const HourReading &) = default;
};

struct MeterReplacement {
    Date day = 0.0;
    double oldLast = 0.0;  // the old meter's last value, that day
    double newFirst = 0.0; // the new meter's first value, that day
    friend bool operator==(const MeterReplacement &, const MeterReplacement &) = default;
};

struct HourCounter {
    std::string name; // UTF-8, as the screens show it
    Date start = 0.0;
    double startValue = 0.0;
    std::vector<HourReading> readings;          // by day, one a day at most
    std::vector<MeterReplacement> replacements; // by day
    friend bool operator==(const HourCounter &, const HourCounter &) = default;
};

// One point of a counter's history in running-total hours: the start, each
// reading, each replacement (the old meter's last value).
struct HourPoint {
    Date day = 0.0;
    double total = 0.0;
    friend bool operator==(const HourPoint &, const HourPoint &) = default;
};

// The points by day; a replacement comes before a reading of its day, which
// is the new meter's.
std::vector<HourPoint> Timeline(const HourCounter &counter);

// The running total that a meter value read on a day stands for.
double TotalFor(const HourCounter &counter, Date day, double meter);

// Why a reading or a replacement is refused, and the figures the message
// names.
enum class HourRefusal {
    InFuture,      // dated after today
    BeforeStart,   // dated before the counter's start
    SameDay,       // the counter already has a reading that day
    BelowPrevious, // less than the point before it
    TooFast,       // more than 24 h per elapsed day since the point before it
    DoesNotFit,    // a back-dated value that the next point cannot follow
    BeforeLatest,  // a replacement dated before the counter's latest reading
    Negative,      // a meter value below zero
};

struct HourCheck {
    HourRefusal refusal;
    HourPoint limit; // the point the value was held against (for the message)
};

// Whether a reading of `meter` on `day` may join the counter.
std::optional<HourCheck> CheckReading(const HourCounter &counter, Date day, double meter, Date today);
// Whether a meter replacement may join the counter.
std::optional<HourCheck> CheckReplacement(const HourCounter &counter, const MeterReplacement &replacement, Date today);
// The message for a refusal, naming the counter and the limit.
std::string HourRefusalText(const HourCounter &counter, const HourCheck &check);

// The latest point (the start when there is no reading).
HourPoint LatestPoint(const HourCounter &counter);
// Hours per day over the recent readings: from the latest point back to the
// earliest point within kRateWindowDays of it, or the point just before it
// when none is that close. None with fewer than two points or no day between
// them.
std::optional<double> AverageRate(const HourCounter &counter);
// The same, from the counter's Timeline.
std::optional<double> AverageRateOf(const std::vector<HourPoint> &points);
// The total on a day: interpolated between the points around it, or, after
// the latest, that point carried on at the average rate (at no rate, held).
// None before the start.
std::optional<double> TotalOn(const HourCounter &counter, Date day);
bool IsStale(const HourCounter &counter, Date today);

// An item's hour limit: next due hours = hours at the last job + the interval.
struct HourDue {
    double dueHours = 0.0;
    double remaining = 0.0;           // due hours less the estimated total today
    bool reached = false;             // the latest point is at or past the due hours
    std::optional<Date> estimatedDay; // when the average rate reaches them
    bool estimate = false;            // the counter is stale: the day rests on old figures
};
HourDue HourDueOf(const HourCounter &counter, double hoursAtLastJob, int intervalHours, Date today);

} // namespace kbz
