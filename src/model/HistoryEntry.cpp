/*
 * Converts between an item in memory and history records. Actions map to their journal words and
 * back by position in one fixed table. ItemBeforeOf snapshots the fields an update may change so
 * that RestoreItem can put them back, and HistoryEntryFor builds an entry from an item's
 * Windows-1252 fields as UTF-8.
 */
#include "model/HistoryEntry.h"

#include "model/Cp1252.h"

#include <algorithm>
#include <array>

namespace kbz {

namespace {

// The order must match HistoryAction's, since the enum value is the index both ways.
constexpr std::array<const char *, 19> kActionNames = {
    "maintenance",
    "survey",
    "maintenance and survey",
    "postponed",
    "remark changed",
    "item added",
    "item removed",
    "renamed",
    "intervals changed",
    "department changed",
    "survey code changed",
    "code changed",
    "correction",
    "counter added",
    "counter renamed",
    "counter attached",
    "counter removed",
    "hours read",
    "meter replaced",
};

} // namespace

const char *HistoryActionName(HistoryAction action)
{
    // at() throws std::out_of_range for a value past the table's 19 names.
    return kActionNames.at(static_cast<std::size_t>(action));
}

std::optional<HistoryAction> HistoryActionFromName(std::string_view name)
{
    // Exact match only: an unknown or differently cased word gives nullopt.
    for (std::size_t n = 0; n < kActionNames.size(); ++n)
        if (name == kActionNames[n])
            return static_cast<HistoryAction>(n);
    return std::nullopt;
}

bool IsCounterAction(HistoryAction action)
{
    // Relies on every counter action coming after CounterAdded in the enum.
    return action >= HistoryAction::CounterAdded;
}

ItemBefore ItemBeforeOf(const MaintenanceItem &item)
{
    ItemBefore b;
    b.lastMaintenance = item.LastMaintenance;
    b.lastSurvey = item.LastSurvey;
    b.postponeMonths = item.PostponeMonths;
    b.statusFlag = item.StatusFlag;
    std::string_view remarks = item.Remarks.raw();
    // Only trailing spaces go, so a remark padded to the field's width compares equal to its text.
    while (!remarks.empty() && remarks.back() == ' ')
        remarks.remove_suffix(1);
    b.remarks = Cp1252ToUtf8(remarks);
    return b;
}

void RestoreItem(MaintenanceItem &item, const ItemBefore &before)
{
    item.LastMaintenance = before.lastMaintenance;
    item.LastSurvey = before.lastSurvey;
    // Clamping stops wrap-around in the byte field: 300 becomes 255, and -1 becomes 0.
    item.PostponeMonths = static_cast<std::uint8_t>(std::clamp(before.postponeMonths, 0, 255));
    item.StatusFlag = static_cast<std::uint8_t>(std::clamp(before.statusFlag, 0, 255));
    item.Remarks = Utf8ToCp1252(before.remarks);
}

HistoryEntry HistoryEntryFor(const MaintenanceItem &item, HistoryAction action, Date enteredAt)
{
    HistoryEntry e;
    e.code = Cp1252ToUtf8(item.MCode.trimmed());
    e.description = Cp1252ToUtf8(item.Description.trimmed());
    e.remark = Cp1252ToUtf8(item.Remarks.trimmed());
    e.action = action;
    e.enteredAt = enteredAt;
    e.intervalMonths = item.MaintInterval;
    e.postponeMonths = item.PostponeMonths;
    return e;
}

void Sign(HistoryEntry &entry, const Author &author)
{
    entry.systemUser = author.systemUser;
    entry.doneBy = author.doneBy;
}

} // namespace kbz
