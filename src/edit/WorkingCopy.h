#pragma once
// The edit screen's private copy of the database and every change the screen
// makes to it. Nothing here touches the loaded database except
// CommitWorkingCopy, which "Update database" runs after the user confirms.
//
// Each operation comes in two halves: a Check that only looks (so the screen
// can refuse before it opens a dialog) and the change itself, which runs the
// same check again and refuses in the same way, so a change can never leave
// the copy outside its limits. Positions are 1-based, as CurMainGroup,
// CurSubGroup and CurItem hold them. A position that does not exist is a
// programming error and throws std::out_of_range, as the model's accessors do.
//
// Names and texts are the file's bytes (Windows-1252); the screen converts
// them at its edge.

#include "model/FixedText.h"
#include "model/Message.h"
#include "model/VesselDatabase.h"
#include "model/VesselHours.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kbz {

// The groups, the counts and the project name, copied in full. The password
// is deliberately absent: the edit screen neither copies nor writes it, and a
// copy without one cannot be assigned over the loaded database by mistake.
//
// Origins follows every item to where it came from: for each item of the
// copy, its place in the loaded database counted over all items from 0 in
// file order, or kNewItem for an item added here. It is how the history
// tells an item renumbered by a regeneration from a removed one and an
// added one. MainGroupOrigins and SubGroupOrigins do the same for the
// groups: each main group's place in the loaded database (from 1), each sub
// group's place within its loaded main group, or kNewGroup; the running
// hours' counters attached to a group follow them. The structure changes
// keep all three in step; a copy built without them (empty) is simply not
// followed. They are bookkeeping, not content, so they take no part in
// comparing copies.
//
// HourIntervals is content: each item's hour interval ([main][sub][item],
// 0 for an item by the calendar only), kept in step like Origins. A changed
// hour interval is a change to the vessel like a changed months interval,
// so it counts when copies are compared; a copy without the table counts as
// one whose items all go by the calendar.
struct WorkingCopy {
    static constexpr int kNewItem = -1;
    static constexpr int kNewGroup = 0;

    std::vector<MainGroup> MainGroups; // MainGroups[i-1] is main group i
    std::uint8_t MainGroupCount = 0;
    std::int16_t TotalItems = 0; // carried, +1 per item added, -1 per item removed
    FixedText<50> ProjectName;
    std::vector<std::vector<std::vector<int>>> Origins;       // [main][sub][item], 0-based
    std::vector<int> MainGroupOrigins;                        // [main], 1-based or kNewGroup
    std::vector<std::vector<int>> SubGroupOrigins;            // [main][sub], 1-based or kNewGroup
    std::vector<std::vector<std::vector<int>>> HourIntervals; // [main][sub][item], hours

    MainGroup &mainGroup(int i) { return MainGroups.at(static_cast<std::size_t>(i - 1)); }
    const MainGroup &mainGroup(int i) const { return MainGroups.at(static_cast<std::size_t>(i - 1)); }
    // Whether Origins and the group origins have the copy's shape and can be
    // read.
    bool followsOrigins() const;
    // Whether HourIntervals has the copy's shape.
    bool followsHours() const;
    // An item's hour interval; 0 where the table holds none.
    int hourInterval(int mainGroup, int subGroup, int item) const;

    friend bool operator==(const WorkingCopy &a, const WorkingCopy &b);
};

WorkingCopy MakeWorkingCopy(const VesselDatabase &db);
// The same, with each item's hour interval taken from the vessel's hours.
WorkingCopy MakeWorkingCopy(const VesselDatabase &db, const VesselHours &hours);

// "Update database": the count, every main group with its sub-groups and
// items, TotalItems and ProjectName. The password stays as it is.
void CommitWorkingCopy(const WorkingCopy &wc, VesselDatabase &db);
// The same for a vessel with running hours: the hours follow the copy
// (HoursAfterCommit) and then the database takes it.
void CommitWorkingCopy(const WorkingCopy &wc, VesselDatabase &db, VesselHours &hours);

// The running hours as "Update database" leaves them. before is the loaded
// database the copy was made from. Each kept item's hour data move with it
// to its new place and take the copy's hour interval; an added item gets its
// interval; a removed item's hour data go. A counter attached to a group or
// an item that moved is attached at the new place, and one whose group or
// item was removed is no longer attached. An item's data are changed only
// where its interval changed (one left with nothing goes), exactly as the
// history's entries of the commit, replayed, change them
// (edit/EditHistory.h). A copy that does not follow its origins leaves the
// hours as they are.
VesselHours HoursAfterCommit(const VesselDatabase &before, const VesselHours &hours, const WorkingCopy &wc);

