#pragma once
// The changes of the running hours (model/VesselHours.h) and their replay.
// Every change is made through the functions below, each of which returns
// the history entry that records it, so that the run's entries, replayed on
// the journal's state, give the same hours again.

#include "model/Dates.h"
#include "model/HistoryEntry.h"
#include "model/RunningHours.h"
#include "model/VesselDatabase.h"
#include "model/VesselHours.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kbz {

// The entries carry the entered date and nothing of who: the caller adds
// systemUser and doneBy as for every entry.

// Why a counter change is refused.
enum class CounterRefusal {
    NameMissing,      // an empty name
    NameTaken,        // another counter has that name, whatever its letter case
    NameTooLong,      // more than kMaxCounterName characters
    NameBadCharacter, // a tab, a line break or another control character
    StartInFuture,    // a start date after today
    BadValue,         // a value below 0 or beyond kMaxHours
    NotFound,         // no such counter
    HasReadings,      // the start cannot move past the counter's readings
    NumbersUsedUp,    // every counter number has been given
    StartTooEarly,    // a start date before the calendar's first day
};
std::string CounterRefusalText(CounterRefusal refusal);

using CounterChange = std::variant<HistoryEntry, CounterRefusal>;
using ReadingChange = std::variant<HistoryEntry, HourCheck>;

CounterChange AddCounter(VesselHours &hours, const VesselDatabase &db, const std::string &name, Date start,
                         double startValue, CounterPlace place, Date now);
CounterChange RenameCounter(VesselHours &hours, std::int64_t id, const std::string &name, Date now);
CounterChange AttachCounter(VesselHours &hours, const VesselDatabase &db, std::int64_t id, CounterPlace place,
                            Date now);
// The items that used it go on by the counter above them, or by the
// calendar alone; their hour intervals stay.
CounterChange RemoveCounter(VesselHours &hours, std::int64_t id, Date now);
// today is the computer's date; a reading may not be dated after it.
ReadingChange AddReading(VesselHours &hours, std::int64_t id, Date day, double meter, Date today, Date now);
ReadingChange ReplaceMeter(VesselHours &hours, std::int64_t id, const MeterReplacement &replacement, Date today,
                           Date now);

// Readings entered together (the Running Hours screen's, a file's): each
// counter's held against the rules by day, whatever their order, each on
// the hours as the days before it have left them; two of one counter on
// one day are both refused. All join, or none: the hours change only when
// none is refused.
struct TypedReading {
    std::int64_t counter = 0;
    Date day = 0.0;
    double meter = 0.0;
};
struct ReadingsOutcome {
    std::vector<HistoryEntry> entries; // one a reading, by day; none when any is refused
    // The refused ones, by index: the reading's index, and why, naming the
    // counter and the limit.
    std::vector<std::pair<std::size_t, std::string>> refused;
};
ReadingsOutcome AddReadings(VesselHours &hours, const std::vector<TypedReading> &readings, Date today, Date now);

// Applies an entry's running hours as the change that made it did: a
// counter's entry (IsCounterAction), or an item's hour interval, the hours
// at a job, a postponement in hours, the hours a correction puts back.
// itemPlace is where the entry's item is now (none: no longer there).
// False when it does not apply (an unknown counter, an unreadable place).
bool ApplyHourEntry(VesselHours &hours, const HistoryEntry &entry, std::optional<ItemPos> itemPlace);
// Whether an entry holds anything of the running hours.
bool HasHours(const HistoryEntry &entry);

// A whole journal's entries applied in order, as ApplyHourEntry applies
// each: the same hours, however the readings lie in it. Readings stored
// newest first are put in order once at the end instead of one by one at
// the front of the counter's readings, which costs as the square of their
// number (a journal of 300,000 could not be read in time).
class HourReplay {
public:
    bool apply(const HistoryEntry &entry, std::optional<ItemPos> itemPlace);
    VesselHours finish();

private:
    VesselHours hours_;
    std::vector<std::int64_t> unordered_; // counters whose readings came out of day order
};

} // namespace kbz
