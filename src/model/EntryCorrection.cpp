#include "model/EntryCorrection.h"

#include "model/Cp1252.h"
#include "model/FixedText.h"
#include "model/HourLimits.h"
#include "model/HoursChanges.h"
#include "model/StatusRules.h"

#include <algorithm>
#include <set>

namespace kbz {

namespace {

bool IsStructural(HistoryAction action)
{
    switch (action) {
    case HistoryAction::ItemAdded:
    case HistoryAction::ItemRemoved:
    case HistoryAction::ItemRenamed:
    case HistoryAction::IntervalsChanged:
    case HistoryAction::DepartmentChanged:
    case HistoryAction::SurveyCodeChanged:
    case HistoryAction::CodeChanged:
        return true;
    default:
        return false;
    }
}

std::string Described(const HistoryEntry &e)
{
    const Date day = e.dateDone ? *e.dateDone : WholeDay(e.enteredAt);
    return std::string(HistoryActionName(e.action)) + " of " + FormatDdMmmYyyy(day);
}

// Whether `later` is a change of the item that had `code` when the entry
// was made. Within a run and within one item's journal, every later entry
// naming that code (as its code, or as the code it left) is the item's own:
// no other item can take the code before this one has changed or gone,
// which is itself such an entry.
bool ChangesItem(const HistoryEntry &later, const std::string &code)
{
    return !later.withdrawn && (later.code == code || (later.oldCode && *later.oldCode == code));
}

std::string LaterChangeRefusal(const std::string &code, const HistoryEntry &later, const char *takeBack)
{
    if (IsStructural(later.action))
        return "Item " + code + " was changed on the edit screen after this entry (" + HistoryActionName(later.action) +
               "), so this entry cannot be " + takeBack;
    return "Item " + code + " has a later entry (" + Described(later) + ") that depends on this one.\r" +
           "Take back the later entry first";
}

// What the entry left in the item, where the item still shows it: an
// update's date done. A postponement's status is rewritten whenever the item
// is shown, and a remark may have been typed alike, so those are not asked.
bool ItemShowsEntry(const MaintenanceItem &item, const HistoryEntry &e)
{
    if (!e.dateDone)
        return true;
    switch (e.action) {
    case HistoryAction::MaintenanceDone:
        return item.LastMaintenance == *e.dateDone;
    case HistoryAction::SurveyDone:
        return item.LastSurvey == *e.dateDone;
    case HistoryAction::BothDone:
        return item.LastMaintenance == *e.dateDone && item.LastSurvey == *e.dateDone;
    default:
        return true;
    }
}

// Whether an entry changed the running hours of its item: the hours at a
// job, a postponement in hours (with or without hours), a correction that
// put some back.
bool HeldItemHours(const HistoryEntry &e)
{
    return e.counter != 0 || e.hours || e.postponeHours != 0.0;
}

// The item's hour side put back to what an entry found, by the rule the
// journal's replay follows: as a correction naming the counter and carrying
// them would.
void PutBackHours(VesselHours &hours, ItemPos pos, const HistoryEntry &taken)
{
    HistoryEntry back;
    back.action = HistoryAction::Correction;
    back.counter = taken.counter != 0 ? taken.counter : -1; // the replay asks only that one is named
    back.hours = taken.before->hoursAtJob;
    back.postponeHours = taken.before->postponeHours;
    ApplyHourEntry(hours, back, pos);
}

} // namespace

std::optional<ItemPos> ItemPlaceOfCode(const VesselDatabase &db, std::string_view code)
{
    std::optional<ItemPos> found;
    const std::string bytes = Utf8ToCp1252(code);
    ForEachItem(db, [&](const MaintenanceItem &item, int i, int j, int k) {
        if (!found && item.MCode.trimmed() == bytes)
            found = ItemPos{i, j, k};
    });
    return found;
}

bool CanBeTakenBack(HistoryAction action)
{
    switch (action) {
    case HistoryAction::MaintenanceDone:
    case HistoryAction::SurveyDone:
    case HistoryAction::BothDone:
    case HistoryAction::Postponed:
    case HistoryAction::RemarkChanged:
    case HistoryAction::Correction:
        return true;
    default:
        return false;
    }
}

const MaintenanceItem *ItemWithCode(const VesselDatabase &db, std::string_view code)
{
    const MaintenanceItem *found = nullptr;
    const std::string bytes = Utf8ToCp1252(code);
    ForEachItem(db, [&](const MaintenanceItem &item, int, int, int) {
        if (!found && item.MCode.trimmed() == bytes)
            found = &item;
    });
    return found;
}

MaintenanceItem *ItemWithCode(VesselDatabase &db, std::string_view code)
{
    return const_cast<MaintenanceItem *>(ItemWithCode(static_cast<const VesselDatabase &>(db), code));
}

std::optional<std::string> WithdrawRefusal(const VesselDatabase &db, const std::vector<HistoryEntry> &run,
                                           std::size_t n)
{
    if (n >= run.size())
        return std::string(kCannotTakeBack);
    const HistoryEntry &e = run[n];
    if (e.withdrawn)
        return std::string(kAlreadyWithdrawn);
    // A reading typed wrong is withdrawn before its save; any reading may
    // go, the others still fit one another.
    if (e.action == HistoryAction::HoursRead && e.dateDone && e.hours)
        return std::nullopt;
    if (!CanBeTakenBack(e.action))
        return std::string(kCannotTakeBack);
    if (!e.before)
        return std::string(kWithdrawNoDates);
    for (std::size_t m = n + 1; m < run.size(); ++m)
        if (ChangesItem(run[m], e.code))
            return LaterChangeRefusal(e.code, run[m], "withdrawn");
    if (!ItemWithCode(db, e.code))
        return "Item " + e.code + " is no longer in the database";
    return std::nullopt;
}

std::string WithdrawQuestion(const HistoryEntry &entry)
{
    if (IsCounterAction(entry.action)) {
        // A counter's entry names the counter, and the figure it brought.
        std::string figure;
        if (entry.action == HistoryAction::HoursRead && entry.hours)
            figure = " (" + FormatHours(*entry.hours) + " h)";
        else if (entry.action == HistoryAction::MeterReplaced && entry.hours && entry.hoursNew)
            figure =
                " (old meter " + FormatHours(*entry.hours) + " h, new meter " + FormatHours(*entry.hoursNew) + " h)";
        else if (entry.action == HistoryAction::CounterAdded && entry.hours)
            figure = " (at " + FormatHours(*entry.hours) + " h)";
        return "Withdraw the " + Described(entry) + " for counter " + entry.description + figure +
               " ?\r\rThe counter's figures go back to what they were before it.";
    }
    return "Withdraw the " + Described(entry) + " for item " + entry.code +
           " ?\r\rThe item's dates go back to what they were before it.";
}

bool WithdrawRunEntry(VesselDatabase &db, std::vector<HistoryEntry> &run, std::size_t n, VesselHours *hours)
{
    if (WithdrawRefusal(db, run, n))
        return false;
    HistoryEntry &e = run[n];
    if (e.action == HistoryAction::HoursRead) {
        if (!hours)
            return false;
        if (Counter *c = hours->find(e.counter)) {
            auto &readings = c->meter.readings;
            std::erase_if(readings, [&](const HourReading &r) { return r.day == *e.dateDone && r.meter == *e.hours; });
        }
        e.withdrawn = true;
        return true;
    }
    RestoreItem(*ItemWithCode(db, e.code), *e.before);
    if (hours && HeldItemHours(e))
        if (const auto pos = ItemPlaceOfCode(db, e.code))
            PutBackHours(*hours, *pos, e);
    e.withdrawn = true;
    return true;
}

Corrections StandingCorrections(const std::vector<CorrectionLink> &links)
{
    // Whatever could take a correction back came after it: walked from the
    // newest, each correction's own fate is settled by the time it is
    // reached, and the last one met for an entry is the first.
    Corrections out;
    out.stands.assign(links.size(), false);
    for (std::size_t n = links.size(); n-- > 0;) {
        const CorrectionLink &c = links[n];
        if (c.corrects == 0 || c.withdrawn)
            continue;
        if (c.id != 0 && (c.corrects >= c.id || out.takenBack.count(c.id)))
            continue;
        out.stands[n] = true;
        out.takenBack[c.corrects] = n;
    }
    return out;
}

std::vector<CorrectionLink> CorrectionLinks(const std::vector<HistoryEntry> &journal,
                                            const std::vector<HistoryEntry> &run)
{
    std::vector<CorrectionLink> links;
    std::set<std::int64_t> listed;
    for (const HistoryEntry &e : journal) {
        listed.insert(e.id);
        if (e.action == HistoryAction::Correction && e.corrects != 0)
            links.push_back({e.id, e.corrects, e.withdrawn});
    }
    // A correction that the journal found standing when it was read, but
    // that is not among these, still stands.
    for (const HistoryEntry &e : journal)
        if (e.correctedBy != 0 && !listed.count(e.correctedBy))
            links.push_back({e.correctedBy, e.id, false});
    std::sort(links.begin(), links.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    for (const HistoryEntry &e : run)
        if (e.action == HistoryAction::Correction && e.corrects != 0)
            links.push_back({0, e.corrects, e.withdrawn});
    return links;
}

std::optional<std::string> CorrectionRefusal(const VesselDatabase &db, const HistoryEntry &saved,
                                             const std::vector<HistoryEntry> &itemJournal,
                                             const std::vector<HistoryEntry> &run)
{
    if (saved.withdrawn)
        return std::string(kAlreadyWithdrawn);
    if (!CanBeTakenBack(saved.action))
        return std::string(kCannotTakeBack);
    const std::vector<CorrectionLink> links = CorrectionLinks(itemJournal, run);
    const Corrections corrections = StandingCorrections(links);
    // An entry that is not among the item's is taken as the journal read it.
    const bool listed =
        std::any_of(itemJournal.begin(), itemJournal.end(), [&](const HistoryEntry &e) { return e.id == saved.id; });
    if (corrections.takenBack.count(saved.id) || (!listed && saved.correctedBy != 0))
        return std::string(kAlreadyCorrected);
    if (!saved.before)
        return std::string(kCorrectNoDates);
    // A later entry taken back and the correction that stands for it cancel
    // out: together they leave the item as this entry did.
    std::set<std::int64_t> cancelled;      // in the journal
    std::set<std::int64_t> cancelledByRun; // what the run's standing corrections take back
    for (std::size_t n = 0; n < links.size(); ++n) {
        if (!corrections.stands[n] || links[n].corrects <= saved.id)
            continue;
        cancelled.insert(links[n].corrects);
        if (links[n].id != 0)
            cancelled.insert(links[n].id);
        else
            cancelledByRun.insert(links[n].corrects);
    }
    for (const HistoryEntry &e : itemJournal)
        if (e.id > saved.id && !e.withdrawn && !cancelled.count(e.id))
            return LaterChangeRefusal(saved.code, e, "corrected");
    for (const HistoryEntry &e : run) {
        // Nothing takes back an entry of the run but its withdrawal.
        const bool cancels = e.action == HistoryAction::Correction && cancelledByRun.count(e.corrects);
        if (ChangesItem(e, saved.code) && !cancels)
            return LaterChangeRefusal(saved.code, e, "corrected");
    }
    const MaintenanceItem *item = ItemWithCode(db, saved.code);
    if (!item)
        return "Item " + saved.code + " is no longer in the database";
    if (!ItemShowsEntry(*item, saved))
        return "Item " + saved.code + " no longer has the dates this entry gave it, so it cannot be corrected";
    return std::nullopt;
}

std::optional<std::string> CorrectionReasonRefusal(std::string_view reason)
{
    if (TrimSpaces(reason).empty())
        return std::string(kCorrectionNeedsReason);
    return std::nullopt;
}

std::optional<HistoryEntry> CorrectSavedEntry(VesselDatabase &db, const HistoryEntry &saved,
                                              const std::vector<HistoryEntry> &itemJournal,
                                              const std::vector<HistoryEntry> &run, std::string_view reason, Date now,
                                              const Author &signer, VesselHours *hours)
{
    if (CorrectionRefusal(db, saved, itemJournal, run) || CorrectionReasonRefusal(reason))
        return std::nullopt;
    MaintenanceItem &item = *ItemWithCode(db, saved.code);
    const MaintenanceItem was = item;
    // The item's hour side, when it has one: its limit before, and what the
    // correction finds.
    const std::optional<ItemPos> pos = hours ? ItemPlaceOfCode(db, saved.code) : std::nullopt;
    const ItemHours *found = pos ? hours->itemAt(*pos) : nullptr;
    const bool byHours = found != nullptr;
    const ItemHours had = byHours ? *found : ItemHours{};
    const auto limitBefore = byHours ? HourLimitOf(db, *hours, *pos, now) : std::nullopt;
    const Date dueBefore = MaintenanceDueAfterPostponement(was, limitBefore ? &*limitBefore : nullptr);
    RestoreItem(item, *saved.before);

    HistoryEntry c = HistoryEntryFor(item, HistoryAction::Correction, now);
    c.code = saved.code;
    Sign(c, signer);
    c.before = ItemBeforeOf(was);
    c.corrects = saved.id;
    c.remark = std::string(TrimSpaces(reason));
    c.postponeMonths = IsPostponed(item) ? item.PostponeMonths : 0;
    if (byHours) {
        c.before->hoursAtJob = had.hoursAtJob;
        c.before->postponeHours = had.postponeHours;
        if (HeldItemHours(saved)) {
            const Counter *counter = hours->counterFor(*pos);
            c.counter = saved.counter != 0 ? saved.counter : counter ? counter->id : 0;
            c.hours = saved.before->hoursAtJob;
            c.postponeHours = saved.before->postponeHours;
            ApplyHourEntry(*hours, c, *pos);
        }
    }
    if (saved.action == HistoryAction::SurveyDone) {
        c.previousDue = SurveyDue(was);
        c.newDue = SurveyDue(item);
        c.intervalMonths = item.SurveyInterval;
    } else if (saved.action != HistoryAction::RemarkChanged) {
        c.previousDue = dueBefore;
        const auto limit = byHours ? HourLimitOf(db, *hours, *pos, now) : std::nullopt;
        c.newDue = MaintenanceDueAfterPostponement(item, limit ? &*limit : nullptr);
    }
    return c;
}

} // namespace kbz
