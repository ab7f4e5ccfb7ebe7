/*
 * Builds, edits and commits the edit screen's working copy of a vessel database. MakeWorkingCopy
 * copies the loaded groups and records each item's origin serial and hour interval in tables that
 * mirror the group and item layout. Every structural change first runs its Check, then updates
 * only the side tables that matched the copy's shape beforehand, then the groups themselves. It
 * then resyncs the byte counts and regenerates the codes of the scope it touched.
 * CommitWorkingCopy copies the result back; the hours variant first runs HoursAfterCommit, which
 * maps each loaded position to its new one so item hour data and counters follow their items and
 * groups. The rest holds the refusal and confirmation texts and the parsing rules of the interval
 * boxes.
 */
#include "edit/WorkingCopy.h"

#include "model/MCode.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <stdexcept>
#include <utility>

namespace kbz {

namespace {

// Counts are bytes; every change sets them from the arrays so the two can
// never drift apart.
void SyncCount(WorkingCopy &wc)
{
    // The narrowing cast keeps the size only because the insert checks hold each level at
    // kMaxMainGroups, kMaxSubGroups or kMaxItemsPerSub; a vector grown past 255 by other means
    // would wrap here.
    wc.MainGroupCount = static_cast<std::uint8_t>(wc.MainGroups.size());
}
void SyncCount(MainGroup &mg)
{
    mg.SubGroupCount = static_cast<std::uint8_t>(mg.SubGroups.size());
}
void SyncCount(SubGroup &sg)
{
    sg.ItemCount = static_cast<std::uint8_t>(sg.Items.size());
}

// TotalItems is carried as loaded, so a damaged file may already hold it at
// an end of its range; stepping past the end must not wrap it to the other
// sign (the save recounts it anyway).
void StepTotalItems(WorkingCopy &wc, int step)
{
    // Clamped in int before narrowing: a carried 32767 plus one stays 32767 instead of becoming
    // -32768, and -32768 minus one stays -32768.
    const int next =
        std::clamp(static_cast<int>(wc.TotalItems) + step, static_cast<int>(std::numeric_limits<std::int16_t>::min()),
                   static_cast<int>(std::numeric_limits<std::int16_t>::max()));
    wc.TotalItems = static_cast<std::int16_t>(next);
}

// Positions 1 to size+1 are valid, and size+1 means append: with 3 entries, position 4 gives index
// 3 (the end), while 0 or 5 throws before anything is changed.
template <typename T> std::size_t InsertIndex(const std::vector<T> &v, int position)
{
    if (position < 1 || static_cast<std::size_t>(position) > v.size() + 1)
        throw std::out_of_range("insert position");
    return static_cast<std::size_t>(position - 1);
}

// The one empty sub-group keeps the rule that every main group has at least one, which
// CheckDeleteSubGroup also enforces; codes are left for the RegenerateCodes call that follows the
// insert.
MainGroup NewMainGroup()
{
    SubGroup sg;
    sg.Name = "Sub group";
    MainGroup mg;
    mg.Name = "Main group";
    mg.SubGroups.push_back(std::move(sg));
    SyncCount(mg);
    return mg;
}

SubGroup NewSubGroup()
{
    SubGroup sg;
    sg.Name = "Sub group";
    return sg;
}

// Which of the tables kept beside the groups and items a change keeps in
// step: each only when it has the copy's shape, as found before the change.
struct Tables {
    bool origins = false;
    bool hours = false;
};
// Read before any vector changes, so a table is updated only if it already matched; a table
// already out of shape is left alone and stays unfollowed.
Tables TablesOf(const WorkingCopy &wc)
{
    return {wc.followsOrigins(), wc.followsHours()};
}

// Compares sizes at all three levels; with no main groups an empty table counts as shaped.
template <typename T> bool ItemShaped(const WorkingCopy &wc, const std::vector<std::vector<std::vector<T>>> &table)
{
    if (table.size() != wc.MainGroups.size())
        return false;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].size() != wc.MainGroups[i].SubGroups.size())
            return false;
        for (std::size_t j = 0; j < table[i].size(); ++j)
            if (table[i][j].size() != wc.MainGroups[i].SubGroups[j].Items.size())
                return false;
    }
    return true;
}

template <typename T> void InsertAt(std::vector<T> &v, std::size_t at, T value)
{
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), std::move(value));
}

// Takes a 1-based position unchecked; each caller has already reached that position through an
// at()-based accessor or an explicit range test, which throws first.
template <typename T> void EraseAt(std::vector<T> &v, int position)
{
    v.erase(v.begin() + (position - 1));
}