// The code regeneration of the edit screen, for its three scopes: every item
// of the copy, of one main group, of one sub-group.
void RegenerateCodes(WorkingCopy &wc);
void RegenerateCodes(WorkingCopy &wc, int mainGroup);
void RegenerateCodes(WorkingCopy &wc, int mainGroup, int subGroup);

// The real number of items (the sum of the item counts) and whether one more
// fits under the 32,767 that TotalItems can hold.
int CountItems(const WorkingCopy &wc);
bool CanAddItem(const WorkingCopy &wc);

// ---- Outcomes and the messages that go with them ----

enum class EditOutcome {
    Done,
    TooManyMainGroups,        // 26 main groups already
    OnlyMainGroup,            // deleting the last main group
    MainGroupHasItems,        // deleting a main group whose sub-groups hold items
    TooManySubGroups,         // 99 sub-groups already
    SubGroupNotEmpty,         // deleting a sub-group that holds items
    OnlySubGroup,             // deleting the only sub-group of a main group
    TooManyItemsInSubGroup,   // 250 items already
    DatabaseFull,             // 32,767 items in the whole database
    DescriptionMissing,       // Add dialog: OK with an empty name
    MaintIntervalOutOfRange,  // Add dialog: maintenance interval not 1 to 255
    SurveyIntervalOutOfRange, // Add dialog: survey interval not 1 to 255
    HourIntervalOutOfRange,   // Add dialog: hour interval neither empty nor 1 to 99,999
};

// The message box for a refusal; empty text for Done.
Message RefusalMessage(EditOutcome outcome);

// The Yes/No questions of the edit screen.
Message DeleteMainGroupQuestion(const WorkingCopy &wc, int mainGroup);
Message DeleteSubGroupQuestion(const WorkingCopy &wc, int mainGroup, int subGroup);
Message RemoveItemQuestion();
Message UpdateDatabaseQuestion();
Message DiscardChangesQuestion();

// What a change did: Done with the position to select afterwards (the main
// group, sub-group or item, by the level changed; 0 for an emptied
// sub-group's item), or the refusal with selection 0 and the copy unchanged.
struct EditResult {
    EditOutcome outcome = EditOutcome::Done;
    int selection = 0;
};

// ---- Main groups ----

EditOutcome CheckNewMainGroup(const WorkingCopy &wc);
// "Main group" with one empty "Sub group"; position takes the new group and
// the group there and all after it move one place on. Every code is
// regenerated.
EditResult InsertMainGroup(WorkingCopy &wc, int position);
EditResult AppendMainGroup(WorkingCopy &wc);

EditOutcome CheckDeleteMainGroup(const WorkingCopy &wc, int mainGroup);
// Selection: the group that moved into the deleted one's place, or the new
// last group.
EditResult DeleteMainGroup(WorkingCopy &wc, int mainGroup);

// ---- Sub-groups ----

EditOutcome CheckNewSubGroup(const WorkingCopy &wc, int mainGroup);
EditResult InsertSubGroup(WorkingCopy &wc, int mainGroup, int position);
EditResult AppendSubGroup(WorkingCopy &wc, int mainGroup);

// Not empty is refused before only sub-group: the user learns first what
// stands in the way of any delete.
EditOutcome CheckDeleteSubGroup(const WorkingCopy &wc, int mainGroup, int subGroup);
EditResult DeleteSubGroup(WorkingCopy &wc, int mainGroup, int subGroup);

// ---- Items ----

// The Add dialog's entries, as the boxes hold them when OK is pressed.
struct AddItemEntry {
    std::string Description;    // Text1, as typed
    std::string MaintInterval;  // Text5
    std::string SurveyInterval; // Text4 (ignored unless Surveyable)
    std::string SurveyCode;     // Text2
    bool Surveyable = false;    // Check1
    bool Deck = true;           // Option1 "Deck", else Option2 "Engine"
    std::string HourInterval;   // txtHours: empty for none
    bool HoursOnly = false;     // chkHoursOnly: MaintInterval is then not read
};

