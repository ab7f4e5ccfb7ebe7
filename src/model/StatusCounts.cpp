/*
 * Counts the status screen's summary figures by walking every item of every subgroup of every main
 * group with the screen's own overdue tests: maintenance against its due date after any
 * postponement, surveys of surveyable items against the anniversary itself.
 */
#include "model/StatusCounts.h"

#include "model/HourLimits.h"
#include "model/StatusRules.h"

namespace kbz {

bool StatusScreenMaintOverdue(const MaintenanceItem &item, Date now, const HourLimit *hours)
{
    return MaintenanceDueAfterPostponement(item, hours) <= now;
}

bool StatusScreenSurveyOverdue(const MaintenanceItem &item, Date now)
{
    return IsTrue(item.Surveyable) && AddMonths(item.LastSurvey, item.SurveyInterval) <= now;
}

StatusCounts CountStatus(const VesselDatabase &db, Date now, const HourLimits *hours)
{
    // An empty limits table counts as none, so every item then falls back to the calendar alone.
    const bool byHours = hours && !hours->empty();
    StatusCounts c;
    c.TotalItems = db.TotalItems;
    c.MainGroups = db.MainGroupCount;
    for (std::size_t i = 0; i < db.MainGroups.size(); ++i) {
        const auto &mg = db.MainGroups[i];
        c.SubGroups += mg.SubGroupCount;
        for (std::size_t j = 0; j < mg.SubGroups.size(); ++j)
            for (std::size_t k = 0; k < mg.SubGroups[j].Items.size(); ++k) {
                const auto &item = mg.SubGroups[j].Items[k];
                // Limits are looked up by one-based group, subgroup and item numbers: the first
                // item anywhere is (1, 1, 1).
                const HourLimit *limit =
                    byHours ? hours->at(static_cast<int>(i + 1), static_cast<int>(j + 1), static_cast<int>(k + 1))
                            : nullptr;
                if (StatusScreenMaintOverdue(item, now, limit))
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
