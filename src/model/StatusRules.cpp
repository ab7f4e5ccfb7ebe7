/*
 * Derives maintenance and survey due dates from the calendar, lets an hour limit pull maintenance
 * earlier, and sums the overdue and postponed tests into a status code that StatusText and
 * StatusIcon map to words and images.
 */
#include "model/StatusRules.h"

#include "model/HourLimits.h"

#include <algorithm>

namespace kbz {

Date CalendarMaintenanceDue(const MaintenanceItem &item)
{
    // The day before the anniversary: last maintenance on the 10th with a 6-month interval falls
    // due on the 9th six months later.
    return AddMonths(item.LastMaintenance, item.MaintInterval) - 1.0;
}

Date MaintenanceDue(const MaintenanceItem &item, const HourLimit *hours)
{
    const Date calendar = CalendarMaintenanceDue(item);
    return hours && hours->day ? std::min(calendar, *hours->day) : calendar;
}

bool HoursGovern(const MaintenanceItem &item, const HourLimit *hours)
{
    // An hour day equal to the calendar's date does not govern; only a strictly earlier one does.
    return hours && hours->day && *hours->day < CalendarMaintenanceDue(item);
}

Date SurveyDue(const MaintenanceItem &item)
{
    return AddMonths(item.LastSurvey, item.SurveyInterval) - 1.0;
}

bool MaintenanceOverdue(const MaintenanceItem &item, Date now, const HourLimit *hours)
{
    return MaintenanceDue(item, hours) <= now;
}

bool SurveyOverdue(const MaintenanceItem &item, Date now)
{
    return IsTrue(item.Surveyable) && SurveyDue(item) <= now;
}

Date MaintenanceDueAfterPostponement(const MaintenanceItem &item, const HourLimit *hours)
{
    Date due = CalendarMaintenanceDue(item);
    if (IsPostponed(item))
        due = AddMonths(due, item.PostponeMonths);
    if (hours) {
        // A postponed item takes the hour limit's postponed day, others its plain day; an absent
        // day leaves the calendar date as it is.
        const auto &day = IsPostponed(item) ? hours->postponedDay : hours->day;
        if (day)
            due = std::min(due, *day);
    }
    return due;
}

int ItemStatusCode(const MaintenanceItem &item, Date now, const HourLimit *hours)
{
    // Survey adds 2, overdue maintenance 1 or, if postponed, 4: a postponed, overdue item with an
    // overdue survey gives 6, and 5 or 7 never arise.
    int code = 0;
    if (SurveyOverdue(item, now))
        code += 2;
    if (MaintenanceOverdue(item, now, hours))
        code += IsPostponed(item) ? 4 : 1;
    return code;
}

const char *StatusText(int code)
{
    switch (code) {
    case StatusOK:
        return "OK";
    case StatusMaintOverdue:
        return "Maintenance overdue";
    case StatusSurveyOverdue:
        return "Survey overdue";
    case StatusBothOverdue:
        return "Survey & maintanence overdue";
    case StatusPostponed:
        return "Maintenance postponed";
    case StatusSurveyOverduePostponed:
        return "Survey overdue and maintenance postponed";
    default:
        return "";
    }
}

int StatusIcon(int code)
{
    switch (code) {
    case StatusOK:
        return ImageOK;
    case StatusMaintOverdue:
        return ImageMaintOverdue;
    case StatusPostponed:
        return ImagePostponed;
    default:
        return ImageSurveyOverdue;
    }
}

int TreeIcon(const MaintenanceItem &item, Date now, const HourLimit *hours)
{
    if (SurveyOverdue(item, now))
        return ImageSurveyOverdue;
    if (IsPostponed(item))
        return ImagePostponed;
    if (MaintenanceOverdue(item, now, hours))
        return ImageMaintOverdue;
    return ImageOK;
}

} // namespace kbz
