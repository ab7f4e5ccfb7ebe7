#pragma once
// A vessel's running hours as tables, as kbz-cli hours writes them: its
// counters with the Running Hours screen's figures, and its items by running
// hours with their hour limits. Every figure is the core's (FiguresOf,
// HourLimits); the rows only give them as text, hours as FormatHours writes
// them and dates as YYYY-MM-DD, an empty field where there is no figure.

#include "model/HourLimits.h"
#include "model/VesselDatabase.h"
#include "model/VesselHours.h"
#include "query/Csv.h"

#include <array>
#include <string>
#include <vector>

namespace kbz {

inline constexpr std::size_t kCounterColumnCount = 8;
inline constexpr std::array<const char *, kCounterColumnCount> kCounterColumns = {
    "Counter", "Place", "Latest hours", "Latest date", "Days since", "Hours per day", "Estimated today", "Stale",
};
// The same columns for JSON.
inline constexpr std::array<const char *, kCounterColumnCount> kCounterJsonKeys = {
    "name", "place", "latest_hours", "latest_date", "days_since", "rate", "estimated_today", "stale",
};

inline constexpr std::size_t kHourItemColumnCount = 12;
inline constexpr std::array<const char *, kHourItemColumnCount> kHourItemColumns = {
    "M-Code",          "Description",    "Counter",  "Interval (h)", "Hours at last job", "Next due (h)",
    "Hours remaining", "Estimated date", "Estimate", "Governs",      "Maintenance due",   "Status",
};
inline constexpr std::array<const char *, kHourItemColumnCount> kHourItemJsonKeys = {
    "code",           "description", "counter", "interval_hours",  "hours_at_job", "due_hours", "hours_remaining",
    "estimated_date", "estimate",    "governs", "maintenance_due", "status",
};

using CounterRow = std::array<std::string, kCounterColumnCount>;
using HourItemRow = std::array<std::string, kHourItemColumnCount>;

// One row a counter, by number. Latest hours and date: the latest reading
// (the start before any), as the running total; hours per day: the average
// rate (empty without one); estimated today: the total the counter is
// expected to show today; stale: "yes" or "no".
std::vector<CounterRow> CounterRows(const VesselDatabase &db, const VesselHours &hours, Date now);

// One row an item with an hour interval, in the order of the tree. Estimated
// date: the day the counter reached, or is expected to reach, the due hours
// (empty without a rate); estimate: "yes" when that rests on a stale
// counter; governs: "hours" when the hour limit sets the due date, else
// "calendar"; maintenance due and status: by whichever comes first. An item
// whose counter is gone has its interval and the calendar's figures only.
std::vector<HourItemRow> HourItemRows(const VesselDatabase &db, const VesselHours &hours, const HourLimits &limits,
                                      Date now);

// Hours as the tables show them: FormatHours, never "-0".
std::string HoursText(double hours);

// The header row and the rows.
std::string CounterCsv(const std::vector<CounterRow> &rows, CsvMode mode = CsvMode::Safe);
std::string HourItemCsv(const std::vector<HourItemRow> &rows, CsvMode mode = CsvMode::Safe);

} // namespace kbz
