#pragma once
// The printouts of the query results: a heading that repeats the query's
// settings, the legend, the totals, the boxed column heading, the rows as the
// result lists hold them, and the end marker. Both draw through the Printer
// interface, so the system printer, the PDF writer and the recording double
// receive the same layout.

#include "model/Dates.h"
#include "model/Printer.h"
#include "model/QueryState.h"
#include "query/QueryCommon.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kbz {

// Called after every printed row with the rows printed so far and the row
// count, so that a screen can move its progress bar and let events run.
using PrintProgress = std::function<void(int printed, int total)>;

// Each prints one complete document: begin(), the layout, endDoc(). On a
// printer failure it stops at once and returns the printer's description of
// the failure; what the printer already received is not withdrawn.
// projectName is ProjectName as stored (it is printed trimmed); now gives the
// "(Printed at ...)" line.
std::optional<std::string> PrintQueryAResults(Printer &printer, const QueryState &state, std::string_view projectName,
                                              Date now, const PrintProgress &progress = {});
std::optional<std::string> PrintQueryBResults(Printer &printer, const QueryState &state, std::string_view projectName,
                                              Date now, const PrintProgress &progress = {});

// The period phrase of the heading: " within 3 months", " within 1 day".
std::string PeriodPhrase(int period, std::string_view unitCode);

} // namespace kbz
