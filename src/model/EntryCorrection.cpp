#include "model/EntryCorrection.h"

#include "model/Cp1252.h"
#include "model/FixedText.h"
#include "model/StatusRules.h"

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

Date MaintenanceDueAfterPostponement(const MaintenanceItem &item)
{
    const Date due = MaintenanceDue(item);
    return IsPostponed(item) ? AddMonths(due, item.PostponeMonths) : due;
}

} // namespace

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
    return "Withdraw the " + Described(entry) + " for item " + entry.code +
           " ?\r\rThe item's dates go back to what they were before it.";
}

bool WithdrawRunEntry(VesselDatabase &db, std::vector<HistoryEntry> &run, std::size_t n)
{
    if (WithdrawRefusal(db, run, n))
        return false;
    HistoryEntry &e = run[n];
    RestoreItem(*ItemWithCode(db, e.code), *e.before);
    e.withdrawn = true;
    return true;
}

std::optional<std::string> CorrectionRefusal(const VesselDatabase &db, const HistoryEntry &saved,
                                             const std::vector<HistoryEntry> &itemJournal,
                                             const std::vector<HistoryEntry> &run)
{
    if (saved.withdrawn)
        return std::string(kAlreadyWithdrawn);
    if (!CanBeTakenBack(saved.action))
        return std::string(kCannotTakeBack);
    if (saved.correctedBy != 0)
        return std::string(kAlreadyCorrected);
    for (const HistoryEntry &e : run)
        if (!e.withdrawn && e.action == HistoryAction::Correction && e.corrects == saved.id)
            return std::string(kAlreadyCorrected);
    if (!saved.before)
        return std::string(kCorrectNoDates);
    for (const HistoryEntry &e : itemJournal)
        if (e.id > saved.id && !e.withdrawn)
            return LaterChangeRefusal(saved.code, e, "corrected");
    for (const HistoryEntry &e : run)
        if (ChangesItem(e, saved.code))
            return LaterChangeRefusal(saved.code, e, "corrected");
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
                                              const Signer &signer)
{
    if (CorrectionRefusal(db, saved, itemJournal, run) || CorrectionReasonRefusal(reason))
        return std::nullopt;
    MaintenanceItem &item = *ItemWithCode(db, saved.code);
    const MaintenanceItem was = item;
    RestoreItem(item, *saved.before);

    HistoryEntry c = HistoryEntryFor(item, HistoryAction::Correction, now);
    c.code = saved.code;
    c.systemUser = signer.systemUser;
    c.doneBy = signer.doneBy;
    c.before = ItemBeforeOf(was);
    c.corrects = saved.id;
    c.remark = std::string(TrimSpaces(reason));
    c.postponeMonths = IsPostponed(item) ? item.PostponeMonths : 0;
    if (saved.action == HistoryAction::SurveyDone) {
        c.previousDue = SurveyDue(was);
        c.newDue = SurveyDue(item);
        c.intervalMonths = item.SurveyInterval;
    } else if (saved.action != HistoryAction::RemarkChanged) {
        c.previousDue = MaintenanceDueAfterPostponement(was);
        c.newDue = MaintenanceDueAfterPostponement(item);
    }
    return c;
}

} // namespace kbz
