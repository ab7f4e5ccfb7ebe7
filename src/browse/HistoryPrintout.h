#pragma once
// The maintenance history list on paper: the heading (the maker, the vessel,
// "Maintenance History", what the history is of and when it was printed),
// two lines an entry under a boxed column heading that every page repeats,
// the page number at the top right of every page, and the end marker.
// Entries not yet saved carry a star, which a line under the heading
// explains. Drawn through the Printer interface like every printout.

#include "browse/HistoryList.h"
#include "model/Dates.h"
#include "model/Printer.h"
#include "model/Printout.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kbz {

// The end marker under the last entry, the one every printout ends with.
inline constexpr const char *kHistoryEndMarker = kPrintoutEndMarker;

// Called after every printed entry with the entries printed so far and their
// count, so that a screen can let its events run.
using HistoryPrintProgress = std::function<void(int printed, int total)>;

// Prints one complete document: begin(), the layout, endDoc(). The rows'
// texts are UTF-8 (as the list makes them); projectName (as stored) and
// subject are file bytes. On a printer failure it stops at once and returns
// the printer's description of it.
std::optional<std::string> PrintHistory(Printer &printer, const std::vector<HistoryListRow> &rows,
                                        std::string_view projectName, std::string_view subject, Date now,
                                        const HistoryPrintProgress &progress = {});

} // namespace kbz
