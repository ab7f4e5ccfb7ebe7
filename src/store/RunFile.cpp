#include "store/RunFile.h"

#include "store/CompanionList.h"
#include "store/DatabaseFile.h"
#include "store/RunFileHours.h"
#include "store/SafeOpen.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kbz {

namespace {

// The run file: a header line, one line for each of the run's facts, the
// entries one a line (as the pending file writes them), the database file's
// bytes as the run holds them, and an end line that only a whole file has.
constexpr std::string_view kMagic = "KBZ run 1\n";
constexpr std::string_view kEnd = "end\n";
// Far more than the largest database and a run's entries can need; a
// bigger file is not a run file, and is not read.
constexpr std::size_t kMaxRunBytes = std::size_t{128} << 20;

void Line(std::string &out, std::string_view key, std::string_view value)
{
    out.append(key);
    out += '\t';
    out.append(value);
    out += '\n';
}

std::string FormatIsoDateTime(Date d)
{
    return FormatIsoDate(d) + 'T' + FormatHhMmSs(d);
}

// Reads the file's parts in order; any fault leaves it failed.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    bool literal(std::string_view text)
    {
        if (rest_.substr(0, text.size()) != text)
            return false;
        rest_.remove_prefix(text.size());
        return true;
    }
    // The value of a "key\tvalue\n" line.
    std::optional<std::string_view> value(std::string_view key)
    {
        if (rest_.substr(0, key.size()) != key || rest_.substr(key.size(), 1) != "\t")
            return std::nullopt;
        const auto end = rest_.find('\n', key.size() + 1);
        if (end == std::string_view::npos)
            return std::nullopt;
        const auto v = rest_.substr(key.size() + 1, end - key.size() - 1);
        rest_.remove_prefix(end + 1);
        return v;
    }
    std::optional<long long> number(std::string_view key)
    {
        const auto v = value(key);
        long long n = 0;
        if (!v || v->empty() || std::from_chars(v->data(), v->data() + v->size(), n).ptr != v->data() + v->size())
            return std::nullopt;
        return n;
    }
    std::optional<std::string_view> line()
    {
        const auto end = rest_.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;
        const auto v = rest_.substr(0, end + 1);
        rest_.remove_prefix(end + 1);
        return v;
    }
    // A "key\tlength\n" line and that many bytes.
    std::optional<std::string_view> sized(std::string_view key)
    {
        const auto n = number(key);
        if (!n || *n < 0 || static_cast<unsigned long long>(*n) > rest_.size())
            return std::nullopt;
        const auto v = rest_.substr(0, static_cast<std::size_t>(*n));
        rest_.remove_prefix(v.size());
        return v;
    }
    bool atEnd() const { return rest_.empty(); }
    bool startsWith(std::string_view text) const { return rest_.substr(0, text.size()) == text; }

private:
    std::string_view rest_;
};

// Four whole numbers, one space apart, each within a long long: a number
// that would not fit is no fingerprint rather than another one.
bool ReadFingerprint(std::string_view text, Fingerprint &f)
{
    const char *at = text.data();
    const char *const end = text.data() + text.size();
    long long *const parts[] = {&f.dev, &f.ino, &f.size, &f.mtimeNs};
    for (std::size_t n = 0; n < std::size(parts); ++n) {
        if (n > 0 && (at == end || *at++ != ' '))
            return false;
        const auto [next, ec] = std::from_chars(at, end, *parts[n]);
        if (ec != std::errc{} || next == at)
            return false;
        at = next;
    }
    return at == end;
}

FileError NotARunFile(const char *why)
{
    return FileError{FileErrorKind::ReadFailed, std::string("not a whole run file (") + why + ")"};
}

} // namespace

std::string RunPath(const std::string &databasePath)
{
    return CompanionPath(databasePath, Companion::Run);
}

std::string EncodeRun(const RunFacts &facts, const VesselDatabase &db, const std::vector<HistoryEntry> &history,
                      const VesselHours *hours)
{
    const std::string database = SerializeDatabaseAsHeld(db);
    std::string out;
    out.reserve(database.size() + history.size() * 200 + 256);
    out.append(kMagic);
    if (facts.base) {
        const Fingerprint &f = *facts.base;
        Line(out, "base",
             std::to_string(f.dev) + ' ' + std::to_string(f.ino) + ' ' + std::to_string(f.size) + ' ' +
                 std::to_string(f.mtimeNs));
    } else {
        Line(out, "base", "-");
    }
    Line(out, "kept", FormatIsoDateTime(facts.keptAt));
    Line(out, "changes", std::to_string(facts.changes));
    Line(out, "restored", facts.restoreDone ? "1" : "0");
    Line(out, "doneby", std::to_string(facts.doneBy.size()));
    out.append(facts.doneBy);
    Line(out, "entries", std::to_string(history.size()));
    for (const auto &entry : history)
        WriteEntry(out, PendingEntry{entry, {}});
    // Only a vessel with running hours has them kept: a file without is
    // read as it always was.
    if (hours && !hours->empty()) {
        const std::string text = EncodeHours(*hours);
        Line(out, "hours", std::to_string(text.size()));
        out.append(text);
    }
    Line(out, "database", std::to_string(database.size()));
    out.append(database);
    out.append(kEnd);
    return out;
}