// 1-based access through vector::at, so a bad position throws std::out_of_range.
template <typename T> T &At(std::vector<T> &v, int position)
{
    return v.at(static_cast<std::size_t>(position - 1));
}

} // namespace

// Needs all three tables: Origins at item level, one MainGroupOrigins entry per main group, and
// one SubGroupOrigins entry per sub-group of each main group.
bool WorkingCopy::followsOrigins() const
{
    if (!ItemShaped(*this, Origins) || MainGroupOrigins.size() != MainGroups.size() ||
        SubGroupOrigins.size() != MainGroups.size())
        return false;
    for (std::size_t i = 0; i < MainGroups.size(); ++i)
        if (SubGroupOrigins[i].size() != MainGroups[i].SubGroups.size())
            return false;
    return true;
}

bool WorkingCopy::followsHours() const
{
    return ItemShaped(*this, HourIntervals);
}

// Each index is range-tested before use, so a place outside the table, or a table of another
// shape, gives 0 instead of throwing.
int WorkingCopy::hourInterval(int mainGroup, int subGroup, int item) const
{
    const auto m = static_cast<std::size_t>(mainGroup - 1), s = static_cast<std::size_t>(subGroup - 1),
               i = static_cast<std::size_t>(item - 1);
    if (mainGroup < 1 || m >= HourIntervals.size() || subGroup < 1 || s >= HourIntervals[m].size() || item < 1 ||
        i >= HourIntervals[m][s].size())
        return 0;
    return HourIntervals[m][s][i];
}

namespace {

// The hour intervals of a copy with the copy's shape: a copy without the
// table has every item by the calendar.
std::vector<std::vector<std::vector<int>>> IntervalsOf(const WorkingCopy &wc)
{
    // Without a shaped table, an all-zero table of the copy's shape stands in, so a copy with no
    // table compares equal to one whose intervals are all 0.
    if (wc.followsHours())
        return wc.HourIntervals;
    std::vector<std::vector<std::vector<int>>> none;
    for (const auto &mg : wc.MainGroups) {
        auto &main = none.emplace_back();
        for (const auto &sg : mg.SubGroups)
            main.emplace_back(sg.Items.size(), 0);
    }
    return none;
}

} // namespace

// Origins and the group origins are left out, so two copies with equal content compare equal
// however their items were reached.
bool operator==(const WorkingCopy &a, const WorkingCopy &b)
{
    return a.MainGroups == b.MainGroups && a.MainGroupCount == b.MainGroupCount && a.TotalItems == b.TotalItems &&
           a.ProjectName == b.ProjectName && IntervalsOf(a) == IntervalsOf(b);
}

WorkingCopy MakeWorkingCopy(const VesselDatabase &db)
{
    return MakeWorkingCopy(db, VesselHours{});
}

WorkingCopy MakeWorkingCopy(const VesselDatabase &db, const VesselHours &hours)
{
    WorkingCopy wc;
    wc.MainGroups = db.MainGroups;
    wc.MainGroupCount = db.MainGroupCount;
    wc.TotalItems = db.TotalItems;
    wc.ProjectName = db.ProjectName;
    // Serials count items from 0 over all groups in file order, the same order HoursAfterCommit
    // rebuilds in loaded: sub-groups of sizes 2 and 1 in main 1, then 3 in main 2, give 0,1,2 then
    // 3,4,5.
    int serial = 0;
    for (std::size_t i = 0; i < db.MainGroups.size(); ++i) {
        const auto &mg = db.MainGroups[i];
        auto &main = wc.Origins.emplace_back();
        auto &mainHours = wc.HourIntervals.emplace_back();
        // At load each group's origin is its own 1-based place; later inserts add kNewGroup beside
        // them.
        wc.MainGroupOrigins.push_back(static_cast<int>(i + 1));
        auto &subOrigins = wc.SubGroupOrigins.emplace_back();
        for (std::size_t j = 0; j < mg.SubGroups.size(); ++j) {
            const auto &sg = mg.SubGroups[j];
            auto &sub = main.emplace_back();
            auto &subHours = mainHours.emplace_back();
            subOrigins.push_back(static_cast<int>(j + 1));
            for (std::size_t k = 0; k < sg.Items.size(); ++k) {
                sub.push_back(serial++);
                subHours.push_back(
                    hours.intervalHoursAt({static_cast<int>(i + 1), static_cast<int>(j + 1), static_cast<int>(k + 1)}));
            }
        }
    }
    return wc;
}

