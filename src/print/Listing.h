#pragma once
// The database listing: every item of the whole vessel, of one main group or
// of one sub-group, for the Deck department, the Engine department or both,
// with its department, maintenance code and interval and, for surveyable
// items, its survey code and interval. No dates and no statuses.
//
// The layout draws through the Printer interface, so the system printer, the
// PDF writer and the recording double receive the same pages.

#include "model/Dates.h"
#include "model/Printer.h"
#include "model/Printout.h"
#include "model/VesselDatabase.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kbz {

// Catt: what is listed.
enum class ListingCategory : int { SubGroup = 1, MainGroup = 2, Database = 3 };

// Dept: 2 when Deck is ticked plus 1 when Engine is ticked, so 1 Engine only,
// 2 Deck only, 3 both; 0 (neither) selects nothing.
constexpr int kDeptEngine = 1;
constexpr int kDeptDeck = 2;
constexpr int kDeptBoth = kDeptDeck | kDeptEngine;

struct ListingChoice {
    ListingCategory Catt = ListingCategory::Database;
    int Dept = kDeptBoth;
    int mainGroup = 1; // 1-based; used by the sub-group and main-group listings
    int subGroup = 1;  // 1-based; used by the sub-group listing
};

// Whether an item belongs to the chosen departments.
bool InDepartment(const MaintenanceItem &item, int dept);

// ItemsToPrint: the items of the category that belong to the departments.
// A main group or sub-group position outside the database counts 0.
int CountItemsToPrint(const VesselDatabase &db, const ListingChoice &choice);

// The progress bar's maximum: the items of the category, every department
// counted. The whole database's is TotalItems as stored, which may differ
// from the items really there; the progress display clamps.
int ListingProgressMaximum(const VesselDatabase &db, const ListingChoice &choice);

// PageX: the printable width split into 2040 units; PageX(1020) is the middle.
double PageX(double printableWidth, int units);

// Width of a text in twips, for right-aligning the intervals. The screen
// measures in its own default font, as the layout was first written; an
// empty function measures in the printer's current font.
using TextMeasure = std::function<double(std::string_view text)>;

// Called after every visited item, printed or not, with the items visited so
// far and the progress maximum above.
using ListingProgress = std::function<void(int visited, int maximum)>;

// Prints one complete document: begin(), the title block, the department
// line, the boxed column heading, the groups and items, the end marker,
// endDoc(). Texts are database bytes. Stops at the printer's first failure
// and returns its description; what the printer already received is not
// withdrawn. The caller makes sure the choice's positions exist.
std::optional<std::string> PrintListing(Printer &printer, const VesselDatabase &db, const ListingChoice &choice,
                                        Date now, const TextMeasure &intervalWidth = {},
                                        const ListingProgress &progress = {});

// The end marker under the last item, the one every printout ends with.
constexpr std::string_view kListingEndMarker = kPrintoutEndMarker;

} // namespace kbz
