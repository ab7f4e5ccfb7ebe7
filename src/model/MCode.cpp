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
    std::snprintf(buf, sizeof buf, "%s%c%02d-%03d", deck ? "D-" : "E-", MainGroupLetter(mainGroup), subGroup % 100,
                  item % 1000);
    return buf;
}

namespace {

void RegenerateSub(SubGroup &sg, int i, int j)
{
    int k = 0;
    for (auto &item : sg.Items)
        item.MCode = MakeMCode(IsTrue(item.DeckDept), i, j, ++k);
}

void RegenerateMain(MainGroup &mg, int i)
{
    int j = 0;
    for (auto &sg : mg.SubGroups)
        RegenerateSub(sg, i, ++j);
}

} // namespace

void RegenerateCodes(VesselDatabase &db)
{
    int i = 0;
    for (auto &mg : db.MainGroups)
        RegenerateMain(mg, ++i);
}

void RegenerateCodes(VesselDatabase &db, int mainGroup)
{
    RegenerateMain(db.mainGroup(mainGroup), mainGroup);
}

void RegenerateCodes(VesselDatabase &db, int mainGroup, int subGroup)
{
    RegenerateSub(db.mainGroup(mainGroup).subGroup(subGroup), mainGroup, subGroup);
}

} // namespace kbz