void CommitWorkingCopy(const WorkingCopy &wc, VesselDatabase &db)
{
    db.MainGroupCount = wc.MainGroupCount;
    // The database's vector is sized by the copy's count, then groups are copied up to the smaller
    // of the count and the vector size; fields of db not assigned here keep their values.
    db.MainGroups.resize(wc.MainGroupCount);
    std::copy_n(wc.MainGroups.begin(), std::min<std::size_t>(wc.MainGroupCount, wc.MainGroups.size()),
                db.MainGroups.begin());
    db.TotalItems = wc.TotalItems;
    db.ProjectName = wc.ProjectName;
}

void CommitWorkingCopy(const WorkingCopy &wc, VesselDatabase &db, VesselHours &hours)
{
    // The hours are moved by the places of the database as it was loaded,
    // so before the database takes the copy.
    hours = HoursAfterCommit(db, hours, wc);
    CommitWorkingCopy(wc, db);
}

VesselHours HoursAfterCommit(const VesselDatabase &before, const VesselHours &hours, const WorkingCopy &wc)
{
    // Without origins there is no way to tell where an item went, so hours and counters are
    // returned unchanged.
    if (!wc.followsOrigins())
        return hours;
    // Turns an Origins serial back into the item's loaded place: loaded[serial] is the place that
    // serial had in before.
    std::vector<ItemPos> loaded; // by the count Origins uses
    for (std::size_t i = 0; i < before.MainGroups.size(); ++i)
        for (std::size_t j = 0; j < before.MainGroups[i].SubGroups.size(); ++j)
            for (std::size_t k = 0; k < before.MainGroups[i].SubGroups[j].Items.size(); ++k)
                loaded.push_back({static_cast<int>(i + 1), static_cast<int>(j + 1), static_cast<int>(k + 1)});

    VesselHours out;
    out.counters = hours.counters;
    out.nextCounter = hours.nextCounter;
    std::map<int, int> mains;                                // loaded main group -> its place now
    std::map<std::pair<int, int>, std::pair<int, int>> subs; // loaded (main, sub) -> now
    std::map<ItemPos, ItemPos> items;                        // loaded item -> now
    // Built from the copy's side, so a loaded item or group with no entry here was removed; its
    // hour data are not carried into out and counters on it lose their place.
    for (std::size_t i = 0; i < wc.MainGroups.size(); ++i) {
        const int m = static_cast<int>(i + 1);
        const int mainOrigin = wc.MainGroupOrigins[i];
        // New groups get no entry, so no loaded counter can be mapped onto them.
        if (mainOrigin != WorkingCopy::kNewGroup)
            mains.emplace(mainOrigin, m);
        for (std::size_t j = 0; j < wc.MainGroups[i].SubGroups.size(); ++j) {
            const int s = static_cast<int>(j + 1);
            const int subOrigin = wc.SubGroupOrigins[i][j];
            // A sub-group is mapped only when it and its main group both come from the load, since
            // its origin counts within the loaded main group.
            if (mainOrigin != WorkingCopy::kNewGroup && subOrigin != WorkingCopy::kNewGroup)
                subs.emplace(std::pair(mainOrigin, subOrigin), std::pair(m, s));
            for (std::size_t k = 0; k < wc.Origins[i][j].size(); ++k) {
                const ItemPos now{m, s, static_cast<int>(k + 1)};
                const int interval = wc.hourInterval(now.mainGroup, now.subGroup, now.item);
                const int origin = wc.Origins[i][j][k];
                // An added item (kNewItem) or a serial outside the loaded range starts with no
                // hour data; only a nonzero interval is recorded.
                if (origin < 0 || static_cast<std::size_t>(origin) >= loaded.size()) {
                    if (interval > 0)
                        out.items[now].intervalHours = interval;
                    continue;
                }
                const ItemPos was = loaded[static_cast<std::size_t>(origin)];
                items.emplace(was, now);
                const ItemHours *kept = hours.itemAt(was);
                // With the interval unchanged, the item's data move across as they were, or stay
                // absent if it had none.
                if (interval == hours.intervalHoursAt(was)) {
                    if (kept)
                        out.items[now] = *kept;
                    continue;
                }
                // With a changed interval, the kept data, or empty data, take the copy's interval;
                // the rest of the data are kept.
                ItemHours h = kept ? *kept : ItemHours{};
                h.intervalHours = interval;
                // As the journal keeps it: an item left with nothing of the
                // hours has no entry.
                if (h.intervalHours != 0 || h.hoursAtJob || h.postponeHours != 0.0)
                    out.items[now] = h;
            }
        }
    }

    // Each attached counter is looked up at its own level: an item place when item is set, a
    // sub-group when only sub is set, else a main group. An insert at sub position 3 of main 2
    // turns a counter at {2,3,0} into {2,4,0}; a place not found becomes a default CounterPlace.
    for (Counter &c : out.counters) {
        CounterPlace &p = c.place;
        if (!p.attached())
            continue;
        if (p.item != 0) {
            const auto it = items.find({p.mainGroup, p.subGroup, p.item});
            p = it == items.end() ? CounterPlace{}
                                  : CounterPlace{it->second.mainGroup, it->second.subGroup, it->second.item};
        } else if (p.subGroup != 0) {
            const auto it = subs.find({p.mainGroup, p.subGroup});
            p = it == subs.end() ? CounterPlace{} : CounterPlace{it->second.first, it->second.second, 0};
        } else {
            const auto it = mains.find(p.mainGroup);
            p = it == mains.end() ? CounterPlace{} : CounterPlace{it->second, 0, 0};
        }
    }
    return out;
}

