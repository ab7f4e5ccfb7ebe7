#pragma once
// The running hours of one vessel as a run holds them: its counters, where
// each is attached, and the hour side of each item (its hour interval, the
// hours at its last job, a postponement in hours). Items and groups are
// known here by their places in the database (1-based), as the screens know
// them; the journal keeps items by their identity and follows every change
// of place (store/HistoryJournal.h).
//
// Here are the data and their lookups, the text of a counter's place and of
// an hour figure. The changes, each with the history entry that records it,
// and their replay are in model/HoursChanges.h; the hour limits that
// model/StatusRules.h applies in model/HourLimits.h; the run file's text of
// the hours in store/RunFileHours.h.

#include "model/RunningHours.h"
#include "model/VesselDatabase.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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
// The longest name a counter may have, in characters.
constexpr std::size_t kMaxCounterName = 40;
// The most hours a counter, a reading or an item may hold.
constexpr double kMaxHours = 9999999.0;
// Hours a run can hold: a number from 0 to kMaxHours.
bool ValidHours(double hours);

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
    // The counters with the name as a person tells names apart
    // (CounterNameKey), in the order of their numbers: a journal written by
    // hand may hold two. findByName gives the first.
    std::vector<const Counter *> allNamed(std::string_view name) const;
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

// Hours as the screens and printouts show them: "1234" or "1234.5".
std::string FormatHours(double hours);
// Reads hours typed by the user: digits with at most one decimal place,
// from 0 to kMaxHours.
std::optional<double> ParseHours(std::string_view text);

} // namespace kbz
