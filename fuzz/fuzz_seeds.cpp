// Writes the seed corpus of the fuzz targets into a directory: the demo
// vessel (as `kbz-cli demo` makes it), small sound databases from the test
// builders, and damaged copies of them (cut, counts out of range, a total of
// 0, trailing records), and run files with and without running hours; and,
// into a folder of their own, history journals of the demo vessel: jobs,
// a correction, a code change, counters, readings and a meter replaced, in
// the journal's own shape and taken back to the shape of its first version.
//
//   fuzz_seeds DIR [JOURNAL-DIR]

#include "../fuzz/JournalChecks.h"
#include "model/Cp1252.h"
#include "model/DemoVessel.h"
#include "model/HoursChanges.h"
#include "model/VesselHours.h"
#include "store/DatabaseFile.h"
#include "store/RunFile.h"
#include "support/Builders.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

using namespace kbz;
using namespace kbz::test;

namespace {

struct Seed {
    std::string name;
    std::string bytes;
};

std::string Patched(std::string bytes, std::size_t offset, unsigned char value)
{
    if (offset < bytes.size())
        bytes[offset] = static_cast<char>(value);
    return bytes;
}

bool WriteSeeds(const std::string &dir, const std::vector<Seed> &seeds)
{
    for (const Seed &s : seeds) {
        std::ofstream out(dir + "/" + s.name, std::ios::binary | std::ios::trunc);
        out.write(s.bytes.data(), static_cast<std::streamsize>(s.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), s.name.c_str());
            return false;
        }
    }
    return true;
}

