#pragma once
// The texts of the browse screen's details panel for one item, and the
// storing of the status code that showing them implies.

#include "model/VesselDatabase.h"

#include <array>
#include <string>

namespace kbz {

// The value labels of the panel, by their Dtls index. The caption labels
// (1, 3, 5, 7 to 11) never change and stay empty here.
constexpr std::array<int, 12> kDetailValueLabels = {0, 2, 4, 6, 12, 13, 14, 15, 16, 17, 18, 19};

struct ItemDetails {
    std::array<std::string, 20> dtls; // file bytes (Windows-1252) where they come from the item
    int statusCode = 0;
};

// "6 months", "1 month", "0 month": the "s" only above 1.
std::string MaintIntervalText(int months);
// The survey interval always says " months", also for 1.
std::string SurveyIntervalText(int months);

// Every value label for the item at `now`. The survey rows are empty for an
// item that is not surveyable.
ItemDetails MakeItemDetails(const MaintenanceItem &item, Date now);

// Showing the details stores the computed status code into the item. This
// does not count as a change of the database (the caller leaves
// DatabaseClean alone): it reaches the file only with the next real change.
int StoreShownStatus(MaintenanceItem &item, Date now);

} // namespace kbz
