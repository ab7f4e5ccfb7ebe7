#pragma once
// Every item of a database as rows for a spreadsheet: the groups it sits in,
// its codes and intervals, its dates and the status the browse screen gives
// it, written as RFC 4180 CSV in UTF-8.

#include "exchange/Csv.h"
#include "exchange/Table.h"
#include "model/HourLimits.h"
#include "model/VesselDatabase.h"
#include "model/VesselHours.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kbz {

// The columns, written as CSV only (the export has no JSON or text form).
inline constexpr std::array<Column, 12> kExportTable = {{
    {"Main group", nullptr, ColumnKind::Text},
    {"Sub group", nullptr, ColumnKind::Text},
    {"M-Code", nullptr, ColumnKind::Text},
    {"Description", nullptr, ColumnKind::Text},
    {"Department", nullptr, ColumnKind::Text},
    {"Maintenance interval (months)", nullptr, ColumnKind::Number},
    {"Survey interval (months)", nullptr, ColumnKind::Number},
    {"Last maintenance", nullptr, ColumnKind::IsoDate},
    {"Last survey", nullptr, ColumnKind::IsoDate},
    {"Maintenance due", nullptr, ColumnKind::IsoDate},
    {"Survey due", nullptr, ColumnKind::IsoDate},
    {"Status", nullptr, ColumnKind::Text},
}};
inline constexpr std::size_t kExportColumnCount = kExportTable.size();
// The header row.
inline constexpr std::array<const char *, kExportColumnCount> kExportColumns = HeadersOf(kExportTable);

using ExportRow = std::array<std::string, kExportColumnCount>;

// One row an item, in display order, every text as UTF-8 and trimmed of its
// padding. The dates and due dates are those of the browse screen's details
// panel (a postponement does not move the maintenance due date there), as
// YYYY-MM-DD; the status is the details panel's text at `now`. An item that
// is not surveyable has an empty survey interval, last survey and survey due,
// as the panel leaves those rows empty. Nothing is stored into the items.
// With the vessel's hour limits, an item by running hours has the due date
// and status of whichever comes first; without them (or empty), the
// calendar's alone.
std::vector<ExportRow> ExportRows(const VesselDatabase &db, Date now, const HourLimits *hours = nullptr);

// The header row and every item's row.
std::string ExportCsv(const VesselDatabase &db, Date now, CsvMode mode = CsvMode::Safe,
                      const HourLimits *hours = nullptr);

} // namespace kbz
