/*
 * Turns a vessel's counters and its items by running hours into text rows, then hands the rows to
 * the shared table writers for CSV, JSON or text. CounterRows takes each counter's figures from
 * FiguresOf at `now`. HourItemRows walks the item tree and fills each row from the item and, when
 * there is one, its hour limit. Every hours figure goes through HoursText, so all the tables round
 * to tenths the same way.
 */
#include "exchange/HoursReport.h"

#include "model/Cp1252.h"
#include "model/StatusRules.h"

#include <cmath>

namespace kbz {

std::string HoursText(double hours)
{
    // Rounded first, so that a small negative figure is written "0", not "-0".
    const double tenths = std::round(hours * 10.0) / 10.0;
    // For example -0.04 rounds to -0.0, which compares equal to 0.0, so +0.0 is passed on and "0"
    // is written.
    return FormatHours(tenths == 0.0 ? 0.0 : tenths);
}

std::vector<CounterRow> CounterRows(const VesselDatabase &db, const VesselHours &hours, Date now)
{
    std::vector<CounterRow> rows;
    rows.reserve(hours.counters.size());
    for (const Counter &c : hours.counters) {
        const CounterFigures f = FiguresOf(c.meter, now);
        rows.push_back({
            c.meter.name,
            PlaceName(db, c.place),
            HoursText(f.latest.total),
            FormatIsoDate(f.latest.day),
            std::to_string(f.daysSince),
            f.rate ? HoursText(*f.rate) : std::string(),
            f.today ? HoursText(*f.today) : std::string(),
            f.stale ? "yes" : "no",
        });
    }
    return rows;
}

std::vector<HourItemRow> HourItemRows(const VesselDatabase &db, const VesselHours &hours, const HourLimits &limits,
                                      Date now)
{
    std::vector<HourItemRow> rows;
    ForEachItem(db, [&](const MaintenanceItem &item, int i, int j, int k) {
        // An interval of zero or less means the item is not kept by running hours, so it gets no
        // row.
        const int interval = hours.intervalHoursAt({i, j, k});
        if (interval <= 0)
            return;
        // The limit may be null. Fields 2 and 4 to 7 then stay empty and field 8 keeps "no", while
        // the due date and status are what MaintenanceDue and ItemStatusCode give for a null
        // limit.
        const HourLimit *limit = limits.at(i, j, k);
        // The fields are indexed in kHourItemTable's column order.
        HourItemRow row;
        row[0] = Cp1252ToUtf8(item.MCode.trimmed());
        row[1] = Cp1252ToUtf8(item.Description.trimmed());
        row[3] = std::to_string(interval);
        row[8] = "no";
        row[9] = HoursGovern(item, limit) ? "hours" : "calendar";
        row[10] = FormatIsoDate(MaintenanceDue(item, limit));
        row[11] = StatusText(ItemStatusCode(item, now, limit));
        if (limit) {
            // A limit without a counter leaves the field empty, which the OptionalText column
            // writes as null in JSON.
            row[2] = limit->counter ? limit->counter->meter.name : std::string();
            row[4] = HoursText(limit->hoursAtJob);
            row[5] = HoursText(limit->due.dueHours);
            row[6] = HoursText(limit->due.remaining);
            row[7] = limit->due.estimatedDay ? FormatIsoDate(*limit->due.estimatedDay) : std::string();
            row[8] = limit->due.estimate ? "yes" : "no";
        }
        rows.push_back(std::move(row));
    });
    return rows;
}

std::string CounterCsv(const std::vector<CounterRow> &rows, CsvMode mode)
{
    return TableCsv(kCounterTable, rows, mode);
}

std::string CounterJson(const std::vector<CounterRow> &rows)
{
    return TableJson("counters", kCounterTable, rows);
}

std::string CounterText(const std::vector<CounterRow> &rows)
{
    return TableText(kCounterTable, rows);
}

std::string HourItemCsv(const std::vector<HourItemRow> &rows, CsvMode mode)
{
    return TableCsv(kHourItemTable, rows, mode);
}

std::string HourItemJson(const std::vector<HourItemRow> &rows)
{
    return TableJson("items", kHourItemTable, rows);
}

std::string HourItemText(const std::vector<HourItemRow> &rows)
{
    return TableText(kHourItemTable, rows);
}

} // namespace kbz
