#pragma once
// A vessel's running hours as tables, as kbz-cli hours writes them (as CSV,
// JSON or text, Table.h): its counters with the Running Hours screen's
// figures, and its items by running hours with their hour limits. Every
// figure is the core's (FiguresOf, HourLimits); the rows only give them as
// text, hours as FormatHours writes them and dates as YYYY-MM-DD, an empty
// field where there is no figure (null in JSON).

#include "exchange/Csv.h"
#include "exchange/Table.h"
#include "model/HourLimits.h"
#include "model/VesselDatabase.h"
#include "model/VesselHours.h"

#include <array>
#include <string>
#include <vector>

namespace kbz {

// The counters' table ({"counters": [...]} in JSON) and the items'
// ({"items": [...]}).
inline constexpr std::array<Column, 8> kCounterTable = {{
    {"Counter", "name", ColumnKind::Text},
    {"Place", "place", ColumnKind::Text},
    {"Latest hours", "latest_hours", ColumnKind::Number},
    {"Latest date", "latest_date", ColumnKind::IsoDate},
    {"Days since", "days_since", ColumnKind::Number},
    {"Hours per day", "rate", ColumnKind::Number},
    {"Estimated today", "estimated_today", ColumnKind::Number},
    {"Stale", "stale", ColumnKind::Flag},
}};

inline constexpr std::array<Column, 12> kHourItemTable = {{
    {"M-Code", "code", ColumnKind::Text},
    {"Description", "description", ColumnKind::Text},
    {"Counter", "counter", ColumnKind::OptionalText},
    {"Interval (h)", "interval_hours", ColumnKind::Number},
    {"Hours at last job", "hours_at_job", ColumnKind::Number},
    {"Next due (h)", "due_hours", ColumnKind::Number},
    {"Hours remaining", "hours_remaining", ColumnKind::Number},
    {"Estimated date", "estimated_date", ColumnKind::IsoDate},
    {"Estimate", "estimate", ColumnKind::Flag},
    {"Governs", "governs", ColumnKind::Text},
    {"Maintenance due", "maintenance_due", ColumnKind::IsoDate},
    {"Status", "status", ColumnKind::Text},
}};

using CounterRow = std::array<std::string, kCounterTable.size()>;
using HourItemRow = std::array<std::string, kHourItemTable.size()>;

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

// The rows as CSV (the header row and the rows), as JSON ({"counters":
// [...]}, {"items": [...]}) and as text for a terminal.
std::string CounterCsv(const std::vector<CounterRow> &rows, CsvMode mode = CsvMode::Safe);
std::string CounterJson(const std::vector<CounterRow> &rows);
std::string CounterText(const std::vector<CounterRow> &rows);
std::string HourItemCsv(const std::vector<HourItemRow> &rows, CsvMode mode = CsvMode::Safe);
std::string HourItemJson(const std::vector<HourItemRow> &rows);
std::string HourItemText(const std::vector<HourItemRow> &rows);

} // namespace kbz
