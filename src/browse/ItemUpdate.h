#pragma once
// The decisions of the update screen as pure functions: reading the entered
// date, the postpone box and the year box, the refusals and confirmation
// questions in the order the screen asks them, and what a completed update
// writes into the item. The screen only moves texts between its controls and
// these functions.

#include "model/HistoryEntry.h"
#include "model/VesselDatabase.h"
#include "model/VesselHours.h"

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
// only", which asks nothing. A postponement of an item by running hours
// says the hours it defers the item's hour due by (postponeHours > 0).
std::string ConfirmationText(UpdateType type, Date date, int months, double postponeHours = 0.0);

// ---- An item maintained by running hours ----
// Its job records the running total at completion, and a postponement
// defers its hour due as well as its date.

// The counter a job on the item is recorded against: the one it goes by
// when it has an hour interval; none for an item by the calendar alone.
const Counter *JobCounter(const VesselHours &hours, ItemPos pos);
// What the hours box offers for a job done on `day`: the counter's total
// that day, interpolated between the points around it or carried on from
// the latest at the average rate. Empty before the counter's start.
std::string HoursOnDayText(const HourCounter &counter, Date day);
// How the counter gives that value, for the line under the box: "Read that
// day", "Between the readings of ...", "Estimated from the reading of ...".
std::string HoursOnDayNote(const HourCounter &counter, Date day);
// Whether a running total at a job's completion on `day` fits the
// counter: not below the point before that day, no more than the counter
// could run since it (24 h a day), and within reach of the point after it.
// Points of the day itself do not bind: the job may come before or after
// a reading of its day.
std::optional<HourCheck> CheckHoursAtCompletion(const HourCounter &counter, Date day, double total);

// The hour side of an update: the counter and the hours box.
struct HourSide {
    const VesselHours *hours = nullptr; // the run's
    ItemPos pos;
    std::string box; // the hours at completion as typed
};

struct UpdateEntry {
    UpdateType type = UpdateType::MaintenanceOnly;
    DateEntry date;
    std::string postpone; // the postpone box
    // Set for an item by running hours (JobCounter gives a counter).
    std::optional<HourSide> hours;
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
    // An item by running hours: the hours at completion of a maintenance
    // job, and the hours a postponement defers the hour due by.
    std::optional<double> hours;
    double postponeHours = 0.0;
};

// The checks of "Update" in their order: the date, then the test of the
// update type, then (an item by running hours) the hours at completion,
// then the confirmation. `now` is the date and time of day.
UpdateDecision DecideUpdate(const UpdateEntry &entry, Date now);

// The writes of a completed update. The remark is the remarks box's text
// (file bytes); it is trimmed and cut to the field's width.
void ApplyUpdate(MaintenanceItem &item, UpdateType type, Date date, int months, std::string_view remarks);

// The history entry of a completed update, from the item before and after
// it: what was done, the date done, the due date before and after, the
// interval and the remark. Nothing for "Update remark only" that leaves the
// remark as it was. The entry is signed by `signer` (model/HistoryEntry.h).
// UpdateSigner is the name kbz-cli's demo and older callers know it by.
using UpdateSigner = Author;
std::optional<HistoryEntry> UpdateHistoryEntry(const MaintenanceItem &before, const MaintenanceItem &after,
                                               UpdateType type, Date date, Date now, const Author &signer);

// A confirmed update of the item at `pos`: the item written (ApplyUpdate)
// and its entry made (UpdateHistoryEntry). For an item by running hours the
// entry also holds the hour side, as the run's hours then stand: what the
// item had before (so the entry can be taken back), the hours at completion
// and the counter, or a postponement's hours, and the due dates by the
// whichever-first rule; the run's hours change as the entry says.
std::optional<HistoryEntry> CompleteUpdate(VesselDatabase &db, VesselHours &hours, ItemPos pos,
                                           const UpdateDecision &decision, UpdateType type, std::string_view remarks,
                                           Date now, const Author &signer);

// The messages of the screen.
inline constexpr const char *kInvalidDate = "Invalid date specified";
inline constexpr const char *kPostDatedMaintenance =
    "Date is later than today's date.\rThe program will not accept post-dated maintenance updates";
inline constexpr const char *kPostDatedSurvey =
    "Date is later than today's date.\rThe program will not accept post-dated survey updates";
inline constexpr const char *kPostponeZero = "Maintenance cannot be postponed for 0 months";
inline constexpr const char *kPostponeTooLong = "Maintenance cannot be postponed for more than 60 months";
inline constexpr const char *kBadHoursAtCompletion =
    "Please enter the hours at completion: a number from 0 to 9999999, with at most one decimal place";

} // namespace kbz
