#include "model/RunningHours.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kbz {

namespace {

// What the replacements up to a day add to the meter in use then: each one
// counts the old meter's hours above the new meter's first value.
double OffsetOn(const HourCounter &counter, Date day)
{
    double offset = 0.0;
    for (const auto &r : counter.replacements)
        if (r.day <= day)
            offset += r.oldLast - r.newFirst;
    return offset;
}

// The most a counter may advance between two days; a day's own readings
// may still be a day's running apart.
double MostBetween(Date from, Date to)
{
    return kHoursPerDay * std::max(1.0, std::floor(to) - std::floor(from));
}

// The last point on or before a day (the points are by day).
std::vector<HourPoint>::const_iterator LastOnOrBefore(const std::vector<HourPoint> &points, Date day)
{
    auto after =
        std::upper_bound(points.begin(), points.end(), day, [](Date d, const HourPoint &p) { return d < p.day; });
    return after == points.begin() ? points.end() : after - 1;
}

// With a point in every locale.
std::string Hours(double hours)
{
    char text[400];
    const bool whole = hours == std::floor(hours);
    const auto written = std::to_chars(text, text + sizeof text, hours, std::chars_format::fixed, whole ? 0 : 1);
    return std::string(text, written.ptr) + " h";
}

// Whether a new point fits after the one before it and before the next.
std::optional<HourCheck> CheckBetween(const std::vector<HourPoint> &points, HourPoint point)
{
    const auto before = LastOnOrBefore(points, point.day);
    if (before != points.end()) {
        if (point.total < before->total)
            return HourCheck{HourRefusal::BelowPrevious, *before};
        if (point.total - before->total > MostBetween(before->day, point.day))
            return HourCheck{HourRefusal::TooFast, *before};
    }
    const auto next = before == points.end() ? points.begin() : before + 1;
    if (next != points.end() &&
        (next->total < point.total || next->total - point.total > MostBetween(point.day, next->day)))
        return HourCheck{HourRefusal::DoesNotFit, *next};
    return std::nullopt;
}

} // namespace

std::vector<HourPoint> Timeline(const HourCounter &counter)
{
    std::vector<HourPoint> points;
    points.reserve(1 + counter.readings.size() + counter.replacements.size());
    points.push_back({counter.start, counter.startValue});
    if (counter.replacements.empty()) {
        // The common case: the first meter's readings are the totals.
        for (const auto &r : counter.readings)
            points.push_back({r.day, r.meter});
        const auto byDay = [](const HourPoint &a, const HourPoint &b) { return a.day < b.day; };
        if (!std::is_sorted(points.begin() + 1, points.end(), byDay))
            std::stable_sort(points.begin() + 1, points.end(), byDay);
        return points;
    }
    // The replacements and readings merged by day, the meter's offset
    // carried along: a replacement's point counts the replacements before its
    // day, a reading those up to its day (a replacement comes first on its
    // day). Linear, however many replacements a counter has had.
    std::vector<MeterReplacement> replacements = counter.replacements;
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const MeterReplacement &a, const MeterReplacement &b) { return a.day < b.day; });
    std::vector<HourReading> readings = counter.readings;
    std::stable_sort(readings.begin(), readings.end(),
                     [](const HourReading &a, const HourReading &b) { return a.day < b.day; });
    double offset = 0.0;
    std::size_t i = 0, j = 0;
    while (i < replacements.size() || j < readings.size()) {
        if (i < replacements.size() && (j == readings.size() || replacements[i].day <= readings[j].day)) {
            const Date day = replacements[i].day;
            const double before = offset;
            for (; i < replacements.size() && replacements[i].day == day; ++i) {
                points.push_back({day, replacements[i].oldLast + before});
                offset += replacements[i].oldLast - replacements[i].newFirst;
            }
        } else {
            points.push_back({readings[j].day, readings[j].meter + offset});
            ++j;
        }
    }
    return points;
}

double TotalFor(const HourCounter &counter, Date day, double meter)
{
    return meter + OffsetOn(counter, day);
}

std::optional<HourCheck> CheckReading(const HourCounter &counter, Date day, double meter, Date today)
{
    day = WholeDay(day);
    if (!(meter >= 0.0))
        return HourCheck{HourRefusal::Negative, {day, 0.0}};
    if (day > WholeDay(today))
        return HourCheck{HourRefusal::InFuture, {WholeDay(today), 0.0}};
    if (day < WholeDay(counter.start))
        return HourCheck{HourRefusal::BeforeStart, {counter.start, counter.startValue}};
    const HourPoint point{day, TotalFor(counter, day, meter)};
    // A reading after the latest one, as a log kept day by day brings
    // them, meets no reading but that one (the readings are by day): it is
    // held against the start, the replacements and the latest reading alone,
    // however long the log.
    if (counter.readings.empty() || day > WholeDay(counter.readings.back().day)) {
        HourCounter recent;
        recent.start = counter.start;
        recent.startValue = counter.startValue;
        recent.replacements = counter.replacements;
        if (!counter.readings.empty())
            recent.readings.push_back(counter.readings.back());
        return CheckBetween(Timeline(recent), point);
    }
    for (const auto &r : counter.readings)
        if (WholeDay(r.day) == day)
            return HourCheck{HourRefusal::SameDay, {r.day, TotalFor(counter, r.day, r.meter)}};
    return CheckBetween(Timeline(counter), point);
}

