/*
 * Keeps a run's history entries on disk until the journal takes them. Each entry becomes one
 * tab-separated line of escaped text, with \N for an absent value, and ReadEntry parses the same
 * field order back, also accepting the shorter lines of earlier layouts. ReadPending and
 * WritePending carry a whole file of confirmed and conditional entries together with the
 * database's fingerprint from before the save. Settle compares that fingerprint with the file as
 * it is now to decide whether the conditional entries join the confirmed ones or are counted as
 * dropped.
 */
#include "store/PendingHistory.h"

#include "model/VesselHours.h"

#include "store/CompanionList.h"
#include "store/JournalFiles.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include <sys/stat.h>

namespace kbz {

namespace {

// The pending file: a header line, the fingerprint the conditional entries
// wait on, then the confirmed entries (their save is known to have happened)
// and the conditional ones (their save had not yet happened when they were
// written), one a line, fields separated by tabs.
constexpr const char *kMagic = "KBZ history pending 1";
// Escape doubles every backslash in a text, so no escaped text reads as this mark, not even the
// text \N.
constexpr const char *kNull = "\\N";

std::string Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Tab and the line breaks are escaped so that a text never splits its field or its line.
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::string OptionalField(const std::optional<std::string> &text)
{
    return text ? Escape(*text) : kNull;
}
std::string DateField(const std::optional<Date> &d)
{
    return d ? FormatIsoDate(*d) : kNull;
}
// A date to the last bit, time of day and all: what an update found in the
// item goes back into it exactly.
// Written and read the same in every locale (the programs run in the
// user's, where the decimal point may be a comma).
std::string ExactDate(Date d)
{
    char text[40];
    const auto written = std::to_chars(text, text + sizeof text, d);
    return std::string(text, written.ptr);
}
std::optional<Date> ReadExactDate(const std::string &text)
{
    double d = 0.0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), d);
    // from_chars also reads inf and nan, which isfinite rejects; a field with text after the
    // number, such as 12.5x, stops short of its end and is rejected.
    if (text.empty() || read.ec != std::errc() || read.ptr != text.data() + text.size() || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// The fields an entry has had since it learnt what the item was before it;
// an entry of an earlier version ends before them.
constexpr std::size_t kFieldsBefore = 15;
// A line of 14 fields lacks the run; 22 fields add what the item was before and the corrections;
// WriteEntry always writes all kFields.
constexpr std::size_t kFieldsCorrections = 22;
constexpr std::size_t kFields = 30; // with running hours

std::string OptionalNumber(const std::optional<double> &value)
{
    return value ? ExactDate(*value) : std::string(kNull);
}

// A field of hours as written: nothing, or a number within the counters'
// range; anything else makes the line unreadable.
bool ReadHoursField(const std::string &text, std::optional<double> &out)
{
    // The mark leaves out as it was, so an absent field stays nothing; NaN fails the range test,
    // since every comparison with it is false.
    if (text == kNull)
        return true;
    const auto value = ReadExactDate(text);
    if (!value || !(*value >= 0.0 && *value <= kMaxHours))
        return false;
    out = *value;
    return true;
}

// A whole number as WriteEntry writes one: all digits, within T. What
// would wrap, or stops short, makes the line no entry.
template <class T> bool ReadWhole(const std::string &text, T &out)
{
    // An empty field, one with text after the number (such as 12a), or one outside T's range,
    // which from_chars reports as out of range, fails.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc{} && end == text.data() + text.size();
}

} // namespace

void WriteEntry(std::string &out, const PendingEntry &pending)
{
    const HistoryEntry &e = pending.entry;
    // This order is the field numbering ReadEntry reads by: 14 is the run, 15 to 19 and 28, 29 are
    // what the item was before (all \N without it), 20 and 21 the corrections, and 22 to 27 the
    // counter and hours.
    const std::string fields[] = {
        Escape(e.code),
        Escape(e.description),
        HistoryActionName(e.action),
        DateField(e.dateDone),
        DateField(e.previousDue),
        DateField(e.newDue),
        std::to_string(e.intervalMonths),
        std::to_string(e.postponeMonths),
        Escape(e.remark),
        FormatIsoDate(e.enteredAt) + 'T' + FormatHhMmSs(e.enteredAt),
        Escape(e.systemUser),
        Escape(e.doneBy),
        OptionalField(e.oldCode),
        std::to_string(e.regeneration),
        Escape(pending.run),
        e.before ? ExactDate(e.before->lastMaintenance) : kNull,
        e.before ? ExactDate(e.before->lastSurvey) : kNull,
        e.before ? std::to_string(e.before->postponeMonths) : kNull,
        e.before ? std::to_string(e.before->statusFlag) : kNull,
        e.before ? Escape(e.before->remarks) : kNull,
        e.withdrawn ? "1" : "0",
        std::to_string(e.corrects),
        std::to_string(e.counter),
        OptionalNumber(e.hours),
        OptionalNumber(e.hoursNew),
        e.intervalHours ? std::to_string(*e.intervalHours) : kNull,
        ExactDate(e.postponeHours),
        Escape(e.place),
        e.before ? OptionalNumber(e.before->hoursAtJob) : kNull,
        e.before ? ExactDate(e.before->postponeHours) : kNull,
    };
    // Tabs go between fields only, and the whole line is appended to what out already holds.
    for (std::size_t n = 0; n < std::size(fields); ++n) {
        if (n)
            out += '\t';
        out += fields[n];
    }
    out += '\n';
}

std::optional<PendingEntry> ReadEntry(std::string_view line)
{
    std::vector<std::string> f;
    std::size_t start = 0;
    // A line with k tabs gives k+1 fields; an empty line gives one field and is refused by the
    // count test.
    for (;;) {
        const auto tab = line.find('\t', start);
        f.emplace_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    if (f.size() != 14 && f.size() != kFieldsBefore && f.size() != kFieldsCorrections && f.size() != kFields)
        return std::nullopt;
    auto date = [](const std::string &s) { return s == kNull ? std::nullopt : ParseIsoDate(s); };
    HistoryEntry e;
    e.code = Unescape(f[0]);
    e.description = Unescape(f[1]);
    const auto action = HistoryActionFromName(f[2]);
    const auto entered = ParseIsoDateTime(f[9]);
    // An unknown action name or a malformed entry time refuses the whole line, as does any bad
    // whole number below.
    if (!action || !entered)
        return std::nullopt;
    e.action = *action;
    e.dateDone = date(f[3]);
    e.previousDue = date(f[4]);
    e.newDue = date(f[5]);
    if (!ReadWhole(f[6], e.intervalMonths) || !ReadWhole(f[7], e.postponeMonths))
        return std::nullopt;
    e.remark = Unescape(f[8]);
    e.enteredAt = *entered;
    e.systemUser = Unescape(f[10]);
    e.doneBy = Unescape(f[11]);
    if (f[12] != kNull)
        e.oldCode = Unescape(f[12]);
    if (!ReadWhole(f[13], e.regeneration))
        return std::nullopt;
    if (f.size() >= kFieldsCorrections) {
        // Without a before-state these five fields are not read; with one, its hours stay nothing
        // and its postponement 0 until a 30-field line fills them in.
        if (f[15] != kNull) {
            const auto maintenance = ReadExactDate(f[15]);
            const auto survey = ReadExactDate(f[16]);
            int postponeMonths = 0, statusFlag = 0;
            if (!maintenance || !survey || !ReadWhole(f[17], postponeMonths) || !ReadWhole(f[18], statusFlag))
                return std::nullopt;
            e.before =
                ItemBefore{*maintenance, *survey, postponeMonths, statusFlag, Unescape(f[19]), std::nullopt, 0.0};
        }
        e.withdrawn = f[20] == "1";
        if (!ReadWhole(f[21], e.corrects))
            return std::nullopt;
    }
    if (f.size() == kFields) {
        if (!ReadWhole(f[22], e.counter))
            return std::nullopt;
        std::optional<double> postpone, beforeHours, beforePostpone;
        // The before-state's two hours fields are checked even when the entry has no before-state,
        // and then dropped.
        if (!ReadHoursField(f[23], e.hours) || !ReadHoursField(f[24], e.hoursNew) || !ReadHoursField(f[26], postpone) ||
            !ReadHoursField(f[28], beforeHours) || !ReadHoursField(f[29], beforePostpone))
            return std::nullopt;
        if (f[25] != kNull) {
            int interval = 0;
            if (!ReadWhole(f[25], interval) || interval < 0 || interval > kMaxIntervalHours)
                return std::nullopt;
            e.intervalHours = interval;
        }
        e.postponeHours = postpone.value_or(0.0);
        e.place = Unescape(f[27]);
        if (e.before) {
            e.before->hoursAtJob = beforeHours;
            e.before->postponeHours = beforePostpone.value_or(0.0);
        }
    }
    // A 14-field line gets an empty run here, which ReadPending replaces.
    return PendingEntry{std::move(e), f.size() > 14 ? Unescape(f[14]) : std::string()};
}

std::string PendingHistoryPath(const std::string &databasePath)
{
    return CompanionPath(databasePath, Companion::HistoryPending);
}

std::string StagedJournalPath(const std::string &databasePath)
{
    return CompanionPath(databasePath, Companion::HistoryRestored);
}

std::optional<Fingerprint> FingerprintOf(const std::string &path)
{
    struct stat st {};
    // Nothing when stat fails, for example for a missing file.
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    // The modification time is joined into nanoseconds: 12 s and 500 ns give 12000000500.
    return Fingerprint{static_cast<long long>(st.st_dev), static_cast<long long>(st.st_ino),
                       static_cast<long long>(st.st_size),
                       static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

bool ChangedSince(const std::optional<Fingerprint> &before, const std::string &path)
{
    const auto now = FingerprintOf(path);
    // False when either fingerprint is missing: a pending file without one, or a database file
    // that is gone, counts as no save.
    return now && before && *now != *before;
}

std::string NewRun()
{
    std::random_device random;
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    char text[64];
    // The clock's ticks in hex, a dash, then two random 32-bit values each padded to 8 hex digits:
    // at most 34 characters, within text.
    std::snprintf(text, sizeof text, "%llx-%08x%08x", static_cast<unsigned long long>(now), random(), random());
    return text;
}

std::optional<Pending> ReadPending(const std::string &path)
{
    auto bytes = ReadWholeFile(path, kMaxPendingFileSize);
    if (!bytes)
        return std::nullopt;
    std::istringstream in(*bytes);
    std::string line;
    Pending p;
    // The header must match exactly, or the file is not read at all.
    if (!std::getline(in, line) || line != kMagic)
        return std::nullopt;
    // The second line is always taken as the fingerprint line; "before none", or anything not
    // holding four numbers, leaves before empty.
    std::getline(in, line);
    Fingerprint fp;
    if (std::sscanf(line.c_str(), "before %lld %lld %lld %lld", &fp.dev, &fp.ino, &fp.size, &fp.mtimeNs) == 4)
        p.before = fp;
    std::vector<PendingEntry> *into = nullptr;
    // Lines before the first section name are ignored; a section name seen again switches back to
    // its list.
    while (std::getline(in, line)) {
        if (line == "confirmed")
            into = &p.confirmed;
        else if (line == "conditional")
            into = &p.conditional;
        else if (into) {
            // A line cut short by a crash is the last one of an incomplete
            // file, which the atomic write never leaves; a bad line is skipped
            // rather than costing the others.
            if (auto e = ReadEntry(line))
                into->push_back(std::move(*e));
        }
    }
    // Entries an older program wrote have no run: they get one now, so that
    // once in the journal they are known there however often this file is
    // read again.
    std::string unnamed;
    // All unnamed entries of one read share one run, made only when the first of them is met.
    for (auto *entries : {&p.confirmed, &p.conditional})
        for (auto &e : *entries)
            if (e.run.empty())
                e.run = unnamed.empty() ? (unnamed = NewRun()) : unnamed;
    return p;
}

bool WritePending(const std::string &path, const Pending &p, bool evenEmpty, const IoHooks *hooks)
{
    // With nothing to keep, the file goes; one already missing counts as success.
    if (p.confirmed.empty() && p.conditional.empty() && !evenEmpty)
        return std::remove(path.c_str()) == 0 || errno == ENOENT;
    std::string out = kMagic;
    out += '\n';
    if (p.before)
        out += "before " + std::to_string(p.before->dev) + ' ' + std::to_string(p.before->ino) + ' ' +
               std::to_string(p.before->size) + ' ' + std::to_string(p.before->mtimeNs) + '\n';
    else
        out += "before none\n";
    out += "confirmed\n";
    for (const auto &e : p.confirmed)
        WriteEntry(out, e);
    out += "conditional\n";
    for (const auto &e : p.conditional)
        WriteEntry(out, e);
    // The whole text goes in one atomic write, readable and writable by the owner only.
    return !WriteFileAtomically(path, out, hooks, nullptr, 0600);
}

void AppendRun(std::vector<PendingEntry> &into, std::vector<PendingEntry> run)
{
    // If into's highest regeneration is 2, a run's 1, 1, 2, 0 become 3, 3, 4, 0; 0, meaning no
    // regeneration, stays 0.
    int highest = 0;
    for (const auto &e : into)
        highest = std::max(highest, e.entry.regeneration);
    for (auto &e : run) {
        if (e.entry.regeneration)
            e.entry.regeneration += highest;
        into.push_back(std::move(e));
    }
}

std::vector<PendingEntry> Tagged(std::vector<HistoryEntry> entries, const std::string &run)
{
    std::vector<PendingEntry> out;
    out.reserve(entries.size());
    for (auto &e : entries)
        out.push_back({std::move(e), run});
    return out;
}
bool Settle(Pending &p, const std::string &databasePath, int *dropped)
{
    // Taken first and returned even when there are no conditional entries: a file kept only for
    // its fingerprint still tells whether the save happened.
    const bool replaced = ChangedSince(p.before, databasePath);
    if (!p.conditional.empty()) {
        // AppendRun renumbers the joining entries so their regenerations stay apart from the
        // confirmed ones'.
        if (replaced)
            AppendRun(p.confirmed, std::move(p.conditional));
        else if (dropped)
            *dropped += static_cast<int>(p.conditional.size());
    }
    // Either way the conditional list is emptied: its entries are now confirmed or belong to
    // changes that were never saved.
    p.conditional.clear();
    return replaced;
}

} // namespace kbz
