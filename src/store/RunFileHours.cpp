/*
 * Turns a vessel's running hours into line-based text for the run file and reads that text back,
 * refusing anything a run could not have written. EncodeHours writes a "next" line, then each
 * counter followed by its readings and replacements, then each item's hours, then "end".
 * DecodeHours walks the lines in that order and keeps a pointer to the last counter read, so
 * "reading" and "replaced" lines attach to it. Fields splits a line on single spaces and parses
 * each word exactly, so a stray character fails the whole decode.
 */
#include "store/RunFileHours.h"

#include <charconv>
#include <cmath>

namespace kbz {

namespace {

// With no format given, to_chars writes the shortest text that reads back to the same double, so
// days and hours survive a round trip exactly; 40 characters leave ample room.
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
        // An empty word comes from two spaces in a row or a missing field, and is refused before
        // parsing.
        if (word.empty())
            return std::nullopt;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
        // from_chars accepts "inf" and "nan", which isfinite refuses; the end check refuses
        // trailing text such as "1.5x".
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
    // With no space left, the word is the whole rest and rest becomes empty, so later calls give
    // empty words that number and whole refuse: "3 4" gives "3", then "4", then "".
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
    // The closing line lets the decoder tell a whole text from one cut short after a complete
    // line.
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
        // Any line after "end", or a last line with no newline, refuses the whole text.
        if (eol == std::string_view::npos || ended)
            return std::nullopt;
        Fields f(text.substr(0, eol));
        text.remove_prefix(eol + 1);
        const auto kind = f.next();
        if (kind == "next") {
            // Once, first: every counter's number is below it.
            const auto n = f.whole();
            // Counter ids are checked against nextCounter - 1, so "next" must come before any
            // counter or item, and only once.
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
            // With "next 4", ids 1 to 3 pass, and find refuses an id already read. Unlike an
            // item's, a counter's place may hold zeros.
            if (!InRange(id, 1, hours.nextCounter - 1) || !ValidDay(start) || !value || !ValidHours(*value) ||
                !InRange(m, 0, 999) || !InRange(s, 0, 999) || !InRange(i, 0, 999) || hours.find(*id))
                return std::nullopt;
            c.id = *id;
            c.meter.start = *start;
            c.meter.startValue = *value;
            c.place = {static_cast<int>(*m), static_cast<int>(*s), static_cast<int>(*i)};
            // The name takes the rest of the line, so it may contain spaces; the encoder writes it
            // last for this reason.
            c.meter.name = std::string(f.rest());
            hours.counters.push_back(std::move(c));
            // Pushing the next counter may move the vector's elements, but current is set again
            // right after each push, so it always points at the last one.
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
            // "-" means no hours at the job; anything else must be one finite number.
            if (job != "-") {
                Fields jf(job);
                const auto v = jf.number();
                if (!v || !ValidHours(*v))
                    return std::nullopt;
                h.hoursAtJob = *v;
            }
            h.postponeHours = *postpone;
            // A repeated item position overwrites the earlier line rather than failing.
            hours.items[{static_cast<int>(*m), static_cast<int>(*s), static_cast<int>(*i)}] = h;
        } else if (kind == "end") {
            ended = true;
        } else {
            return std::nullopt;
        }
    }
    // Text without "end", including empty text, is refused.
    if (!ended)
        return std::nullopt;
    return hours;
}

} // namespace kbz
