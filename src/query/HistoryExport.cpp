/*
 * Turns history entries into CSV text. Each entry first becomes a fixed row of 17 text fields, in
 * the order of kHistoryColumns. The four hour fields are added to the header and to every row only
 * when at least one entry has hours, so every record has the same width. The fields are gathered
 * in one reused vector, and AppendCsvRecord writes each record into the output string.
 */
#include "query/HistoryExport.h"

#include "model/HoursChanges.h"
#include "model/VesselHours.h"
#include "query/Csv.h"

namespace kbz {

namespace {

std::string DateText(const std::optional<Date> &d)
{
    // An absent date gives an empty field rather than a formatted date.
    return d ? FormatIsoDate(*d) : std::string();
}

} // namespace

HistoryRow HistoryRowOf(const HistoryEntry &e)
{
    // A value of 0 in corrects or correctedBy means no linked entry and gives an empty field. The
    // entry time is written as the date, then 'T', then the time, for example 2024-03-05T14:07:09.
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
    };
}

HistoryHourRow HistoryHourRowOf(const HistoryEntry &e)
{
    // Absent hour readings give empty fields. A postponement of exactly 0.0 hours is also written
    // empty, so no postponement and a zero one look the same.
    auto hours = [](const std::optional<double> &h) { return h ? FormatHours(*h) : std::string(); };
    return {
        hours(e.hours),
        hours(e.hoursNew),
        e.intervalHours ? std::to_string(*e.intervalHours) : std::string(),
        e.postponeHours != 0.0 ? FormatHours(e.postponeHours) : std::string(),
    };
}

// Stops at the first entry with hours. An empty list returns false, so no hour columns are
// written.
bool AnyHours(const std::vector<HistoryEntry> &entries)
{
    for (const auto &e : entries)
        if (HasHours(e))
            return true;
    return false;
}

std::string HistoryCsv(const std::vector<HistoryEntry> &entries, CsvMode mode)
{
    std::string out;
    // This only sizes the buffer ahead of time, at about 120 bytes a row plus the header; longer
    // output still grows the string.
    out.reserve(entries.size() * 120 + 200);
    // Decided once for the whole list, so the header and every row get the same number of columns.
    const bool withHours = AnyHours(entries);
    std::vector<std::string> fields;
    for (const char *name : kHistoryColumns)
        fields.emplace_back(name);
    if (withHours)
        for (const char *name : kHistoryHourColumns)
            fields.emplace_back(name);
    AppendCsvRecord(out, fields.data(), fields.size(), mode);
    for (const auto &e : entries) {
        const HistoryRow row = HistoryRowOf(e);
        // assign replaces the header or the previous row while keeping the vector's storage.
        fields.assign(row.begin(), row.end());
        if (withHours) {
            const HistoryHourRow hours = HistoryHourRowOf(e);
            fields.insert(fields.end(), hours.begin(), hours.end());
        }
        AppendCsvRecord(out, fields.data(), fields.size(), mode);
    }
    return out;
}

} // namespace kbz