enum class ItemPlacement { Insert, Append }; // Option3, Option4

// Before the dialog opens: 250 in the sub-group, then 32,767 in the database.
EditOutcome CheckAddItem(const WorkingCopy &wc, int mainGroup, int subGroup);
// At the dialog's OK: the name, then the maintenance interval (unless by
// hours only), then the hour interval (which hours only requires), then the
// survey interval of a surveyable item.
EditOutcome CheckAddItemEntry(const AddItemEntry &entry);
// The item the dialog describes, with the fields every new item starts with.
// Its MCode is left for the regeneration; its hour interval goes into the
// copy's HourIntervals, by AddItem.
MaintenanceItem MakeNewItem(const AddItemEntry &entry);
// Inserts at currentItem when asked and currentItem is not 0, else appends;
// TotalItems grows by one and the sub-group's codes are regenerated.
// Selection: the new item's position.
EditResult AddItem(WorkingCopy &wc, int mainGroup, int subGroup, int currentItem, ItemPlacement placement,
                   const AddItemEntry &entry);

// Selection: item 1, or 0 when the sub-group is left empty.
EditResult RemoveItem(WorkingCopy &wc, int mainGroup, int subGroup, int item);

// ---- Running hours of an item ----

// The months an item gets again when it stops going by its hours alone.
constexpr int kMonthsAfterHoursOnly = 12;

// An item goes by its hours alone when it has an hour interval and keeps
// kHoursOnlyMonths months in the file: whoever reads the file alone then
// never finds it due before its hours would, and the whichever-first rule
// needs no case of its own. (A calendar item that the Add dialog gave 255
// months becomes one as soon as it gets an hour interval: the two mean the
// same.)
bool IsHoursOnly(const WorkingCopy &wc, int mainGroup, int subGroup, int item);
// Sets the hour interval, 0 for none (else 1 to kMaxIntervalHours; outside
// that throws std::out_of_range). An item by hours alone that loses its
// hour interval gets kMonthsAfterHoursOnly months: it is never left with
// 255 months and no hours, due in twenty years.
void SetHourInterval(WorkingCopy &wc, int mainGroup, int subGroup, int item, int hours);
// Hours only on: the months become kHoursOnlyMonths; off:
// kMonthsAfterHoursOnly. Refused (false, nothing changed) when turning it on
// for an item without an hour interval.
bool SetHoursOnly(WorkingCopy &wc, int mainGroup, int subGroup, int item, bool hoursOnly);

// Stores the department and rewrites the "D-" or "E-" of the item's code at
// once, so the code shown never contradicts the department beside it.
void SetDepartment(WorkingCopy &wc, int mainGroup, int subGroup, int item, bool deck);

// ---- Entry rules of the boxes ----

// What an emptied name box becomes when it loses the focus.
std::string DefaultMainGroupName(int mainGroup); // "Main group C"
std::string DefaultSubGroupName(int subGroup);   // "Sub group 7"
std::string DefaultItemDescription(int item);    // "Item No. 12"

// The number that an interval box's text begins with (after blanks, with its
// sign, digits and one decimal point), rounded half to even; 0 when the text
// begins with no number.
long long LeadingRoundedNumber(std::string_view text);

// The focus-out rule of an interval box: the sign is dropped and 0 becomes 1.
// shown is what the box then holds. The two-character boxes of the item panel
// keep months within 1 to 99; the Add dialog's OK checks its own range.
struct IntervalEntry {
    int months = 1;
    std::string shown;
};
IntervalEntry IntervalOnFocusOut(std::string_view text);

// An Add dialog interval read at OK, as the box holds it: 1 to 255, or
// nothing when it would not fit the item's byte.
std::optional<std::uint8_t> ReadAddDialogInterval(std::string_view text);

// An hour interval box read as it holds the text: 0 (none) for blanks, a
// whole number of hours from 1 to kMaxIntervalHours, or nothing for
// anything else (0 included: none is said by leaving the box empty).
std::optional<int> ReadHourInterval(std::string_view text);

// The focus-out rule of the item panel's hour box (which takes digits
// only): what it does not read as an interval, 0 included, is none, and
// the box is then shown empty.
struct HourIntervalEntry {
    int hours = 0;
    std::string shown;
};
HourIntervalEntry HourIntervalOnFocusOut(std::string_view text);

} // namespace kbz
