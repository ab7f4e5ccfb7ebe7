/*
 * Makes and refuses changes to a vessel's counters and readings, and replays journal entries back
 * into a VesselHours. Each accepted change returns a HistoryEntry for the journal, and each
 * refusal returns a reason. The add, rename, attach and remove calls check names through CheckName
 * and places through PlaceExists before they touch anything. AddReadings tries a whole batch on a
 * copy and keeps it only if nothing is refused. ApplyHourEntry replays one entry and passes item
 * entries to ApplyItemHours. HourReplay does the same for a journal read in order, but it appends
 * readings and sorts, in finish, only the counters that arrived out of order.
 */
#include "model/HoursChanges.h"

#include "model/Cp1252.h"

#include <algorithm>
#include <utility>

namespace kbz {

// Every listed refusal has its own sentence. The empty string after the switch is reached only by
// a value that none of the cases names.
std::string CounterRefusalText(CounterRefusal refusal)
{
    switch (refusal) {
    case CounterRefusal::NameMissing:
        return "A counter needs a name.";
    case CounterRefusal::NameTaken:
        return "Another counter already has that name.";
    case CounterRefusal::NameTooLong:
        return "A counter's name can be at most " + std::to_string(kMaxCounterName) + " characters long.";
    case CounterRefusal::NameBadCharacter:
        return "A counter's name cannot hold tabs or line breaks.";
    case CounterRefusal::StartInFuture:
        return "A counter cannot start after today.";
    case CounterRefusal::BadValue:
        return "Running hours are a number from 0 to 9999999, with at most one decimal place.";
    case CounterRefusal::NotFound:
        return "That counter no longer exists.";
    case CounterRefusal::HasReadings:
        return "The counter already has readings.";
    case CounterRefusal::NumbersUsedUp:
        return "No counter can be added: every counter number this vessel can have has been given.";
    case CounterRefusal::StartTooEarly:
        return "A counter cannot start before 1 January 100.";
    }
    return {};
}

namespace {

// Fills the fields that every counter entry shares. The description holds the name as it stood at
// the change, so a later rename leaves this entry as it is. Callers add the day, hours and place
// that their action needs.
HistoryEntry CounterEntry(const Counter &c, HistoryAction action, Date now)
{
    HistoryEntry e;
    e.action = action;
    e.counter = c.id;
    e.description = c.meter.name;
    e.enteredAt = now;
    return e;
}

// An entry naming a counter's place: an item's by its code.
void PutPlace(HistoryEntry &e, const VesselDatabase &db, const CounterPlace &place)
{
    e.place = PlaceText(place);
    if (place.item != 0)
        e.code = Cp1252ToUtf8(db.mainGroup(place.mainGroup).subGroup(place.subGroup).item(place.item).MCode.trimmed());
}

// An unattached place must have zero sub group and item. An attached one names a main group alone,
// a main and sub group, or a whole item. For example, {2, 0, 3} is refused because it names an
// item without a sub group.
bool PlaceExists(const VesselDatabase &db, const CounterPlace &p)
{
    if (!p.attached())
        return p.subGroup == 0 && p.item == 0;
    if (p.mainGroup > static_cast<int>(db.MainGroups.size()))
        return false;
    if (p.subGroup == 0)
        return p.item == 0;
    const MainGroup &m = db.mainGroup(p.mainGroup);
    if (p.subGroup < 1 || p.subGroup > static_cast<int>(m.SubGroups.size()))
        return false;
    return p.item == 0 || (p.item >= 1 && p.item <= static_cast<int>(m.subGroup(p.subGroup).Items.size()));
}

// The checks run in this order, so a name of spaces only is reported as missing before anything
// else. An empty name also gives npos and so counts as missing. The length is measured after
// conversion to CP1252, so a character of two UTF-8 bytes counts once. `self` leaves the counter
// being renamed out of the clash test, and AddCounter passes 0 for that.
std::optional<CounterRefusal> CheckName(const VesselHours &hours, const std::string &name, std::int64_t self)
{
    if (name.find_first_not_of(' ') == std::string::npos)
        return CounterRefusal::NameMissing;
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return CounterRefusal::NameBadCharacter;
    if (Utf8ToCp1252(name).size() > kMaxCounterName)
        return CounterRefusal::NameTooLong;
    const std::string key = CounterNameKey(name);
    for (const auto &c : hours.counters)
        if (c.id != self && CounterNameKey(c.meter.name) == key)
            return CounterRefusal::NameTaken;
    return std::nullopt;
}

} // namespace

CounterChange AddCounter(VesselHours &hours, const VesselDatabase &db, const std::string &name, Date start,
                         double startValue, CounterPlace place, Date now)
{
    // A number is never given twice: once the last has been given the
    // counter would take a number no journal reads back.
    if (hours.nextCounter < 1 || hours.nextCounter >= kMaxCounters)
        return CounterRefusal::NumbersUsedUp;
    // Checks run in order, so the first failing check decides the refusal.
    if (auto refused = CheckName(hours, name, 0))
        return *refused;
    if (WholeDay(start) > WholeDay(now))
        return CounterRefusal::StartInFuture;
    if (!(WholeDay(start) >= kMinDate))
        return CounterRefusal::StartTooEarly;
    if (!ValidHours(startValue))
        return CounterRefusal::BadValue;
    if (!PlaceExists(db, place))
        return CounterRefusal::NotFound;
    // The number is taken and advanced only after every check has passed, so a refused add uses up
    // no number.
    Counter c;
    c.id = hours.nextCounter++;
    c.meter.name = name;
    // The start is kept as a whole day, like every stored day, so that comparisons with readings
    // are by date alone.
    c.meter.start = WholeDay(start);
    c.meter.startValue = startValue;
    c.place = place;
    hours.counters.push_back(c);
    HistoryEntry e = CounterEntry(c, HistoryAction::CounterAdded, now);
    e.dateDone = c.meter.start;
    e.hours = startValue;
    PutPlace(e, db, place);
    return e;
}

// Passing the id as `self` lets a counter keep its own name, or any name with the same
// CounterNameKey, without being refused as taken.
CounterChange RenameCounter(VesselHours &hours, std::int64_t id, const std::string &name, Date now)
{
    Counter *c = hours.find(id);
    if (!c)
        return CounterRefusal::NotFound;
    if (auto refused = CheckName(hours, name, id))
        return *refused;
    c->meter.name = name;
    return CounterEntry(*c, HistoryAction::CounterRenamed, now);
}

// An unknown counter and a missing place both give NotFound. The place is set even when it is the
// same as before, and an entry is still written.
CounterChange AttachCounter(VesselHours &hours, const VesselDatabase &db, std::int64_t id, CounterPlace place, Date now)
{
    Counter *c = hours.find(id);
    if (!c || !PlaceExists(db, place))
        return CounterRefusal::NotFound;
    c->place = place;
    HistoryEntry e = CounterEntry(*c, HistoryAction::CounterAttached, now);
    PutPlace(e, db, place);
    return e;
}

// The entry is built before the erase because the counter goes with it. nextCounter is not
// lowered, so the removed number is not given again.
CounterChange RemoveCounter(VesselHours &hours, std::int64_t id, Date now)
{
    const auto it = std::find_if(hours.counters.begin(), hours.counters.end(), [&](auto &c) { return c.id == id; });
    if (it == hours.counters.end())
        return CounterRefusal::NotFound;
    HistoryEntry e = CounterEntry(*it, HistoryAction::CounterRemoved, now);
    hours.counters.erase(it);
    return e;
}

// A missing counter is reported as an HourCheck, because that is the only refusal a ReadingChange
// can carry.
ReadingChange AddReading(VesselHours &hours, std::int64_t id, Date day, double meter, Date today, Date now)
{
    Counter *c = hours.find(id);
    if (!c)
        return HourCheck{HourRefusal::Negative, {}};
    day = WholeDay(day);
    if (auto refused = CheckReading(c->meter, day, meter, today))
        return *refused;
    auto &r = c->meter.readings;
    // upper_bound keeps readings in day order, and it places a reading after any others already on
    // the same day.
    r.insert(std::upper_bound(r.begin(), r.end(), day, [](Date d, const HourReading &x) { return d < x.day; }),
             HourReading{day, meter});
    HistoryEntry e = CounterEntry(*c, HistoryAction::HoursRead, now);
    e.dateDone = day;
    e.hours = meter;
    return e;
}

// Works on a copy so that the caller's replacement keeps its original day. The list is kept in day
// order in the same way as readings.
ReadingChange ReplaceMeter(VesselHours &hours, std::int64_t id, const MeterReplacement &replacement, Date today,
                           Date now)
{
    Counter *c = hours.find(id);
    if (!c)
        return HourCheck{HourRefusal::Negative, {}};
    MeterReplacement r = replacement;
    r.day = WholeDay(r.day);
    if (auto refused = CheckReplacement(c->meter, r, today))
        return *refused;
    auto &list = c->meter.replacements;
    list.insert(
        std::upper_bound(list.begin(), list.end(), r.day, [](Date d, const MeterReplacement &x) { return d < x.day; }),
        r);
    HistoryEntry e = CounterEntry(*c, HistoryAction::MeterReplaced, now);
    e.dateDone = r.day;
    e.hours = r.oldLast;
    e.hoursNew = r.newFirst;
    return e;
}

// All or nothing. Readings go into a copy, the copy replaces `hours` only if none is refused, and
// then one entry is made for each reading in day order.
ReadingsOutcome AddReadings(VesselHours &hours, const std::vector<TypedReading> &readings, Date today, Date now)
{
    ReadingsOutcome out;
    VesselHours trial = hours;
    // Each counter's readings are held against the rules by day, whatever
    // order they come in: a log given newest first meets the same rules,
    // refuses the same readings for the same reasons, and joins at the end
    // of the counter's readings as one kept day by day does (not at the
    // front, which costs as the square of their number).
    std::vector<std::size_t> byDay(readings.size());
    for (std::size_t n = 0; n < readings.size(); ++n)
        byDay[n] = n;
    std::stable_sort(byDay.begin(), byDay.end(), [&](std::size_t a, std::size_t b) {
        return WholeDay(readings[a].day) < WholeDay(readings[b].day);
    });
    // Two readings of one counter on one day: which of them to take would
    // depend on their order, so neither is.
    std::vector<bool> twice(readings.size(), false);
    {
        // Starting from the day order and sorting stably by counter puts one counter's readings
        // next to each other by day. Same-day pairs are then adjacent. For example, inputs [A day
        // 5, B day 3, A day 5] give byDay [1, 0, 2] and byCounter [0, 2, 1], so inputs 0 and 2 are
        // both marked.
        std::vector<std::size_t> byCounter = byDay;
        std::stable_sort(byCounter.begin(), byCounter.end(),
                         [&](std::size_t a, std::size_t b) { return readings[a].counter < readings[b].counter; });
        for (std::size_t k = 1; k < byCounter.size(); ++k) {
            const TypedReading &a = readings[byCounter[k - 1]], &b = readings[byCounter[k]];
            if (a.counter == b.counter && WholeDay(a.day) == WholeDay(b.day))
                twice[byCounter[k - 1]] = twice[byCounter[k]] = true;
        }
    }
    for (const std::size_t n : byDay) {
        const TypedReading &r = readings[n];
        // Looked up in the trial copy, so a counter the batch cannot find is refused for each of
        // its readings.
        const Counter *c = trial.find(r.counter);
        if (!c) {
            out.refused.emplace_back(n, CounterRefusalText(CounterRefusal::NotFound));
            continue;
        }
        if (twice[n]) {
            out.refused.emplace_back(n, c->meter.name + ": more than one reading on " + FormatIsoDate(WholeDay(r.day)) +
                                            " is given.");
            continue;
        }
        auto change = AddReading(trial, r.counter, r.day, r.meter, today, now);
        if (const auto *refused = std::get_if<HourCheck>(&change))
            out.refused.emplace_back(n, HourRefusalText(c->meter, *refused));
        else if (out.refused.empty())
            out.entries.push_back(std::get<HistoryEntry>(std::move(change)));
    }
    if (out.refused.empty()) {
        hours = std::move(trial);
    } else {
        out.entries.clear();
        // Refusals are put back in the order the readings were given, since they were found in day
        // order.
        std::stable_sort(out.refused.begin(), out.refused.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    }
    return out;
}

namespace {

// A name as the journal gave it, with any control character made a space:
// a name is one line wherever it is written.
// No longer than a name the program gives (kMaxCounterName characters):
// a journal made to hold a name of megabytes would otherwise have every
// screen and list that shows the counter lay it all out.
std::string PlainName(std::string name)
{
    // Counts characters by their lead bytes, skipping bytes of the form 10xxxxxx. The cut falls at
    // the lead byte of the first character past the limit, so no UTF-8 character is split. Bytes
    // of 0x80 and above are never changed into spaces.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char &c = name[i];
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++characters > kMaxCounterName) {
            name.resize(i);
            break;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    return name;
}

} // namespace

// True when an entry bears on the hours side. Counter actions always do. Any other entry does if
// it carries hours, an interval or a postponement, or if it holds an earlier state with hours.
bool HasHours(const HistoryEntry &e)
{
    return IsCounterAction(e.action) || e.hours || e.intervalHours || e.postponeHours != 0.0 ||
           (e.before && (e.before->hoursAtJob || e.before->postponeHours != 0.0));
}

namespace {

// Only an entry that sets an interval creates an item's record. Other entries for an item without
// one change nothing but still count as applied.
bool ApplyItemHours(VesselHours &hours, const HistoryEntry &e, ItemPos pos)
{
    auto found = hours.items.find(pos);
    if (e.intervalHours) {
        if (found == hours.items.end())
            found = hours.items.emplace(pos, ItemHours{}).first;
        found->second.intervalHours = *e.intervalHours;
    }
    if (found == hours.items.end())
        return true;
    ItemHours &h = found->second;
    switch (e.action) {
    case HistoryAction::MaintenanceDone:
    case HistoryAction::BothDone:
        if (e.hours) {
            // Recorded work hours end any postponement.
            h.hoursAtJob = e.hours;
            h.postponeHours = 0.0;
        }
        break;
    case HistoryAction::Postponed:
        h.postponeHours = e.postponeHours;
        break;
    case HistoryAction::Correction:
        // A correction of an entry that held hours names the counter and
        // carries what it puts back; its `before` is what it found, so that
        // it can be taken back in turn.
        if (e.counter != 0) {
            h.hoursAtJob = e.hours;
            h.postponeHours = e.postponeHours;
        }
        break;
    default:
        break;
    }
    // A record left with no interval, work hours or postponement is dropped, so `items` holds only
    // items with something to say.
    if (h.intervalHours == 0 && !h.hoursAtJob && h.postponeHours == 0.0)
        hours.items.erase(found);
    return true;
}

} // namespace

// Returns false for an entry it cannot apply. A withdrawn entry counts as applied and changes
// nothing.
bool ApplyHourEntry(VesselHours &hours, const HistoryEntry &e, std::optional<ItemPos> itemPlace)
{
    if (e.withdrawn)
        return true;
    if (!IsCounterAction(e.action))
        return itemPlace ? ApplyItemHours(hours, e, *itemPlace) : true;
    Counter *c = hours.find(e.counter);
    // A day outside the calendar is of no run: the run file could not hold it.
    if (e.dateDone && !(*e.dateDone >= kMinDate && *e.dateDone <= kMaxDate))
        return false;
    switch (e.action) {
    case HistoryAction::CounterAdded: {
        // An id already present or outside the given numbers is refused, which keeps ids unique.
        if (c || e.counter < 1 || e.counter >= kMaxCounters || !e.dateDone)
            return false;
        Counter n;
        n.id = e.counter;
        n.meter.name = PlainName(e.description);
        n.meter.start = *e.dateDone;
        n.meter.startValue = e.hours.value_or(0.0);
        // A place text that cannot be read leaves the counter unattached rather than refusing the
        // entry.
        n.place = PlaceFromText(e.place, itemPlace.value_or(ItemPos{})).value_or(CounterPlace{});
        // Inserted in id order, and nextCounter is raised past the id so that a later AddCounter
        // cannot give the same id again.
        const auto at = std::lower_bound(hours.counters.begin(), hours.counters.end(), n.id,
                                         [](const Counter &x, std::int64_t id) { return x.id < id; });
        hours.counters.insert(at, std::move(n));
        hours.nextCounter = std::max(hours.nextCounter, e.counter + 1);
        return true;
    }
    case HistoryAction::CounterRenamed:
        if (!c)
            return false;
        c->meter.name = PlainName(e.description);
        return true;
    case HistoryAction::CounterAttached:
        if (!c)
            return false;
        c->place = PlaceFromText(e.place, itemPlace.value_or(ItemPos{})).value_or(CounterPlace{});
        return true;
    case HistoryAction::CounterRemoved:
        if (!c)
            return false;
        // The index is found from the pointer's offset into the vector, since find returns a
        // pointer.
        hours.counters.erase(hours.counters.begin() + (c - hours.counters.data()));
        hours.nextCounter = std::max(hours.nextCounter, e.counter + 1);
        return true;
    case HistoryAction::HoursRead: {
        if (!c || !e.dateDone || !e.hours)
            return false;
        auto &r = c->meter.readings;
        const Date day = *e.dateDone;
        const auto at =
            std::lower_bound(r.begin(), r.end(), day, [](const HourReading &x, Date d) { return x.day < d; });
        // Unlike AddReading, a replayed reading on a day already read replaces that day's meter
        // value, so the latest entry stands.
        if (at != r.end() && at->day == day)
            at->meter = *e.hours;
        else
            r.insert(at, HourReading{day, *e.hours});
        return true;
    }
    case HistoryAction::MeterReplaced: {
        if (!c || !e.dateDone || !e.hours || !e.hoursNew)
            return false;
        auto &list = c->meter.replacements;
        const MeterReplacement r{*e.dateDone, *e.hours, *e.hoursNew};
        list.insert(std::upper_bound(list.begin(), list.end(), r.day,
                                     [](Date d, const MeterReplacement &x) { return d < x.day; }),
                    r);
        return true;
    }
    default:
        return false;
    }
}

bool HourReplay::apply(const HistoryEntry &e, std::optional<ItemPos> itemPlace)
{
    if (e.withdrawn || e.action != HistoryAction::HoursRead)
        return ApplyHourEntry(hours_, e, itemPlace);
    Counter *c = hours_.find(e.counter);
    // The day range check is repeated here because this path skips ApplyHourEntry.
    if (!c || !e.dateDone || !e.hours || !(*e.dateDone >= kMinDate && *e.dateDone <= kMaxDate))
        return false;
    auto &r = c->meter.readings;
    const Date day = *e.dateDone;
    // Readings are appended in place of a sorted insert. A reading before the last one marks its
    // counter for sorting in finish. The back check stops one counter that keeps arriving late
    // from being listed again and again.
    if (!r.empty() && r.back().day == day) {
        r.back().meter = *e.hours;
        return true;
    }
    if (!r.empty() && day < r.back().day && (unordered_.empty() || unordered_.back() != c->id))
        unordered_.push_back(c->id);
    r.push_back(HourReading{day, *e.hours});
    return true;
}

// Call this once, after the last apply. The hours are moved out and the list of counters to sort
// is emptied.
VesselHours HourReplay::finish()
{
    std::sort(unordered_.begin(), unordered_.end());
    unordered_.erase(std::unique(unordered_.begin(), unordered_.end()), unordered_.end());
    for (const std::int64_t id : unordered_) {
        Counter *c = hours_.find(id);
        // A counter marked and later removed is no longer there to sort.
        if (!c)
            continue;
        // By day; of a day read more than once the last stands, as it does
        // when each is applied in turn.
        auto &r = c->meter.readings;
        // The sort is stable, so readings on one day keep the order they were applied in, and the
        // loop keeps the last of them. For example, days 1 and 3 followed by a new day-1 reading
        // sort to 1 (old), 1 (new), 3, and the new day-1 value stays.
        std::stable_sort(r.begin(), r.end(), [](const HourReading &a, const HourReading &b) { return a.day < b.day; });
        std::vector<HourReading> kept;
        kept.reserve(r.size());
        for (const HourReading &x : r) {
            if (!kept.empty() && kept.back().day == x.day)
                kept.back() = x;
            else
                kept.push_back(x);
        }
        r = std::move(kept);
    }
    unordered_.clear();
    return std::move(hours_);
}

} // namespace kbz