std::optional<HourCheck> CheckReplacement(const HourCounter &counter, const MeterReplacement &replacement, Date today)
{
    const Date day = WholeDay(replacement.day);
    if (!(replacement.oldLast >= 0.0) || !(replacement.newFirst >= 0.0))
        return HourCheck{HourRefusal::Negative, {day, 0.0}};
    if (day > WholeDay(today))
        return HourCheck{HourRefusal::InFuture, {WholeDay(today), 0.0}};
    if (day < WholeDay(counter.start))
        return HourCheck{HourRefusal::BeforeStart, {counter.start, counter.startValue}};
    // Readings after the day would change meters under it.
    const auto points = Timeline(counter);
    const HourPoint latest = points.back();
    for (const auto &r : counter.readings) {
        if (WholeDay(r.day) == day)
            return HourCheck{HourRefusal::SameDay, {r.day, TotalFor(counter, r.day, r.meter)}};
    }
    if (day < WholeDay(latest.day))
        return HourCheck{HourRefusal::BeforeLatest, latest};
    return CheckBetween(points, {day, replacement.oldLast + OffsetOn(counter, day)});
}

std::string HourRefusalText(const HourCounter &counter, const HourCheck &check)
{
    const std::string &name = counter.name;
    const std::string on = Hours(check.limit.total) + " on " + FormatIsoDate(check.limit.day);
    switch (check.refusal) {
    case HourRefusal::InFuture:
        return name + ": the date is after today (" + FormatIsoDate(check.limit.day) + ").";
    case HourRefusal::BeforeStart:
        return name + ": the date is before the counter's start (" + on + ").";
    case HourRefusal::SameDay:
        return name + " already has a reading on " + FormatIsoDate(check.limit.day) + " (" + Hours(check.limit.total) +
               ").";
    case HourRefusal::BelowPrevious:
        return name + ": the hours are below the previous reading (" + on + ").";
    case HourRefusal::TooFast:
        return name + ": more than 24 h a day since the previous reading (" + on + ").";
    case HourRefusal::DoesNotFit:
        return name + ": the hours do not fit before the next reading (" + on + ").";
    case HourRefusal::BeforeLatest:
        return name + ": a meter can be replaced only after the latest reading (" + on + ").";
    case HourRefusal::Negative:
        return name + ": a meter value cannot be below 0 h.";
    }
    return name;
}

HourPoint LatestPoint(const HourCounter &counter)
{
    return Timeline(counter).back();
}

std::optional<double> AverageRate(const HourCounter &counter)
{
    return AverageRateOf(Timeline(counter));
}

std::optional<double> AverageRateOf(const std::vector<HourPoint> &points)
{
    if (points.size() < 2)
        return std::nullopt;
    const HourPoint &last = points.back();
    // The earliest point within the window, or else the latest one before
    // the last day, so that an irregular log still gives a rate.
    const HourPoint *from = nullptr;
    const auto first = std::lower_bound(points.begin(), points.end(), last.day - kRateWindowDays,
                                        [](const HourPoint &p, Date d) { return p.day < d; });
    if (first != points.end() && first->day < last.day)
        from = &*first;
    if (!from) {
        for (auto it = points.rbegin(); it != points.rend(); ++it)
            if (it->day < last.day) {
                from = &*it;
                break;
            }
    }
    if (!from)
        return std::nullopt;
    return (last.total - from->total) / (last.day - from->day);
}

std::optional<double> TotalOn(const HourCounter &counter, Date day)
{
    const auto points = Timeline(counter);
    const auto at = LastOnOrBefore(points, day);
    if (at == points.end())
        return std::nullopt;
    const auto next = at + 1;
    if (next != points.end())
        return at->total + (next->total - at->total) * (day - at->day) / (next->day - at->day);
    const auto rate = AverageRate(counter);
    return at->total + (rate ? *rate * (day - at->day) : 0.0);
}

bool IsStale(const HourCounter &counter, Date today)
{
    return WholeDay(today) - WholeDay(LatestPoint(counter).day) > kStaleAfterDays;
}

HourDue HourDueOf(const HourCounter &counter, double hoursAtLastJob, int intervalHours, Date today)
{
    HourDue due;
    due.dueHours = hoursAtLastJob + intervalHours;
    const auto points = Timeline(counter);
    const HourPoint latest = points.back();
    due.remaining = due.dueHours - TotalOn(counter, WholeDay(today)).value_or(latest.total);
    due.reached = latest.total >= due.dueHours;
    due.estimate = IsStale(counter, today);
    if (due.reached) {
        // The day the readings crossed the due hours.
        for (std::size_t n = 1; n < points.size(); ++n) {
            if (points[n].total >= due.dueHours) {
                const HourPoint &a = points[n - 1];
                const HourPoint &b = points[n];
                const double part = b.total > a.total ? (due.dueHours - a.total) / (b.total - a.total) : 1.0;
                due.estimatedDay = WholeDay(a.day + std::clamp(part, 0.0, 1.0) * (b.day - a.day));
                break;
            }
        }
        if (!due.estimatedDay)
            due.estimatedDay = WholeDay(points.front().day);
        due.estimate = false;
        return due;
    }
    if (const auto rate = AverageRate(counter); rate && *rate > 0.0) {
        const double days = (due.dueHours - latest.total) / *rate;
        // Beyond the calendar's last day the estimate says nothing.
        if (latest.day + days < kMaxDate)
            due.estimatedDay = WholeDay(latest.day + days);
    }
    return due;
}

} // namespace kbz