// Every code of the copy, needed when main groups are inserted or deleted, since the groups after
// them change place.
void RegenerateCodes(WorkingCopy &wc)
{
    RegenerateCodes(wc.MainGroups);
}

// Only one main group, for sub-group changes, which shift the places of the sub-groups after them
// within it.
void RegenerateCodes(WorkingCopy &wc, int mainGroup)
{
    RegenerateCodes(wc.mainGroup(mainGroup), mainGroup);
}

void RegenerateCodes(WorkingCopy &wc, int mainGroup, int subGroup)
{
    RegenerateCodes(wc.mainGroup(mainGroup).subGroup(subGroup), mainGroup, subGroup);
}

// Sums the ItemCount bytes that SyncCount keeps equal to the vectors, not the carried TotalItems,
// so a damaged TotalItems cannot block or allow an add.
int CountItems(const WorkingCopy &wc)
{
    int total = 0;
    for (const auto &mg : wc.MainGroups)
        for (const auto &sg : mg.SubGroups)
            total += sg.ItemCount;
    return total;
}

bool CanAddItem(const WorkingCopy &wc)
{
    return CountItems(wc) < kMaxTotalItems;
}

// The "\r\r" pairs are the message box's blank lines; a value outside the enum falls through to
// the empty message.
Message RefusalMessage(EditOutcome outcome)
{
    switch (outcome) {
    case EditOutcome::Done:
        return {};
    case EditOutcome::TooManyMainGroups:
        return {"Number of Main-groups cannot exceed 26", "Limit error", MessageIcon::Information};
    case EditOutcome::OnlyMainGroup:
        return {"Database must have at least one main-group", "Delete Error", MessageIcon::Warning};
    case EditOutcome::MainGroupHasItems:
        return {"One or more items were found in sub-group(s).\r\r"
                "A main group can be deleted only if all the sub-groups are empty",
                "Delete Error", MessageIcon::Warning};
    case EditOutcome::TooManySubGroups:
        return {"Number of Sub-groups in a main group cannot exceed 99", "Limit error", MessageIcon::Information};
    case EditOutcome::SubGroupNotEmpty:
        return {"Sub-group not empty !\r\rTo delete a sub-group, you must remove all items from it.", "Delete Error",
                MessageIcon::Warning};
    case EditOutcome::OnlySubGroup:
        return {"A main-group must have at least one sub-group.\r\rCannot remove this sub-group.", "Delete Error",
                MessageIcon::Warning};
    case EditOutcome::TooManyItemsInSubGroup:
        return {"Number of items in a subgroup cannot exceed 250", "Error", MessageIcon::Warning};
    case EditOutcome::DatabaseFull:
        return {"Number of items in the database cannot exceed 32767", "Limit error", MessageIcon::Information};
    case EditOutcome::DescriptionMissing:
        return {"Item name / description not supplied", "Error", MessageIcon::Warning};
    case EditOutcome::MaintIntervalOutOfRange:
        return {"Maintenance interval must be from 1 to 255 months", "Error", MessageIcon::Warning};
    case EditOutcome::SurveyIntervalOutOfRange:
        return {"Survey interval must be from 1 to 255 months", "Error", MessageIcon::Warning};
    case EditOutcome::HourIntervalOutOfRange:
        return {"Hour interval must be from 1 to 99999 hours", "Error", MessageIcon::Warning};
    }
    return {};
}

