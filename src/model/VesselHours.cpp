/*
 * Lookups and text conversions over a vessel's running hours. Counters are found by number, or by
 * a name key that ignores surrounding spaces and, for names the Windows-1252 code page holds,
 * letter case. An item's counter is sought from its own place up through its sub group to its main
 * group. Places and hour figures convert to and from the text the screens show and users type.
 */
#include "model/VesselHours.h"

#include "model/Cp1252.h"
#include "model/TextCase.h"

#include <charconv>
#include <cmath>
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
    // Reuses the const search; the cast only removes the const that std::as_const added.
    return const_cast<Counter *>(std::as_const(*this).find(id));
}

std::vector<const Counter *> VesselHours::allNamed(std::string_view name) const
{
    const std::string key = CounterNameKey(name);
    std::vector<const Counter *> out;
    for (const auto &c : counters)
        if (CounterNameKey(c.meter.name) == key)
            out.push_back(&c);
    return out;
}

const Counter *VesselHours::findByName(const std::string &name) const
{
    const auto named = allNamed(name);
    return named.empty() ? nullptr : named.front();
}

std::string CounterNameKey(std::string_view name)
{
    const auto first = name.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // Trims spaces at both ends: "  Main  " has first 2 and last 5, giving substr(2, 4), "Main".
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    // A name with a character the code page lacks is told apart by its
    // bytes: its '?' would make it another's.
    const std::string bytes = Utf8ToCp1252(name);
    if (Cp1252ToUtf8(bytes) != name)
        return std::string(name);
    // Names the code page holds are upper-cased in it, so "Main engine" and "MAIN ENGINE" get one
    // key; other names keep their case.
    return Cp1252ToUtf8(UpperCp1252(bytes));
}

const Counter *VesselHours::counterFor(ItemPos pos) const
{
    const Counter *sub = nullptr, *main = nullptr;
    for (const auto &c : counters) {
        const CounterPlace &p = c.place;
        // Only counters of the item's main group count. A counter on the item itself returns at
        // once; otherwise the first sub-group match wins, then the first main-group one, in vector
        // order. With counters M3 and S3.2, item 3.2.6 gets S3.2 and item 3.4.1 gets M3.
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
    // Only items with an hour interval count; the comparison's bool adds 0 or 1.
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
    // Only a whole text of digits from 1 to 999 passes; empty text, trailing characters, zero and
    // negatives give nothing.
    if (ec != std::errc{} || end != text.data() + text.size() || n < 1 || n > 999)
        return std::nullopt;
    return n;
}

} // namespace

std::optional<CounterPlace> PlaceFromText(const std::string &text, ItemPos item)
{
    // An empty text is an unattached place; "I" takes all three numbers from the entry's item, so
    // that item must be given.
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
        // "S3.12" has its dot at 2, so the main part is "3" and the sub part "12"; "S.5" or "S3."
        // fails on the empty part.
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
    // A place beyond the database falls back to the deepest level that exists: a missing sub group
    // shows its main group's name.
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

bool ValidHours(double h)
{
    return std::isfinite(h) && h >= 0.0 && h <= kMaxHours;
}

std::string FormatHours(double hours)
{
    char text[400];
    // Rounds to tenths and drops a zero decimal: 12.96 gives 13.0, written "13"; 12.34 gives
    // "12.3".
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
    // A dot needs digits before it and exactly one after: "12.5" passes, while ".5", "12." and
    // "12.55" fail; a second dot fails the digit check below.
    if (dot != std::string_view::npos && (text.size() - dot - 1 > 1 || dot == 0 || dot + 1 == text.size()))
        return std::nullopt;
    for (std::size_t n = 0; n < text.size(); ++n)
        if (n != dot && (text[n] < '0' || text[n] > '9'))
            return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still exceed kMaxHours, as "10000000" does, so ValidHours checks the parsed
    // value.
    if (ec != std::errc{} || end != text.data() + text.size() || !ValidHours(value))
        return std::nullopt;
    return value;
}

} // namespace kbz