Result<KeptRun, FileError> DecodeRun(std::string_view bytes)
{
    Reader r(bytes);
    KeptRun run;
    if (!r.literal(kMagic))
        return NotARunFile("no header");
    const auto base = r.value("base");
    if (!base)
        return NotARunFile("no base");
    if (*base != "-") {
        Fingerprint f;
        if (!ReadFingerprint(*base, f))
            return NotARunFile("bad base");
        run.facts.base = f;
    }
    const auto kept = r.value("kept");
    const auto keptAt = kept ? ParseIsoDateTime(*kept) : std::nullopt;
    const auto changes = r.number("changes");
    const auto restored = r.number("restored");
    const auto doneBy = r.sized("doneby");
    if (!keptAt || !changes || *changes < 0 || *changes > 1'000'000'000 || !restored || *restored < 0 ||
        *restored > 1 || !doneBy)
        return NotARunFile("bad facts");
    run.facts.keptAt = *keptAt;
    run.facts.changes = static_cast<int>(*changes);
    run.facts.restoreDone = *restored == 1;
    run.facts.doneBy = std::string(*doneBy);
    const auto count = r.number("entries");
    if (!count || *count < 0 || static_cast<unsigned long long>(*count) > bytes.size())
        return NotARunFile("bad entry count");
    run.history.reserve(static_cast<std::size_t>(*count));
    for (long long n = 0; n < *count; ++n) {
        const auto line = r.line();
        auto entry = line ? ReadEntry(line->substr(0, line->size() - 1)) : std::nullopt;
        if (!entry)
            return NotARunFile("bad entry");
        run.history.push_back(std::move(entry->entry));
    }
    if (r.startsWith("hours\t")) {
        const auto text = r.sized("hours");
        auto hours = text ? DecodeHours(*text) : std::nullopt;
        if (!hours)
            return NotARunFile("bad hours");
        run.hours = std::move(*hours);
    }
    const auto database = r.sized("database");
    if (!database || !r.literal(kEnd) || !r.atEnd())
        return NotARunFile("cut short");
    auto db = ParseDatabase(*database);
    if (!db)
        return FileError{FileErrorKind::ReadFailed, "its database is damaged: " + db.error().detail};
    run.db = std::move(*db);
    return run;
}

std::optional<FileError> WriteRun(const std::string &databasePath, const RunFacts &facts, const VesselDatabase &db,
                                  const std::vector<HistoryEntry> &history, const IoHooks *hooks,
                                  const VesselHours *hours)
{
    // The run holds the whole database, its password included: it is its
    // owner's alone, as the pending file is.
    return WriteFileAtomically(RunPath(databasePath), EncodeRun(facts, db, history, hours), hooks, nullptr, 0600);
}

Result<std::optional<KeptRun>, FileError> ReadRun(const std::string &databasePath)
{
    // Never waits on a FIFO or a device, never follows a link, never reads
    // more than a run file can hold.
    auto opened = OpenRegularFile(RunPath(databasePath), {.flags = O_RDONLY, .maxSize = kMaxRunBytes});
    if (!opened) {
        if (opened.error().kind == FileErrorKind::NotFound)
            return std::optional<KeptRun>();
        return opened.error();
    }
    const int fd = *opened;
    auto bytes = ReadOpenFile(fd, kMaxRunBytes + 1);
    ::close(fd);
    if (!bytes)
        return bytes.error();
    auto run = DecodeRun(bytes->view());
    if (!run)
        return run.error();
    return std::optional<KeptRun>(std::move(*run));
}

std::optional<std::string> SetRunAside(const std::string &databasePath, Date now)
{
    const std::string path = RunPath(databasePath);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    const auto target = DatedSibling(path, "", now);
    if (!target || std::rename(path.c_str(), target->c_str()) != 0)
        return std::nullopt;
    FlushFolder(FolderOf(path));
    return target;
}

void RemoveRun(const std::string &databasePath)
{
    const std::string path = RunPath(databasePath);
    if (::unlink(path.c_str()) == 0)
        FlushFolder(FolderOf(path));
}

} // namespace kbz
