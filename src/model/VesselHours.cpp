#include "model/VesselHours.h"

#include "model/Cp1252.h"
#include "model/StatusRules.h"
#include "model/TextCase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace kbz {

const Counter *VesselHours::find(std::int64_t id) const
{
    for (const auto &c : counters)
        if (c.id == id)
            return &c;
    return nullptr;
}

Counter *VesselHours::find(std::int64_t id)
{
    return const_cast<Counter *>(std::as_const(*this).find(id));
}

const Counter *VesselHours::findByName(const std::string &name) const
{
    const std::string key = CounterNameKey(name);
    for (const auto &c : counters)
        if (CounterNameKey(c.meter.name) == key)
            return &c;
    return nullptr;
}

std::string CounterNameKey(std::string_view name)
{
    const auto first = name.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    // A name with a character the code page lacks is told apart by its
    // bytes: its '?' would make it another's.
    const std::string bytes = Utf8ToCp1252(name);
    if (Cp1252ToUtf8(bytes) != name)
        return std::string(name);
    return Cp1252ToUtf8(UpperCp1252(bytes));
}

const Counter *VesselHours::counterFor(ItemPos pos) const
{
    const Counter *sub = nullptr, *main = nullptr;
    for (const auto &c : counters) {
        const CounterPlace &p = c.place;
        if (p.mainGroup != pos.mainGroup)
            continue;
        if (p.item != 0) {
            if (p.subGroup == pos.subGroup && p.item == pos.item)
                return &c;
        } else if (p.subGroup != 0) {
            if (p.subGroup == pos.subGroup && !sub)
                sub = &c;
        } else if (!main) {
            main = &c;
        }
    }
    return sub ? sub : main;
}

const ItemHours *VesselHours::itemAt(ItemPos pos) const
{
    const auto it = items.find(pos);
    return it == items.end() ? nullptr : &it->second;
}

int VesselHours::intervalHoursAt(ItemPos pos) const
{
    const ItemHours *h = itemAt(pos);
    return h ? h->intervalHours : 0;
}

int VesselHours::itemsUsing(std::int64_t id) const
{
    int n = 0;
    for (const auto &[pos, h] : items)
        if (h.intervalHours > 0) {
            const Counter *c = counterFor(pos);
            n += c && c->id == id;
        }
    return n;
}

std::string PlaceText(const CounterPlace &place)
{
    if (!place.attached())
        return {};
    if (place.item != 0)
        return "I";
    if (place.subGroup != 0)
        return "S" + std::to_string(place.mainGroup) + "." + std::to_string(place.subGroup);
    return "M" + std::to_string(place.mainGroup);
}

namespace {

std::optional<int> SmallNumber(std::string_view text)
{
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc{} || end != text.data() + text.size() || n < 1 || n > 999)
        return std::nullopt;
    return n;
}

} // namespace

std::optional<CounterPlace> PlaceFromText(const std::string &text, ItemPos item)
{
    if (text.empty())
        return CounterPlace{};
    if (text == "I") {
        if (item.mainGroup < 1)
            return std::nullopt;
        return CounterPlace{item.mainGroup, item.subGroup, item.item};
    }
    if (text[0] == 'M') {
        const auto m = SmallNumber(std::string_view(text).substr(1));
        if (!m)
            return std::nullopt;
        return CounterPlace{*m, 0, 0};
    }
    if (text[0] == 'S') {
        const auto dot = text.find('.');
        if (dot == std::string::npos)
            return std::nullopt;
        const auto m = SmallNumber(std::string_view(text).substr(1, dot - 1));
        const auto s = SmallNumber(std::string_view(text).substr(dot + 1));
        if (!m || !s)
            return std::nullopt;
        return CounterPlace{*m, *s, 0};
    }
    return std::nullopt;
}

std::string PlaceName(const VesselDatabase &db, const CounterPlace &place)
{
    if (!place.attached() || place.mainGroup > static_cast<int>(db.MainGroups.size()))
        return "Not attached";
    const MainGroup &main = db.mainGroup(place.mainGroup);
    if (place.subGroup == 0 || place.subGroup > static_cast<int>(main.SubGroups.size()))
        return "Main group: " + Cp1252ToUtf8(main.Name.trimmed());
    const SubGroup &sub = main.subGroup(place.subGroup);
    if (place.item == 0 || place.item > static_cast<int>(sub.Items.size()))
        return "Sub group: " + Cp1252ToUtf8(sub.Name.trimmed());
    const MaintenanceItem &item = sub.item(place.item);
    return "Item: " + Cp1252ToUtf8(item.MCode.trimmed()) + " " + Cp1252ToUtf8(item.Description.trimmed());
}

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

