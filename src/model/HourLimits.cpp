#include "model/HourLimits.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace kbz {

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
    // Today's figure is an estimate at the rate: without one there is none
    // (the start alone says nothing of the hours run since).
    if (f.rate)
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

} // namespace kbz
