#pragma once
// The status screen's summary figures. Its overdue tests are its own: a
// postponed item's maintenance falls due PostponeMonths after the usual due
// date, and a survey falls due on the anniversary itself, one day later than
// the browse screen says.

#include "model/VesselDatabase.h"

namespace kbz {

struct HourLimit;
class HourLimits;

struct StatusCounts {
    int TotalItems = 0; // as stored, not recounted
    int MaintenanceOverdue = 0;
    int SurveyItems = 0;
    int SurveyOverdue = 0;
    int MainGroups = 0;
    int SubGroups = 0;
};

// hours: the item's hour limit (model/HourLimits.h), whichever comes first;
// its postponement in hours counts as the months do.
bool StatusScreenMaintOverdue(const MaintenanceItem &item, Date now, const HourLimit *hours = nullptr);
bool StatusScreenSurveyOverdue(const MaintenanceItem &item, Date now);
StatusCounts CountStatus(const VesselDatabase &db, Date now, const HourLimits *hours = nullptr);

} // namespace kbz