// mainGroup throws on a bad position; the name is shown trimmed of its padding.
Message DeleteMainGroupQuestion(const WorkingCopy &wc, int mainGroup)
{
    return {"Are you absolutely sure you want to delete main group '" + wc.mainGroup(mainGroup).Name.trimmed() + "' ?",
            "Confirm Delete", MessageIcon::Question};
}

Message DeleteSubGroupQuestion(const WorkingCopy &wc, int mainGroup, int subGroup)
{
    return {"Are you sure you want to delete '" + wc.mainGroup(mainGroup).subGroup(subGroup).Name.trimmed() + "' ?",
            "Confirm Delete", MessageIcon::Question};
}

Message RemoveItemQuestion()
{
    return {"Are you sure you want to remove this item?", "Confirm", MessageIcon::Question};
}

Message UpdateDatabaseQuestion()
{
    return {"Warning : Changes updated cannot be undone.\rUpdate database with all changes made ?", "Confirm",
            MessageIcon::Question};
}

Message DiscardChangesQuestion()
{
    return {"Loose all changes made ?", "Confirm cancel", MessageIcon::Question};
}

// ---- Main groups ----

EditOutcome CheckNewMainGroup(const WorkingCopy &wc)
{
    // Counted from the vector, not the MainGroupCount byte.
    if (wc.MainGroups.size() >= static_cast<std::size_t>(kMaxMainGroups))
        return EditOutcome::TooManyMainGroups;
    return EditOutcome::Done;
}

EditResult InsertMainGroup(WorkingCopy &wc, int position)
{
    // A refusal returns before anything is touched: the copy is unchanged and selection is 0.
    if (const auto refused = CheckNewMainGroup(wc); refused != EditOutcome::Done)
        return {refused, 0};
    // The position is checked before any table is touched, so a bad position throws with the copy
    // still consistent.
    const auto at = InsertIndex(wc.MainGroups, position);
    const Tables tables = TablesOf(wc);
    if (tables.origins) {
        // Mirrors NewMainGroup: one empty sub-group, with the new main group and its sub-group
        // both marked kNewGroup.
        InsertAt(wc.Origins, at, std::vector<std::vector<int>>(1));
        InsertAt(wc.MainGroupOrigins, at, int{WorkingCopy::kNewGroup});
        InsertAt(wc.SubGroupOrigins, at, std::vector<int>{WorkingCopy::kNewGroup});
    }
    if (tables.hours)
        InsertAt(wc.HourIntervals, at, std::vector<std::vector<int>>(1));
    wc.MainGroups.insert(wc.MainGroups.begin() + static_cast<std::ptrdiff_t>(at), NewMainGroup());
    SyncCount(wc);
    RegenerateCodes(wc);
    return {EditOutcome::Done, position};
}

EditResult AppendMainGroup(WorkingCopy &wc)
{
    return InsertMainGroup(wc, static_cast<int>(wc.MainGroups.size()) + 1);
}

EditOutcome CheckDeleteMainGroup(const WorkingCopy &wc, int mainGroup)
{
    // Fetched first so a bad position throws before the counts are judged; being the only main
    // group is refused before having items.
    const auto &mg = wc.mainGroup(mainGroup);
    if (wc.MainGroups.size() <= 1)
        return EditOutcome::OnlyMainGroup;
    for (const auto &sg : mg.SubGroups)
        if (!sg.Items.empty())
            return EditOutcome::MainGroupHasItems;
    return EditOutcome::Done;
}

EditResult DeleteMainGroup(WorkingCopy &wc, int mainGroup)
{
    if (const auto refused = CheckDeleteMainGroup(wc, mainGroup); refused != EditOutcome::Done)
        return {refused, 0};
    const Tables tables = TablesOf(wc);
    if (tables.origins) {
        EraseAt(wc.Origins, mainGroup);
        EraseAt(wc.MainGroupOrigins, mainGroup);
        EraseAt(wc.SubGroupOrigins, mainGroup);
    }
    if (tables.hours)
        EraseAt(wc.HourIntervals, mainGroup);
    wc.MainGroups.erase(wc.MainGroups.begin() + (mainGroup - 1));
    SyncCount(wc);
    RegenerateCodes(wc);
    // Deleting group 3 of 3 leaves 2 and selects 2; deleting group 2 of 3 selects 2, the former
    // group 3.
    return {EditOutcome::Done, std::min(mainGroup, static_cast<int>(wc.MainGroupCount))};
}

