// The running hours in the edit screen's working copy: each item's hour
// interval and each group's origin follow every change of structure; an
// item by hours only; the Add dialog's hour interval; and "Update database",
// whose hours, replayed from the history entries it records, come out the
// same as the hours it leaves in memory.

#include "edit/EditHistory.h"
#include "edit/WorkingCopy.h"
#include "model/Cp1252.h"
#include "model/HoursChanges.h"
#include "model/VesselHours.h"
#include "store/HistoryJournal.h"
#include "store/RunFileHours.h"
#include "support/Builders.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

using namespace kbz;
using kbz::test::MakeDb;
using kbz::test::MakeItem;
using kbz::test::MakeMain;
using kbz::test::MakeSub;

namespace {

const Date kNow = DateTimeSerial(2026, 7, 1, 12, 0, 0);
const Date kStart = DateSerial(2026, 1, 1);

// ENGINE: MAIN ENGINE (turbocharger, cylinder heads, purifier), SPARE (empty).
// GENERATORS: D/G 1 (overhaul, filter by hours only), D/G 2 (overhaul).
// EMPTY: NOTHING (empty). Descriptions are unique, so an item is known by
// its name wherever it goes.
VesselDatabase Loaded()
{
    MaintenanceItem filter = MakeItem("DG1 FILTER", false, kHoursOnlyMonths);
    return MakeDb(
        "MV HOURS",
        {MakeMain("ENGINE", {MakeSub("MAIN ENGINE", {MakeItem("TURBOCHARGER"), MakeItem("CYLINDER HEADS", false, 12),
                                                     MakeItem("PURIFIER")}),
                             MakeSub("SPARE")}),
         MakeMain("GENERATORS",
                  {MakeSub("D/G 1", {MakeItem("DG1 OVERHAUL"), filter}), MakeSub("D/G 2", {MakeItem("DG2 OVERHAUL")})}),
         MakeMain("EMPTY", {MakeSub("NOTHING")})});
}

// The hour intervals of the loaded items, by name.
const std::map<std::string, int> kIntervals = {
    {"TURBOCHARGER", 4000}, {"PURIFIER", 2000}, {"DG1 OVERHAUL", 8000}, {"DG1 FILTER", 500}, {"DG2 OVERHAUL", 8000}};

// The loaded hours, as the history that made them: seven counters at every
// kind of place, each item's hour interval, a job by hours and a
// postponement in hours.
struct Vessel {
    VesselDatabase db = Loaded();
    VesselHours hours;
    std::vector<HistoryEntry> history;

    Vessel()
    {
        auto counter = [&](const char *name, CounterPlace place) {
            history.push_back(std::get<HistoryEntry>(AddCounter(hours, db, name, kStart, 1000, place, kNow)));
        };
        counter("MAIN ENGINE", {1, 0, 0});
        counter("D/G 1", {2, 1, 0});
        counter("D/G 2", {2, 2, 1});
        counter("SPARE METER", {1, 2, 0});
        counter("AUX", {3, 0, 0});
        counter("TURBO", {1, 1, 1});
        counter("LOOSE", {});
        for (int m = 1; m <= 3; ++m)
            for (int s = 1; s <= static_cast<int>(db.mainGroup(m).SubGroups.size()); ++s)
                for (int i = 1; i <= static_cast<int>(db.mainGroup(m).subGroup(s).Items.size()); ++i) {
                    const auto &item = db.mainGroup(m).subGroup(s).item(i);
                    const auto found = kIntervals.find(item.Description.trimmed());
                    if (found == kIntervals.end())
                        continue;
                    HistoryEntry e = HistoryEntryFor(item, HistoryAction::IntervalsChanged, kNow);
                    e.intervalHours = found->second;
                    record(e, {m, s, i});
                }
        HistoryEntry job = HistoryEntryFor(db.mainGroup(1).subGroup(1).item(1), HistoryAction::MaintenanceDone, kNow);
        job.counter = 6;
        job.hours = 1200;
        record(job, {1, 1, 1});
        MaintenanceItem postponed = db.mainGroup(2).subGroup(2).item(1);
        HistoryEntry later = HistoryEntryFor(postponed, HistoryAction::Postponed, kNow);
        later.postponeHours = 300;
        record(later, {2, 2, 1});
    }

