#include "exchange/HoursImport.h"

#include "exchange/Csv.h"
#include "store/AtomicFile.h"
#include "store/CompanionList.h"
#include "store/Companions.h"
#include "store/DatabaseFile.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "store/SafeOpen.h"

#include <algorithm>
#include <unordered_map>

namespace kbz {

namespace {

// A refused line's text quotes what the file holds, never more than this.
constexpr std::size_t kQuotedField = 60;

std::string Quote(std::string_view text)
{
    std::string out = "\"";
    out += text.substr(0, kQuotedField);
    if (text.size() > kQuotedField)
        out += "...";
    out += '"';
    return out;
}

// A header names the three columns in words, and in nothing else: a line
// that names a counter and a value is a reading, whatever its date holds.
bool IsHeader(const std::vector<std::string> &fields)
{
    if (fields.size() != 3)
        return false;
    const auto lower = [](std::string text) {
        for (char &c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    const auto oneOf = [&](const std::string &field, std::initializer_list<std::string_view> words) {
        const std::string word = lower(field);
        return std::find(words.begin(), words.end(), word) != words.end();
    };
    return oneOf(fields[0], {"counter", "counter name", "name"}) && oneOf(fields[1], {"date", "day"}) &&
           oneOf(fields[2], {"hours", "value", "reading", "running hours"});
}

// The separator of the file: a semicolon when its first line, the one that
// may be a header, is a header separated by semicolons; a comma otherwise.
char SeparatorOf(std::string_view text)
{
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.size() > kMaxReadingLine)
        return ',';
    std::string why;
    const auto fields = SplitCsvLine(line, why, ';');
    return fields && IsHeader(*fields) ? ';' : ',';
}

// Whether the counter already holds this value on this day.
bool AlreadyHeld(const Counter &counter, Date day, double meter)
{
    return std::any_of(counter.meter.readings.begin(), counter.meter.readings.end(),
                       [&](const HourReading &r) { return r.day == day && r.meter == meter; });
}

} // namespace

std::string CounterNamesText(const VesselHours &hours)
{
    if (hours.counters.empty())
        return "the vessel has no counters";
    std::string out = "the counters are: ";
    for (std::size_t n = 0; n < hours.counters.size(); ++n)
        out += (n ? ", " : "") + hours.counters[n].meter.name;
    return out;
}

CheckedReadings CheckReadings(std::string_view text, const VesselHours &hours, Date now)
{
    CheckedReadings out;
    // Each name as the counters are told apart, with every counter of it:
    // a journal written by hand may give two counters one name, which then
    // names none of them.
    std::unordered_map<std::string, std::vector<const Counter *>> byName;
    for (const auto &c : hours.counters)
        byName[CounterNameKey(c.meter.name)].push_back(&c);
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const char separator = SeparatorOf(text);
    std::size_t lineNumber = 0;
    std::size_t readings = 0;
    std::string why;
    // Each line's refusal, by line; the readings that pass as text, with
    // their lines, go to the rules together once the file is read.
    std::vector<RefusedReading> refused;
    std::vector<TypedReading> typed;
    std::vector<std::size_t> lineOf;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find_first_not_of(' ') == std::string_view::npos)
            continue;
        const auto refuse = [&](std::string reason) { refused.push_back({lineNumber, std::move(reason)}); };
        if (line.size() > kMaxReadingLine) {
            refuse("the line is longer than " + std::to_string(kMaxReadingLine) + " bytes");
            continue;
        }
        const auto fields = SplitCsvLine(line, why, separator);
        if (!fields) {
            refuse("not CSV: " + why);
            continue;
        }
        if (lineNumber == 1 && IsHeader(*fields))
            continue;
        if (fields->size() != 3) {
            refuse("a reading is three fields (counter name, date, value), not " + std::to_string(fields->size()));
            continue;
        }
        if (++readings > kMaxReadings) {
            out.fileRefused =
                "the file holds more than " + std::to_string(kMaxReadings) + " readings; split it into smaller files";
            out.entries.clear();
            return out;
        }
        const std::string &name = (*fields)[0];
        if (name.empty()) {
            refuse("the counter name is empty");
            continue;
        }
        const auto day = ParseIsoDate((*fields)[1]);
        if (!day) {
            refuse("the date " + Quote((*fields)[1]) + " is not a real date as YYYY-MM-DD");
            continue;
        }
        const auto meter = ParseHours((*fields)[2]);
        if (!meter) {
            refuse("the value " + Quote((*fields)[2]) +
                   " is not running hours: a number from 0 to 9999999 with at most one decimal place");
            continue;
        }
        const auto counter = byName.find(CounterNameKey(name));
        if (counter == byName.end()) {
            refused.push_back({lineNumber, "no counter named " + Quote(name), true});
            continue;
        }
        const std::vector<const Counter *> &named = counter->second;
        if (named.size() > 1) {
            // Their names as written, when they differ in more than the
            // letter case: the crew sees which counters to tell apart.
            std::string names;
            bool differ = false;
            for (const Counter *c : named) {
                names += (names.empty() ? "" : ", ") + Quote(c->meter.name);
                differ = differ || c->meter.name != named.front()->meter.name;
            }
            refuse("more than one counter is named " + Quote(name) + (differ ? " (" + names + ")" : std::string()) +
                   ": rename all but one on the Running Hours screen, then take the readings in");
            continue;
        }
        if (AlreadyHeld(*named.front(), *day, *meter)) {
            ++out.skipped;
            continue;
        }
        typed.push_back({named.front()->id, *day, *meter});
        lineOf.push_back(lineNumber);
    }
    // The rules, on a copy: each reading on the hours as the ones before
    // it have left them, as the Running Hours screen enters them.
    VesselHours trial = hours;
    ReadingsOutcome checked = AddReadings(trial, typed, now, now);
    for (auto &[n, reason] : checked.refused)
        refused.push_back({lineOf[n], std::move(reason)});
    std::stable_sort(refused.begin(), refused.end(),
                     [](const RefusedReading &a, const RefusedReading &b) { return a.line < b.line; });
    out.refusedLines = refused.size();
    if (refused.size() > kMaxRefusalsKept)
        refused.resize(kMaxRefusalsKept);
    out.refused = std::move(refused);
    // Nothing is written once a line is refused.
    if (out.refusedLines == 0)
        out.entries = std::move(checked.entries);
    if (out.refusedLines == 0 && out.entries.empty() && out.skipped == 0)
        out.fileRefused = "the file holds no readings";
    return out;
}