bool ValidHours(double h)
{
    return std::isfinite(h) && h >= 0.0 && h <= kMaxHours;
}

} // namespace

CounterChange AddCounter(VesselHours &hours, const VesselDatabase &db, const std::string &name, Date start,
                         double startValue, CounterPlace place, Date now)
{
    // A number is never given twice: once the last has been given the
    // counter would take a number no journal reads back.
    if (hours.nextCounter < 1 || hours.nextCounter >= kMaxCounters)
        return CounterRefusal::NumbersUsedUp;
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
    Counter c;
    c.id = hours.nextCounter++;
    c.meter.name = name;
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

CounterChange RemoveCounter(VesselHours &hours, std::int64_t id, Date now)
{
    const auto it = std::find_if(hours.counters.begin(), hours.counters.end(), [&](auto &c) { return c.id == id; });
    if (it == hours.counters.end())
        return CounterRefusal::NotFound;
    HistoryEntry e = CounterEntry(*it, HistoryAction::CounterRemoved, now);
    hours.counters.erase(it);
    return e;
}

ReadingChange AddReading(VesselHours &hours, std::int64_t id, Date day, double meter, Date today, Date now)
{
    Counter *c = hours.find(id);
    if (!c)
        return HourCheck{HourRefusal::Negative, {}};
    day = WholeDay(day);
    if (auto refused = CheckReading(c->meter, day, meter, today))
        return *refused;
    auto &r = c->meter.readings;
    r.insert(std::upper_bound(r.begin(), r.end(), day, [](Date d, const HourReading &x) { return d < x.day; }),
             HourReading{day, meter});
    HistoryEntry e = CounterEntry(*c, HistoryAction::HoursRead, now);
    e.dateDone = day;
    e.hours = meter;
    return e;
}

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

bool HasHours(const HistoryEntry &e)
{
    return IsCounterAction(e.action) || e.hours || e.intervalHours || e.postponeHours != 0.0 ||
           (e.before && (e.before->hoursAtJob || e.before->postponeHours != 0.0));
}

namespace {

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
    if (h.intervalHours == 0 && !h.hoursAtJob && h.postponeHours == 0.0)
        hours.items.erase(found);
    return true;
}

} // namespace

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
        if (c || e.counter < 1 || e.counter >= kMaxCounters || !e.dateDone)
            return false;
        Counter n;
        n.id = e.counter;
        n.meter.name = PlainName(e.description);
        n.meter.start = *e.dateDone;
        n.meter.startValue = e.hours.value_or(0.0);
        n.place = PlaceFromText(e.place, itemPlace.value_or(ItemPos{})).value_or(CounterPlace{});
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
    if (!c || !e.dateDone || !e.hours || !(*e.dateDone >= kMinDate && *e.dateDone <= kMaxDate))
        return false;
    auto &r = c->meter.readings;
    const Date day = *e.dateDone;
    if (!r.empty() && r.back().day == day) {
        r.back().meter = *e.hours;
        return true;
    }
    if (!r.empty() && day < r.back().day && (unordered_.empty() || unordered_.back() != c->id))
        unordered_.push_back(c->id);
    r.push_back(HourReading{day, *e.hours});
    return true;
}

