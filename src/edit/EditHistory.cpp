#include "edit/EditHistory.h"

#include "model/Cp1252.h"
#include "model/StatusRules.h"

#include <algorithm>

namespace kbz {

namespace {

HistoryEntry EntryFor(const MaintenanceItem &item, HistoryAction action, Date now, const std::string &systemUser)
{
    HistoryEntry e = HistoryEntryFor(item, action, now);
    e.systemUser = systemUser;
    e.postponeMonths = IsPostponed(item) ? item.PostponeMonths : 0;
    return e;
}

} // namespace

std::vector<HistoryEntry> EditHistoryEntries(const VesselDatabase &before, const WorkingCopy &after, Date now,
                                             const std::string &systemUser, int regeneration)
{
    std::vector<const MaintenanceItem *> loaded;
    for (const auto &mg : before.MainGroups)
        for (const auto &sg : mg.SubGroups)
            for (const auto &item : sg.Items)
                loaded.push_back(&item);

    std::vector<HistoryEntry> removed, codeChanges, rest;
    std::vector<bool> kept(loaded.size(), false);
    if (!after.followsOrigins())
        return {};
    for (std::size_t i = 0; i < after.MainGroups.size(); ++i) {
        const auto &mg = after.MainGroups[i];
        for (std::size_t j = 0; j < mg.SubGroups.size(); ++j) {
            const auto &sg = mg.SubGroups[j];
            for (std::size_t k = 0; k < sg.Items.size(); ++k) {
                const MaintenanceItem &item = sg.Items[k];
                const int origin = after.Origins[i][j][k];
                if (origin < 0 || static_cast<std::size_t>(origin) >= loaded.size()) {
                    HistoryEntry e = EntryFor(item, HistoryAction::ItemAdded, now, systemUser);
                    e.newDue = MaintenanceDue(item);
                    rest.push_back(std::move(e));
                    continue;
                }
                kept[static_cast<std::size_t>(origin)] = true;
                const MaintenanceItem &was = *loaded[static_cast<std::size_t>(origin)];
                if (was.MCode.trimmed() != item.MCode.trimmed()) {
                    HistoryEntry e = EntryFor(item, HistoryAction::CodeChanged, now, systemUser);
                    e.oldCode = Cp1252ToUtf8(was.MCode.trimmed());
                    e.regeneration = regeneration;
                    codeChanges.push_back(std::move(e));
                }
                if (was.Description.trimmed() != item.Description.trimmed())
                    rest.push_back(EntryFor(item, HistoryAction::ItemRenamed, now, systemUser));
                if (was.MaintInterval != item.MaintInterval || was.SurveyInterval != item.SurveyInterval ||
                    was.Surveyable != item.Surveyable) {
                    HistoryEntry e = EntryFor(item, HistoryAction::IntervalsChanged, now, systemUser);
                    e.previousDue = MaintenanceDue(was);
                    e.newDue = MaintenanceDue(item);
                    rest.push_back(std::move(e));
                }
                if (IsTrue(was.DeckDept) != IsTrue(item.DeckDept))
                    rest.push_back(EntryFor(item, HistoryAction::DepartmentChanged, now, systemUser));
                if (was.SurveyCode.trimmed() != item.SurveyCode.trimmed())
                    rest.push_back(EntryFor(item, HistoryAction::SurveyCodeChanged, now, systemUser));
            }
        }
    }
    for (std::size_t n = 0; n < loaded.size(); ++n)
        if (!kept[n])
            removed.push_back(EntryFor(*loaded[n], HistoryAction::ItemRemoved, now, systemUser));

    std::vector<HistoryEntry> out;
    out.reserve(removed.size() + codeChanges.size() + rest.size());
    for (auto *part : {&removed, &codeChanges, &rest})
        std::move(part->begin(), part->end(), std::back_inserter(out));
    return out;
}

int NextRegeneration(const std::vector<HistoryEntry> &run)
{
    int highest = 0;
    for (const auto &e : run)
        highest = std::max(highest, e.regeneration);
    return highest + 1;
}

} // namespace kbz
