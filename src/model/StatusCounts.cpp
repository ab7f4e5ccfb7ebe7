#include "model/StatusCounts.h"

#include "model/StatusRules.h"

namespace kbz {

bool StatusScreenMaintOverdue(const MaintenanceItem &item, Date now)
{
    Date due = MaintenanceDue(item);
    if (IsPostponed(item))
        due = AddMonths(due, item.PostponeMonths);
    return due <= now;
}

bool StatusScreenSurveyOverdue(const MaintenanceItem &item, Date now)
{
    return IsTrue(item.Surveyable) && AddMonths(item.LastSurvey, item.SurveyInterval) <= now;
}

StatusCounts CountStatus(const VesselDatabase &db, Date now)
{
    StatusCounts c;
    c.TotalItems = db.TotalItems;
    c.MainGroups = db.MainGroupCount;
    for (const auto &mg : db.MainGroups) {
        c.SubGroups += mg.SubGroupCount;
        for (const auto &sg : mg.SubGroups)
            for (const auto &item : sg.Items) {
                if (StatusScreenMaintOverdue(item, now))
                    ++c.MaintenanceOverdue;
                if (IsTrue(item.Surveyable)) {
                    ++c.SurveyItems;
                    if (StatusScreenSurveyOverdue(item, now))
                        ++c.SurveyOverdue;
                }
            }
    }
    return c;
}

} // namespace kbz