// ---- Sub-groups ----

EditOutcome CheckNewSubGroup(const WorkingCopy &wc, int mainGroup)
{
    if (wc.mainGroup(mainGroup).SubGroups.size() >= static_cast<std::size_t>(kMaxSubGroups))
        return EditOutcome::TooManySubGroups;
    return EditOutcome::Done;
}

EditResult InsertSubGroup(WorkingCopy &wc, int mainGroup, int position)
{
    if (const auto refused = CheckNewSubGroup(wc, mainGroup); refused != EditOutcome::Done)
        return {refused, 0};
    auto &mg = wc.mainGroup(mainGroup);
    const auto at = InsertIndex(mg.SubGroups, position);
    const Tables tables = TablesOf(wc);
    if (tables.origins) {
        // The new sub-group has no items, so its origin and hour lists start empty.
        InsertAt(At(wc.Origins, mainGroup), at, std::vector<int>());
        InsertAt(At(wc.SubGroupOrigins, mainGroup), at, int{WorkingCopy::kNewGroup});
    }
    if (tables.hours)
        InsertAt(At(wc.HourIntervals, mainGroup), at, std::vector<int>());
    mg.SubGroups.insert(mg.SubGroups.begin() + static_cast<std::ptrdiff_t>(at), NewSubGroup());
    SyncCount(mg);
    RegenerateCodes(wc, mainGroup);
    return {EditOutcome::Done, position};
}

EditResult AppendSubGroup(WorkingCopy &wc, int mainGroup)
{
    return InsertSubGroup(wc, mainGroup, static_cast<int>(wc.mainGroup(mainGroup).SubGroups.size()) + 1);
}

EditOutcome CheckDeleteSubGroup(const WorkingCopy &wc, int mainGroup, int subGroup)
{
    const auto &mg = wc.mainGroup(mainGroup);
    if (!mg.subGroup(subGroup).Items.empty())
        return EditOutcome::SubGroupNotEmpty;
    if (mg.SubGroups.size() <= 1)
        return EditOutcome::OnlySubGroup;
    return EditOutcome::Done;
}

EditResult DeleteSubGroup(WorkingCopy &wc, int mainGroup, int subGroup)
{
    // The check reaches the sub-group through the at()-based accessors, so a bad position throws
    // before EraseAt runs.
    if (const auto refused = CheckDeleteSubGroup(wc, mainGroup, subGroup); refused != EditOutcome::Done)
        return {refused, 0};
    const Tables tables = TablesOf(wc);
    if (tables.origins) {
        EraseAt(At(wc.Origins, mainGroup), subGroup);
        EraseAt(At(wc.SubGroupOrigins, mainGroup), subGroup);
    }
    if (tables.hours)
        EraseAt(At(wc.HourIntervals, mainGroup), subGroup);
    auto &mg = wc.mainGroup(mainGroup);
    mg.SubGroups.erase(mg.SubGroups.begin() + (subGroup - 1));
    SyncCount(mg);
    RegenerateCodes(wc, mainGroup);
    // Same selection rule as for main groups, within this main group.
    return {EditOutcome::Done, std::min(subGroup, static_cast<int>(mg.SubGroupCount))};
}

// ---- Items ----

EditOutcome CheckAddItem(const WorkingCopy &wc, int mainGroup, int subGroup)
{
    if (wc.mainGroup(mainGroup).subGroup(subGroup).Items.size() >= static_cast<std::size_t>(kMaxItemsPerSub))
        return EditOutcome::TooManyItemsInSubGroup;
    if (!CanAddItem(wc))
        return EditOutcome::DatabaseFull;
    return EditOutcome::Done;
}

EditOutcome CheckAddItemEntry(const AddItemEntry &entry)
{
    if (entry.Description.empty()) // as typed: a name of blanks passes, as it always has
        return EditOutcome::DescriptionMissing;
    // With hours only set, the maintenance box is never read, since the months are set to
    // kHoursOnlyMonths.
    if (!entry.HoursOnly && !ReadAddDialogInterval(entry.MaintInterval))
        return EditOutcome::MaintIntervalOutOfRange;
    // Blank reads as 0 (none), which is accepted unless hours only is set, since such an item has
    // nothing else to go by.
    const auto hours = ReadHourInterval(entry.HourInterval);
    if (!hours || (entry.HoursOnly && *hours == 0))
        return EditOutcome::HourIntervalOutOfRange;
    if (entry.Surveyable && !ReadAddDialogInterval(entry.SurveyInterval))
        return EditOutcome::SurveyIntervalOutOfRange;
    return EditOutcome::Done;
}

