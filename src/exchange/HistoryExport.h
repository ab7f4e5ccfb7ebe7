#pragma once
// Maintenance history entries as a table, as kbz-cli history writes them:
// RFC 4180 CSV in UTF-8 (Csv.h) for a spreadsheet, JSON, or text.

#include "exchange/Csv.h"
#include "exchange/Table.h"
#include "model/HistoryEntry.h"

#include <array>
#include <span>
#include <string>
#include <vector>

namespace kbz {

// The columns, and (last, kHistoryHourColumnCount of them) the running
// hours' columns, which are written only when an entry of the list holds
// hours, so that the history of a vessel without counters is written as it
// always was. Dates as YYYY-MM-DD, the time of entry as YYYY-MM-DDTHH:MM:SS
// (the computer's local time), a missing date or old code as an empty field
// (null in JSON). Withdrawn is "yes" for an entry taken back before it was
// saved; a correction names the entry it takes back, and that entry the
// correction. The hours: a reading, a counter's start or a replaced meter's
// last value, or the hours at a job; a new meter's first value; the item's
// hour interval as the entry leaves it; a postponement in hours.
inline constexpr std::array<Column, 21> kHistoryTable = {{
    {"Entry", "id", ColumnKind::Number},
    {"M-Code", "code", ColumnKind::Text},
    {"Description", "description", ColumnKind::Text},
    {"Action", "action", ColumnKind::Text},
    {"Date done", "date_done", ColumnKind::IsoDate},
    {"Previous due", "previous_due", ColumnKind::IsoDate},
    {"New due", "new_due", ColumnKind::IsoDate},
    {"Interval (months)", "interval_months", ColumnKind::Number},
    {"Postponed (months)", "postpone_months", ColumnKind::Number},
    {"Remark", "remark", ColumnKind::Text},
    {"Entered at", "entered_at", ColumnKind::IsoDate},
    {"System user", "system_user", ColumnKind::Text},
    {"Done by", "done_by", ColumnKind::Text},
    {"Old M-Code", "old_code", ColumnKind::OptionalText},
    {"Withdrawn", "withdrawn", ColumnKind::Flag},
    {"Corrects entry", "corrects", ColumnKind::Number},
    {"Corrected by entry", "corrected_by", ColumnKind::Number},
    {"Hours", "hours", ColumnKind::Number},
    {"New meter (h)", "new_meter_hours", ColumnKind::Number},
    {"Interval (h)", "interval_hours", ColumnKind::Number},
    {"Postponed (h)", "postpone_hours", ColumnKind::Number},
}};
inline constexpr std::size_t kHistoryHourColumnCount = 4;
// The columns every history has.
inline constexpr std::size_t kHistoryColumnCount = kHistoryTable.size() - kHistoryHourColumnCount;
inline constexpr std::array<const char *, kHistoryTable.size()> kHistoryHeaders = HeadersOf(kHistoryTable);
inline constexpr std::array<const char *, kHistoryTable.size()> kHistoryKeys = KeysOf(kHistoryTable);
// Without the hours: the header row, and the same columns' JSON keys.
inline constexpr std::span<const char *const, kHistoryColumnCount> kHistoryColumns =
    std::span(kHistoryHeaders).first<kHistoryColumnCount>();
inline constexpr std::span<const char *const, kHistoryColumnCount> kHistoryJsonKeys =
    std::span(kHistoryKeys).first<kHistoryColumnCount>();

// An entry's fields, the hours' included.
using HistoryRow = std::array<std::string, kHistoryTable.size()>;
HistoryRow HistoryRowOf(const HistoryEntry &entry);

// The columns of a list of entries: the hours' only when one holds hours.
TableColumns HistoryColumns(const std::vector<HistoryEntry> &entries);

// The entries in the order given, as CSV (the header row and a row an
// entry), as JSON ({"entries": [...]}) and as text for a terminal.
std::string HistoryCsv(const std::vector<HistoryEntry> &entries, CsvMode mode = CsvMode::Safe);
std::string HistoryJson(const std::vector<HistoryEntry> &entries);
std::string HistoryText(const std::vector<HistoryEntry> &entries);

} // namespace kbz
