/*
 * Turns history entries into rows of text and writes them through the table writers. HistoryRowOf
 * gives each entry all 21 fields, with absent values as empty strings. HistoryColumns picks the 17
 * basic columns, or all 21 when any entry holds hours. The CSV, JSON and text functions each pass
 * that column choice to their writer and feed it the rows in the given order.
 */
#include "exchange/HistoryExport.h"

#include "model/HoursChanges.h"
#include "model/VesselHours.h"

#include <span>

namespace kbz {

namespace {

std::string DateText(const std::optional<Date> &d)
{
    return d ? FormatIsoDate(*d) : std::string();
}

std::string HoursField(const std::optional<double> &h)
{
    return h ? FormatHours(*h) : std::string();
}

bool AnyHours(const std::vector<HistoryEntry> &entries)
{
    // Stops at the first entry with hours; an empty list has none, so it gets the 17 columns.
    for (const auto &e : entries)
        if (HasHours(e))
            return true;
    return false;
}

template <class Writer> std::string Written(Writer writer, const std::vector<HistoryEntry> &entries)
{
    for (const auto &e : entries)
        writer.row(HistoryRowOf(e));
    return writer.finish();
}

} // namespace

HistoryRow HistoryRowOf(const HistoryEntry &e)
{
    // The fields follow the order of kHistoryTable; a corrects or correctedBy of 0 and a
    // postponement of 0 hours become empty fields.
    return {
        std::to_string(e.id),
        e.code,
        e.description,
        HistoryActionName(e.action),
        DateText(e.dateDone),
        DateText(e.previousDue),
        DateText(e.newDue),
        std::to_string(e.intervalMonths),
        std::to_string(e.postponeMonths),
        e.remark,
        FormatIsoDate(e.enteredAt) + 'T' + FormatHhMmSs(e.enteredAt),
        e.systemUser,
        e.doneBy,
        e.oldCode.value_or(std::string()),
        e.withdrawn ? "yes" : "",
        e.corrects ? std::to_string(e.corrects) : std::string(),
        e.correctedBy ? std::to_string(e.correctedBy) : std::string(),
        HoursField(e.hours),
        HoursField(e.hoursNew),
        e.intervalHours ? std::to_string(*e.intervalHours) : std::string(),
        e.postponeHours != 0.0 ? FormatHours(e.postponeHours) : std::string(),
    };
}

TableColumns HistoryColumns(const std::vector<HistoryEntry> &entries)
{
    return TableColumns(kHistoryTable).first(AnyHours(entries) ? kHistoryTable.size() : kHistoryColumnCount);
}

std::string HistoryCsv(const std::vector<HistoryEntry> &entries, CsvMode mode)
{
    return Written(CsvTableWriter(HistoryColumns(entries), mode), entries);
}

std::string HistoryJson(const std::vector<HistoryEntry> &entries)
{
    return Written(JsonTableWriter("entries", HistoryColumns(entries)), entries);
}

std::string HistoryText(const std::vector<HistoryEntry> &entries)
{
    return Written(TextTableWriter(HistoryColumns(entries)), entries);
}

} // namespace kbz
