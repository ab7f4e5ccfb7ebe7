#pragma once
// Every item of a database as rows for a spreadsheet: the groups it sits in,
// its codes and intervals, its dates and the status the browse screen gives
// it, written as RFC 4180 CSV in UTF-8.

#include "model/HourLimits.h"
#include "model/VesselDatabase.h"
#include "query/Csv.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kbz {

inline constexpr std::size_t kExportColumnCount = 12;

// The header row.
inline constexpr std::array<const char *, kExportColumnCount> kExportColumns = {
    "Main group",
    "Sub group",
    "M-Code",
    "Description",
    "Department",
    "Maintenance interval (months)",
    "Survey interval (months)",
    "Last maintenance",
    "Last survey",
    "Maintenance due",
    "Survey due",
    "Status",
};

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
