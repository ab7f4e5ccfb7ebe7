#pragma once
// The in-memory model of one vessel's maintenance database: a strict tree of
// main groups, sub-groups and items. Field names and widths follow the
// database file. The counts are kept beside the arrays because the file and
// the screens speak in them; every producer keeps each count equal to the
// size of its array (the loader, the edit operations, the restore).
//
// Arrays are 1-based in every screen and message; the accessors below take
// 1-based positions, the vectors are the storage.

#include "model/Dates.h"
#include "model/FixedText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kbz {

// Limits of the code scheme and of the program.
constexpr int kMaxMainGroups = 26; // one letter each, A to Z
constexpr int kMaxSubGroups = 99;  // two digits
constexpr int kMaxItemsPerSub = 250;
constexpr int kMaxTotalItems = 32767; // the width of TotalItems

// 16-bit booleans of the file: -1 true, 0 false; any non-zero reads as true.
constexpr std::int16_t kTrue = -1;
constexpr std::int16_t kFalse = 0;
inline bool IsTrue(std::int16_t b)
{
    return b != 0;
}
inline std::int16_t ToBool16(bool b)
{
    return b ? kTrue : kFalse;
}

// 1 January 1990, the dates a new item starts with.
inline Date NewItemDate()
{
    return DateSerial(1990, 1, 1);
}

struct MaintenanceItem {
    FixedText<9> MCode;
    FixedText<6> SurveyCode;
    FixedText<60> Description;
    FixedText<60> Remarks;
    Date LastMaintenance = 0.0;
    std::int16_t Surveyable = kFalse;
    std::int16_t DeckDept = kFalse; // true: Deck department, false: Engine
    Date LastSurvey = 0.0;
    std::uint8_t SurveyInterval = 0; // months
    std::uint8_t MaintInterval = 0;  // months
    std::uint8_t PostponeMonths = 0; // months
    std::uint8_t StatusFlag = 0;     // a status code; above 3 means postponed

    friend bool operator==(const MaintenanceItem &, const MaintenanceItem &) = default;
};

// Whether the item's stored status says its maintenance is postponed.
bool IsPostponed(const MaintenanceItem &item);

struct SubGroup {
    FixedText<60> Name;
    std::uint8_t ItemCount = 0;
    std::vector<MaintenanceItem> Items; // Items[k-1] is item k

    MaintenanceItem &item(int k) { return Items.at(static_cast<std::size_t>(k - 1)); }
    const MaintenanceItem &item(int k) const { return Items.at(static_cast<std::size_t>(k - 1)); }

    friend bool operator==(const SubGroup &, const SubGroup &) = default;
};

struct MainGroup {
    FixedText<60> Name;
    std::uint8_t SubGroupCount = 0;
    std::vector<SubGroup> SubGroups; // SubGroups[j-1] is sub-group j

    SubGroup &subGroup(int j) { return SubGroups.at(static_cast<std::size_t>(j - 1)); }
    const SubGroup &subGroup(int j) const { return SubGroups.at(static_cast<std::size_t>(j - 1)); }

    friend bool operator==(const MainGroup &, const MainGroup &) = default;
};

struct VesselDatabase {
    FixedText<50> ProjectName;
    FixedText<10> Password;
    std::int16_t TotalItems = 0; // as stored; recounted only by the save
    std::uint8_t MainGroupCount = 0;
    std::vector<MainGroup> MainGroups; // MainGroups[i-1] is main group i

    MainGroup &mainGroup(int i) { return MainGroups.at(static_cast<std::size_t>(i - 1)); }
    const MainGroup &mainGroup(int i) const { return MainGroups.at(static_cast<std::size_t>(i - 1)); }

    friend bool operator==(const VesselDatabase &, const VesselDatabase &) = default;
};

// The real number of items: the sum of every sub-group's ItemCount.
int CountItems(const VesselDatabase &db);

// True when every count equals the size of its array.
bool CountsMatchArrays(const VesselDatabase &db);

// Whether one more item fits under the 32,767 that TotalItems can hold.
// Judged on the real number of items, so a stale stored total cannot let the
// database overflow.
bool CanAddItem(const VesselDatabase &db);

// Visits every item in display order with its 1-based position.
template <typename Db, typename F> void ForEachItem(Db &db, F &&f)
{
    int i = 0;
    for (auto &mg : db.MainGroups) {
        ++i;
        int j = 0;
        for (auto &sg : mg.SubGroups) {
            ++j;
            int k = 0;
            for (auto &item : sg.Items)
                f(item, i, j, ++k);
        }
    }
}

} // namespace kbz
