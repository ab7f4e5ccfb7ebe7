#pragma once
// When an item's maintenance and survey fall due, whether either is overdue,
// whether its maintenance counts as postponed, and which status text and
// icon it gets. Pure functions of the item and "now" (date and time of day).
//
// An item maintained by running hours as well (model/HourLimits.h) falls
// due at whichever comes first: its calendar due date or the day its counter
// reaches, or is expected to reach, its due hours. Each function takes the
// item's hour limit for that; without one (null) the calendar alone counts.

#include "model/VesselDatabase.h"

namespace kbz {

struct HourLimit;

enum StatusCode : int {
    StatusOK = 0,
    StatusMaintOverdue = 1,
    StatusSurveyOverdue = 2,
    StatusBothOverdue = 3,
    StatusPostponed = 4,
    StatusSurveyOverduePostponed = 6,
};

// Images of the tree's image list, numbered from 1 as the legend shows them.
enum TreeImage : int {
    ImageOK = 1,
    ImageMaintOverdue = 2,
    ImageSurveyOverdue = 3,
    ImagePostponed = 4,
    ImageMainGroup = 5,
    ImageSubGroup = 6,
    ImageDatabase = 7,
};

// LastMaintenance advanced by MaintInterval months, minus one day.
Date MaintenanceDue(const MaintenanceItem &item, const HourLimit *hours = nullptr);
// The calendar's due date alone.
Date CalendarMaintenanceDue(const MaintenanceItem &item);
// Whether the hour limit sets the due date (it is earlier than the calendar's).
bool HoursGovern(const MaintenanceItem &item, const HourLimit *hours);
// LastSurvey advanced by SurveyInterval months, minus one day (meaningful
// only for a surveyable item).
Date SurveyDue(const MaintenanceItem &item);
// A due date stands for midnight at the start of its day.
bool MaintenanceOverdue(const MaintenanceItem &item, Date now, const HourLimit *hours = nullptr);
bool SurveyOverdue(const MaintenanceItem &item, Date now);
// IsPostponed, the stored postponement these rules read, is the item's own
// (model/VesselDatabase.h): the hour limits read it too, without these rules.
// When an item's maintenance falls due, a postponement counted: the
// calendar's due date moved on by the postponed months or, for an item by
// running hours, the day its counter reaches the due hours moved on by the
// postponed hours, whichever comes first (null: the calendar alone). The
// history's due dates of an update are these.
Date MaintenanceDueAfterPostponement(const MaintenanceItem &item, const HourLimit *hours = nullptr);
int ItemStatusCode(const MaintenanceItem &item, Date now, const HourLimit *hours = nullptr);
// The text of a status code ("OK", "Maintenance overdue", ...); empty for a
// code that never arises.
const char *StatusText(int code);
int StatusIcon(int code);
// The icon an item's node gets when the tree is built: a stored postponement
// shows even while maintenance is not yet overdue.
int TreeIcon(const MaintenanceItem &item, Date now, const HourLimit *hours = nullptr);

} // namespace kbz
