#pragma once
// Small builders for test and benchmark databases.

#include "model/MCode.h"
#include "model/VesselDatabase.h"
#include "store/DatabaseFile.h"

#include <string>

namespace kbz::test {

inline MaintenanceItem MakeItem(std::string description, bool deck = false, int maintInterval = 6,
                                Date lastMaintenance = DateSerial(1998, 1, 15))
{
    MaintenanceItem item;
    item.Description = description;
    item.DeckDept = ToBool16(deck);
    item.MaintInterval = static_cast<std::uint8_t>(maintInterval);
    item.LastMaintenance = lastMaintenance;
    item.LastSurvey = NewItemDate();
    return item;
}

inline SubGroup MakeSub(std::string name, std::vector<MaintenanceItem> items = {})
{
    SubGroup sg;
    sg.Name = name;
    sg.Items = std::move(items);
    sg.ItemCount = static_cast<std::uint8_t>(sg.Items.size());
    return sg;
}

inline MainGroup MakeMain(std::string name, std::vector<SubGroup> subs)
{
    MainGroup mg;
    mg.Name = name;
    mg.SubGroups = std::move(subs);
    mg.SubGroupCount = static_cast<std::uint8_t>(mg.SubGroups.size());
    return mg;
}

// Counts set from the arrays, TotalItems recounted, codes regenerated.
inline VesselDatabase MakeDb(std::string project, std::vector<MainGroup> mains, std::string password = "")
{
    VesselDatabase db;
    db.ProjectName = project;
    db.Password = password;
    db.MainGroups = std::move(mains);
    db.MainGroupCount = static_cast<std::uint8_t>(db.MainGroups.size());
    db.TotalItems = static_cast<std::int16_t>(CountItems(db));
    RegenerateCodes(db);
    return db;
}

// A database of one sub-group of `items` items, "ITEM 1" on, with the
// password "pw".
inline VesselDatabase MakeItemsDb(const std::string &project, int items)
{
    std::vector<MaintenanceItem> list;
    for (int i = 1; i <= items; ++i)
        list.push_back(MakeItem("ITEM " + std::to_string(i)));
    return MakeDb(project, {MakeMain("ENGINE ROOM", {MakeSub("MAIN ENGINE", list)})}, "pw");
}

// The bytes of the database's file, without touching the caller's copy.
inline std::string Bytes(VesselDatabase db)
{
    return SerializeDatabase(db);
}

// A database of `items` items spread over full groups: 250 items a
// sub-group, 99 sub-groups a main group. Dates vary so that every status
// arises.
inline VesselDatabase MakeLargeDb(int items = kMaxTotalItems)
{
    std::vector<MainGroup> mains;
    int made = 0;
    for (int i = 1; made < items && i <= kMaxMainGroups; ++i) {
        std::vector<SubGroup> subs;
        for (int j = 1; made < items && j <= kMaxSubGroups; ++j) {
            std::vector<MaintenanceItem> list;
            for (int k = 1; made < items && k <= kMaxItemsPerSub; ++k, ++made) {
                auto item = MakeItem("ITEM " + std::to_string(made + 1) + " PUMP", made % 3 == 0, 1 + made % 24,
                                     DateSerial(1996 + made % 5, 1 + made % 12, 1 + made % 28));
                item.Surveyable = ToBool16(made % 4 == 0);
                item.SurveyInterval = 12;
                item.SurveyCode = "SC" + std::to_string(made % 1000);
                item.LastSurvey = DateSerial(1995 + made % 5, 1 + made % 12, 1 + made % 28);
                item.StatusFlag = made % 7 == 0 ? 4 : 0;
                item.PostponeMonths = made % 7 == 0 ? 2 : 0;
                list.push_back(item);
            }
            subs.push_back(MakeSub("SUB GROUP " + std::to_string(j), std::move(list)));
        }
        mains.push_back(MakeMain("MAIN GROUP " + std::to_string(i), std::move(subs)));
    }
    return MakeDb("LARGE TEST VESSEL", std::move(mains), "secret");
}

} // namespace kbz::test
