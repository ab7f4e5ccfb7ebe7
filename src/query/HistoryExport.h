#pragma once
// Maintenance history entries as rows for a spreadsheet, RFC 4180 CSV in
// UTF-8 (Csv.h), as kbz-cli history --csv writes them.

#include "model/HistoryEntry.h"
#include "query/Csv.h"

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
// The header row and a row an entry, in the order given.
std::string HistoryCsv(const std::vector<HistoryEntry> &entries, CsvMode mode = CsvMode::Safe);

} // namespace kbz
