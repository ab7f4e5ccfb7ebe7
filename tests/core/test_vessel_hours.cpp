// The running hours of a vessel: the whichever-first rule of an item's due
// date, the changes and the entries that record them, and their way through
// the run file and the journal.

#include "model/HourLimits.h"
#include "model/HoursChanges.h"
#include "model/StatusCounts.h"
#include "model/StatusRules.h"
#include "model/VesselHours.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "store/RunFile.h"
#include "store/RunFileHours.h"
#include "support/Builders.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>

namespace kbz {
namespace {

// Fixes the year at 2026 so the cases read as month and day. Day(1, 1) + d is the day d days after
// New Year, so d = 180 falls on 30 June.
Date Day(int month, int day)
{
    return DateSerial(2026, month, day);
}

// Noon on 1 July is the moment at which the limits, statuses and counts here are judged, and the
// time passed to each change.
const Date kNow = DateTimeSerial(2026, 7, 1, 12, 0, 0);

// ENGINE ROOM / MAIN ENGINE: two items; ENGINE ROOM / GENERATORS: one.
VesselDatabase EngineRoom()
{
    using namespace test;
    // Positions run main group, sub-group, item, each from 1. {1, 1, 1} is CYLINDER HEADS, {1, 1,
    // 2} TURBOCHARGER and {1, 2, 1} the generator overhaul. The replay test names the last two by
    // the codes E-A01-002 and E-A02-001.
    return MakeDb("MV HOURS",
                  {MakeMain("ENGINE ROOM", {MakeSub("MAIN ENGINE", {MakeItem("CYLINDER HEADS", false, 12, Day(1, 1)),
                                                                    MakeItem("TURBOCHARGER", false, 12, Day(1, 1))}),
                                            MakeSub("GENERATORS", {MakeItem("D/G NO. 1 OVERHAUL")})})});
}

// Started on 1 January at 10,000 h and read every day to 30 June at 20 h a day.
Counter MainEngine(int lastDay = 180)
{
    Counter c;
    c.id = 1;
    c.meter.name = "MAIN ENGINE";
    c.meter.start = Day(1, 1);
    c.meter.startValue = 10000;
    // Day d reads 10,000 + 20 × d, so the last default reading, on 30 June, is 13,600 h. A lastDay
    // of 0 leaves only the start value, and so no rate to project from.
    for (int d = 1; d <= lastDay; ++d)
        c.meter.readings.push_back({Day(1, 1) + d, 10000.0 + 20.0 * d});
    // A zero stands for a whole level: {1, 1, 0} serves every item of MAIN ENGINE that has no
    // closer counter, as ACounterAboveTheItemServesIt shows.
    c.place = {1, 1, 0};
    return c;
}

TEST(VesselHours, WhicheverComesFirst)
{
    struct Case {
        const char *what;
        int months;
        int intervalHours; // 0: by the calendar alone
        Counter counter;
        Date expectedDue;
        int status;
        bool hoursGovern;
        bool estimate = false;
    };
    // With no readings there is no rate to turn hours into a day. The case therefore expects the
    // calendar due day from kHoursOnlyMonths, with the hours not governing, yet a limit still
    // exists.
    Counter noRate = MainEngine(0);
    Counter stale = MainEngine(170); // last read 20 June
    // Replaced on 1 March (day 59) at 11,180 h; the new meter starts at 0.
    Counter replaced = MainEngine(58);
    // The old meter closes at 11,180 h, 20 h past its day-58 reading, and the new one counts from
    // 0. So 30 June totals 11,180 + 20 × 121 = 13,600 h, the same as the unbroken meter, and the
    // due day must match.
    replaced.meter.replacements.push_back({Day(3, 1), 11180, 0});
    for (int d = 59; d <= 180; ++d)
        replaced.meter.readings.push_back({Day(1, 1) + d, 20.0 * (d - 59)});
    // An interval of 4,000 h from 10,000 h falls due at 14,000 h; from 13,600 h on 30 June the
    // last 400 h take 20 days at 20 h a day, hence 20 July. At 3,000 h the 13,000 h mark is read
    // on day 150, 31 May, before kNow, so the item is overdue. Calendar months count from 1
    // January and end the day before: 12 gives 31 December and 3 gives 31 March.
    const Case cases[] = {
        {"months only", 12, 0, MainEngine(), Day(12, 31), StatusOK, false},
        {"hours only, estimated", kHoursOnlyMonths, 4000, MainEngine(), Day(7, 20), StatusOK, true},
        {"both, hours first", 12, 4000, MainEngine(), Day(7, 20), StatusOK, true},
        {"both, calendar first", 3, 4000, MainEngine(), Day(3, 31), StatusMaintOverdue, false},
        {"hours reached, months far off", kHoursOnlyMonths, 3000, MainEngine(), Day(5, 31), StatusMaintOverdue, true},
        {"no rate yet", kHoursOnlyMonths, 4000, noRate, AddMonths(Day(1, 1), 255) - 1, StatusOK, false},
        {"stale counter", 12, 4000, stale, Day(7, 20), StatusOK, true, true},
        {"replaced meter", 12, 4000, replaced, Day(7, 20), StatusOK, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VesselDatabase db = EngineRoom();
        MaintenanceItem &item = db.mainGroup(1).subGroup(1).item(1);
        // MaintInterval holds one byte, so each case's months must lie in 0 to 255 to survive the
        // cast.
        item.MaintInterval = static_cast<std::uint8_t>(c.months);
        VesselHours hours;
        hours.counters = {c.counter};
        hours.nextCounter = 2;
        // Only cases with an hour interval give the item ItemHours. The tables' arithmetic counts
        // the interval from the second field, 10,000 h (the counter's start), and the postponement
        // hours are 0.
        if (c.intervalHours)
            hours.items[{1, 1, 1}] = ItemHours{c.intervalHours, 10000.0, 0.0};
        const HourLimits limits(db, hours, kNow);
        const HourLimit *limit = limits.at(1, 1, 1);
        // A limit exists exactly when the item has ItemHours, even when no rate yet lets it reach
        // a day.
        EXPECT_EQ(limit != nullptr, c.intervalHours != 0);
        EXPECT_EQ(MaintenanceDue(item, limit), c.expectedDue);
        EXPECT_EQ(ItemStatusCode(item, kNow, limit), c.status);
        EXPECT_EQ(HoursGovern(item, limit), c.hoursGovern);
        if (limit) {
            // Of the cases, only the stale counter, last read eleven days before kNow, expects its
            // due day marked as an estimate. Its 13,400 h of 20 June leave 600 h, or 30 days, so
            // it still lands on 20 July.
            EXPECT_EQ(limit->due.estimate, c.estimate);
        }
        // The item beside it, by the calendar alone, is untouched.
        EXPECT_EQ(limits.at(1, 1, 2), nullptr);
    }
}

TEST(VesselHours, APostponementDefersTheHoursAndTheStatusCounts)
{
    VesselDatabase db = EngineRoom();
    MaintenanceItem &item = db.mainGroup(1).subGroup(1).item(1);
    item.MaintInterval = kHoursOnlyMonths;
    VesselHours hours;
    hours.counters = {MainEngine()};
    hours.items[{1, 1, 1}] = ItemHours{3000, 10000.0, 0.0}; // reached on 31 May
    // The generator's overhaul is overdue by the calendar whatever the hours.
    const int byCalendar = CountStatus(db, kNow).MaintenanceOverdue;
    const HourLimits before(db, hours, kNow);
    // With the limits, CYLINDER HEADS, whose 13,000 h were read on 31 May, adds one more overdue
    // item.
    EXPECT_EQ(CountStatus(db, kNow, &before).MaintenanceOverdue, byCalendar + 1);

    // Postponed two months: at 20 h a day that is 1,240 h (62 days), so the
    // due hours plus those are expected on 1 August.
    item.StatusFlag = StatusPostponed;
    item.PostponeMonths = 2;
    // The deferral is the counter's 20 h a day times the 62 days from kNow to 1 September. The
    // test stores it in postponeHours itself before building the new limits.
    const double deferral = PostponementHours(hours, {1, 1, 1}, 2, kNow);
    EXPECT_DOUBLE_EQ(deferral, 1240.0);
    hours.items[{1, 1, 1}].postponeHours = deferral;
    const HourLimits after(db, hours, kNow);
    const HourLimit *limit = after.at(1, 1, 1);
    ASSERT_TRUE(limit);
    // The due 13,000 h plus 1,240 h is 14,240 h. The 640 h beyond 30 June's 13,600 h take 32 days
    // at 20 h a day.
    EXPECT_EQ(limit->postponedDay, Day(8, 1));
    EXPECT_EQ(ItemStatusCode(item, kNow, limit), StatusPostponed);
    // With the deferral the item counts as postponed, not overdue, so the count falls back to the
    // calendar baseline.
    EXPECT_EQ(CountStatus(db, kNow, &after).MaintenanceOverdue, byCalendar);
}

TEST(VesselHours, ACounterAboveTheItemServesIt)
{
    VesselHours hours;
    Counter main = MainEngine();
    // Zeros for sub-group and item attach the counter to the whole of main group 1.
    main.place = {1, 0, 0};
    Counter sub = MainEngine();
    sub.id = 2;
    sub.meter.name = "SUB";
    sub.place = {1, 2, 0};
    Counter own = MainEngine();
    own.id = 3;
    own.meter.name = "OWN";
    own.place = {1, 2, 1};
    hours.counters = {main, sub, own};
    // The closest counter wins. Item {1, 2, 1} takes its own over sub-group 2's and main group
    // 1's, and {1, 2, 2} takes the sub-group's over the main group's. Main group 2 has none, so it
    // gets null.
    EXPECT_EQ(hours.counterFor({1, 1, 1})->id, 1);
    EXPECT_EQ(hours.counterFor({1, 2, 2})->id, 2);
    EXPECT_EQ(hours.counterFor({1, 2, 1})->id, 3);
    EXPECT_EQ(hours.counterFor({2, 1, 1}), nullptr);
}

// Every change, replayed from its entries onto the hours before it, gives
// the hours the change left: the journal rebuilds the run's hours that way.
TEST(VesselHours, TheEntriesOfEveryChangeReplayToTheSameHours)
{
    const VesselDatabase db = EngineRoom();
    VesselHours live;
    std::vector<HistoryEntry> entries;
    // Each change returns either the entry it recorded or a refusal. A refusal here fails the
    // test, but the sequence goes on.
    auto take = [&](auto change) {
        if (auto *e = std::get_if<HistoryEntry>(&change))
            entries.push_back(*e);
        else
            ADD_FAILURE() << "refused";
    };
    take(AddCounter(live, db, "MAIN ENGINE", Day(1, 1), 10000, {1, 1, 0}, kNow));
    take(AddCounter(live, db, "D/G NO. 1", Day(1, 1), 500, {1, 2, 1}, kNow));
    // An empty place leaves the counter unattached.
    take(AddCounter(live, db, "SPARE", Day(1, 1), 0, {}, kNow));
    take(AddReading(live, 1, Day(1, 11), 10200, kNow, kNow));
    take(AddReading(live, 2, Day(1, 11), 600, kNow, kNow));
    // The old meter closes at 10,220 h, 20 h past the reading of 11 January, and the new one
    // starts at 5. So the next reading of 25 counts on the new meter.
    take(ReplaceMeter(live, 1, {Day(1, 12), 10220, 5}, kNow, kNow));
    take(AddReading(live, 1, Day(1, 13), 25, kNow, kNow));
    take(RenameCounter(live, 2, "D/G NO. 1 (NEW)", kNow));
    take(AttachCounter(live, db, 3, {1, 1, 2}, kNow));
    // Counter 1 goes after its readings and replacement were recorded, so the replay must handle a
    // removal that follows them.
    take(RemoveCounter(live, 1, kNow));

    VesselHours replayed;
    for (const auto &e : entries) {
        std::optional<ItemPos> at;
        // An entry placed on an item carries its code, not its position. ApplyHourEntry takes the
        // position from its caller, here by the two codes EngineRoom gives the generator overhaul
        // and the turbocharger.
        if (e.place == "I")
            at = e.code == "E-A02-001" ? ItemPos{1, 2, 1} : ItemPos{1, 1, 2};
        EXPECT_TRUE(ApplyHourEntry(replayed, e, at)) << HistoryActionName(e.action);
    }
    EXPECT_EQ(replayed.counters, live.counters);
    // nextCounter is compared apart from the counters, since with counter 1 removed the list alone
    // no longer shows how many numbers were given out.
    EXPECT_EQ(replayed.nextCounter, live.nextCounter);
    // The rename kept counter 2's single reading.
    EXPECT_EQ(live.find(2)->meter.readings.size(), 1u);
    EXPECT_EQ(entries.back().action, HistoryAction::CounterRemoved);
}

TEST(VesselHours, ChangesAreRefusedWithTheReason)
{
    const VesselDatabase db = EngineRoom();
    VesselHours hours;
    // MAIN ENGINE now exists, which the NameTaken case relies on.
    ASSERT_TRUE(std::holds_alternative<HistoryEntry>(AddCounter(hours, db, "MAIN ENGINE", Day(1, 1), 0, {}, kNow)));
    struct Case {
        const char *name;
        Date start;
        double value;
        CounterPlace place;
        CounterRefusal refusal;
    };
    // 2 July is a day after kNow, hence StartInFuture. The database has a single main group, so
    // {3, 0, 0} is NotFound.
    const Case cases[] = {
        {"", Day(1, 1), 0, {}, CounterRefusal::NameMissing},
        {"MAIN ENGINE", Day(1, 1), 0, {}, CounterRefusal::NameTaken},
        {"TAB\tNAME", Day(1, 1), 0, {}, CounterRefusal::NameBadCharacter},
        {"A NAME FAR LONGER THAN ANY COUNTER EVER NEEDS", Day(1, 1), 0, {}, CounterRefusal::NameTooLong},
        {"TOMORROW", Day(7, 2), 0, {}, CounterRefusal::StartInFuture},
        {"NEGATIVE", Day(1, 1), -1, {}, CounterRefusal::BadValue},
        {"NOWHERE", Day(1, 1), 0, {3, 0, 0}, CounterRefusal::NotFound},
    };
    for (const Case &c : cases) {
        const auto change = AddCounter(hours, db, c.name, c.start, c.value, c.place, kNow);
        ASSERT_TRUE(std::holds_alternative<CounterRefusal>(change)) << c.name;
        EXPECT_EQ(std::get<CounterRefusal>(change), c.refusal) << c.name;
        // Every refusal must have text to show.
        EXPECT_FALSE(CounterRefusalText(c.refusal).empty());
    }
    EXPECT_EQ(hours.counters.size(), 1u);
    // A reading below the one before is refused, naming the counter.
    ASSERT_TRUE(std::holds_alternative<HistoryEntry>(AddReading(hours, 1, Day(1, 2), 20, kNow, kNow)));
    // The result is an HourCheck, not a CounterRefusal, and its text is built from the meter
    // together with the check.
    const auto low = AddReading(hours, 1, Day(1, 3), 10, kNow, kNow);
    ASSERT_TRUE(std::holds_alternative<HourCheck>(low));
    EXPECT_NE(HourRefusalText(hours.find(1)->meter, std::get<HourCheck>(low)).find("MAIN ENGINE"), std::string::npos);
    EXPECT_EQ(hours.find(1)->meter.readings.size(), 1u);
}

TEST(VesselHours, TheTextFormComesBackWholeAndRefusesWhatNoRunMakes)
{
    VesselHours hours;
    hours.counters = {MainEngine(3)};
    // A replacement with fractional hours and a name with a non-ASCII dash check that numbers and
    // names pass through the text unrounded and unchanged.
    hours.counters[0].meter.replacements.push_back({Day(1, 3), 10060.5, 0.5});
    hours.counters[0].meter.name = "MAIN ENGINE — PORT";
    // nextCounter may run ahead of the highest counter number.
    hours.nextCounter = 4;
    hours.items[{1, 1, 1}] = ItemHours{4000, 10000.25, 0.0};
    // An item with nothing to count from, held as nullopt, must come back as nullopt.
    hours.items[{1, 2, 1}] = ItemHours{500, std::nullopt, 120.0};
    const std::string text = EncodeHours(hours);
    EXPECT_EQ(DecodeHours(text), hours);
    // Prefixes of the text at every seventh byte, the empty one included, must all be refused, so
    // none of these cut-offs decodes as a smaller set of hours.
    for (std::size_t cut = 0; cut < text.size(); cut += 7)
        EXPECT_FALSE(DecodeHours(text.substr(0, cut))) << cut;
    const std::string bad[] = {
        "next 1\ncounter 5 46000 0 0 0 0 X\nend\n",         // a number never given
        "next 2\nreading 46000 10\nend\n",                  // a reading of no counter
        "next 2\ncounter 1 46000 -5 0 0 0 X\nend\n",        // below zero
        "next 2\nitem 1 1 1 100000 - 0\nend\n",             // beyond the longest interval
        "next 2\nend\nend\n",                               // after its end
        "next 3\ncounter 2 46000 0 0 0 0 X\nnext 1\nend\n", // a second next, below a counter's number
    };
    for (const auto &b : bad)
        EXPECT_FALSE(DecodeHours(b)) << b;
}

TEST(VesselHours, TheRunFileKeepsTheHoursAndReadsAnOlderFileWithout)
{
    const VesselDatabase db = EngineRoom();
    VesselHours hours;
    hours.counters = {MainEngine(5)};
    hours.nextCounter = 2;
    hours.items[{1, 1, 1}] = ItemHours{4000, 10000.0, 0.0};
    HistoryEntry reading;
    reading.action = HistoryAction::HoursRead;
    reading.counter = 1;
    reading.description = "MAIN ENGINE";
    reading.dateDone = Day(1, 6);
    reading.hours = 10100.5;
    reading.enteredAt = kNow;
    HistoryEntry job;
    job.action = HistoryAction::MaintenanceDone;
    job.code = "E-A01-001";
    job.counter = 1;
    job.hours = 10090;
    job.intervalHours = 4000;
    job.enteredAt = kNow;
    job.before = ItemBefore{Day(1, 1), Day(1, 1), 0, 0, "", 9000.0, 12.5};
    // The history entries travel in the same run file as the hours, and both must come back equal.
    const auto back = DecodeRun(EncodeRun({}, db, {reading, job}, &hours));
    ASSERT_TRUE(back.ok());
    ASSERT_TRUE(back->hours);
    EXPECT_EQ(*back->hours, hours);
    ASSERT_EQ(back->history.size(), 2u);
    EXPECT_EQ(back->history[0], reading);
    EXPECT_EQ(back->history[1], job);
    // No hours at all: the file is as an older one, and reads without.
    const auto plain = DecodeRun(EncodeRun({}, db, {}, nullptr));
    ASSERT_TRUE(plain.ok());
    EXPECT_FALSE(plain->hours);
}

// The journal gives the hours back placed on the database as it is now: an
// item's hours follow it to its new code after a regeneration.
TEST(VesselHours, TheJournalReplaysTheHoursOntoTheItemsWhereTheyAreNow)
{
    test::ScratchDir scratch{"kbz-hours"};
    const std::string journalPath = (scratch.path() / "vessel.kbz-history").string();
    VesselDatabase db = EngineRoom();
    VesselHours live;
    std::vector<HistoryEntry> entries;
    // std::get throws std::bad_variant_access on a refusal, so here a refused change ends the test
    // with an exception.
    auto take = [&](auto change) { entries.push_back(std::get<HistoryEntry>(change)); };
    take(AddCounter(live, db, "MAIN ENGINE", Day(1, 1), 10000, {1, 1, 0}, kNow));
    // TURBO is attached by position to the turbocharger, item {1, 1, 2}.
    take(AddCounter(live, db, "TURBO", Day(1, 1), 0, {1, 1, 2}, kNow));
    take(AddReading(live, 1, Day(2, 1), 10620, kNow, kNow));
    HistoryEntry interval;
    interval.action = HistoryAction::IntervalsChanged;
    interval.code = "E-A01-002";
    interval.intervalHours = 8000;
    interval.enteredAt = kNow;
    entries.push_back(interval);
    // The copy keeps the code and the entry time. Its interval is dropped, so the job only sets
    // the hours counted from.
    HistoryEntry job = interval;
    job.action = HistoryAction::MaintenanceDone;
    job.intervalHours.reset();
    job.hours = 10600;
    job.counter = 1;
    entries.push_back(job);
    {
        auto journal = HistoryJournal::Open(journalPath, "MV HOURS");
        ASSERT_TRUE(journal.ok());
        // Append returns a false value when it succeeds, hence ASSERT_FALSE.
        ASSERT_FALSE(journal->Append(entries));
    }
    // The item ends with the 8,000 h interval from the IntervalsChanged entry and counts from the
    // job's 10,600 h.
    live.items[{1, 1, 2}] = ItemHours{8000, 10600.0, 0.0};
    {
        auto journal = HistoryJournal::Open(journalPath, "MV HOURS", {.readOnly = true});
        ASSERT_TRUE(journal.ok());
        EXPECT_EQ(*journal->Hours(db), live);
    }

    // An item inserted before the turbocharger: it moves to item 3, and its
    // counter with it.
    auto &items = db.mainGroup(1).subGroup(1).Items;
    items.insert(items.begin() + 1, test::MakeItem("FUEL PUMPS"));
    // ItemCount is kept by hand beside Items, so both must change before RegenerateCodes.
    db.mainGroup(1).subGroup(1).ItemCount = 3;
    RegenerateCodes(db);
    HistoryEntry moved;
    moved.action = HistoryAction::CodeChanged;
    moved.oldCode = "E-A01-002";
    moved.code = "E-A01-003";
    moved.regeneration = 1;
    moved.enteredAt = kNow;
    // The new item at position 2 takes the freed code E-A01-002. With its interval dropped, it
    // must gain no ItemHours.
    HistoryEntry added = interval;
    added.action = HistoryAction::ItemAdded;
    added.code = "E-A01-002";
    added.intervalHours.reset();
    HistoryEntry reattached;
    reattached.action = HistoryAction::CounterAttached;
    reattached.counter = 2;
    reattached.description = "TURBO";
    reattached.code = "E-A01-003";
    reattached.place = "I";
    reattached.enteredAt = kNow;
    // The edit runs in this order: the code change, then the new item, then the counter's
    // reattachment at the new code.
    std::vector<HistoryEntry> edit = {moved, added, reattached};
    {
        auto journal = HistoryJournal::Open(journalPath, "MV HOURS");
        ASSERT_TRUE(journal.ok());
        ASSERT_FALSE(journal->Append(edit));
        const auto hours = journal->Hours(db);
        ASSERT_TRUE(hours.ok());
        // Only the moved turbocharger has hours, now under position 3 and unchanged.
        ASSERT_EQ(hours->items.size(), 1u);
        EXPECT_EQ(hours->items.begin()->first, (ItemPos{1, 1, 3}));
        EXPECT_EQ(hours->items.begin()->second, (ItemHours{8000, 10600.0, 0.0}));
        EXPECT_EQ(hours->find(2)->place, (CounterPlace{1, 1, 3}));
        EXPECT_EQ(hours->find(1)->meter.readings.size(), 1u);
        // A counter's history: its own entries and the jobs it gave hours to.
        const auto mainEngine = journal->ForCounter(1);
        ASSERT_TRUE(mainEngine.ok());
        std::vector<HistoryAction> actions;
        for (const auto &e : *mainEngine)
            actions.push_back(e.action);
        EXPECT_EQ(actions, (std::vector<HistoryAction>{HistoryAction::CounterAdded, HistoryAction::HoursRead,
                                                       HistoryAction::MaintenanceDone}));
    }
}

// Whatever hours a run holds, its run file gives them back: the numbers at
// their limits, and what a journal of wild readings makes of a postponement.
TEST(VesselHours, TheRunFileReadsBackTheHoursAtTheirLimits)
{
    const VesselDatabase db = EngineRoom();
    struct Case {
        const char *what;
        VesselHours hours;
    };
    auto withCounter = [](Counter c, std::int64_t next) {
        VesselHours h;
        h.counters = {std::move(c)};
        h.nextCounter = next;
        return h;
    };
    Counter last = MainEngine(2);
    // This is the highest counter number, with nextCounter at kMaxCounters just above it.
    last.id = kMaxCounters - 1;
    last.meter.name = std::string(kMaxCounterName - 2, 'X') + "\xC3\xA9\xE2\x80\x94"; // 40 in the file's bytes
    // Every field sits at an extreme: the first and last dates, the most hours, two replacements
    // on one day, and the deepest place.
    last.meter.start = kMinDate;
    last.meter.startValue = kMaxHours;
    last.meter.readings = {{kMaxDate - 1, 0.0}, {kMaxDate, kMaxHours}};
    last.meter.replacements = {{kMaxDate - 1, kMaxHours, 0.0}, {kMaxDate - 1, 0.0, kMaxHours}};
    last.place = {kMaxMainGroups, kMaxSubGroups, kMaxItemsPerSub};
    VesselHours items = withCounter(MainEngine(0), 2);
    // One item is at every limit and one at zero, so neither end may be lost in the file.
    items.items[{kMaxMainGroups, kMaxSubGroups, kMaxItemsPerSub}] = ItemHours{kMaxIntervalHours, kMaxHours, kMaxHours};
    items.items[{1, 1, 1}] = ItemHours{0, 0.0, 0.0};

    // Readings no run would accept, from a journal: 9,999,999 h in a day.
    VesselHours wild = withCounter(MainEngine(0), 2);
    HistoryEntry read;
    read.action = HistoryAction::HoursRead;
    read.counter = 1;
    read.dateDone = Day(1, 2);
    read.hours = kMaxHours;
    // ApplyHourEntry accepts this reading, a jump from 10,000 h to kMaxHours in a single day.
    ASSERT_TRUE(ApplyHourEntry(wild, read, {}));
    wild.find(1)->place = {1, 1, 1};
    // The postponement at that rate over kHoursOnlyMonths months must still stay within kMaxHours,
    // so that the file can hold it.
    const double deferral = PostponementHours(wild, {1, 1, 1}, kHoursOnlyMonths, kNow);
    EXPECT_LE(deferral, kMaxHours);
    wild.items[{1, 1, 1}] = ItemHours{kMaxIntervalHours, 0.0, deferral};

    const Case cases[] = {
        {"the last counter number", withCounter(last, kMaxCounters)},
        {"item hours at their limits", items},
        {"a postponement by a wild rate", wild},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto back = DecodeRun(EncodeRun({}, db, {}, &c.hours));
        // On failure, the decoder's detail and the encoded hours are printed.
        ASSERT_TRUE(back.ok()) << back.error().detail << "\n" << EncodeHours(c.hours);
        ASSERT_TRUE(back->hours);
        EXPECT_EQ(*back->hours, c.hours);
    }
}

// A journal that holds its readings newest first, or a day read twice, or a
// counter removed and added again, gives the hours that the entries give
// applied one by one; stored either way, the journal reads the same.
TEST(VesselHours, AJournalReadsTheSameWhateverTheOrderOfItsReadings)
{
    const VesselDatabase db = EngineRoom();
    auto counterEntry = [](HistoryAction action, std::int64_t id) {
        HistoryEntry e;
        e.action = action;
        e.counter = id;
        e.description = "C" + std::to_string(id);
        // Every counter entry carries the same place, the date 1 January and 100 h.
        e.dateDone = Day(1, 1);
        e.hours = 100;
        e.place = "M1";
        e.enteredAt = kNow;
        return e;
    };
    auto reading = [](std::int64_t id, int day, double hours) {
        HistoryEntry e;
        e.action = HistoryAction::HoursRead;
        e.counter = id;
        e.dateDone = Day(1, 1) + day;
        e.hours = hours;
        e.enteredAt = kNow;
        return e;
    };
    std::vector<HistoryEntry> oldest = {counterEntry(HistoryAction::CounterAdded, 1),
                                        counterEntry(HistoryAction::CounterAdded, 2)};
    std::vector<HistoryEntry> newest = oldest;
    // Both logs hold the same 80 readings, day d giving 100 + 10d on counter 1 and 100 + 5d on
    // counter 2. One lists them oldest first, the other newest first.
    for (int d = 1; d <= 40; ++d) {
        oldest.push_back(reading(1, d, 100 + 10 * d));
        oldest.push_back(reading(2, d, 100 + 5 * d));
        newest.push_back(reading(1, 41 - d, 100 + 10 * (41 - d)));
        newest.push_back(reading(2, 41 - d, 100 + 5 * (41 - d)));
    }
    for (auto *log : {&oldest, &newest}) {
        // Day 20 was first read at 300 h. The repeat of 299 must replace it, not add a 41st
        // reading.
        log->push_back(reading(1, 20, 299)); // read again: the later stands
        // Removing counter 2 and adding it again drops its forty readings, so only the day-3
        // reading of 120 h remains.
        log->push_back(counterEntry(HistoryAction::CounterRemoved, 2));
        log->push_back(counterEntry(HistoryAction::CounterAdded, 2));
        log->push_back(reading(2, 3, 120));
    }
    // oneByOne applies the oldest-first log entry by entry and is the yardstick for both logs.
    VesselHours oneByOne;
    for (const auto &e : oldest)
        ASSERT_TRUE(ApplyHourEntry(oneByOne, e, {}));
    ASSERT_EQ(oneByOne.find(1)->meter.readings.size(), 40u);
    // Index 19 is day 20, since day 1 is index 0.
    EXPECT_EQ(oneByOne.find(1)->meter.readings[19].meter, 299.0);
    ASSERT_EQ(oneByOne.find(2)->meter.readings.size(), 1u);

    test::ScratchDir scratch{"kbz-order"};
    for (const auto *log : {&oldest, &newest}) {
        // HourReplay takes the entries in the order stored. finish must give the same hours for
        // either order, with the readings ending up by day.
        HourReplay replay;
        for (const auto &e : *log)
            EXPECT_TRUE(replay.apply(e, {}));
        EXPECT_EQ(replay.finish(), oneByOne);

        const std::string path = (scratch.path() / (log == &oldest ? "old.kbz-history" : "new.kbz-history")).string();
        std::vector<HistoryEntry> entries = *log;
        {
            auto journal = HistoryJournal::Open(path, "MV HOURS");
            ASSERT_TRUE(journal.ok());
            ASSERT_FALSE(journal->Append(entries));
        }
        auto journal = HistoryJournal::Open(path, "MV HOURS", {.readOnly = true});
        ASSERT_TRUE(journal.ok());
        const auto hours = journal->Hours(db);
        ASSERT_TRUE(hours.ok());
        EXPECT_EQ(*hours, oneByOne);
        // The journal's hours must also pass through the text form unchanged.
        EXPECT_EQ(DecodeHours(EncodeHours(*hours)), oneByOne);
    }
    // A run file whose readings are not by day is none a run wrote.
    VesselHours unordered = oneByOne;
    // Swapping the first two readings puts day 2 before day 1.
    std::swap(unordered.find(1)->meter.readings[0], unordered.find(1)->meter.readings[1]);
    EXPECT_FALSE(DecodeHours(EncodeHours(unordered)));
}

// A journal is a file like any other: entries that no run could have
// written change nothing, and nothing overflows.
TEST(VesselHours, EntriesNoRunWritesAreIgnored)
{
    VesselHours hours;
    auto entry = [](HistoryAction action, std::int64_t counter) {
        HistoryEntry e;
        e.action = action;
        e.counter = counter;
        // The newline in the name lets the test check that a name is made one line.
        e.description = "BAD\nNAME";
        e.dateDone = Day(1, 1);
        e.hours = 10;
        e.hoursNew = 0;
        return e;
    };
    // INT64_MAX and -3 are numbers no run gives out, and the reading, replacement and removal name
    // counters that do not exist. Each entry is refused.
    EXPECT_FALSE(ApplyHourEntry(hours, entry(HistoryAction::CounterAdded, INT64_MAX), {}));
    EXPECT_FALSE(ApplyHourEntry(hours, entry(HistoryAction::CounterAdded, -3), {}));
    EXPECT_FALSE(ApplyHourEntry(hours, entry(HistoryAction::HoursRead, 7), {}));
    EXPECT_FALSE(ApplyHourEntry(hours, entry(HistoryAction::MeterReplaced, 7), {}));
    EXPECT_FALSE(ApplyHourEntry(hours, entry(HistoryAction::CounterRemoved, INT64_MAX), {}));
    EXPECT_TRUE(hours.empty());
    // Refused entries leave nextCounter at 1 as well as leaving no counters.
    EXPECT_EQ(hours.nextCounter, 1);
    HistoryEntry added = entry(HistoryAction::CounterAdded, 7);
    added.place = "S0.1"; // no such place: not attached
    ASSERT_TRUE(ApplyHourEntry(hours, added, {}));
    EXPECT_FALSE(ApplyHourEntry(hours, added, {})) << "added twice";
    EXPECT_EQ(hours.find(7)->meter.name, "BAD NAME") << "a name is one line";
    EXPECT_FALSE(hours.find(7)->place.attached());
    // Adding number 7 moves nextCounter to 8, one past it.
    EXPECT_EQ(hours.nextCounter, 8);
    EXPECT_TRUE(DecodeHours(EncodeHours(hours)));

    // A name of megabytes is held to the length a name can have, cut
    // between characters.
    HistoryEntry huge = entry(HistoryAction::CounterAdded, 8);
    // 2 << 20 is 2,097,152 bytes of B after the A's and the two-byte sequence.
    huge.description = std::string(kMaxCounterName - 1, 'A') + "\xC3\x85" + std::string(2 << 20, 'B');
    ASSERT_TRUE(ApplyHourEntry(hours, huge, {}));
    // The kept name is the A's and the two bytes after them, with every B cut.
    EXPECT_EQ(hours.find(8)->meter.name, std::string(kMaxCounterName - 1, 'A') + "\xC3\x85");
    HistoryEntry renamed = entry(HistoryAction::CounterRenamed, 8);
    renamed.description = std::string(3 << 20, 'C');
    ASSERT_TRUE(ApplyHourEntry(hours, renamed, {}));
    // A rename of 3 << 20 bytes is cut to kMaxCounterName C's.
    EXPECT_EQ(hours.find(8)->meter.name, std::string(kMaxCounterName, 'C'));
}

} // namespace
} // namespace kbz
