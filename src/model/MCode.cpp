/*
 * Builds maintenance codes from an item's position and rewrites them for a sub-group, a main group
 * or all groups. Each overload numbers its children from 1 in their stored order and passes that
 * number down, so a code follows the item's current place.
 */
#include "model/MCode.h"

#include <cstdio>

namespace kbz {

char MainGroupLetter(int mainGroup)
{
    return static_cast<char>(64 + mainGroup);
}

std::string MakeMCode(bool deck, int mainGroup, int subGroup, int item)
{
    char buf[32];
    // The modulo keeps each field to its width: sub-group 123 prints as "23" and item 1007 as
    // "007". Engine, main group 5, sub-group 4, item 7 gives "E-E04-007".
    std::snprintf(buf, sizeof buf, "%s%c%02d-%03d", deck ? "D-" : "E-", MainGroupLetter(mainGroup), subGroup % 100,
                  item % 1000);
    return buf;
}

void RegenerateCodes(SubGroup &sg, int mainGroup, int subGroup)
{
    int k = 0;
    for (auto &item : sg.Items)
        item.MCode = MakeMCode(IsTrue(item.DeckDept), mainGroup, subGroup, ++k);
}

void RegenerateCodes(MainGroup &mg, int mainGroup)
{
    int j = 0;
    for (auto &sg : mg.SubGroups)
        RegenerateCodes(sg, mainGroup, ++j);
}

void RegenerateCodes(std::vector<MainGroup> &mainGroups)
{
    int i = 0;
    for (auto &mg : mainGroups)
        RegenerateCodes(mg, ++i);
}

void RegenerateCodes(VesselDatabase &db)
{
    RegenerateCodes(db.MainGroups);
}

void RegenerateCodes(VesselDatabase &db, int mainGroup)
{
    RegenerateCodes(db.mainGroup(mainGroup), mainGroup);
}

void RegenerateCodes(VesselDatabase &db, int mainGroup, int subGroup)
{
    RegenerateCodes(db.mainGroup(mainGroup).subGroup(subGroup), mainGroup, subGroup);
}

} // namespace kbz
