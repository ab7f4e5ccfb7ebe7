// Writes the seed corpus of the fuzz targets into a directory: the demo
// vessel (as `kbz-cli demo` makes it), small sound databases from the test
// builders, and damaged copies of them (cut, counts out of range, a total of
// 0, trailing records), and run files with and without running hours.
//
//   fuzz_seeds DIR

#include "model/DemoVessel.h"
#include "model/VesselHours.h"
#include "store/DatabaseFile.h"
#include "store/RunFile.h"
#include "support/Builders.h"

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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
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
    for (const Seed &s : seeds) {
        std::ofstream out(dir + "/" + s.name, std::ios::binary | std::ios::trunc);
        out.write(s.bytes.data(), static_cast<std::streamsize>(s.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), s.name.c_str());
            return 1;
        }
    }
    return 0;
}
