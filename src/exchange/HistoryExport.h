#pragma once
// Maintenance history entries as rows for a spreadsheet, RFC 4180 CSV in
// UTF-8 (Csv.h), as kbz-cli history --csv writes them.

#include "exchange/Csv.h"
#include "model/HistoryEntry.h"

#include <array>
#include <string>
#include <vector>

namespace kbz {

inline constexpr std::size_t kHistoryColumnCount = 17;

// The header row; kHistoryJsonKeys names the same columns for JSON.
inline constexpr std::array<const char *, kHistoryColumnCount> kHistoryColumns = {
    "Entry",
    "M-Code",
    "Description",
    "Action",
    "Date done",
    "Previous due",
    "New due",
    "Interval (months)",
    "Postponed (months)",
    "Remark",
    "Entered at",
    "System user",
    "Done by",
    "Old M-Code",
    "Withdrawn",
    "Corrects entry",
    "Corrected by entry",
};
inline constexpr std::array<const char *, kHistoryColumnCount> kHistoryJsonKeys = {
    "id",           "code",         "description",     "action",          "date_done",
    "previous_due", "new_due",      "interval_months", "postpone_months", "remark",
    "entered_at",   "system_user",  "done_by",         "old_code",        "withdrawn",
    "corrects",     "corrected_by",
};

using HistoryRow = std::array<std::string, kHistoryColumnCount>;

// Dates as YYYY-MM-DD, the time of entry as YYYY-MM-DDTHH:MM:SS (the
// computer's local time), a missing date or old code as an empty field.
// Withdrawn is "yes" for an entry taken back before it was saved; a
// correction names the entry it takes back, and that entry the correction.
HistoryRow HistoryRowOf(const HistoryEntry &entry);
// Running hours: four more columns, written only when an entry of the list
// holds hours, so that the history of a vessel without counters is written
// as it always was. A reading, a counter's start or a replaced meter's last
// value, or the hours at a job; a new meter's first value; the item's hour
// interval as the entry leaves it; a postponement in hours.
inline constexpr std::size_t kHistoryHourColumnCount = 4;
inline constexpr std::array<const char *, kHistoryHourColumnCount> kHistoryHourColumns = {
    "Hours", "New meter (h)", "Interval (h)", "Postponed (h)"};
inline constexpr std::array<const char *, kHistoryHourColumnCount> kHistoryHourJsonKeys = {
    "hours", "new_meter_hours", "interval_hours", "postpone_hours"};
using HistoryHourRow = std::array<std::string, kHistoryHourColumnCount>;
HistoryHourRow HistoryHourRowOf(const HistoryEntry &entry);
bool AnyHours(const std::vector<HistoryEntry> &entries);

// The header row and a row an entry, in the order given.
std::string HistoryCsv(const std::vector<HistoryEntry> &entries, CsvMode mode = CsvMode::Safe);

} // namespace kbz