VesselHours HourReplay::finish()
{
    std::sort(unordered_.begin(), unordered_.end());
    unordered_.erase(std::unique(unordered_.begin(), unordered_.end()), unordered_.end());
    for (const std::int64_t id : unordered_) {
        Counter *c = hours_.find(id);
        if (!c)
            continue;
        // By day; of a day read more than once the last stands, as it does
        // when each is applied in turn.
        auto &r = c->meter.readings;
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

// ---- Figures and limits ----

namespace {

// The points of a counter in order: its start and its readings as they
// are, for a counter whose meter was never replaced (the common case, and
// no copy made), or else its Timeline.
class Points {
public:
    explicit Points(const HourCounter &counter) : counter_(&counter)
    {
        const auto byDay = [](const HourReading &a, const HourReading &b) { return a.day < b.day; };
        if (!counter.replacements.empty() || !std::is_sorted(counter.readings.begin(), counter.readings.end(), byDay))
            own_ = Timeline(counter);
    }
    std::size_t size() const { return own_ ? own_->size() : counter_->readings.size() + 1; }
    HourPoint operator[](std::size_t n) const
    {
        if (own_)
            return (*own_)[n];
        if (n == 0)
            return {counter_->start, counter_->startValue};
        const HourReading &r = counter_->readings[n - 1];
        return {r.day, r.meter};
    }
    HourPoint back() const { return (*this)[size() - 1]; }
    // The first point for which before() is false (they are ordered so).
    template <class Before> std::size_t firstNot(Before before) const
    {
        std::size_t low = 0, high = size();
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (before((*this)[mid]))
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }

private:
    const HourCounter *counter_;
    std::optional<std::vector<HourPoint>> own_;
};

// What one counter's readings tell, figured once.
struct Figured {
    explicit Figured(const HourCounter &counter) : points(counter) {}
    Points points;
    std::optional<double> rate;
    bool stale = false;
    double today = 0.0;
};

// The average rate as AverageRateOf figures it.
std::optional<double> RateOf(const Points &p)
{
    if (p.size() < 2)
        return std::nullopt;
    const HourPoint last = p.back();
    std::size_t from = p.firstNot([&](const HourPoint &x) { return x.day < last.day - kRateWindowDays; });
    if (from >= p.size() || !(p[from].day < last.day)) {
        const std::size_t before = p.firstNot([&](const HourPoint &x) { return x.day < last.day; });
        if (before == 0)
            return std::nullopt;
        from = before - 1;
    }
    const HourPoint first = p[from];
    return (last.total - first.total) / (last.day - first.day);
}

// The total on a day from the points and the rate.
double TotalFrom(const Points &p, const std::optional<double> &rate, Date day)
{
    const std::size_t after = p.firstNot([&](const HourPoint &x) { return !(day < x.day); });
    if (after == 0)
        return p[0].total;
    const HourPoint at = p[after - 1];
    if (after < p.size()) {
        const HourPoint next = p[after];
        return at.total + (next.total - at.total) * (day - at.day) / (next.day - at.day);
    }
    return at.total + (rate ? *rate * (day - at.day) : 0.0);
}

Figured FigureCounter(const HourCounter &counter, Date now)
{
    Figured f(counter);
    f.rate = RateOf(f.points);
    f.stale = WholeDay(now) - WholeDay(f.points.back().day) > kStaleAfterDays;
    f.today = TotalFrom(f.points, f.rate, WholeDay(now));
    return f;
}

double TotalFrom(const Figured &f, Date day)
{
    return TotalFrom(f.points, f.rate, day);
}

// The day the counter reaches a total: from the readings when it has, else
// estimated at the rate.
std::optional<Date> DayOf(const Figured &f, double total, bool &reached)
{
    const Points &p = f.points;
    const HourPoint last = p.back();
    reached = last.total >= total;
    if (reached) {
        const std::size_t at = p.firstNot([&](const HourPoint &x) { return x.total < total; });
        if (at == 0)
            return WholeDay(p[0].day);
        const HourPoint a = p[at - 1];
        const HourPoint b = p[at];
        const double part = b.total > a.total ? (total - a.total) / (b.total - a.total) : 1.0;
        return WholeDay(a.day + std::clamp(part, 0.0, 1.0) * (b.day - a.day));
    }
    if (f.rate && *f.rate > 0.0) {
        const double day = last.day + (total - last.total) / *f.rate;
        if (day < kMaxDate)
            return WholeDay(day);
    }
    return std::nullopt;
}

} // namespace

namespace {

// The item at a place, if the database has one there.
const MaintenanceItem *ItemAtPos(const VesselDatabase &db, ItemPos pos)
{
    if (pos.mainGroup < 1 || pos.mainGroup > static_cast<int>(db.MainGroups.size()))
        return nullptr;
    const MainGroup &m = db.mainGroup(pos.mainGroup);
    if (pos.subGroup < 1 || pos.subGroup > static_cast<int>(m.SubGroups.size()))
        return nullptr;
    const SubGroup &s = m.subGroup(pos.subGroup);
    if (pos.item < 1 || pos.item > static_cast<int>(s.Items.size()))
        return nullptr;
    return &s.item(pos.item);
}

// An item's limit from what its counter's readings tell.
HourLimit LimitFrom(const Counter &c, const Figured &f, const ItemHours &h, const MaintenanceItem &item)
{
    HourLimit l;
    l.counter = &c;
    l.intervalHours = h.intervalHours;
    l.jobRecorded = h.hoursAtJob.has_value();
    l.hoursAtJob = h.hoursAtJob ? *h.hoursAtJob : TotalFrom(f, WholeDay(item.LastMaintenance));
    l.postponeHours = IsPostponed(item) ? h.postponeHours : 0.0;
    l.due.dueHours = l.hoursAtJob + h.intervalHours;
    l.due.remaining = l.due.dueHours - f.today;
    l.day = DayOf(f, l.due.dueHours, l.due.reached);
    l.due.estimatedDay = l.day;
    l.due.estimate = f.stale && !l.due.reached && l.day.has_value();
    bool postponedReached = false;
    l.postponedDay = l.postponeHours > 0.0 ? DayOf(f, l.due.dueHours + l.postponeHours, postponedReached) : l.day;
    return l;
}

} // namespace

std::optional<HourLimit> HourLimitOf(const VesselDatabase &db, const VesselHours &hours, ItemPos pos, Date now)
{
    const ItemHours *h = hours.itemAt(pos);
    const MaintenanceItem *item = h && h->intervalHours > 0 ? ItemAtPos(db, pos) : nullptr;
    const Counter *c = item ? hours.counterFor(pos) : nullptr;
    if (!c)
        return std::nullopt;
    return LimitFrom(*c, FigureCounter(c->meter, now), *h, *item);
}

HourLimits::HourLimits(const VesselDatabase &db, const VesselHours &hours, Date now)
{
    if (hours.items.empty() || hours.counters.empty())
        return;
    // Which counter serves each place, as counterFor finds it, looked up
    // once per place rather than once per item.
    const auto key = [](ItemPos pos) {
        return (static_cast<std::int64_t>(pos.mainGroup) << 40) | (static_cast<std::int64_t>(pos.subGroup) << 20) |
               pos.item;
    };
    std::unordered_map<std::int64_t, const Counter *> serving;
    for (auto it = hours.counters.rbegin(); it != hours.counters.rend(); ++it)
        serving[key({it->place.mainGroup, it->place.subGroup, it->place.item})] = &*it;
    auto counterFor = [&](ItemPos pos) -> const Counter * {
        for (const ItemPos at : {pos, ItemPos{pos.mainGroup, pos.subGroup, 0}, ItemPos{pos.mainGroup, 0, 0}})
            if (const auto found = serving.find(key(at)); found != serving.end())
                return found->second;
        return nullptr;
    };
    int total = 0;
    subs_.resize(db.MainGroups.size());
    for (std::size_t i = 0; i < db.MainGroups.size(); ++i)
        for (const auto &sub : db.MainGroups[i].SubGroups) {
            subs_[i].push_back({total, static_cast<int>(sub.Items.size())});
            total += static_cast<int>(sub.Items.size());
        }
    slot_.assign(static_cast<std::size_t>(total), -1);
    std::unordered_map<std::int64_t, Figured> figured;
    limits_.reserve(hours.items.size());
    for (const auto &[pos, h] : hours.items) {
        const MaintenanceItem *item = h.intervalHours > 0 ? ItemAtPos(db, pos) : nullptr;
        const Counter *c = item ? counterFor(pos) : nullptr;
        if (!c)
            continue;
        auto it = figured.find(c->id);
        if (it == figured.end())
            it = figured.emplace(c->id, FigureCounter(c->meter, now)).first;
        const HourLimit l = LimitFrom(*c, it->second, h, *item);
        const Span span =
            subs_[static_cast<std::size_t>(pos.mainGroup - 1)][static_cast<std::size_t>(pos.subGroup - 1)];
        slot_[static_cast<std::size_t>(span.first + pos.item - 1)] = static_cast<int>(limits_.size());
        limits_.push_back(l);
    }
}

const HourLimit *HourLimits::at(ItemPos pos) const
{
    if (limits_.empty() || pos.mainGroup < 1 || pos.mainGroup > static_cast<int>(subs_.size()))
        return nullptr;
    const auto &subs = subs_[static_cast<std::size_t>(pos.mainGroup - 1)];
    if (pos.subGroup < 1 || pos.subGroup > static_cast<int>(subs.size()))
        return nullptr;
    const Span span = subs[static_cast<std::size_t>(pos.subGroup - 1)];
    if (pos.item < 1 || pos.item > span.count)
        return nullptr;
    const int index = slot_[static_cast<std::size_t>(span.first + pos.item - 1)];
    if (index < 0)
        return nullptr;
    return &limits_[static_cast<std::size_t>(index)];
}

CounterFigures FiguresOf(const HourCounter &counter, Date now)
{
    const Figured f = FigureCounter(counter, now);
    CounterFigures out;
    out.latest = f.points.back();
    out.rate = f.rate;
    out.today = f.today;
    out.daysSince = static_cast<int>(WholeDay(now) - WholeDay(out.latest.day));
    out.stale = f.stale;
    return out;
}

double PostponementHours(const VesselHours &hours, ItemPos pos, int months, Date now)
{
    const Counter *c = hours.counterFor(pos);
    if (!c || months <= 0)
        return 0.0;
    const auto rate = AverageRate(c->meter);
    if (!rate)
        return 0.0;
    const Date today = WholeDay(now);
    // A rate from readings no run would accept (a journal is a file like
    // any other) must not give hours that no run file can hold.
    return std::clamp(std::round(*rate * (AddMonths(today, months) - today)), 0.0, kMaxHours);
}

namespace {

std::string Number(double v)
{
    char text[40];
    const auto written = std::to_chars(text, text + sizeof text, v);
    return std::string(text, written.ptr);
}

// Reads the space-separated numbers of a line.
class Fields {
public:
    explicit Fields(std::string_view line) : rest_(line) {}
    std::optional<double> number()
    {
        const auto word = next();
        double v = 0.0;
        if (word.empty())
            return std::nullopt;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
        if (ec != std::errc{} || end != word.data() + word.size() || !std::isfinite(v))
            return std::nullopt;
        return v;
    }
    std::optional<long long> whole()
    {
        const auto word = next();
        long long v = 0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
        if (word.empty() || ec != std::errc{} || end != word.data() + word.size())
            return std::nullopt;
        return v;
    }
    std::string_view rest() const { return rest_; }
    std::string_view next()
    {
        const auto space = rest_.find(' ');
        const auto word = rest_.substr(0, space);
        rest_.remove_prefix(space == std::string_view::npos ? rest_.size() : space + 1);
        return word;
    }

private:
    std::string_view rest_;
};

bool InRange(std::optional<long long> v, long long low, long long high)
{
    return v && *v >= low && *v <= high;
}

bool ValidDay(std::optional<double> d)
{
    return d && *d >= kMinDate && *d <= kMaxDate;
}

} // namespace

std::string EncodeHours(const VesselHours &hours)
{
    std::string out = "next " + std::to_string(hours.nextCounter) + "\n";
    for (const auto &c : hours.counters) {
        out += "counter " + std::to_string(c.id) + ' ' + Number(c.meter.start) + ' ' + Number(c.meter.startValue) +
               ' ' + std::to_string(c.place.mainGroup) + ' ' + std::to_string(c.place.subGroup) + ' ' +
               std::to_string(c.place.item) + ' ' + c.meter.name + '\n';
        for (const auto &r : c.meter.readings)
            out += "reading " + Number(r.day) + ' ' + Number(r.meter) + '\n';
        for (const auto &r : c.meter.replacements)
            out += "replaced " + Number(r.day) + ' ' + Number(r.oldLast) + ' ' + Number(r.newFirst) + '\n';
    }
    for (const auto &[pos, h] : hours.items)
        out += "item " + std::to_string(pos.mainGroup) + ' ' + std::to_string(pos.subGroup) + ' ' +
               std::to_string(pos.item) + ' ' + std::to_string(h.intervalHours) + ' ' +
               (h.hoursAtJob ? Number(*h.hoursAtJob) : std::string("-")) + ' ' + Number(h.postponeHours) + '\n';
    out += "end\n";
    return out;
}

std::optional<VesselHours> DecodeHours(std::string_view text)
{
    VesselHours hours;
    Counter *current = nullptr;
    bool ended = false;
    bool sawNext = false;
    while (!text.empty()) {
        const auto eol = text.find('\n');
        if (eol == std::string_view::npos || ended)
            return std::nullopt;
        Fields f(text.substr(0, eol));
        text.remove_prefix(eol + 1);
        const auto kind = f.next();
        if (kind == "next") {
            // Once, first: every counter's number is below it.
            const auto n = f.whole();
            if (sawNext || current || !hours.items.empty() || !InRange(n, 1, kMaxCounters))
                return std::nullopt;
            hours.nextCounter = *n;
            sawNext = true;
        } else if (kind == "counter") {
            Counter c;
            const auto id = f.whole();
            const auto start = f.number();
            const auto value = f.number();
            const auto m = f.whole(), s = f.whole(), i = f.whole();
            if (!InRange(id, 1, hours.nextCounter - 1) || !ValidDay(start) || !value || !ValidHours(*value) ||
                !InRange(m, 0, 999) || !InRange(s, 0, 999) || !InRange(i, 0, 999) || hours.find(*id))
                return std::nullopt;
            c.id = *id;
            c.meter.start = *start;
            c.meter.startValue = *value;
            c.place = {static_cast<int>(*m), static_cast<int>(*s), static_cast<int>(*i)};
            c.meter.name = std::string(f.rest());
            hours.counters.push_back(std::move(c));
            current = &hours.counters.back();
        } else if (kind == "reading") {
            const auto day = f.number();
            const auto value = f.number();
            // By day, one a day, as every run keeps them.
            if (!current || !ValidDay(day) || !value || !ValidHours(*value) ||
                (!current->meter.readings.empty() && !(current->meter.readings.back().day < *day)))
                return std::nullopt;
            current->meter.readings.push_back({*day, *value});
        } else if (kind == "replaced") {
            const auto day = f.number();
            const auto oldLast = f.number();
            const auto newFirst = f.number();
            if (!current || !ValidDay(day) || !oldLast || !ValidHours(*oldLast) || !newFirst ||
                !ValidHours(*newFirst) ||
                (!current->meter.replacements.empty() && *day < current->meter.replacements.back().day))
                return std::nullopt;
            current->meter.replacements.push_back({*day, *oldLast, *newFirst});
        } else if (kind == "item") {
            const auto m = f.whole(), s = f.whole(), i = f.whole(), interval = f.whole();
            const auto job = f.next();
            const auto postpone = f.number();
            if (!InRange(m, 1, 999) || !InRange(s, 1, 999) || !InRange(i, 1, 999) ||
                !InRange(interval, 0, kMaxIntervalHours) || !postpone || !ValidHours(*postpone))
                return std::nullopt;
            ItemHours h;
            h.intervalHours = static_cast<int>(*interval);
            if (job != "-") {
                Fields jf(job);
                const auto v = jf.number();
                if (!v || !ValidHours(*v))
                    return std::nullopt;
                h.hoursAtJob = *v;
            }
            h.postponeHours = *postpone;
            hours.items[{static_cast<int>(*m), static_cast<int>(*s), static_cast<int>(*i)}] = h;
        } else if (kind == "end") {
            ended = true;
        } else {
            return std::nullopt;
        }
    }
    if (!ended)
        return std::nullopt;
    return hours;
}

std::string FormatHours(double hours)
{
    char text[400];
    const double tenths = std::round(hours * 10.0) / 10.0;
    const bool whole = tenths == std::floor(tenths);
    const auto written = std::to_chars(text, text + sizeof text, tenths, std::chars_format::fixed, whole ? 0 : 1);
    return std::string(text, written.ptr);
}

std::optional<double> ParseHours(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty() || text.size() > 12)
        return std::nullopt;
    const auto dot = text.find('.');
    if (dot != std::string_view::npos && (text.size() - dot - 1 > 1 || dot == 0 || dot + 1 == text.size()))
        return std::nullopt;
    for (std::size_t n = 0; n < text.size(); ++n)
        if (n != dot && (text[n] < '0' || text[n] > '9'))
            return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || !ValidHours(value))
        return std::nullopt;
    return value;
}

} // namespace kbz
