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
// added one. The structure changes keep it in step; a copy built without it
// (empty) is simply not followed. It is bookkeeping, not content, so it
// takes no part in comparing copies.
struct WorkingCopy {
    static constexpr int kNewItem = -1;

    std::vector<MainGroup> MainGroups; // MainGroups[i-1] is main group i
    std::uint8_t MainGroupCount = 0;
    std::int16_t TotalItems = 0; // carried, +1 per item added, -1 per item removed
    FixedText<50> ProjectName;
    std::vector<std::vector<std::vector<int>>> Origins; // [main][sub][item], 0-based

    MainGroup &mainGroup(int i) { return MainGroups.at(static_cast<std::size_t>(i - 1)); }
    const MainGroup &mainGroup(int i) const { return MainGroups.at(static_cast<std::size_t>(i - 1)); }
    // Whether Origins has the copy's shape and can be read.
    bool followsOrigins() const;

    friend bool operator==(const WorkingCopy &a, const WorkingCopy &b)
    {
        return a.MainGroups == b.MainGroups && a.MainGroupCount == b.MainGroupCount && a.TotalItems == b.TotalItems &&
               a.ProjectName == b.ProjectName;
    }
};

WorkingCopy MakeWorkingCopy(const VesselDatabase &db);

// "Update database": the count, every main group with its sub-groups and
// items, TotalItems and ProjectName. The password stays as it is.
void CommitWorkingCopy(const WorkingCopy &wc, VesselDatabase &db);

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
};

enum class ItemPlacement { Insert, Append }; // Option3, Option4

// Before the dialog opens: 250 in the sub-group, then 32,767 in the database.
EditOutcome CheckAddItem(const WorkingCopy &wc, int mainGroup, int subGroup);
// At the dialog's OK: the name, then the maintenance interval, then the survey
// interval of a surveyable item.
EditOutcome CheckAddItemEntry(const AddItemEntry &entry);
// The item the dialog describes, with the fields every new item starts with.
// Its MCode is left for the regeneration.
MaintenanceItem MakeNewItem(const AddItemEntry &entry);
// Inserts at currentItem when asked and currentItem is not 0, else appends;
// TotalItems grows by one and the sub-group's codes are regenerated.
// Selection: the new item's position.
EditResult AddItem(WorkingCopy &wc, int mainGroup, int subGroup, int currentItem, ItemPlacement placement,
                   const AddItemEntry &entry);

// Selection: item 1, or 0 when the sub-group is left empty.
EditResult RemoveItem(WorkingCopy &wc, int mainGroup, int subGroup, int item);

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

} // namespace kbz
