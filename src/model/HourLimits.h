#pragma once
// The hour limit of an item and the whichever-first rule of its due date:
// what an item's counter tells of its hours on a day, the day its due hours
// are reached or expected to be, and the figures of a counter they are
// worked out from. model/StatusRules.h applies them.

#include "model/Dates.h"
#include "model/RunningHours.h"
#include "model/VesselDatabase.h"
#include "model/VesselHours.h"

#include <optional>
#include <vector>

namespace kbz {

// An item's hour side on one day: the figures the details panel shows and
// the days its due date takes from the hours.
struct HourLimit {
    const Counter *counter = nullptr;
    int intervalHours = 0;
    double hoursAtJob = 0.0; // recorded, or the counter's total on the last maintenance date
    bool jobRecorded = false;
    HourDue due;                      // without the postponement
    std::optional<Date> day;          // the hour due day: reached, or estimated
    std::optional<Date> postponedDay; // the same for the due hours plus the postponement
    double postponeHours = 0.0;
};

// The hour limits of every item by hours, worked out once for a day: what
// each counter's readings tell is figured once, however many items use it.
// Empty (every item by the calendar alone) for a vessel without counters.
class HourLimits {
public:
    HourLimits() = default;
    HourLimits(const VesselDatabase &db, const VesselHours &hours, Date now);
    // Null for an item by the calendar alone, or whose counter is missing.
    const HourLimit *at(ItemPos pos) const;
    const HourLimit *at(int mainGroup, int subGroup, int item) const { return at(ItemPos{mainGroup, subGroup, item}); }
    bool empty() const { return limits_.empty(); }

private:
    // Each sub group's first item in file order and its count; at each
    // item's place in that order, the index of its limit or -1.
    struct Span {
        int first = 0, count = 0;
    };
    std::vector<std::vector<Span>> subs_;
    std::vector<int> slot_;
    std::vector<HourLimit> limits_;
};

// One item's hour limit alone (none for an item by the calendar alone, or
// whose counter is missing): for a screen that shows or changes one item.
std::optional<HourLimit> HourLimitOf(const VesselDatabase &db, const VesselHours &hours, ItemPos pos, Date now);

// The figures of one counter on a day, as the Running Hours screen shows them.
struct CounterFigures {
    HourPoint latest;
    std::optional<double> rate; // hours per day
    std::optional<double> today;
    int daysSince = 0;
    bool stale = false;
};
CounterFigures FiguresOf(const HourCounter &counter, Date now);

// The hours a postponement of some months defers an item's hour due by:
// what its counter is expected to run in those months at its average rate
// (none without a rate).
double PostponementHours(const VesselHours &hours, ItemPos pos, int months, Date now);

} // namespace kbz
