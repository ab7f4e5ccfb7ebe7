#pragma once
// The texts of the browse screen's details panel for one item, and the
// storing of the status code that showing them implies.
//
// An item maintained by running hours as well (model/HourLimits.h) falls
// due at whichever comes first, its calendar or its hours: the due date and
// the status follow that rule, and the panel shows the hour side in rows of
// its own, which stay empty for an item by the calendar alone.

#include "model/VesselDatabase.h"

#include <array>
#include <string>

namespace kbz {

struct HourLimit;

// The value labels of the panel, by their Dtls index. The caption labels
// (1, 3, 5, 7 to 11) never change and stay empty here.
constexpr std::array<int, 12> kDetailValueLabels = {0, 2, 4, 6, 12, 13, 14, 15, 16, 17, 18, 19};

// The rows of the hour side, in the order the panel shows them.
enum HourDetail : int {
    HourCounterName, // the counter the item goes by
    HourInterval,    // "4000 h"
    HoursAtLastJob,  // "12000 h", "11950 h (estimated)" when no job recorded them
    HoursNextDue,    // hours at the last job + the interval (and a postponement)
    HoursRemaining,  // next due hours less the estimated total today
    HoursDueDate,    // when the counter reaches them: read, or estimated at its rate
    HoursGovernText, // "Running hours" or "Calendar": which sets the due date
    kHourDetailCount,
};
// The caption of each hour row.
inline constexpr std::array<const char *, kHourDetailCount> kHourDetailCaptions = {
    "Running hour counter", "Hour interval",      "Hours at last maintenance", "Next due hours",
    "Hours remaining",      "Estimated due date", "Due date set by",
};

struct ItemDetails {
    std::array<std::string, 20> dtls; // file bytes (Windows-1252) where they come from the item
    int statusCode = 0;
    // The hour rows (UTF-8); all empty for an item by the calendar alone.
    std::array<std::string, kHourDetailCount> hours;
    bool byHours = false;
};

// "6 months", "1 month", "0 month": the "s" only above 1.
std::string MaintIntervalText(int months);
// The survey interval always says " months", also for 1.
std::string SurveyIntervalText(int months);

// Every value label for the item at `now`, its maintenance due at whichever
// of the calendar and `hours` comes first (null: the calendar alone). The
// survey rows are empty for an item that is not surveyable.
ItemDetails MakeItemDetails(const MaintenanceItem &item, Date now, const HourLimit *hours = nullptr);

// The hour rows of an item by hours at `now`.
std::array<std::string, kHourDetailCount> HourDetailTexts(const MaintenanceItem &item, const HourLimit &hours,
                                                          Date now);

// Showing the details stores the computed status code into the item. This
// does not count as a change of the database (the caller leaves
// DatabaseClean alone): it reaches the file only with the next real change.
int StoreShownStatus(MaintenanceItem &item, Date now, const HourLimit *hours = nullptr);

} // namespace kbz
