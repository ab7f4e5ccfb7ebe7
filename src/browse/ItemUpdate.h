#pragma once
// The decisions of the update screen as pure functions: reading the entered
// date, the postpone box and the year box, the refusals and confirmation
// questions in the order the screen asks them, and what a completed update
// writes into the item. The screen only moves texts between its controls and
// these functions.

#include "model/HistoryEntry.h"
#include "model/VesselDatabase.h"

#include <optional>
#include <string>
#include <string_view>

namespace kbz {

// The update types, numbered as the option buttons Option1(0) to Option1(4).
enum class UpdateType {
    MaintenanceOnly = 0,
    SurveyOnly = 1,
    Postpone = 2,
    RemarkOnly = 3,
    SurveyAndMaintenance = 4,
};

constexpr int kMaxPostponeMonths = 60;

struct DateEntry {
    std::string day;  // the day box
    int month = 1;    // 1 to 12, the month list
    std::string year; // the year box
};

// The day box read as a number and rounded, the month, and the year box,
// which must hold a number. Nothing when they do not form a calendar date.
std::optional<Date> ReadEnteredDate(const DateEntry &entry);

// The postpone box: absolute value, rounded (halves to even); an empty or
// non-numeric box reads as 0.
int ReadPostponeMonths(std::string_view text);

// The question asked before a completed update; empty for "Update remark
// only", which asks nothing.
std::string ConfirmationText(UpdateType type, Date date, int months);

struct UpdateEntry {
    UpdateType type = UpdateType::MaintenanceOnly;
    DateEntry date;
    std::string postpone; // the postpone box
};

struct UpdateDecision {
    enum class Kind {
        Refuse, // show `message` as an error and stay
        Ask,    // ask `message`; only Yes goes on
        Go,     // write at once
    };
    Kind kind = Kind::Refuse;
    std::string message;
    // What the postpone box shows after it was read (set once the postpone
    // box has been read, also when the number is then refused).
    std::optional<std::string> postponeBox;
    Date date = 0.0;
    int months = 0;
};

// The checks of "Update" in their order: the date, then the test of the
// update type, then the confirmation. `now` is the date and time of day.
UpdateDecision DecideUpdate(const UpdateEntry &entry, Date now);

// The writes of a completed update. The remark is the remarks box's text
// (file bytes); it is trimmed and cut to the field's width.
void ApplyUpdate(MaintenanceItem &item, UpdateType type, Date date, int months, std::string_view remarks);

// The history entry of a completed update, from the item before and after
// it: what was done, the date done, the due date before and after, the
// interval and the remark. Nothing for "Update remark only" that leaves the
// remark as it was. The names are UTF-8.
struct UpdateSigner {
    std::string systemUser;
    std::string doneBy;
};
std::optional<HistoryEntry> UpdateHistoryEntry(const MaintenanceItem &before, const MaintenanceItem &after,
                                               UpdateType type, Date date, Date now, const UpdateSigner &signer);

// The messages of the screen.
inline constexpr const char *kInvalidDate = "Invalid date specified";
inline constexpr const char *kPostDatedMaintenance =
    "Date is later than today's date.\rThe program will not accept post-dated maintenance updates";
inline constexpr const char *kPostDatedSurvey =
    "Date is later than today's date.\rThe program will not accept post-dated survey updates";
inline constexpr const char *kPostponeZero = "Maintenance cannot be postponed for 0 months";
inline constexpr const char *kPostponeTooLong = "Maintenance cannot be postponed for more than 60 months";

} // namespace kbz
