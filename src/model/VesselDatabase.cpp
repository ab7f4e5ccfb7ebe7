/*
 * Sums and consistency checks over the group tree: the item total adds each sub-group's stored
 * ItemCount rather than its array size, and room for one more item is judged on that total.
 */
#include "model/VesselDatabase.h"

namespace kbz {

int CountItems(const VesselDatabase &db)
{
    int total = 0;
    for (const auto &mg : db.MainGroups)
        for (const auto &sg : mg.SubGroups)
            total += sg.ItemCount;
    return total;
}

bool CountsMatchArrays(const VesselDatabase &db)
{
    if (db.MainGroupCount != db.MainGroups.size())
        return false;
    for (const auto &mg : db.MainGroups) {
        if (mg.SubGroupCount != mg.SubGroups.size())
            return false;
        for (const auto &sg : mg.SubGroups)
            if (sg.ItemCount != sg.Items.size())
                return false;
    }
    return true;
}

bool IsPostponed(const MaintenanceItem &item)
{
    // Any status code above 3 counts as postponed.
    return item.StatusFlag > 3;
}

bool CanAddItem(const VesselDatabase &db)
{
    return CountItems(db) < kMaxTotalItems;
}

} // namespace kbz
