#pragma once
// The running hours of one vessel as a run holds them: its counters, where
// each is attached, and the hour side of each item (its hour interval, the
// hours at its last job, a postponement in hours). Items and groups are
// known here by their places in the database (1-based), as the screens know
// them; the journal keeps items by their identity and follows every change
// of place (store/HistoryJournal.h).
//
// Every change is made through the functions below, each of which returns
// the history entry that records it, so that the run's entries, replayed on
// the journal's state, give the same hours again.
//
// The hour limit of an item and the whichever-first rule of its due date
// are here too (HourLimits); model/StatusRules.h applies them.

#include "model/HistoryEntry.h"
#include "model/RunningHours.h"
#include "model/VesselDatabase.h"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kbz {

// The longest hour interval an item may have.
constexpr int kMaxIntervalHours = 99999;
// The months an item maintained by hours alone keeps in the file: the most
// the file's byte holds, so that a reader of the file alone never finds it
// due sooner than its hours make it.
constexpr int kHoursOnlyMonths = 255;
// Counter numbers are below this: a journal's entry that names another
// counter is of none. A number once given is never given again, so when
// every number below it has been given no counter can be added.
constexpr std::int64_t kMaxCounters = 1'000'000'000;

struct ItemPos {
    int mainGroup = 0, subGroup = 0, item = 0;
    friend auto operator<=>(const ItemPos &, const ItemPos &) = default;
};

// Where a counter is attached: nothing (all 0), a main group (main only), a
// sub group (main and sub) or an item (all three).
struct CounterPlace {
    int mainGroup = 0, subGroup = 0, item = 0;
    bool attached() const { return mainGroup > 0; }
    friend bool operator==(const CounterPlace &, const CounterPlace &) = default;
};

struct Counter {
    std::int64_t id = 0; // its number within the vessel, never given twice
    HourCounter meter;
    CounterPlace place;
    friend bool operator==(const Counter &, const Counter &) = default;
};

struct ItemHours {
    int intervalHours = 0;            // 0: maintained by the calendar only
    std::optional<double> hoursAtJob; // the running total at the last job
    double postponeHours = 0.0;       // while postponed: the hour due deferred by this
    friend bool operator==(const ItemHours &, const ItemHours &) = default;
};

struct VesselHours {
    std::vector<Counter> counters; // by number
    std::map<ItemPos, ItemHours> items;
    std::int64_t nextCounter = 1;

    bool empty() const { return counters.empty() && items.empty(); }
    const Counter *find(std::int64_t id) const;
    Counter *find(std::int64_t id);
    // The first counter with the name as a person tells names apart
    // (CounterNameKey); a journal written by hand may hold two.
    const Counter *findByName(const std::string &name) const;
    // The counter an item uses: its own, else its sub group's, else its main
    // group's.
    const Counter *counterFor(ItemPos pos) const;
    const ItemHours *itemAt(ItemPos pos) const;
    int intervalHoursAt(ItemPos pos) const;
    // The items by hours that use the counter.
    int itemsUsing(std::int64_t id) const;

    friend bool operator==(const VesselHours &, const VesselHours &) = default;
};

// What tells counter names apart: not the letter case (as the file's own
// text is upper-cased, Windows-1252 included) nor the spaces around them,
// so that "Main engine" is the counter "MAIN ENGINE". No two counters are
// given one name by that measure.
std::string CounterNameKey(std::string_view name);

// The text of a place ("M3", "S3.12", "I" or ""), and back; an item's place
// is the entry's item, given apart.
std::string PlaceText(const CounterPlace &place);
std::optional<CounterPlace> PlaceFromText(const std::string &text, ItemPos item);
// What the screens show for a place: "Main group: ENGINE ROOM", ...
std::string PlaceName(const VesselDatabase &db, const CounterPlace &place);

// ---- Changes, each with the entry that records it ----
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
constexpr std::size_t kMaxCounterName = 40;
constexpr double kMaxHours = 9999999.0;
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

// ---- The hour limit and the whichever-first rule ----

// An item's hour side on one day: the figures the details panel shows and
// the days its due date takes from the hours.
struct HourLimit {
    const Counter *counter = nullptr;
    int intervalHours = 0;
    double hoursAtJob = 0.0; // recorded, or the counter's total on the last maintenance date
    bool jobRecorded = false;
    HourDue due;                      // without the postponement
    std::optional<Date> day;          // the hour due day: reached, or estimated
    std::optional<Date> postponedDay; // the same for the due hours plus the postponement
    double postponeHours = 0.0;
};

// The hour limits of every item by hours, worked out once for a day: what
// each counter's readings tell is figured once, however many items use it.
// Empty (every item by the calendar alone) for a vessel without counters.
class HourLimits {
public:
    HourLimits() = default;
    HourLimits(const VesselDatabase &db, const VesselHours &hours, Date now);
    // Null for an item by the calendar alone, or whose counter is missing.
    const HourLimit *at(ItemPos pos) const;
    const HourLimit *at(int mainGroup, int subGroup, int item) const { return at(ItemPos{mainGroup, subGroup, item}); }
    bool empty() const { return limits_.empty(); }

private:
    // Each sub group's first item in file order and its count; at each
    // item's place in that order, the index of its limit or -1.
    struct Span {
        int first = 0, count = 0;
    };
    std::vector<std::vector<Span>> subs_;
    std::vector<int> slot_;
    std::vector<HourLimit> limits_;
};

// One item's hour limit alone (none for an item by the calendar alone, or
// whose counter is missing): for a screen that shows or changes one item.
std::optional<HourLimit> HourLimitOf(const VesselDatabase &db, const VesselHours &hours, ItemPos pos, Date now);

// The figures of one counter on a day, as the Running Hours screen shows them.
struct CounterFigures {
    HourPoint latest;
    std::optional<double> rate; // hours per day
    std::optional<double> today;
    int daysSince = 0;
    bool stale = false;
};
CounterFigures FiguresOf(const HourCounter &counter, Date now);

// The hours a postponement of some months defers an item's hour due by:
// what its counter is expected to run in those months at its average rate
// (none without a rate).
double PostponementHours(const VesselHours &hours, ItemPos pos, int months, Date now);

// The whole of the hours as text, and back (for the run file): nothing when
// the text is not whole or holds what no run could have made.
std::string EncodeHours(const VesselHours &hours);
std::optional<VesselHours> DecodeHours(std::string_view text);

// Hours as the screens and printouts show them: "1234" or "1234.5".
std::string FormatHours(double hours);
// Reads hours typed by the user: digits with at most one decimal place,
// from 0 to kMaxHours.
std::optional<double> ParseHours(std::string_view text);

} // namespace kbz