bool RawSql(const std::string &path, const char *sql)
{
    sqlite3 *db = nullptr;
    const bool ok =
        sqlite3_open(path.c_str(), &db) == SQLITE_OK && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Journals of the demo vessel (fuzz/JournalChecks.h) made in dir, small
// enough for the fuzzer to reach every page.
std::vector<Seed> JournalSeeds(const std::string &dir)
{
    const VesselDatabase &db = fuzz::JournalVessel();
    const Date now = DateSerial(2026, 12, 14) + 0.5;
    const std::string path = dir + "/" + fuzz::kJournalVesselFile + "-history";
    std::vector<Seed> out;
    // Small pages keep a journal of a few entries to a few kilobytes, where
    // the fuzzer reaches every page of it at once.
    auto take = [&](const std::string &name) {
        RawSql(path, "PRAGMA page_size = 512; VACUUM;");
        out.push_back({name, fuzz::ReadBytes(path)});
        std::remove(path.c_str());
    };

    // The demo's hours, thinned: every counter change, every item's hours,
    // and a reading a month.
    std::vector<HistoryEntry> hours;
    AddDemoHours(db, hours, now);
    std::vector<HistoryEntry> thin;
    int readings = 0;
    for (const auto &e : hours)
        if (e.action != HistoryAction::HoursRead || readings++ % 30 == 0)
            thin.push_back(e);

    // Jobs on the first items, one of them corrected, and a renumbering.
    const auto &items = db.MainGroups[0].SubGroups[0].Items;
    std::vector<HistoryEntry> jobs;
    for (std::size_t k = 0; k < items.size() && k < 4; ++k) {
        HistoryEntry e = HistoryEntryFor(items[k], HistoryAction::MaintenanceDone, now - 30 + k);
        e.dateDone = WholeDay(now) - 30 + static_cast<Date>(k);
        e.before = ItemBeforeOf(items[k]);
        e.doneBy = "J. Smith";
        e.systemUser = "chief";
        jobs.push_back(e);
    }
    if (items.size() >= 2) {
        HistoryEntry change = HistoryEntryFor(items[1], HistoryAction::CodeChanged, now - 1);
        change.oldCode = change.code;
        change.code = "E-A01-099";
        change.regeneration = 1;
        jobs.push_back(change);
    }

    auto append = [&](std::vector<HistoryEntry> entries) {
        auto journal = HistoryJournal::Open(path, fuzz::JournalIdentity());
        return journal && !journal->Append(entries);
    };
    if (append(jobs)) {
        take("jobs");
        append(jobs);
        if (auto journal = HistoryJournal::Open(path, fuzz::JournalIdentity())) {
            auto saved = journal->ForItem(Cp1252ToUtf8(items[0].MCode.trimmed()));
            if (saved && !saved->empty()) {
                // The job taken back, as the History screen records it.
                HistoryEntry correction = HistoryEntryFor(items[0], HistoryAction::Correction, now);
                correction.corrects = saved->front().id;
                correction.remark = "typed on the wrong item";
                correction.before = ItemBeforeOf(items[0]);
                std::vector<HistoryEntry> one{correction};
                journal->Append(one);
            }
        }
        take("jobs-and-correction");
    }
    if (append(thin))
        take("hours");
    // Older shapes, as earlier versions left them: without running hours
    // (the third), and without item identities either (the first).
    constexpr const char *kDropFourth =
        "DROP INDEX entry_counter; ALTER TABLE entry DROP COLUMN counter; ALTER TABLE entry DROP COLUMN hours; "
        "ALTER TABLE entry DROP COLUMN hours_new; ALTER TABLE entry DROP COLUMN interval_hours; "
        "ALTER TABLE entry DROP COLUMN postpone_hours; ALTER TABLE entry DROP COLUMN place; "
        "ALTER TABLE entry DROP COLUMN before_hours; ALTER TABLE entry DROP COLUMN before_postpone_hours; ";
    constexpr const char *kDropThird =
        "DROP INDEX entry_corrects; ALTER TABLE entry DROP COLUMN before_maintenance; "
        "ALTER TABLE entry DROP COLUMN before_survey; ALTER TABLE entry DROP COLUMN before_postpone; "
        "ALTER TABLE entry DROP COLUMN before_status; ALTER TABLE entry DROP COLUMN before_remarks; "
        "ALTER TABLE entry DROP COLUMN withdrawn; ALTER TABLE entry DROP COLUMN corrects; "
        "DROP INDEX entry_item; DROP TABLE item; ALTER TABLE entry DROP COLUMN item; ";
    if (append(jobs)) {
        RawSql(path, (std::string(kDropFourth) + "PRAGMA user_version = 3; VACUUM;").c_str());
        take("third-version");
    }
    if (append(jobs)) {
        RawSql(path, (std::string(kDropFourth) + kDropThird + "PRAGMA user_version = 1; VACUUM;").c_str());
        take("first-version");
    }
    out.push_back({"empty", std::string()});
    out.push_back({"not-sqlite", std::string("SQLite format 3\0not a journal at all", 36)});
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s DIR [JOURNAL-DIR]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    constexpr std::size_t R = kRecordLength;

    auto odd = MakeItem(std::string("M\xC4NNER \x80 \xFF", 11), true);
    odd.Remarks = std::string("A\0B\x9D", 4);
    odd.Surveyable = 1;
    odd.DeckDept = 0x1234;
    odd.LastSurvey = -0.0;
    odd.SurveyInterval = 255;
    odd.StatusFlag = 6;
    odd.PostponeMonths = 60;

    const std::string empty = Bytes(MakeEmptyVessel("NEW VESSEL", ""));
    const std::string two = Bytes(MakeDb(
        "MV EXAMPLE", {MakeMain("DECK", {MakeSub("PUMPS", {MakeItem("BALLAST PUMP", true), MakeItem("FIRE PUMP")})})},
        "pass"));
    const std::string mixed =
        Bytes(MakeDb("MV MIXED",
                     {MakeMain("ENGINE ROOM", {MakeSub("EMPTY"), MakeSub("ONE", {odd})}),
                      MakeMain("DECK", {MakeSub("WINCHES", {MakeItem("A", true), MakeItem("B"), MakeItem("C")})})},
                     "Secret"));

    std::vector<Seed> seeds = {
        {"demo.kbz", Bytes(MakeDemoVessel(DateSerial(1998, 7, 17)))},
        {"empty-vessel.kbz", empty},
        {"two-items.kbz", two},
        {"mixed.kbz", mixed},
        {"large-300.kbz", Bytes(MakeLargeDb(300))},
        {"nothing", std::string()},
        {"header-only", two.substr(0, 2 * R)},
        {"cut-in-item", two.substr(0, 9 * R + 40)},
        {"no-main-groups", Patched(two, 3 * R, 0)},
        {"27-main-groups", Patched(two, 3 * R, 27)},
        {"no-sub-groups", Patched(two, 5 * R, 0)},
        {"100-sub-groups", Patched(two, 5 * R, 100)},
        {"251-items", Patched(two, 7 * R, 251)},
        {"250-items-over-nothing", Patched(two, 7 * R, 250)},
        {"total-0", Patched(Patched(two, 2 * R, 0), 2 * R + 1, 0)},
        {"total-negative", Patched(mixed, 2 * R + 1, 0x80)},
        {"trailing-records", two + std::string(2 * R + 17, '\x7F')},
        {"filler-not-nul", std::string(two).replace(60, 40, std::string(40, '\xAA'))},
    };
    // Run files: a run that read its counters and replaced a meter, one
    // without hours, and one cut short.
    {
        const VesselDatabase db = MakeDb(
            "MV EXAMPLE",
            {MakeMain("ENGINE", {MakeSub("MAIN ENGINE", {MakeItem("INJECTORS"), MakeItem("TURBOCHARGER")})})}, "pass");
        const Date now = DateSerial(2026, 3, 2) + 0.4;
        VesselHours hours;
        std::vector<HistoryEntry> history;
        auto keep = [&history](auto change) {
            if (auto *e = std::get_if<HistoryEntry>(&change))
                history.push_back(*e);
        };
        keep(AddCounter(hours, db, "MAIN ENGINE", DateSerial(2026, 1, 1), 1000, {1, 1, 0}, now));
        keep(AddCounter(hours, db, "TURBO", DateSerial(2026, 1, 1), 0, {1, 1, 2}, now));
        for (int d = 1; d <= 40; ++d)
            keep(AddReading(hours, 1, DateSerial(2026, 1, 1) + d, 1000 + 20.5 * d, now, now));
        keep(ReplaceMeter(hours, 1, {DateSerial(2026, 2, 15), 1900, 3}, now, now));
        keep(AddReading(hours, 1, DateSerial(2026, 2, 20), 103, now, now));
        hours.items[{1, 1, 1}] = ItemHours{3000, 1200.0, 0.0};
        hours.items[{1, 1, 2}] = ItemHours{500, std::nullopt, 120.0};
        RunFacts facts;
        facts.keptAt = now;
        facts.changes = static_cast<int>(history.size());
        const std::string withHours = EncodeRun(facts, db, history, &hours);
        seeds.push_back({"run-with-hours", withHours});
        seeds.push_back({"run-plain", EncodeRun(facts, db, {}, nullptr)});
        seeds.push_back({"run-cut-in-hours", withHours.substr(0, withHours.find("\nend\n"))});
    }
    if (!WriteSeeds(dir, seeds))
        return 1;
    if (argc == 3 && !WriteSeeds(argv[2], JournalSeeds(argv[2])))
        return 1;
    return 0;
}
