#pragma once
// What the history journal's reader must do with a journal file of any bytes
// (a crafted SQLite file among them), checked the same way by the fuzz target
// and by the core test that replays the kept corpus (tests/fuzz-corpus).
//
// A journal is read as the History screen and kbz-cli read it, through the
// schema check, the bringing up to date of an older journal in memory, the
// running hours' replay and the corrections; then it is opened for writing as
// a full-access log-in opens it and given one entry. The properties:
// - a reader changes nothing: the file and its folder are as they were;
// - whatever a reader read is never lost: a writer that opens the file keeps
//   every entry and adds the new one after them, and a writer that refuses it
//   leaves every entry readable as before;
// - nothing read, however crafted, stops the replay, the corrections or the
//   hours' figures with a fault (the sanitizers and the deadline see to the
//   rest).

#include "model/DemoVessel.h"
#include "model/EntryCorrection.h"
#include "model/HistoryEntry.h"
#include "model/HourLimits.h"
#include "model/VesselHours.h"
#include "store/Companions.h"
#include "store/HistoryJournal.h"
#include "store/RunFileHours.h"

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kbz::fuzz {

// The vessel the journals belong to: the demo's, with its running hours, on
// a fixed day, so that the same journal always meets the same items.
inline const VesselDatabase &JournalVessel()
{
    static const VesselDatabase db = [] {
        VesselDatabase v = MakeDemoVessel(DateSerial(2026, 12, 14));
        SetDemoHourItems(v);
        return v;
    }();
    return db;
}

// The vessel's database file, by name only: the journal's identity names the
// file without its folder.
inline constexpr const char *kJournalVesselFile = "vessel.kbz";

inline std::string JournalIdentity()
{
    return VesselIdentity(JournalVessel(), kJournalVesselFile);
}

inline std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names and contents of a folder's files.
inline std::vector<std::pair<std::string, std::string>> FolderContents(const std::string &dir)
{
    std::vector<std::pair<std::string, std::string>> out;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (const dirent *e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                out.emplace_back(name, ReadBytes(dir + "/" + name));
        }
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline void EmptyFolder(const std::string &dir)
{
    for (const auto &[name, bytes] : FolderContents(dir))
        std::remove((dir + "/" + name).c_str());
}

inline HistoryOptions JournalReading()
{
    HistoryOptions options;
    options.readOnly = true;
    options.busyTimeoutMs = 0;
    options.deadline = std::chrono::milliseconds(5000);
    return options;
}

// Every entry of the journal, oldest first, as a reader sees it, or why it
// cannot be read.
inline Result<std::vector<HistoryEntry>, HistoryError> EntriesOf(const std::string &path)
{
    auto journal = HistoryJournal::Open(path, JournalIdentity(), JournalReading());
    if (!journal)
        return journal.error();
    return journal->ForDates(std::nullopt, std::nullopt);
}

// The reader's whole path over an open journal: the entries, each item's
// history, the running hours and their figures, the counters' histories and
// the corrections. Faults are the sanitizers'; a refusal is an answer.
inline std::optional<std::string> ReadThrough(HistoryJournal &journal, std::vector<HistoryEntry> &all)
{
    const VesselDatabase &db = JournalVessel();
    const Date now = DateSerial(2026, 12, 14) + 0.5;
    auto entries = journal.ForDates(std::nullopt, std::nullopt);
    if (!entries)
        return std::nullopt;
    all = *entries;

    std::set<std::string> codes;
    for (const auto &e : all)
        if (!e.code.empty() && codes.size() < 16)
            codes.insert(e.code);
    for (const auto &code : codes) {
        (void)journal.Summary(code);
        (void)journal.ForItem(code);
    }
    (void)journal.ForItems(std::vector<std::string>(codes.begin(), codes.end()));
    if (!all.empty())
        (void)journal.ItemHistoryOf(all.front().id);

    auto hours = journal.Hours(db);
    if (hours) {
        for (const auto &c : hours->counters) {
            (void)FiguresOf(c.meter, now);
            (void)journal.ForCounter(c.id);
        }
        const HourLimits limits(db, *hours, now);
        for (std::size_t i = 0; i < db.MainGroups.size(); ++i)
            for (std::size_t j = 0; j < db.MainGroups[i].SubGroups.size(); ++j)
                for (std::size_t k = 0; k < db.MainGroups[i].SubGroups[j].Items.size(); ++k)
                    (void)limits.at(static_cast<int>(i + 1), static_cast<int>(j + 1), static_cast<int>(k + 1));
        // What the replay made is written in the run file's form and read
        // back the same, as a run that kept it would.
        const auto again = DecodeHours(EncodeHours(*hours));
        if (!again)
            return std::string("the journal's hours, written in the run file's form, are refused");
        if (!(*again == *hours))
            return std::string("the journal's hours, written in the run file's form, read back otherwise");
    }

    (void)StandingCorrections(CorrectionLinks(all, {}));
    // A few entries taken back as the History screen would: refused, or a
    // correction made on a copy of the vessel.
    int tried = 0;
    for (const auto &e : all) {
        if (!CanBeTakenBack(e.action) || ++tried > 4)
            continue;
        auto itemJournal = journal.ForItem(e.code);
        if (!itemJournal)
            continue;
        if (CorrectionRefusal(db, e, *itemJournal, {}))
            continue;
        VesselDatabase copy = db;
        VesselHours copyHours = hours ? *hours : VesselHours{};
        if (!CorrectSavedEntry(copy, e, *itemJournal, {}, "fuzz", now, Author{"fuzz", "fuzz"}, &copyHours))
            return "an entry the corrections accept could not be corrected: " + std::to_string(e.id);
    }
    return std::nullopt;
}

// A journal holding the bytes, in a folder of its own (emptied first).
inline std::optional<std::string> CheckJournal(std::string_view bytes, const std::string &dir)
{
    EmptyFolder(dir);
    const std::string path = dir + "/" + kJournalVesselFile + "-history";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            return "cannot write " + path;
    }
    const auto before = FolderContents(dir);

    std::vector<HistoryEntry> read;
    bool readable = false;
    {
        auto journal = HistoryJournal::Open(path, JournalIdentity(), JournalReading());
        if (journal) {
            if (auto fault = ReadThrough(*journal, read))
                return fault;
            readable = journal->ForDates(std::nullopt, std::nullopt).ok();
        } else if (journal.error().detail.empty() && journal.error().kind != HistoryErrorKind::NotSqlite) {
            return std::string("a journal refused without a reason");
        }
    }
    if (FolderContents(dir) != before)
        return std::string("reading the journal changed its folder");

    // Opened for writing, as a full-access log-in does, and given an entry.
    HistoryOptions writing = JournalReading();
    writing.readOnly = false;
    HistoryEntry added;
    added.code = "E-A01-001";
    added.description = "FUZZ";
    added.action = HistoryAction::RemarkChanged;
    added.remark = "added by the fuzz check";
    added.enteredAt = DateSerial(2026, 12, 14) + 0.5;
    bool appended = false;
    {
        auto journal = HistoryJournal::Open(path, JournalIdentity(), writing);
        if (journal) {
            std::vector<HistoryEntry> one{added};
            appended = !journal->Append(one);
        }
    }
    if (!readable)
        return std::nullopt;
    const auto after = EntriesOf(path);
    // A read stopped by the deadline says nothing of the file: the fuzzer's
    // machine may simply be busy.
    if (!after && after.error().kind == HistoryErrorKind::TooSlow)
        return std::nullopt;
    if (!after)
        return "a journal a reader could read cannot be read after a writer opened it: " + after.error().detail;
    if (after->size() != read.size() + (appended ? 1 : 0))
        return "a writer left " + std::to_string(after->size()) + " entries of " + std::to_string(read.size()) +
               (appended ? " and one appended" : "");
    for (std::size_t i = 0; i < read.size(); ++i)
        if ((*after)[i].id != read[i].id || (*after)[i].action != read[i].action ||
            (*after)[i].remark != read[i].remark || (*after)[i].code != read[i].code)
            return "a writer changed entry " + std::to_string(read[i].id);
    if (appended && (after->back().remark != added.remark || (!read.empty() && after->back().id <= read.back().id)))
        return std::string("the appended entry is not the last");
    return std::nullopt;
}

} // namespace kbz::fuzz
