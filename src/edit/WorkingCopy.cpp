#include "edit/WorkingCopy.h"

#include "model/MCode.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace kbz {

namespace {

// Counts are bytes; every change sets them from the arrays so the two can
// never drift apart.
void SyncCount(WorkingCopy &wc)
{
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
    const int next =
        std::clamp(static_cast<int>(wc.TotalItems) + step, static_cast<int>(std::numeric_limits<std::int16_t>::min()),
                   static_cast<int>(std::numeric_limits<std::int16_t>::max()));
    wc.TotalItems = static_cast<std::int16_t>(next);
}

template <typename T> std::size_t InsertIndex(const std::vector<T> &v, int position)
{
    if (position < 1 || static_cast<std::size_t>(position) > v.size() + 1)
        throw std::out_of_range("insert position");
    return static_cast<std::size_t>(position - 1);
}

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

// The Origins of one level, when the copy follows them: the main groups'
// list, a main group's sub-groups, a sub-group's items.
std::vector<std::vector<std::vector<int>>> *OriginsOf(WorkingCopy &wc)
{
    return wc.followsOrigins() ? &wc.Origins : nullptr;
}
std::vector<std::vector<int>> *OriginsOf(WorkingCopy &wc, int mainGroup)
{
    auto *all = OriginsOf(wc);
    return all ? &all->at(static_cast<std::size_t>(mainGroup - 1)) : nullptr;
}
std::vector<int> *OriginsOf(WorkingCopy &wc, int mainGroup, int subGroup)
{
    auto *main = OriginsOf(wc, mainGroup);
    return main ? &main->at(static_cast<std::size_t>(subGroup - 1)) : nullptr;
}

} // namespace

bool WorkingCopy::followsOrigins() const
{
    if (Origins.size() != MainGroups.size())
        return false;
    for (std::size_t i = 0; i < MainGroups.size(); ++i) {
        if (Origins[i].size() != MainGroups[i].SubGroups.size())
            return false;
        for (std::size_t j = 0; j < Origins[i].size(); ++j)
            if (Origins[i][j].size() != MainGroups[i].SubGroups[j].Items.size())
                return false;
    }
    return true;
}

WorkingCopy MakeWorkingCopy(const VesselDatabase &db)
{
    WorkingCopy wc;
    wc.MainGroups = db.MainGroups;
    wc.MainGroupCount = db.MainGroupCount;
    wc.TotalItems = db.TotalItems;
    wc.ProjectName = db.ProjectName;
    int serial = 0;
    for (const auto &mg : db.MainGroups) {
        auto &main = wc.Origins.emplace_back();
        for (const auto &sg : mg.SubGroups) {
            auto &sub = main.emplace_back();
            for (std::size_t k = 0; k < sg.Items.size(); ++k)
                sub.push_back(serial++);
        }
    }
    return wc;
}

void CommitWorkingCopy(const WorkingCopy &wc, VesselDatabase &db)
{
    db.MainGroupCount = wc.MainGroupCount;
    db.MainGroups.resize(wc.MainGroupCount);
    std::copy_n(wc.MainGroups.begin(), std::min<std::size_t>(wc.MainGroupCount, wc.MainGroups.size()),
                db.MainGroups.begin());
    db.TotalItems = wc.TotalItems;
    db.ProjectName = wc.ProjectName;
}

void RegenerateCodes(WorkingCopy &wc)
{
    RegenerateCodes(wc.MainGroups);
}

void RegenerateCodes(WorkingCopy &wc, int mainGroup)
{
    RegenerateCodes(wc.mainGroup(mainGroup), mainGroup);
}

void RegenerateCodes(WorkingCopy &wc, int mainGroup, int subGroup)
{
    RegenerateCodes(wc.mainGroup(mainGroup).subGroup(subGroup), mainGroup, subGroup);
}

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
    }
    return {};
}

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
    if (wc.MainGroups.size() >= static_cast<std::size_t>(kMaxMainGroups))
        return EditOutcome::TooManyMainGroups;
    return EditOutcome::Done;
}

