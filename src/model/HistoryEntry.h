#pragma once
// One entry of the maintenance history: a job done, a postponement, a remark
// or a change of structure, as the journal keeps it (store/HistoryJournal.h).
//
// Text in an entry is UTF-8; entries are built from the file's Windows-1252
// bytes by HistoryEntryFor.

#include "model/Dates.h"
#include "model/VesselDatabase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kbz {

enum class HistoryAction {
    MaintenanceDone,
    SurveyDone,
    BothDone,
    Postponed,
    RemarkChanged,
    ItemAdded,
    ItemRemoved,
    ItemRenamed,
    IntervalsChanged,
    DepartmentChanged,
    SurveyCodeChanged,
    CodeChanged,
    // Takes back an update already in the journal: the item gets the dates
    // it had before that entry again (see model/EntryCorrection.h).
    Correction,
    // Running hours: a counter's life and readings (the entry names the
    // counter by its number; an item's code only when attached to one).
    CounterAdded,
    CounterRenamed,
    CounterAttached,
    CounterRemoved,
    HoursRead,
    MeterReplaced,
};

// Whether an entry is of a running-hour counter rather than of an item.
bool IsCounterAction(HistoryAction action);

// The word stored in the journal and shown by kbz-cli ("maintenance", ...).
const char *HistoryActionName(HistoryAction action);
std::optional<HistoryAction> HistoryActionFromName(std::string_view name);

// What an update found in the item: all that it may change, so that the
// update can be taken back exactly. Dates are kept whole, time of day and all.
struct ItemBefore {
    Date lastMaintenance = 0.0;
    Date lastSurvey = 0.0;
    int postponeMonths = 0;
    int statusFlag = 0;
    std::string remarks; // UTF-8 of the field's bytes, trailing spaces dropped
    // Running hours: the hours at the item's last job, and its postponement
    // in hours, as the update found them (none for an item not by hours).
    std::optional<double> hoursAtJob = std::nullopt;
    double postponeHours = 0.0;

    friend bool operator==(const ItemBefore &, const ItemBefore &) = default;
};

ItemBefore ItemBeforeOf(const MaintenanceItem &item);
void RestoreItem(MaintenanceItem &item, const ItemBefore &before);

struct HistoryEntry {
    std::int64_t id = 0; // given by the journal; 0 before it is stored
    std::string code;    // the item's M-Code at the time (the new one for a code change)
    std::string description;
    HistoryAction action = HistoryAction::MaintenanceDone;
    std::optional<Date> dateDone; // the date the crew entered
    std::optional<Date> previousDue;
    std::optional<Date> newDue;
    int intervalMonths = 0;
    int postponeMonths = 0;
    std::string remark;
    Date enteredAt = 0.0; // the computer's local date and time
    std::string systemUser;
    std::string doneBy;
    std::optional<std::string> oldCode; // a code change: the code before
    // A code change: the number of the regeneration within the run (from 1);
    // the changes of one Append with the same number are one regeneration.
    int regeneration = 0;
    // An update or a correction: the item as it was before it. Entries
    // written before the journal kept this have none, and cannot be taken back.
    std::optional<ItemBefore> before;
    // Taken back before it was saved: it stays in the history, marked, and
    // counts for nothing.
    bool withdrawn = false;
    // A correction: the journal's id of the entry it takes back. The reason
    // the user gave is its remark.
    std::int64_t corrects = 0;
    // As the journal is read: the id of the correction that takes this entry
    // back while it stands, the first if several do (0 when none). Never
    // written; the correction alone records it.
    std::int64_t correctedBy = 0;

    // Running hours. counter: the counter an entry is of (its number within
    // the vessel), or the counter that gave a job's hours. hours: a reading,
    // a counter's start value, a replaced meter's last value, or the running
    // total at a job's completion. hoursNew: a replacement meter's first
    // value. intervalHours: the item's hour interval as the entry leaves it
    // (0: by the calendar only), where the entry says. postponeHours: a
    // postponement in hours. place: where a counter is attached ("" none,
    // "M3" main group 3, "S3.12" its sub group 12, "I" the entry's item).
    std::int64_t counter = 0;
    std::optional<double> hours;
    std::optional<double> hoursNew;
    std::optional<int> intervalHours;
    double postponeHours = 0.0;
    std::string place;

    friend bool operator==(const HistoryEntry &, const HistoryEntry &) = default;
};

// Who makes an entry: the account signed in to the computer, and the name
// the crew typed as "Done by" (empty where nobody is named: a change of the
// vessel's structure is nobody's job done). Every entry the program makes is
// signed by Sign, so who signs is decided in one place; the run's author is
// the Session's (store/Session.h).
struct Author {
    std::string systemUser;
    std::string doneBy;

    friend bool operator==(const Author &, const Author &) = default;
};

void Sign(HistoryEntry &entry, const Author &author);

// An entry for an item as it is in memory: its code, description and remark
// converted from Windows-1252, trimmed of the file's padding.
HistoryEntry HistoryEntryFor(const MaintenanceItem &item, HistoryAction action, Date enteredAt);

} // namespace kbz