MaintenanceItem MakeNewItem(const AddItemEntry &entry)
{
    MaintenanceItem item;
    item.Description = TrimSpaces(entry.Description);
    item.DeckDept = ToBool16(entry.Deck);
    item.LastMaintenance = NewItemDate();
    item.LastSurvey = NewItemDate();
    item.SurveyCode = TrimSpaces(entry.SurveyCode);
    // The value_or(1) fallbacks apply only when the entry was not passed through CheckAddItemEntry
    // first.
    item.MaintInterval = entry.HoursOnly ? static_cast<std::uint8_t>(kHoursOnlyMonths)
                                         : ReadAddDialogInterval(entry.MaintInterval).value_or(1);
    // An item that is not surveyable has its box showing "0".
    item.SurveyInterval = entry.Surveyable ? ReadAddDialogInterval(entry.SurveyInterval).value_or(1) : 0;
    item.Surveyable = ToBool16(entry.Surveyable);
    item.StatusFlag = 0;
    item.PostponeMonths = 0;
    item.Remarks = "";
    return item;
}

EditResult AddItem(WorkingCopy &wc, int mainGroup, int subGroup, int currentItem, ItemPlacement placement,
                   const AddItemEntry &entry)
{
    if (const auto refused = CheckAddItem(wc, mainGroup, subGroup); refused != EditOutcome::Done)
        return {refused, 0};
    if (const auto refused = CheckAddItemEntry(entry); refused != EditOutcome::Done)
        return {refused, 0};
    auto &sg = wc.mainGroup(mainGroup).subGroup(subGroup);
    // Insert with an item selected takes its place: with 5 items and current item 2, the new item
    // becomes 2 and the old 2 becomes 3. Append, or no current item, gives position 6.
    const int position =
        (currentItem != 0 && placement == ItemPlacement::Insert) ? currentItem : static_cast<int>(sg.Items.size()) + 1;
    // A currentItem beyond size+1 throws here, before any table is changed.
    const auto at = InsertIndex(sg.Items, position);
    const Tables tables = TablesOf(wc);
    if (tables.origins)
        InsertAt(At(At(wc.Origins, mainGroup), subGroup), at, int{WorkingCopy::kNewItem});
    if (tables.hours)
        InsertAt(At(At(wc.HourIntervals, mainGroup), subGroup), at, ReadHourInterval(entry.HourInterval).value_or(0));
    sg.Items.insert(sg.Items.begin() + static_cast<std::ptrdiff_t>(at), MakeNewItem(entry));
    SyncCount(sg);
    StepTotalItems(wc, +1);
    RegenerateCodes(wc, mainGroup, subGroup);
    return {EditOutcome::Done, position};
}

EditResult RemoveItem(WorkingCopy &wc, int mainGroup, int subGroup, int item)
{
    auto &sg = wc.mainGroup(mainGroup).subGroup(subGroup);
    // Tested explicitly because EraseAt does not check and no accessor has been used on the item
    // yet.
    if (item < 1 || static_cast<std::size_t>(item) > sg.Items.size())
        throw std::out_of_range("item position");
    const Tables tables = TablesOf(wc);
    if (tables.origins)
        EraseAt(At(At(wc.Origins, mainGroup), subGroup), item);
    if (tables.hours)
        EraseAt(At(At(wc.HourIntervals, mainGroup), subGroup), item);
    sg.Items.erase(sg.Items.begin() + (item - 1));
    SyncCount(sg);
    StepTotalItems(wc, -1);
    RegenerateCodes(wc, mainGroup, subGroup);
    // Selects the first item of the sub-group, not the neighbour of the removed one.
    return {EditOutcome::Done, sg.Items.empty() ? 0 : 1};
}

void SetDepartment(WorkingCopy &wc, int mainGroup, int subGroup, int item, bool deck)
{
    auto &it = wc.mainGroup(mainGroup).subGroup(subGroup).item(item);
    it.DeckDept = ToBool16(deck);
    // Only the prefix: the rest of the code waits for the next regeneration
    // of the item's scope, as it always has.
    it.MCode.data()[0] = deck ? 'D' : 'E';
    // Only the two prefix characters of the stored code are rewritten.
    it.MCode.data()[1] = '-';
}

// ---- Running hours of an item ----