    void record(const HistoryEntry &e, ItemPos at)
    {
        ASSERT_TRUE(ApplyHourEntry(hours, e, at));
        history.push_back(e);
    }
};

AddItemEntry NewItem(const std::string &name, const std::string &hours = "", bool hoursOnly = false)
{
    AddItemEntry e;
    e.Description = name;
    e.MaintInterval = "6";
    e.HourInterval = hours;
    e.HoursOnly = hoursOnly;
    return e;
}

const MaintenanceItem *Find(const VesselDatabase &db, const std::string &name, ItemPos *at = nullptr)
{
    for (int m = 1; m <= static_cast<int>(db.MainGroups.size()); ++m)
        for (int s = 1; s <= static_cast<int>(db.mainGroup(m).SubGroups.size()); ++s)
            for (int i = 1; i <= static_cast<int>(db.mainGroup(m).subGroup(s).Items.size()); ++i)
                if (db.mainGroup(m).subGroup(s).item(i).Description.trimmed() == name) {
                    if (at)
                        *at = {m, s, i};
                    return &db.mainGroup(m).subGroup(s).item(i);
                }
    return nullptr;
}

// Everything the copy keeps beside its items agrees with where they came
// from: every kept item has its loaded hour interval unless the change set
// another (`set`, by name; added items too), and every kept group is the
// loaded group of its origin, by name.
void ExpectFollowed(const WorkingCopy &wc, const Vessel &v, const std::map<std::string, int> &set)
{
    ASSERT_TRUE(wc.followsOrigins());
    ASSERT_TRUE(wc.followsHours());
    std::vector<std::string> loaded;
    for (const auto &mg : v.db.MainGroups)
        for (const auto &sg : mg.SubGroups)
            for (const auto &item : sg.Items)
                loaded.push_back(item.Description.trimmed());
    for (int m = 1; m <= wc.MainGroupCount; ++m) {
        const int mo = wc.MainGroupOrigins[static_cast<std::size_t>(m - 1)];
        if (mo != WorkingCopy::kNewGroup)
            EXPECT_EQ(wc.mainGroup(m).Name, v.db.mainGroup(mo).Name) << "main group " << m;
        else
            EXPECT_EQ(wc.mainGroup(m).Name.trimmed(), "Main group");
        for (int s = 1; s <= wc.mainGroup(m).SubGroupCount; ++s) {
            const int so = wc.SubGroupOrigins[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(s - 1)];
            if (so != WorkingCopy::kNewGroup) {
                ASSERT_NE(mo, WorkingCopy::kNewGroup);
                EXPECT_EQ(wc.mainGroup(m).subGroup(s).Name, v.db.mainGroup(mo).subGroup(so).Name);
            } else {
                EXPECT_EQ(wc.mainGroup(m).subGroup(s).Name.trimmed(), "Sub group");
            }
            for (int i = 1; i <= wc.mainGroup(m).subGroup(s).ItemCount; ++i) {
                const std::string name = wc.mainGroup(m).subGroup(s).item(i).Description.trimmed();
                const int origin = wc.Origins[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(s - 1)]
                                             [static_cast<std::size_t>(i - 1)];
                if (origin != WorkingCopy::kNewItem) {
                    EXPECT_EQ(loaded.at(static_cast<std::size_t>(origin)), name);
                }
                const auto changed = set.find(name);
                const auto was = kIntervals.find(name);
                const int expected = changed != set.end() ? changed->second : was != kIntervals.end() ? was->second : 0;
                EXPECT_EQ(wc.hourInterval(m, s, i), expected) << name;
            }
        }
    }
}

// One edit of the structure and the hours.
struct EditCase {
    const char *name;
    std::function<void(WorkingCopy &)> edit;
    std::map<std::string, int> set;                // hour intervals the edit set, by item
    std::map<std::string, CounterPlace> placesNow; // counters whose place the edit changed
};

void PrintTo(const EditCase &c, std::ostream *os)
{
    *os << c.name;
}

const std::vector<EditCase> &EditCases()
{
    static const std::vector<EditCase> cases = {
        {"mainGroupInsertedFirst",
         [](WorkingCopy &wc) { ASSERT_EQ(InsertMainGroup(wc, 1).outcome, EditOutcome::Done); },
         {},
         {{"MAIN ENGINE", {2, 0, 0}},
          {"D/G 1", {3, 1, 0}},
          {"D/G 2", {3, 2, 1}},
          {"SPARE METER", {2, 2, 0}},
          {"AUX", {4, 0, 0}},
          {"TURBO", {2, 1, 1}}}},
        {"itemWithHoursAndCounterRemoved",
         [](WorkingCopy &wc) { ASSERT_EQ(RemoveItem(wc, 1, 1, 1).outcome, EditOutcome::Done); },
         {},
         {{"TURBO", {}}}},
        {"emptyGroupsDeleted",
         [](WorkingCopy &wc) {
             ASSERT_EQ(DeleteSubGroup(wc, 1, 2).outcome, EditOutcome::Done);
             ASSERT_EQ(DeleteMainGroup(wc, 3).outcome, EditOutcome::Done);
         },
         {},
         {{"SPARE METER", {}}, {"AUX", {}}}},
        {"subGroupInsertedBeforeGenerators",
         [](WorkingCopy &wc) { ASSERT_EQ(InsertSubGroup(wc, 2, 1).outcome, EditOutcome::Done); },
         {},
         {{"D/G 1", {2, 2, 0}}, {"D/G 2", {2, 3, 1}}}},
        {"itemInsertedBeforeAnHourItem",
         [](WorkingCopy &wc) {
             ASSERT_EQ(AddItem(wc, 2, 2, 1, ItemPlacement::Insert, NewItem("DG2 GOVERNOR", "750")).outcome,
                       EditOutcome::Done);
             ASSERT_EQ(AddItem(wc, 1, 1, 0, ItemPlacement::Append, NewItem("LUB OIL", "")).outcome, EditOutcome::Done);
         },
         {{"DG2 GOVERNOR", 750}},
         {{"D/G 2", {2, 2, 2}}}},
        {"intervalsChanged",
         [](WorkingCopy &wc) {
             SetHourInterval(wc, 1, 1, 3, 2500);                     // purifier: another interval
             SetHourInterval(wc, 1, 1, 2, 1000);                     // cylinder heads: by hours as well
             SetHourInterval(wc, 2, 1, 2, 0);                        // filter: by the calendar again
             ASSERT_TRUE(SetHoursOnly(wc, 2, 1, 1, true));           // overhaul: by hours only
             wc.mainGroup(2).subGroup(2).item(1).MaintInterval = 24; // months only
             SetHourInterval(wc, 1, 1, 1, 0);                        // turbocharger: its job's hours stay with it
         },
         {{"PURIFIER", 2500}, {"CYLINDER HEADS", 1000}, {"DG1 FILTER", 0}, {"TURBOCHARGER", 0}},
         {}},
        {"departmentChangedAndRegenerated",
         [](WorkingCopy &wc) {
             SetDepartment(wc, 1, 1, 1, true);
             RegenerateCodes(wc);
         },
         {},
         {}},
        {"everythingAtOnce",
         [](WorkingCopy &wc) {
             ASSERT_EQ(RemoveItem(wc, 1, 1, 2).outcome, EditOutcome::Done); // cylinder heads
             ASSERT_EQ(AddItem(wc, 1, 1, 1, ItemPlacement::Insert, NewItem("NEW PUMP", "300", true)).outcome,
                       EditOutcome::Done);
             ASSERT_EQ(InsertMainGroup(wc, 2).outcome, EditOutcome::Done);
             ASSERT_EQ(DeleteMainGroup(wc, 4).outcome, EditOutcome::Done); // EMPTY
             ASSERT_EQ(InsertSubGroup(wc, 3, 2).outcome, EditOutcome::Done);
             ASSERT_EQ(RemoveItem(wc, 3, 3, 1).outcome, EditOutcome::Done); // DG2 OVERHAUL
             SetHourInterval(wc, 3, 1, 1, 9000);
             SetDepartment(wc, 1, 1, 2, true); // turbocharger
             RegenerateCodes(wc);
         },
         {{"NEW PUMP", 300}, {"DG1 OVERHAUL", 9000}},
         {{"D/G 1", {3, 1, 0}}, {"D/G 2", {}}, {"AUX", {}}, {"TURBO", {1, 1, 2}}}},
    };
    return cases;
}

class EditHours : public testing::TestWithParam<EditCase> {};

TEST_P(EditHours, TheCopyFollowsTheHoursAndTheHistoryReplaysToTheCommittedHours)
{
    const EditCase &c = GetParam();
    const Vessel v;
    WorkingCopy wc = MakeWorkingCopy(v.db, v.hours);
    ExpectFollowed(wc, v, {});
    c.edit(wc);
    ExpectFollowed(wc, v, c.set);

    const auto entries = EditHistoryEntries(v.db, v.hours, wc, kNow, "chief", 1);
    VesselDatabase db = v.db;
    VesselHours hours = v.hours;
    CommitWorkingCopy(wc, db, hours);
    EXPECT_EQ(hours, HoursAfterCommit(v.db, v.hours, wc)) << EncodeHours(hours);

    // The counters: each where the edit put it, the others where they were.
    for (const Counter &was : v.hours.counters) {
        const auto moved = c.placesNow.find(was.meter.name);
        ASSERT_NE(hours.find(was.id), nullptr);
        EXPECT_EQ(hours.find(was.id)->place, moved != c.placesNow.end() ? moved->second : was.place) << was.meter.name;
    }
    // The items: their hour data went with them, and the intervals are the copy's.
    for (const auto &[pos, h] : hours.items) {
        const auto &item = db.mainGroup(pos.mainGroup).subGroup(pos.subGroup).item(pos.item);
        EXPECT_EQ(h.intervalHours, wc.hourInterval(pos.mainGroup, pos.subGroup, pos.item));
        ItemPos loadedAt;
        if (Find(v.db, item.Description.trimmed(), &loadedAt) && v.hours.itemAt(loadedAt)) {
            EXPECT_EQ(h.hoursAtJob, v.hours.itemAt(loadedAt)->hoursAtJob) << item.Description.trimmed();
            EXPECT_EQ(h.postponeHours, v.hours.itemAt(loadedAt)->postponeHours);
        }
    }
    for (int m = 1; m <= wc.MainGroupCount; ++m)
        for (int s = 1; s <= wc.mainGroup(m).SubGroupCount; ++s)
            for (int i = 1; i <= wc.mainGroup(m).subGroup(s).ItemCount; ++i)
                if (wc.hourInterval(m, s, i) > 0) {
                    EXPECT_NE(hours.itemAt({m, s, i}), nullptr);
                }

    // The counters' new places come last, an item's by its new code.
    const auto firstAttached = std::find_if(entries.begin(), entries.end(), [](const HistoryEntry &e) {
        return e.action == HistoryAction::CounterAttached;
    });
    EXPECT_EQ(std::count_if(firstAttached, entries.end(),
                            [](const HistoryEntry &e) { return e.action != HistoryAction::CounterAttached; }),
              0);
    EXPECT_EQ(static_cast<std::size_t>(entries.end() - firstAttached), c.placesNow.size());
    for (auto e = firstAttached; e != entries.end(); ++e) {
        const Counter *counter = hours.find(e->counter);
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(e->description, counter->meter.name);
        EXPECT_EQ(e->place, PlaceText(counter->place));
        EXPECT_EQ(e->systemUser, "chief");
        const CounterPlace &p = counter->place;
        EXPECT_EQ(e->code,
                  p.item ? Cp1252ToUtf8(db.mainGroup(p.mainGroup).subGroup(p.subGroup).item(p.item).MCode.trimmed())
                         : "");
    }

    // The journal, which replays every entry onto the items where they are
    // now, gives the same hours as the commit left in memory.
    test::ScratchDir scratch{"kbz-edit-hours"};
    const std::string journalPath = (scratch.path() / "vessel.kbz-history").string();
    auto journal = HistoryJournal::Open(journalPath, "MV HOURS");
    ASSERT_TRUE(journal.ok());
    auto history = v.history;
    ASSERT_FALSE(journal->Append(history));
    ASSERT_EQ(*journal->Hours(v.db), v.hours) << EncodeHours(*journal->Hours(v.db)) << EncodeHours(v.hours);
    auto recorded = entries;
    ASSERT_FALSE(journal->Append(recorded));
    const auto replayed = journal->Hours(db);
    ASSERT_TRUE(replayed.ok());
    EXPECT_EQ(*replayed, hours) << "replayed:\n" << EncodeHours(*replayed) << "in memory:\n" << EncodeHours(hours);
}

INSTANTIATE_TEST_SUITE_P(Edits, EditHours, testing::ValuesIn(EditCases()),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(EditHoursEntries, IntervalsCarryTheirHoursAndACalendarVesselRecordsAsBefore)
{
    const Vessel v;
    WorkingCopy wc = MakeWorkingCopy(v.db, v.hours);
    SetHourInterval(wc, 1, 1, 3, 2500);                     // purifier: hours changed
    wc.mainGroup(1).subGroup(1).item(2).MaintInterval = 24; // cylinder heads: months, no hours
    wc.mainGroup(2).subGroup(2).item(1).MaintInterval = 24; // DG2 overhaul: months, hours kept
    SetHourInterval(wc, 2, 1, 2, 0);                        // filter: hours cleared
    ASSERT_EQ(AddItem(wc, 1, 2, 0, ItemPlacement::Append, NewItem("SPARE PUMP", "400")).outcome, EditOutcome::Done);
    ASSERT_EQ(AddItem(wc, 1, 2, 0, ItemPlacement::Append, NewItem("SPARE VALVE")).outcome, EditOutcome::Done);

    std::map<std::string, std::pair<HistoryAction, std::optional<int>>> seen;
    for (const auto &e : EditHistoryEntries(v.db, v.hours, wc, kNow, "chief", 1))
        seen[e.description] = {e.action, e.intervalHours};
    const std::map<std::string, std::pair<HistoryAction, std::optional<int>>> expected = {
        {"PURIFIER", {HistoryAction::IntervalsChanged, 2500}},
        {"CYLINDER HEADS", {HistoryAction::IntervalsChanged, std::nullopt}},
        {"DG2 OVERHAUL", {HistoryAction::IntervalsChanged, 8000}},
        {"DG1 FILTER", {HistoryAction::IntervalsChanged, 0}},
        {"SPARE PUMP", {HistoryAction::ItemAdded, 400}},
        {"SPARE VALVE", {HistoryAction::ItemAdded, std::nullopt}},
    };
    EXPECT_EQ(seen, expected);

    // A vessel without running hours: the same entries with or without the
    // (empty) hours, and not one of them holds anything of hours.
    WorkingCopy plain = MakeWorkingCopy(v.db);
    ASSERT_EQ(InsertMainGroup(plain, 1).outcome, EditOutcome::Done);
    ASSERT_EQ(RemoveItem(plain, 2, 1, 1).outcome, EditOutcome::Done);
    plain.mainGroup(3).subGroup(1).item(1).MaintInterval = 3;
    ASSERT_EQ(AddItem(plain, 3, 2, 0, ItemPlacement::Append, NewItem("NEW")).outcome, EditOutcome::Done);
    const auto calendar = EditHistoryEntries(v.db, plain, kNow, "chief", 1);
    EXPECT_EQ(EditHistoryEntries(v.db, VesselHours{}, plain, kNow, "chief", 1), calendar);
    EXPECT_GE(calendar.size(), 5u);
    for (const auto &e : calendar)
        EXPECT_FALSE(HasHours(e)) << e.description;
    VesselHours none;
    VesselDatabase db = v.db;
    CommitWorkingCopy(plain, db, none);
    EXPECT_TRUE(none.empty());
}

// ---- The copy's hour intervals ----------------------------------------------

TEST(WorkingCopyHours, AChangedHourIntervalIsAChangeTheOriginsAreNot)
{
    const Vessel v;
    const WorkingCopy loaded = MakeWorkingCopy(v.db, v.hours);
    EXPECT_NE(loaded, MakeWorkingCopy(v.db)); // the same items, but by hours
    VesselHours countersOnly = v.hours;
    countersOnly.items.clear();
    EXPECT_EQ(MakeWorkingCopy(v.db, countersOnly), MakeWorkingCopy(v.db));

    WorkingCopy wc = loaded;
    wc.Origins.clear();
    wc.MainGroupOrigins.clear();
    wc.SubGroupOrigins.clear();
    EXPECT_EQ(wc, loaded);
    EXPECT_FALSE(wc.followsOrigins());
    // A copy without the table goes by the calendar.
    WorkingCopy noTable = MakeWorkingCopy(v.db);
    noTable.HourIntervals.clear();
    EXPECT_EQ(noTable, MakeWorkingCopy(v.db));

    wc = loaded;
    SetHourInterval(wc, 1, 1, 1, 4001);
    EXPECT_NE(wc, loaded);
    SetHourInterval(wc, 1, 1, 1, 4000);
    EXPECT_EQ(wc, loaded);
    EXPECT_THROW(SetHourInterval(wc, 1, 1, 1, kMaxIntervalHours + 1), std::out_of_range);
    EXPECT_THROW(SetHourInterval(wc, 1, 1, 1, -1), std::out_of_range);
}

TEST(WorkingCopyHours, HoursOnlyKeepsTheLongestMonthsAndGivesMonthsBackWhenItEnds)
{
    const Vessel v;
    WorkingCopy wc = MakeWorkingCopy(v.db, v.hours);
    auto months = [&](int m, int s, int i) {
        return static_cast<int>(wc.mainGroup(m).subGroup(s).item(i).MaintInterval);
    };

    EXPECT_TRUE(IsHoursOnly(wc, 2, 1, 2));  // the filter: 500 h, 255 months
    EXPECT_FALSE(IsHoursOnly(wc, 1, 1, 1)); // the turbocharger: 4000 h and 6 months

    // On and off again.
    EXPECT_TRUE(SetHoursOnly(wc, 1, 1, 1, true));
    EXPECT_TRUE(IsHoursOnly(wc, 1, 1, 1));
    EXPECT_EQ(months(1, 1, 1), kHoursOnlyMonths);
    EXPECT_TRUE(SetHoursOnly(wc, 1, 1, 1, false));
    EXPECT_EQ(months(1, 1, 1), kMonthsAfterHoursOnly);
    // Off for an item that was not by hours only changes nothing.
    wc.mainGroup(1).subGroup(1).item(1).MaintInterval = 9;
    EXPECT_TRUE(SetHoursOnly(wc, 1, 1, 1, false));
    EXPECT_EQ(months(1, 1, 1), 9);

    // Not for an item without an hour interval.
    const WorkingCopy before = wc;
    EXPECT_FALSE(SetHoursOnly(wc, 1, 1, 2, true));
    EXPECT_EQ(wc, before);

    // Losing its hours, an item by hours only gets months again; another
    // item keeps its months.
    SetHourInterval(wc, 2, 1, 2, 0);
    EXPECT_FALSE(IsHoursOnly(wc, 2, 1, 2));
    EXPECT_EQ(months(2, 1, 2), kMonthsAfterHoursOnly);
    SetHourInterval(wc, 1, 1, 1, 0);
    EXPECT_EQ(months(1, 1, 1), 9);

    // A calendar item of 255 months is by hours only once it has hours.
    wc.mainGroup(1).subGroup(1).item(2).MaintInterval = 255;
    EXPECT_FALSE(IsHoursOnly(wc, 1, 1, 2));
    SetHourInterval(wc, 1, 1, 2, 100);
    EXPECT_TRUE(IsHoursOnly(wc, 1, 1, 2));
}

TEST(WorkingCopyHours, HourIntervalBoxesAreRead)
{
    struct Case {
        const char *text;
        std::optional<int> read;
        int focusOut;
        const char *shown;
    };
    const Case cases[] = {
        {"", 0, 0, ""},
        {"   ", 0, 0, ""},
        {"4000", 4000, 4000, "4000"},
        {" 250 ", 250, 250, "250"},
        {"1", 1, 1, "1"},
        {"99999", 99999, 99999, "99999"},
        {"0", std::nullopt, 0, ""},
        {"00", std::nullopt, 0, ""},
        {"100000", std::nullopt, 0, ""},
        {"12.5", std::nullopt, 0, ""},
        {"-5", std::nullopt, 0, ""},
        {"4 000", std::nullopt, 0, ""},
        {"12h", std::nullopt, 0, ""},
        {"0099999", std::nullopt, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(ReadHourInterval(c.text), c.read);
        const auto entry = HourIntervalOnFocusOut(c.text);
        EXPECT_EQ(entry.hours, c.focusOut);
        EXPECT_EQ(entry.shown, c.shown);
    }
}

TEST(WorkingCopyHours, TheAddDialogChecksTheHourIntervalAndAddsTheItemByIt)
{
    struct Case {
        const char *name;
        std::string maint, hours;
        bool hoursOnly;
        EditOutcome outcome;
        int months, intervalHours;
    };
    const Case cases[] = {
        {"calendarOnly", "6", "", false, EditOutcome::Done, 6, 0},
        {"both", "12", "4000", false, EditOutcome::Done, 12, 4000},
        {"hoursOnlyIgnoresTheMonths", "", "500", true, EditOutcome::Done, kHoursOnlyMonths, 500},
        {"largest", "1", "99999", false, EditOutcome::Done, 1, 99999},
        {"zeroHours", "6", "0", false, EditOutcome::HourIntervalOutOfRange, 0, 0},
        {"tooMany", "6", "100000", false, EditOutcome::HourIntervalOutOfRange, 0, 0},
        {"notANumber", "6", "4k", false, EditOutcome::HourIntervalOutOfRange, 0, 0},
        {"hoursOnlyWithoutHours", "6", "", true, EditOutcome::HourIntervalOutOfRange, 0, 0},
        // The months come first, as they always have.
        {"monthsFirst", "300", "100000", false, EditOutcome::MaintIntervalOutOfRange, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AddItemEntry e = NewItem("PUMP", c.hours, c.hoursOnly);
        e.MaintInterval = c.maint;
        EXPECT_EQ(CheckAddItemEntry(e), c.outcome);
        WorkingCopy wc = MakeWorkingCopy(Loaded());
        const WorkingCopy before = wc;
        const auto r = AddItem(wc, 1, 1, 2, ItemPlacement::Insert, e);
        ASSERT_EQ(r.outcome, c.outcome);
        if (c.outcome != EditOutcome::Done) {
            EXPECT_EQ(wc, before);
            continue;
        }
        EXPECT_EQ(wc.mainGroup(1).subGroup(1).item(2).MaintInterval, c.months);
        EXPECT_EQ(wc.hourInterval(1, 1, 2), c.intervalHours);
        EXPECT_EQ(IsHoursOnly(wc, 1, 1, 2), c.hoursOnly);
        EXPECT_EQ(wc.hourInterval(1, 1, 3), 0); // the cylinder heads moved on, by the calendar
        EXPECT_TRUE(wc.followsHours());
    }
    const Message refusal = RefusalMessage(EditOutcome::HourIntervalOutOfRange);
    EXPECT_EQ(refusal.text, "Hour interval must be from 1 to 99999 hours");
    EXPECT_EQ(refusal.title, "Error");
    EXPECT_EQ(refusal.icon, MessageIcon::Warning);
}

} // namespace
