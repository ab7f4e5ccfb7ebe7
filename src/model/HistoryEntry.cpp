#include "model/HistoryEntry.h"

#include "model/Cp1252.h"

#include <array>

namespace kbz {

namespace {

constexpr std::array<const char *, 12> kActionNames = {
    "maintenance",  "survey",  "maintenance and survey", "postponed",          "remark changed",      "item added",
    "item removed", "renamed", "intervals changed",      "department changed", "survey code changed", "code changed",
};

} // namespace

const char *HistoryActionName(HistoryAction action)
{
    return kActionNames.at(static_cast<std::size_t>(action));
}

std::optional<HistoryAction> HistoryActionFromName(std::string_view name)
{
    for (std::size_t n = 0; n < kActionNames.size(); ++n)
        if (name == kActionNames[n])
            return static_cast<HistoryAction>(n);
    return std::nullopt;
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

} // namespace kbz