bool IsHoursOnly(const WorkingCopy &wc, int mainGroup, int subGroup, int item)
{
    // Both conditions are needed: 255 months alone is an ordinary calendar item until an hour
    // interval is set.
    return wc.hourInterval(mainGroup, subGroup, item) > 0 &&
           wc.mainGroup(mainGroup).subGroup(subGroup).item(item).MaintInterval == kHoursOnlyMonths;
}

void SetHourInterval(WorkingCopy &wc, int mainGroup, int subGroup, int item, int hours)
{
    // Checked before any change, so a bad value throws with the copy untouched.
    if (hours < 0 || hours > kMaxIntervalHours)
        throw std::out_of_range("hour interval");
    auto &it = wc.mainGroup(mainGroup).subGroup(subGroup).item(item);
    // A table out of shape is replaced by an all-zero one of the copy's shape, so the write below
    // has a place; any values the old table held are dropped.
    if (!wc.followsHours())
        wc.HourIntervals = IntervalsOf(wc);
    // Tested before the interval is written: once it is 0, IsHoursOnly is false and the 255 months
    // would stay.
    if (hours == 0 && IsHoursOnly(wc, mainGroup, subGroup, item))
        it.MaintInterval = kMonthsAfterHoursOnly;
    At(At(At(wc.HourIntervals, mainGroup), subGroup), item) = hours;
}

bool SetHoursOnly(WorkingCopy &wc, int mainGroup, int subGroup, int item, bool hoursOnly)
{
    auto &it = wc.mainGroup(mainGroup).subGroup(subGroup).item(item);
    // Turning on is refused without an hour interval, or the item would go by neither hours nor a
    // real month count.
    if (hoursOnly) {
        if (wc.hourInterval(mainGroup, subGroup, item) == 0)
            return false;
        it.MaintInterval = kHoursOnlyMonths;
    } else if (IsHoursOnly(wc, mainGroup, subGroup, item)) {
        it.MaintInterval = kMonthsAfterHoursOnly;
    }
    return true;
}

// ---- Entry rules ----

std::string DefaultMainGroupName(int mainGroup)
{
    return std::string("Main group ") + MainGroupLetter(mainGroup);
}

std::string DefaultSubGroupName(int subGroup)
{
    return "Sub group " + std::to_string(subGroup);
}

std::string DefaultItemDescription(int item)
{
    return "Item No. " + std::to_string(item);
}

long long LeadingRoundedNumber(std::string_view text)
{
    // A box holds a few characters; the bound only keeps pasted digits from
    // overflowing the conversion.
    constexpr double kBound = 1e15;
    // Clamped to plus or minus 1e15 so the cast to long long cannot overflow, then rounded half to
    // even: "12.5" gives 12 and "13.5" gives 14.
    return static_cast<long long>(RoundHalfEven(std::clamp(LeadingNumber(text), -kBound, kBound)));
}

IntervalEntry IntervalOnFocusOut(std::string_view text)
{
    // The clamp keeps the value far from LLONG_MIN, so llabs cannot overflow. "-3" gives 3, while
    // "0" or "abc" gives 1 and shows "1".
    long long v = std::llabs(LeadingRoundedNumber(text));
    if (v == 0)
        v = 1;
    v = std::min<long long>(v, std::numeric_limits<int>::max());
    return {static_cast<int>(v), std::to_string(v)};
}

std::optional<std::uint8_t> ReadAddDialogInterval(std::string_view text)
{
    // Rounded before the range test: "255.4" gives 255 and passes, while "255.5" rounds to 256 and
    // "0.5" rounds to 0, and both are refused.
    const long long v = LeadingRoundedNumber(text);
    if (v < 1 || v > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(v);
}

std::optional<int> ReadHourInterval(std::string_view text)
{
    // An empty or all-blank box means no interval, read as 0.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return 0;
    // Only spaces are trimmed, from both ends: "  42 " becomes "42".
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // More digits than the largest interval has can only be too large.
    if (text.size() > 6 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // At most six digits, so stoi cannot overflow; "000000" reads as 0 and is refused below.
    const int hours = std::stoi(std::string(text));
    if (hours < 1 || hours > kMaxIntervalHours)
        return std::nullopt;
    return hours;
}

HourIntervalEntry HourIntervalOnFocusOut(std::string_view text)
{
    // A refusal and a blank box both become 0, so "0" and "abc" both leave the box empty.
    const int hours = ReadHourInterval(text).value_or(0);
    return {hours, hours > 0 ? std::to_string(hours) : std::string()};
}

} // namespace kbz