namespace {

std::string FileName(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

ImportOutcome Failed(ImportOutcome::Kind kind, std::string message)
{
    ImportOutcome out;
    out.kind = kind;
    out.message = std::move(message);
    return out;
}

// What the last run of the program left beside the vessel that has not
// reached the journal yet, in the words of the refusal.
std::optional<std::string> UnsavedWork(const std::string &databasePath)
{
    const struct {
        Companion kind;
        const char *what;
    } waiting[] = {
        {Companion::Run, "holds the changes of a run of KBZ that were never saved"},
        {Companion::HistoryPending, "holds history entries of a run of KBZ that have not joined the journal yet"},
        {Companion::HistoryRestored, "holds a restored backup's journal that waits for the save of that run"},
    };
    for (const auto &w : waiting) {
        const std::string path = CompanionPath(databasePath, w.kind);
        if (FileExists(path))
            return FileName(path) + " " + w.what +
                   ": log in to the vessel with full access in KBZ first (and end the run), so that the readings "
                   "are checked against the vessel's hours as they are";
    }
    if (HasForeignLog(HistoryPath(databasePath)))
        return "a log of an earlier version of KBZ lies beside the journal: log in to the vessel with full access "
               "in KBZ first";
    return std::nullopt;
}

} // namespace

ImportOutcome ImportReadings(const std::string &databasePath, const std::string &readingsPath, Date now,
                             const std::string &systemUser, bool dryRun)
{
    using Kind = ImportOutcome::Kind;
    // The readings file is the user's to name, a link included; only what
    // is no regular file, or too long, is refused before it is read.
    auto text = ReadWholeFile(readingsPath, kMaxReadingsFileSize, true);
    if (!text)
        return Failed(Kind::FileRefused, "cannot read " + readingsPath + ": " + text.error().detail);

    // Held locked to the end: the program cannot open the vessel while the
    // readings go in, and a vessel it has open is refused here at once.
    auto file = DatabaseFile::Open(databasePath);
    if (!file) {
        if (file.error().kind == FileErrorKind::Locked)
            return Failed(Kind::InUse, databasePath + " is open in KBZ (or another program holds it): end that run "
                                                      "first, then take the readings in");
        return Failed(Kind::VesselFailed, "cannot open " + databasePath + ": " + file.error().detail);
    }
    auto header = file->readHeader();
    auto loaded = header ? file->load(*header) : Result<VesselDatabase, FileError>(header.error());
    if (!loaded)
        return Failed(Kind::VesselFailed, databasePath + " does not load: " + loaded.error().detail);
    const VesselDatabase &db = *loaded;
    if (auto unsaved = UnsavedWork(databasePath))
        return Failed(Kind::InUse, *unsaved);
    if (auto refused = CheckCompanions(databasePath))
        return Failed(Kind::JournalFailed, refused->detail);

    // Checked on what the journal holds, read without making or changing a
    // file: a refused file leaves the vessel exactly as it was.
    const std::string journalPath = HistoryPath(databasePath);
    const std::string identity = VesselIdentity(db, databasePath);
    auto hours = ReadHours(databasePath, db);
    if (!hours)
        return Failed(Kind::JournalFailed, HistoryErrorText(hours.error()));
    CheckedReadings checked = CheckReadings(*text, *hours, now);
    if (!checked.fileRefused.empty() || checked.refusedLines > 0) {
        ImportOutcome out = Failed(Kind::Refused, std::move(checked.fileRefused));
        out.skipped = checked.skipped;
        if (std::any_of(checked.refused.begin(), checked.refused.end(),
                        [](const RefusedReading &r) { return r.unknownCounter; }))
            out.counterNames = CounterNamesText(*hours);
        out.refused = std::move(checked.refused);
        out.refusedLines = checked.refusedLines;
        return out;
    }
    if (dryRun || checked.entries.empty()) {
        // Nothing to write: the journal is not even opened, so that no
        // file is made or touched.
        ImportOutcome out;
        out.added = checked.entries.size();
        out.skipped = checked.skipped;
        return out;
    }

    const std::string remark = "Imported from " + FileName(readingsPath);
    for (HistoryEntry &e : checked.entries) {
        // Taken in from a file: nobody typed a "Done by".
        Sign(e, Author{systemUser, {}});
        e.remark = remark;
    }
    auto journal = HistoryJournal::Open(journalPath, identity);
    if (!journal)
        return Failed(Kind::JournalFailed, HistoryErrorText(journal.error()));
    if (auto error = journal->Append(checked.entries))
        return Failed(Kind::JournalFailed, HistoryErrorText(*error));
    ImportOutcome out;
    out.added = checked.entries.size();
    out.skipped = checked.skipped;
    return out;
}

} // namespace kbz
