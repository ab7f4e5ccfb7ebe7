/*
 * Derives the history journal entries for a structural edit by comparing the loaded database with
 * the edited working copy. Each item of the copy is matched to its loaded item through the copy's
 * Origins index. An unmatched copy item becomes ItemAdded, a matched one is compared field by
 * field, a loaded item that nothing matched becomes ItemRemoved, and a counter whose place changed
 * becomes CounterAttached. Due dates on entries follow the whichever-first rule through HourLimits
 * built for both sides. NextRegeneration numbers the code changes of a run.
 */
#include "edit/EditHistory.h"

#include "model/Cp1252.h"
#include "model/HourLimits.h"
#include "model/StatusRules.h"

#include <algorithm>

namespace kbz {

namespace {

// A change of the vessel's structure is the signed-in account's: nobody on
// board "did" it, so it names no one as done by.
Author StructureAuthor(const std::string &systemUser)
{
    return Author{systemUser, {}};
}

HistoryEntry EntryFor(const MaintenanceItem &item, HistoryAction action, Date now, const std::string &systemUser)
{
    HistoryEntry e = HistoryEntryFor(item, action, now);
    Sign(e, StructureAuthor(systemUser));
    // Postponed months are recorded only for a postponed item; otherwise 0, so a leftover
    // PostponeMonths value is not journaled.
    e.postponeMonths = IsPostponed(item) ? item.PostponeMonths : 0;
    return e;
}

} // namespace

std::vector<HistoryEntry> EditHistoryEntries(const VesselDatabase &before, const WorkingCopy &after, Date now,
                                             const std::string &systemUser, int regeneration)
{
    return EditHistoryEntries(before, VesselHours{}, after, now, systemUser, regeneration);
}

std::vector<HistoryEntry> EditHistoryEntries(const VesselDatabase &before, const VesselHours &hoursBefore,
                                             const WorkingCopy &after, Date now, const std::string &systemUser,
                                             int regeneration)
{
    // loaded and loadedAt are parallel and flat, in main, sub, item order, and an Origins value
    // indexes them. For example, with 2 items in sub group 1 and 3 in sub group 2 of main group 1,
    // index 3 is position (1, 2, 2).
    std::vector<const MaintenanceItem *> loaded;
    std::vector<ItemPos> loadedAt;
    for (std::size_t i = 0; i < before.MainGroups.size(); ++i)
        for (std::size_t j = 0; j < before.MainGroups[i].SubGroups.size(); ++j) {
            const auto &items = before.MainGroups[i].SubGroups[j].Items;
            for (std::size_t k = 0; k < items.size(); ++k) {
                loaded.push_back(&items[k]);
                loadedAt.push_back({static_cast<int>(i + 1), static_cast<int>(j + 1), static_cast<int>(k + 1)});
            }
        }

    std::vector<HistoryEntry> removed, codeChanges, rest, counters;
    std::vector<bool> kept(loaded.size(), false);
    // Without origins no copy item can be matched to a loaded one, so no entries are made at all,
    // not even additions.
    if (!after.followsOrigins())
        return {};

    // The due dates by the whichever-first rule, before and after. A vessel
    // without running hours has no limits, and its dates are the calendar's.
    const VesselHours hoursAfter = HoursAfterCommit(before, hoursBefore, after);
    // limitsAfter needs the committed database, which means a full copy of before with the working
    // copy applied. That copy is made only when the hours after the commit have both items and
    // counters.
    const HourLimits limitsBefore(before, hoursBefore, now);
    HourLimits limitsAfter;
    if (!hoursAfter.items.empty() && !hoursAfter.counters.empty()) {
        VesselDatabase committed = before;
        CommitWorkingCopy(after, committed);
        limitsAfter = HourLimits(committed, hoursAfter, now);
    }

    for (std::size_t i = 0; i < after.MainGroups.size(); ++i) {
        const auto &mg = after.MainGroups[i];
        for (std::size_t j = 0; j < mg.SubGroups.size(); ++j) {
            const auto &sg = mg.SubGroups[j];
            for (std::size_t k = 0; k < sg.Items.size(); ++k) {
                const MaintenanceItem &item = sg.Items[k];
                const ItemPos at{static_cast<int>(i + 1), static_cast<int>(j + 1), static_cast<int>(k + 1)};
                const int hours = after.hourInterval(at.mainGroup, at.subGroup, at.item);
                const int origin = after.Origins[i][j][k];
                // An origin outside the loaded range, negative ones included, marks an item new in
                // this edit.
                if (origin < 0 || static_cast<std::size_t>(origin) >= loaded.size()) {
                    HistoryEntry e = EntryFor(item, HistoryAction::ItemAdded, now, systemUser);
                    e.newDue = MaintenanceDue(item, limitsAfter.at(at));
                    if (hours > 0)
                        e.intervalHours = hours;
                    rest.push_back(std::move(e));
                    continue;
                }
                // Loaded items never marked here are the removed ones, collected after the walk.
                kept[static_cast<std::size_t>(origin)] = true;
                const MaintenanceItem &was = *loaded[static_cast<std::size_t>(origin)];
                const ItemPos wasAt = loadedAt[static_cast<std::size_t>(origin)];
                // The old hour interval is looked up at the item's old position, since the item
                // may have moved.
                const int hoursWere = hoursBefore.intervalHoursAt(wasAt);
                // Both sides are trimmed, so a change in padding alone makes no entry; the same
                // holds for the description and the survey code.
                if (was.MCode.trimmed() != item.MCode.trimmed()) {
                    HistoryEntry e = EntryFor(item, HistoryAction::CodeChanged, now, systemUser);
                    e.oldCode = Cp1252ToUtf8(was.MCode.trimmed());
                    e.regeneration = regeneration;
                    codeChanges.push_back(std::move(e));
                }
                if (was.Description.trimmed() != item.Description.trimmed())
                    rest.push_back(EntryFor(item, HistoryAction::ItemRenamed, now, systemUser));
                if (was.MaintInterval != item.MaintInterval || was.SurveyInterval != item.SurveyInterval ||
                    was.Surveyable != item.Surveyable || hoursWere != hours) {
                    HistoryEntry e = EntryFor(item, HistoryAction::IntervalsChanged, now, systemUser);
                    e.previousDue = MaintenanceDue(was, limitsBefore.at(wasAt));
                    e.newDue = MaintenanceDue(item, limitsAfter.at(at));
                    // An item by the calendar that stays so says nothing of
                    // hours: its entry is as it always was.
                    if (hours > 0 || hoursWere != hours)
                        e.intervalHours = hours;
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

    // The counters whose group or item moved or went. An item's place names
    // the item by its new code, which the journal knows only once the code
    // changes and additions before it are in.
    for (const Counter &c : hoursAfter.counters) {
        const Counter *was = hoursBefore.find(c.id);
        // A counter not found before the commit, or one that stayed at its place, gets no entry.
        if (!was || was->place == c.place)
            continue;
        HistoryEntry e;
        e.action = HistoryAction::CounterAttached;
        e.counter = c.id;
        e.description = c.meter.name;
        e.enteredAt = now;
        Sign(e, StructureAuthor(systemUser));
        e.place = PlaceText(c.place);
        // A place with item 0 names no item, so its entry carries no code.
        if (c.place.item != 0)
            e.code = Cp1252ToUtf8(
                after.mainGroup(c.place.mainGroup).subGroup(c.place.subGroup).item(c.place.item).MCode.trimmed());
        counters.push_back(std::move(e));
    }

    std::vector<HistoryEntry> out;
    out.reserve(removed.size() + codeChanges.size() + rest.size() + counters.size());
    // The parts join in a fixed order: removals, code changes, other item entries, then counters.
    for (auto *part : {&removed, &codeChanges, &rest, &counters})
        std::move(part->begin(), part->end(), std::back_inserter(out));
    return out;
}

int NextRegeneration(const std::vector<HistoryEntry> &run)
{
    // highest starts at 0, so an empty run gives 1; entries with regenerations 0, 2 and 1 give 3.
    int highest = 0;
    for (const auto &e : run)
        highest = std::max(highest, e.regeneration);
    return highest + 1;
}

} // namespace kbz