EditResult InsertMainGroup(WorkingCopy &wc, int position)
{
    if (const auto refused = CheckNewMainGroup(wc); refused != EditOutcome::Done)
        return {refused, 0};
    const auto at = InsertIndex(wc.MainGroups, position);
    if (auto *origins = OriginsOf(wc))
        origins->insert(origins->begin() + static_cast<std::ptrdiff_t>(at), {std::vector<int>()});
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
    if (auto *origins = OriginsOf(wc))
        origins->erase(origins->begin() + (mainGroup - 1));
    wc.MainGroups.erase(wc.MainGroups.begin() + (mainGroup - 1));
    SyncCount(wc);
    RegenerateCodes(wc);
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
    if (auto *origins = OriginsOf(wc, mainGroup))
        origins->insert(origins->begin() + static_cast<std::ptrdiff_t>(at), std::vector<int>());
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
    if (const auto refused = CheckDeleteSubGroup(wc, mainGroup, subGroup); refused != EditOutcome::Done)
        return {refused, 0};
    if (auto *origins = OriginsOf(wc, mainGroup))
        origins->erase(origins->begin() + (subGroup - 1));
    auto &mg = wc.mainGroup(mainGroup);
    mg.SubGroups.erase(mg.SubGroups.begin() + (subGroup - 1));
    SyncCount(mg);
    RegenerateCodes(wc, mainGroup);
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
    if (!ReadAddDialogInterval(entry.MaintInterval))
        return EditOutcome::MaintIntervalOutOfRange;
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
    item.MaintInterval = ReadAddDialogInterval(entry.MaintInterval).value_or(1);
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
    const int position =
        (currentItem != 0 && placement == ItemPlacement::Insert) ? currentItem : static_cast<int>(sg.Items.size()) + 1;
    const auto at = InsertIndex(sg.Items, position);
    if (auto *origins = OriginsOf(wc, mainGroup, subGroup))
        origins->insert(origins->begin() + static_cast<std::ptrdiff_t>(at), WorkingCopy::kNewItem);
    sg.Items.insert(sg.Items.begin() + static_cast<std::ptrdiff_t>(at), MakeNewItem(entry));
    SyncCount(sg);
    StepTotalItems(wc, +1);
    RegenerateCodes(wc, mainGroup, subGroup);
    return {EditOutcome::Done, position};
}

EditResult RemoveItem(WorkingCopy &wc, int mainGroup, int subGroup, int item)
{
    auto &sg = wc.mainGroup(mainGroup).subGroup(subGroup);
    if (item < 1 || static_cast<std::size_t>(item) > sg.Items.size())
        throw std::out_of_range("item position");
    if (auto *origins = OriginsOf(wc, mainGroup, subGroup))
        origins->erase(origins->begin() + (item - 1));
    sg.Items.erase(sg.Items.begin() + (item - 1));
    SyncCount(sg);
    StepTotalItems(wc, -1);
    RegenerateCodes(wc, mainGroup, subGroup);
    return {EditOutcome::Done, sg.Items.empty() ? 0 : 1};
}

void SetDepartment(WorkingCopy &wc, int mainGroup, int subGroup, int item, bool deck)
{
    auto &it = wc.mainGroup(mainGroup).subGroup(subGroup).item(item);
    it.DeckDept = ToBool16(deck);
    // Only the prefix: the rest of the code waits for the next regeneration
    // of the item's scope, as it always has.
    it.MCode.data()[0] = deck ? 'D' : 'E';
    it.MCode.data()[1] = '-';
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
    return static_cast<long long>(RoundHalfEven(std::clamp(LeadingNumber(text), -kBound, kBound)));
}

IntervalEntry IntervalOnFocusOut(std::string_view text)
{
    long long v = std::llabs(LeadingRoundedNumber(text));
    if (v == 0)
        v = 1;
    v = std::min<long long>(v, std::numeric_limits<int>::max());
    return {static_cast<int>(v), std::to_string(v)};
}

std::optional<std::uint8_t> ReadAddDialogInterval(std::string_view text)
{
    const long long v = LeadingRoundedNumber(text);
    if (v < 1 || v > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(v);
}

} // namespace kbz
