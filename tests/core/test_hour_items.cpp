// Items maintained by running hours on the browse and update side: the
// whichever-first rule in the details panel, the status and the tree's
// pictures; the hours at a job's completion, offered, checked and recorded;
// a postponement in hours; and taking an entry back, which gives the item
// its hours back in the run as the journal's replay does after the save.

#include "browse/BrowseTree.h"
#include "browse/HistoryList.h"
#include "browse/HistoryPrintout.h"
#include "browse/ItemUpdate.h"
#include "model/Cp1252.h"
#include "model/EntryCorrection.h"
#include "model/HourLimits.h"
#include "model/HoursChanges.h"
#include "model/ItemDetails.h"
#include "model/StatusRules.h"
#include "model/VesselHours.h"
#include "store/Companions.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "support/Builders.h"
#include "support/Files.h"
#include "support/PrintoutTestSupport.h"
#include "support/RecordingPrinter.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

using namespace kbz;
using namespace kbz::test;
namespace fs = std::filesystem;

namespace {

const Date kNow = DateTimeSerial(2026, 12, 14, 9, 30, 0);
Date D(int y, int m, int d)
{
    return DateSerial(y, m, d);
}

// The items, all in one sub group, by their place in it.
enum Item : int {
    MonthsOnly = 1,  // no hour interval
    HoursOnly,       // kHoursOnlyMonths, hours due 21 Dec 2026
    HoursFirst,      // hours reached 11 Dec 2026, calendar 31 May 2027
    CalendarGoverns, // calendar 31 Dec 2026, hours in June 2027
    NoRateYet,       // a counter with no reading yet
    Stale,           // a counter last read 43 days ago
    ReplacedCounter, // a counter whose meter was replaced
    kItems = ReplacedCounter,
};

MaintenanceItem ItemOf(const char *name, int months, Date last)
{
    return MakeItem(name, false, months, last);
}

VesselDatabase Vessel()
{
    return MakeDb(
        "MV HOURS",
        {MakeMain("ENGINE ROOM", {MakeSub("MACHINERY", {
                                                           ItemOf("FUEL PUMP", 6, D(2026, 9, 1)),
                                                           ItemOf("MAIN ENGINE UNIT", kHoursOnlyMonths, D(2026, 11, 1)),
                                                           ItemOf("TURBOCHARGER", 12, D(2026, 6, 1)),
                                                           ItemOf("LUB OIL FILTER", 1, D(2026, 12, 1)),
                                                           ItemOf("GENERATOR 1", 6, D(2026, 6, 1)),
                                                           ItemOf("GENERATOR 2", 12, D(2026, 10, 1)),
                                                           ItemOf("PURIFIER", 6, D(2026, 11, 1)),
                                                       })})});
}

ItemPos At(int k)
{
    return {1, 1, k};
}

template <typename T> HistoryEntry Made(T change)
{
    EXPECT_TRUE(std::holds_alternative<HistoryEntry>(change));
    return std::holds_alternative<HistoryEntry>(change) ? std::get<HistoryEntry>(change) : HistoryEntry{};
}

// The counters and the items' hour side, and the entries that made them.
struct Hours {
    VesselHours hours;
    std::vector<HistoryEntry> entries;

    std::int64_t counter(const VesselDatabase &db, const char *name, Date start, double value, CounterPlace place)
    {
        entries.push_back(Made(AddCounter(hours, db, name, start, value, place, kNow)));
        return entries.back().counter;
    }
    void read(std::int64_t id, Date day, double meter)
    {
        entries.push_back(Made(AddReading(hours, id, day, meter, kNow, kNow)));
    }
    void replace(std::int64_t id, Date day, double oldLast, double newFirst)
    {
        entries.push_back(Made(ReplaceMeter(hours, id, {day, oldLast, newFirst}, kNow, kNow)));
    }
};

// MAIN ENGINE: 20 h a day, read every ten days up to 11 Dec 2026 (10800 h).
// D/G NO. 1: started 10 Dec 2026, no reading. D/G NO. 2: 10 h a day, last
// read 1 Nov 2026. PURIFIER: 20 h a day, its meter replaced on 1 Dec 2026.
Hours MakeHours(const VesselDatabase &db)
{
    Hours h;
    const auto engine = h.counter(db, "MAIN ENGINE", D(2026, 11, 1), 10000, {1, 0, 0});
    for (int n = 1; n <= 4; ++n)
        h.read(engine, D(2026, 11, 1) + 10 * n, 10000 + 200 * n);
    h.counter(db, "D/G NO. 1", D(2026, 12, 10), 500, {1, 1, NoRateYet});
    const auto dg2 = h.counter(db, "D/G NO. 2", D(2026, 10, 1), 0, {1, 1, Stale});
    h.read(dg2, D(2026, 10, 11), 100);
    h.read(dg2, D(2026, 11, 1), 310);
    const auto purifier = h.counter(db, "PURIFIER", D(2026, 11, 1), 5000, {1, 1, ReplacedCounter});
    h.read(purifier, D(2026, 11, 21), 5400);
    h.replace(purifier, D(2026, 12, 1), 5600, 0);
    h.read(purifier, D(2026, 12, 11), 200);

    auto &items = h.hours.items;
    items[At(HoursOnly)] = {1000, 10000.0, 0.0};
    items[At(HoursFirst)] = {500, 10300.0, 0.0};
    items[At(CalendarGoverns)] = {4000, 10600.0, 0.0};
    items[At(NoRateYet)] = {1000, std::nullopt, 0.0}; // hours at the last job estimated
    items[At(Stale)] = {1000, 0.0, 0.0};
    items[At(ReplacedCounter)] = {1000, 5000.0, 0.0};
    return h;
}

class HourItems : public ::testing::Test {
protected:
    VesselDatabase db = Vessel();
    Hours made = MakeHours(db);
    VesselHours &hours = made.hours;
    MaintenanceItem &item(int k) { return db.MainGroups[0].SubGroups[0].item(k); }
};

struct DetailCase {
    const char *name;
    int item;
    const char *due;
    int status;
    int icon;
    // the hour rows, kHourDetailCount of them; all empty for a calendar item
    std::vector<const char *> rows;
    const char *interval; // Dtls(17)
};

class DetailsTable : public HourItems, public ::testing::WithParamInterface<DetailCase> {};

} // namespace

TEST_P(DetailsTable, DueDateStatusAndHourRowsFollowWhicheverComesFirst)
{
    const DetailCase &c = GetParam();
    const HourLimits limits(db, hours, kNow);
    const HourLimit *limit = limits.at(At(c.item));
    const ItemDetails d = MakeItemDetails(item(c.item), kNow, limit);
    EXPECT_EQ(d.dtls[15], c.due);
    EXPECT_EQ(d.statusCode, c.status);
    EXPECT_EQ(d.dtls[16], StatusText(c.status));
    EXPECT_EQ(d.dtls[17], c.interval);
    EXPECT_EQ(d.byHours, !c.rows.empty());
    for (int n = 0; n < kHourDetailCount; ++n)
        EXPECT_EQ(d.hours[static_cast<std::size_t>(n)], c.rows.empty() ? "" : c.rows[static_cast<std::size_t>(n)])
            << kHourDetailCaptions[static_cast<std::size_t>(n)];
    EXPECT_EQ(TreeIcon(item(c.item), kNow, limit), c.icon);

    // The tree's picture is the same rule's, and the status stored on showing.
    const auto nodes = BuildBrowseTree(db, kNow, &limits);
    EXPECT_EQ(nodes[static_cast<std::size_t>(2 + c.item)].image, c.icon);
    MaintenanceItem shown = item(c.item);
    EXPECT_EQ(StoreShownStatus(shown, kNow, limit), c.status);
    EXPECT_EQ(shown.StatusFlag, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, DetailsTable,
    ::testing::Values(DetailCase{"monthsOnly", MonthsOnly, "28 Feb 2027", StatusOK, ImageOK, {}, "6 months"},
                      DetailCase{
                          "hoursOnly",
                          HoursOnly,
                          "21 Dec 2026",
                          StatusOK,
                          ImageOK,
                          {"MAIN ENGINE", "1000 h", "10000 h", "11000 h", "140 h", "21 Dec 2026", "Running hours"},
                          "By running hours only"},
                      DetailCase{"hoursGovernAndAreReached",
                                 HoursFirst,
                                 "11 Dec 2026",
                                 StatusMaintOverdue,
                                 ImageMaintOverdue,
                                 {"MAIN ENGINE", "500 h", "10300 h", "10800 h", "None: 60 h over",
                                  "11 Dec 2026 (reached)", "Running hours"},
                                 "12 months"},
                      DetailCase{"calendarGoverns",
                                 CalendarGoverns,
                                 "31 Dec 2026",
                                 StatusOK,
                                 ImageOK,
                                 {"MAIN ENGINE", "4000 h", "10600 h", "14600 h", "3740 h", "19 Jun 2027", "Calendar"},
                                 "1 month"},
                      DetailCase{"noRateYet",
                                 NoRateYet,
                                 "30 Nov 2026",
                                 StatusMaintOverdue,
                                 ImageMaintOverdue,
                                 {"D/G NO. 1", "1000 h", "500 h (estimated)", "1500 h", "1000 h",
                                  "Not known: no running rate yet", "Calendar"},
                                 "6 months"},
                      DetailCase{"stale",
                                 Stale,
                                 "09 Jan 2027",
                                 StatusOK,
                                 ImageOK,
                                 {"D/G NO. 2", "1000 h", "0 h", "1000 h", "260 h",
                                  "09 Jan 2027 (estimate: no reading for 43 days)", "Running hours"},
                                 "12 months"},
                      DetailCase{"replacedCounter",
                                 ReplacedCounter,
                                 "21 Dec 2026",
                                 StatusOK,
                                 ImageOK,
                                 {"PURIFIER", "1000 h", "5000 h", "6000 h", "140 h", "21 Dec 2026", "Running hours"},
                                 "6 months"}),
    [](const auto &p) { return std::string(p.param.name); });

// Hours remaining once the due hours are reached: how far over, in the
// figures the panel uses elsewhere; at the due hours exactly (or less over
// than the figures show), simply reached.
struct OverCase {
    double remaining;
    const char *shown;
};

class HoursOver : public ::testing::TestWithParam<OverCase> {};

TEST_P(HoursOver, SaysHowFarOver)
{
    HourLimit limit;
    limit.intervalHours = 500;
    limit.due.dueHours = 10800.0;
    limit.due.remaining = GetParam().remaining;
    limit.due.reached = true;
    limit.day = D(2026, 12, 11);
    EXPECT_EQ(HourDetailTexts(MaintenanceItem{}, limit, kNow)[HoursRemaining], GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Remaining, HoursOver,
                         ::testing::Values(OverCase{-103.0, "None: 103 h over"}, OverCase{-2.5, "None: 2.5 h over"},
                                           OverCase{-12345.04, "None: 12345 h over"},
                                           OverCase{0.0, "None: due hours reached"},
                                           OverCase{-0.04, "None: due hours reached"}));

TEST_F(HourItems, AVesselWithoutHoursIsShownAsByTheCalendarAlone)
{
    // No hour limits at all: the tree, the details and the status are the
    // calendar's, field for field.
    const HourLimits none(db, VesselHours{}, kNow);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(BuildBrowseTree(db, kNow, &none), BuildBrowseTree(db, kNow));
    for (int k = 1; k <= kItems; ++k) {
        const ItemDetails with = MakeItemDetails(item(k), kNow, none.at(At(k)));
        const ItemDetails without = MakeItemDetails(item(k), kNow);
        EXPECT_EQ(with.dtls, without.dtls) << k;
        EXPECT_FALSE(with.byHours);
        EXPECT_EQ(with.statusCode, ItemStatusCode(item(k), kNow)) << k;
    }
    // A postponement of the calendar's postpones nothing in hours.
    EXPECT_EQ(MaintenanceDueAfterPostponement(item(MonthsOnly), none.at(At(MonthsOnly))),
              MaintenanceDueAfterPostponement(item(MonthsOnly)));
}

// ---- The update screen's hours at completion ----

namespace {

UpdateEntry JobOn(int k, Date day, std::string box, const VesselHours &hours,
                  UpdateType type = UpdateType::MaintenanceOnly)
{
    UpdateEntry e;
    e.type = type;
    const CivilDate c = ToCivil(day);
    e.date = {std::to_string(c.day), c.month, std::to_string(c.year)};
    e.hours = HourSide{&hours, At(k), std::move(box)};
    return e;
}

struct OfferCase {
    Date day;
    const char *box;
    const char *note;
};

} // namespace

TEST_F(HourItems, TheHoursBoxOffersTheCountersTotalOnTheDateDone)
{
    const Counter *engine = JobCounter(hours, At(HoursOnly));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->meter.name, "MAIN ENGINE");
    EXPECT_EQ(JobCounter(hours, At(MonthsOnly)), nullptr); // its main group's counter, but no hour interval
    const OfferCase cases[] = {
        {D(2026, 12, 11), "10800", "As the counter stood that day"},
        {D(2026, 12, 6), "10700", "Between the readings of 01 Dec 2026 and 11 Dec 2026"},
        {kNow, "10860", "Estimated from the latest reading (11 Dec 2026) at 20 h a day"},
        {D(2026, 10, 1), "", "The date is before the counter's start (01 Nov 2026)"},
    };
    for (const OfferCase &c : cases) {
        EXPECT_EQ(HoursOnDayText(engine->meter, c.day), c.box) << FormatIsoDate(c.day);
        EXPECT_EQ(HoursOnDayNote(engine->meter, c.day), c.note) << FormatIsoDate(c.day);
    }
    // Across a meter's replacement the offer is the running total.
    EXPECT_EQ(HoursOnDayText(JobCounter(hours, At(ReplacedCounter))->meter, D(2026, 12, 6)), "5700");
    EXPECT_EQ(HoursOnDayNote(JobCounter(hours, At(NoRateYet))->meter, kNow),
              "The latest reading (10 Dec 2026): no running rate yet");
}

TEST_F(HourItems, HoursAtCompletionAreCheckedAgainstTheReadings)
{
    struct Case {
        const char *name;
        Date day;
        const char *box;
        const char *refusal; // nullptr: taken
    };
    const Case cases[] = {
        {"offered", D(2026, 12, 6), "10700", nullptr},
        {"edited", D(2026, 12, 6), "10705.5", nullptr},
        {"notANumber", D(2026, 12, 6), "10 700", kBadHoursAtCompletion},
        {"empty", D(2026, 12, 6), "", kBadHoursAtCompletion},
        {"twoDecimals", D(2026, 12, 6), "10700.25", kBadHoursAtCompletion},
        {"belowThePointBefore", D(2026, 12, 6), "10599",
         "MAIN ENGINE: the hours are below the previous reading (10600 h on 2026-12-01)."},
        {"moreThanItCouldRun", D(2026, 12, 6), "10721",
         "MAIN ENGINE: more than 24 h a day since the previous reading (10600 h on 2026-12-01)."},
        {"tooFarBelowTheNextPoint", D(2026, 12, 10), "10700",
         "MAIN ENGINE: the hours do not fit before the next reading (10800 h on 2026-12-11)."},
        {"aboveTheNextPoint", D(2026, 12, 10), "10801",
         "MAIN ENGINE: the hours do not fit before the next reading (10800 h on 2026-12-11)."},
        {"beforeTheStart", D(2026, 10, 30), "9990",
         "MAIN ENGINE: the date is before the counter's start (10000 h on 2026-11-01)."},
        {"beforeTheStartEmpty", D(2026, 10, 30), "",
         "MAIN ENGINE: the date is before the counter's start (10000 h on 2026-11-01)."},
        // A reading of the day itself does not bind: the job may have come first.
        {"beforeTheDaysReading", D(2026, 12, 11), "10790", nullptr},
        {"afterTheLatest", kNow, "10860", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateDecision d = DecideUpdate(JobOn(HoursOnly, c.day, c.box, hours), kNow);
        if (c.refusal) {
            EXPECT_EQ(d.kind, UpdateDecision::Kind::Refuse);
            EXPECT_EQ(d.message, c.refusal);
            EXPECT_EQ(d.hours, std::nullopt);
        } else {
            EXPECT_EQ(d.kind, UpdateDecision::Kind::Ask);
            EXPECT_EQ(d.hours, ParseHours(c.box));
        }
    }
    // The date's own checks come first; a survey asks nothing of the hours.
    EXPECT_EQ(DecideUpdate(JobOn(HoursOnly, kNow + 1, "abc", hours), kNow).message, kPostDatedMaintenance);
    auto survey = JobOn(HoursOnly, kNow, "abc", hours, UpdateType::SurveyOnly);
    EXPECT_EQ(DecideUpdate(survey, kNow).kind, UpdateDecision::Kind::Ask);
    // An item by the calendar alone has no box to check.
    EXPECT_EQ(DecideUpdate(JobOn(MonthsOnly, kNow, "abc", hours), kNow).kind, UpdateDecision::Kind::Ask);
}

TEST_F(HourItems, AJobRecordsItsHoursInTheEntryAndTheRun)
{
    const UpdateSigner signer{"crew", "Chief"};
    const UpdateDecision decision = DecideUpdate(JobOn(HoursOnly, kNow, "10860", hours), kNow);
    ASSERT_EQ(decision.kind, UpdateDecision::Kind::Ask);
    const auto e =
        CompleteUpdate(db, hours, At(HoursOnly), decision, UpdateType::MaintenanceOnly, "Overhauled", kNow, signer);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->action, HistoryAction::MaintenanceDone);
    EXPECT_EQ(e->hours, 10860.0);
    EXPECT_EQ(e->counter, JobCounter(hours, At(HoursOnly))->id);
    ASSERT_TRUE(e->before);
    EXPECT_EQ(e->before->hoursAtJob, 10000.0);
    EXPECT_EQ(e->before->postponeHours, 0.0);
    // Due by the hours before and after: 11000 h on 21 Dec 2026, then
    // 11860 h, 53 days at 20 h a day after the latest reading.
    EXPECT_EQ(e->previousDue, D(2026, 12, 21));
    EXPECT_EQ(e->newDue, D(2027, 2, 2));
    EXPECT_EQ(HistoryActionText(*e), "Maintenance done at 10860 h");
    EXPECT_EQ(hours.itemAt(At(HoursOnly))->hoursAtJob, 10860.0);
    EXPECT_EQ(item(HoursOnly).LastMaintenance, D(2026, 12, 14));

    // A survey of an item by hours keeps what it found, and changes no hours.
    item(HoursFirst).Surveyable = kTrue;
    UpdateEntry survey = JobOn(HoursFirst, kNow, "", hours, UpdateType::SurveyOnly);
    const auto s =
        CompleteUpdate(db, hours, At(HoursFirst), DecideUpdate(survey, kNow), UpdateType::SurveyOnly, "", kNow, signer);
    ASSERT_TRUE(s && s->before);
    EXPECT_EQ(s->hours, std::nullopt);
    EXPECT_EQ(s->counter, 0);
    EXPECT_EQ(s->before->hoursAtJob, 10300.0);
    EXPECT_EQ(hours.itemAt(At(HoursFirst))->hoursAtJob, 10300.0);

    // An item by the calendar alone: the entry the calendar always made.
    MaintenanceItem before = item(MonthsOnly);
    const VesselHours hoursBefore = hours;
    const auto m = CompleteUpdate(db, hours, At(MonthsOnly), DecideUpdate(JobOn(MonthsOnly, kNow, "", hours), kNow),
                                  UpdateType::MaintenanceOnly, "", kNow, signer);
    ASSERT_TRUE(m);
    MaintenanceItem after = before;
    ApplyUpdate(after, UpdateType::MaintenanceOnly, kNow, 0, "");
    EXPECT_EQ(m, UpdateHistoryEntry(before, after, UpdateType::MaintenanceOnly, kNow, kNow, signer));
    EXPECT_EQ(hours, hoursBefore);
}

TEST_F(HourItems, APostponementDefersTheHourDueAtTheAverageRate)
{
    // Three months from 14 Dec 2026 are 90 days; at 20 h a day, 1800 h.
    UpdateEntry entry = JobOn(HoursFirst, kNow, "", hours, UpdateType::Postpone);
    entry.postpone = "3";
    const UpdateDecision d = DecideUpdate(entry, kNow);
    ASSERT_EQ(d.kind, UpdateDecision::Kind::Ask);
    EXPECT_EQ(d.postponeHours, 1800.0);
    EXPECT_EQ(
        d.message,
        "Are you sure you want to postpone the maintenance of this item by 3 months (and its hour due by 1800 h) ?");
    const auto e =
        CompleteUpdate(db, hours, At(HoursFirst), d, UpdateType::Postpone, "", kNow, UpdateSigner{"crew", "Chief"});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->postponeMonths, 3);
    EXPECT_EQ(e->postponeHours, 1800.0);
    EXPECT_EQ(e->counter, JobCounter(hours, At(HoursFirst))->id);
    EXPECT_EQ(hours.itemAt(At(HoursFirst))->postponeHours, 1800.0);
    EXPECT_EQ(HistoryActionText(*e), "Postponed, hours by 1800 h");
    // Due on the day the hours were reached; postponed, when 12600 h are
    // expected (90 days after the latest reading), before the calendar's.
    EXPECT_EQ(e->previousDue, D(2026, 12, 11));
    EXPECT_EQ(e->newDue, D(2027, 3, 11));
    // The details say so; the status is the calendar's postponed one.
    const HourLimits limits(db, hours, kNow);
    const ItemDetails shown = MakeItemDetails(item(HoursFirst), kNow, limits.at(At(HoursFirst)));
    EXPECT_EQ(shown.hours[HoursNextDue], "10800 h, postponed to 12600 h");
    EXPECT_EQ(shown.statusCode, StatusPostponed);

    // Without a running rate the months postpone nothing in hours, and say so.
    UpdateEntry noRate = JobOn(NoRateYet, kNow, "", hours, UpdateType::Postpone);
    noRate.postpone = "2";
    const UpdateDecision n = DecideUpdate(noRate, kNow);
    EXPECT_EQ(n.postponeHours, 0.0);
    EXPECT_EQ(n.message, "Are you sure you want to postpone the maintenance of this item by 2 months ?");
    const auto p = CompleteUpdate(db, hours, At(NoRateYet), n, UpdateType::Postpone, "", kNow, {});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->postponeHours, 0.0);
    EXPECT_NE(p->counter, 0); // the journal keeps that it replaced any before
    EXPECT_EQ(HistoryActionText(*p), "Postponed");
}

// ---- Taking an entry back ----

TEST_F(HourItems, WithdrawingAnUpdateGivesTheItemItsHoursBack)
{
    const VesselHours original = hours;
    std::vector<HistoryEntry> run;
    auto record = [&](int k, UpdateType type, const char *box, const char *months = "") {
        UpdateEntry entry = JobOn(k, kNow, box, hours, type);
        entry.postpone = months;
        const UpdateDecision d = DecideUpdate(entry, kNow);
        ASSERT_NE(d.kind, UpdateDecision::Kind::Refuse) << d.message;
        auto e = CompleteUpdate(db, hours, At(k), d, type, "", kNow, {});
        ASSERT_TRUE(e);
        run.push_back(*e);
    };
    record(HoursOnly, UpdateType::MaintenanceOnly, "10850");
    record(HoursFirst, UpdateType::Postpone, "", "3");
    record(NoRateYet, UpdateType::MaintenanceOnly, "510"); // hours at the last job were none
    ASSERT_NE(hours, original);

    for (std::size_t n = run.size(); n-- > 0;)
        ASSERT_TRUE(WithdrawRunEntry(db, run, n, &hours)) << n;
    EXPECT_EQ(hours, original);
    EXPECT_EQ(hours.itemAt(At(NoRateYet))->hoursAtJob, std::nullopt);
}

namespace {

// A vessel on disk with a journal: its hours come back at every log-in
// from the journal's entries, as LoadHours gives them.
struct VesselOnDisk {
    explicit VesselOnDisk(const fs::path &dir) : path((dir / "ship.kbz").string())
    {
        WriteFile(path, Bytes(Vessel()));
        open();
        Hours made = MakeHours(session.db);
        for (HistoryEntry e : made.entries)
            push(std::move(e));
        // The items' hour intervals and first hours, as the edit screen
        // enters them.
        for (const auto &[pos, h] : made.hours.items) {
            HistoryEntry e = HistoryEntryFor(item(pos.item), HistoryAction::IntervalsChanged, kNow);
            e.intervalHours = h.intervalHours;
            push(std::move(e));
            if (h.hoursAtJob) {
                HistoryEntry job = HistoryEntryFor(item(pos.item), HistoryAction::MaintenanceDone, kNow);
                job.dateDone = WholeDay(item(pos.item).LastMaintenance);
                job.hours = h.hoursAtJob;
                job.counter = made.hours.counterFor(pos)->id;
                job.before = ItemBeforeOf(item(pos.item));
                push(std::move(job));
            }
        }
        session.Hours = made.hours;
        saveAndReopen();
    }
    void open()
    {
        session = Session{};
        auto file = DatabaseFile::Open(path);
        if (!file)
            throw std::runtime_error(file.error().detail);
        session.file = std::move(*file);
        auto header = session.file.readHeader();
        session.db = std::move(*session.file.load(*header));
        session.FullAccess = true;
        StartRun(session, kNow);
        LoadHours(session);
    }
    void push(HistoryEntry e)
    {
        session.RunHistory.push_back(std::move(e));
        session.DatabaseClean = false;
    }
    void saveAndReopen()
    {
        ASSERT_EQ(SaveRun(session, kNow).error, std::nullopt);
        open();
    }
    MaintenanceItem &item(int k) { return session.db.MainGroups[0].SubGroups[0].item(k); }
    std::vector<HistoryEntry> itemJournal(int k)
    {
        HistoryOptions reading;
        reading.readOnly = true;
        auto j = HistoryJournal::Open(HistoryPath(path), VesselIdentity(session.db, path), reading);
        EXPECT_TRUE(j.ok());
        return *j->ForItem(Cp1252ToUtf8(item(k).MCode.trimmed()));
    }
    std::string path;
    Session session;
};

} // namespace

TEST(HourItemsOnDisk, ACorrectionGivesTheHoursBackInTheRunAsTheJournalDoes)
{
    const ScratchDir dir("kbz-hour-items");
    VesselOnDisk v(dir.path());
    const VesselHours original = v.session.Hours;
    ASSERT_EQ(original.itemAt(At(HoursOnly))->hoursAtJob, 10000.0);

    // A job with its hours, saved.
    const UpdateDecision d = DecideUpdate(JobOn(HoursOnly, kNow, "10855.5", v.session.Hours), kNow);
    auto job = CompleteUpdate(v.session.db, v.session.Hours, At(HoursOnly), d, UpdateType::MaintenanceOnly, "", kNow,
                              {"crew", "Chief"});
    ASSERT_TRUE(job);
    v.push(*job);
    const VesselHours afterJob = v.session.Hours;
    v.saveAndReopen();
    EXPECT_EQ(v.session.Hours, afterJob);
    EXPECT_EQ(v.session.Hours.itemAt(At(HoursOnly))->hoursAtJob, 10855.5);

    // Corrected: the run has the hours from before the job at once ...
    auto journal = v.itemJournal(HoursOnly);
    const HistoryEntry saved = journal.back();
    ASSERT_EQ(saved.hours, 10855.5);
    auto c =
        CorrectSavedEntry(v.session.db, saved, journal, v.session.RunHistory, "Wrong job", kNow, {}, &v.session.Hours);
    ASSERT_TRUE(c);
    EXPECT_EQ(v.session.Hours, original);
    // ... the correction keeps what it found, to be taken back in turn ...
    ASSERT_TRUE(c->before);
    EXPECT_EQ(c->before->hoursAtJob, 10855.5);
    EXPECT_EQ(c->hours, 10000.0);
    EXPECT_EQ(c->counter, saved.counter);
    EXPECT_EQ(c->previousDue, D(2027, 2, 1)); // 11855.5 h, 52.8 days after the latest reading
    EXPECT_EQ(c->newDue, D(2026, 12, 21));
    v.push(*c);
    // ... and the journal's replay agrees after the save.
    v.saveAndReopen();
    EXPECT_EQ(v.session.Hours, original);

    // The correction corrected: the job's hours again, in the run and after.
    journal = v.itemJournal(HoursOnly);
    const HistoryEntry correction = journal.back();
    ASSERT_EQ(correction.action, HistoryAction::Correction);
    auto again = CorrectSavedEntry(v.session.db, correction, journal, v.session.RunHistory, "It was right", kNow, {},
                                   &v.session.Hours);
    ASSERT_TRUE(again);
    EXPECT_EQ(v.session.Hours, afterJob);
    v.push(*again);
    v.saveAndReopen();
    EXPECT_EQ(v.session.Hours, afterJob);

    // A withdrawn correction of the run counts for nothing in the replay.
    journal = v.itemJournal(HoursOnly);
    auto third = CorrectSavedEntry(v.session.db, journal.back(), journal, v.session.RunHistory, "Once more", kNow, {},
                                   &v.session.Hours);
    ASSERT_TRUE(third);
    EXPECT_EQ(v.session.Hours, original);
    v.push(*third);
    ASSERT_TRUE(
        WithdrawRunEntry(v.session.db, v.session.RunHistory, v.session.RunHistory.size() - 1, &v.session.Hours));
    EXPECT_EQ(v.session.Hours, afterJob);
    v.saveAndReopen();
    EXPECT_EQ(v.session.Hours, afterJob);
}

// ---- The history ----

TEST_F(HourItems, TheHistoryPrintsTheHoursOfAnEntryOnALineOfItsOwn)
{
    HistoryEntry job = HistoryEntryFor(item(HoursOnly), HistoryAction::BothDone, kNow);
    job.dateDone = D(2026, 12, 14);
    job.hours = 1234567.5;
    job.counter = 1;
    HistoryEntry postponed = HistoryEntryFor(item(HoursFirst), HistoryAction::Postponed, kNow);
    postponed.postponeHours = 1800;
    postponed.counter = 1;
    HistoryEntry correction = HistoryEntryFor(item(HoursOnly), HistoryAction::Correction, kNow);
    correction.counter = 1;
    correction.hours = 10000;
    HistoryEntry calendar = HistoryEntryFor(item(MonthsOnly), HistoryAction::MaintenanceDone, kNow);
    calendar.dateDone = D(2026, 12, 1);

    // The list says the hours with the action; the printout on a line of
    // their own, whole, and the action whole above them.
    EXPECT_EQ(HistoryActionText(job), "Maintenance and survey done at 1234567.5 h");
    EXPECT_EQ(HistoryHoursText(job), "Hours at completion: 1234567.5 h");
    EXPECT_EQ(HistoryHoursText(postponed), "Hour due postponed by 1800 h");
    EXPECT_EQ(HistoryHoursText(correction), "Hours at last maintenance put back to 10000 h");
    EXPECT_EQ(HistoryHoursText(calendar), "");

    RecordingPrinter printer;
    const auto rows = HistoryListRows({}, {calendar, correction, postponed, job});
    ASSERT_FALSE(PrintHistory(printer, rows, "MV HOURS", "Sub-group MACHINERY", kNow));
    for (const char *text : {"Hours at completion: 1234567.5 h", "Hour due postponed by 1800 h",
                             "Hours at last maintenance put back to 10000 h", "Postponed", "Maintenance done"})
        EXPECT_TRUE(Printed(printer, text)) << text;
    EXPECT_FALSE(Printed(printer, "Postponed, hours by 1800 h")); // the hours are on their own line
    // Under the description, one line below it; a calendar entry has two lines.
    auto at = [&](const std::string &text) {
        for (const auto &t : printer.texts())
            if (t.text == text)
                return t;
        ADD_FAILURE() << "not printed: " << text;
        return PrintEvent{};
    };
    const PrintEvent description = at(job.description);
    const PrintEvent hoursLine = at("Hours at completion: 1234567.5 h");
    EXPECT_EQ(hoursLine.x, description.x);
    EXPECT_DOUBLE_EQ(hoursLine.y - description.y, 8 * RecordingPrinter::kLineHeightPerPoint);
}

// A counter's entries name the counter in the description; the action says
// the figures short enough to print whole, a replacement's on its own line.
TEST(HourHistory, ACountersEntriesPrintTheirFiguresWhole)
{
    HistoryEntry reading;
    reading.action = HistoryAction::HoursRead;
    reading.counter = 1;
    reading.description = "D/G NO. 2";
    reading.dateDone = D(2026, 12, 14);
    reading.hours = 24237;
    reading.enteredAt = kNow;
    HistoryEntry replaced = reading;
    replaced.action = HistoryAction::MeterReplaced;
    replaced.hours = 24300;
    replaced.hoursNew = 0.5;
    EXPECT_EQ(HistoryActionText(reading), "Hours read: 24237 h");
    EXPECT_EQ(HistoryHoursText(replaced), "Old meter 24300 h, new meter 0.5 h");

    RecordingPrinter printer;
    ASSERT_FALSE(
        PrintHistory(printer, HistoryListRows({}, {reading, replaced}), "MV HOURS", "Counter D/G NO. 2", kNow));
    for (const char *text : {"Hours read: 24237 h", "Old meter 24300 h, new meter 0.5 h", "D/G NO. 2"})
        EXPECT_TRUE(Printed(printer, text)) << text;
}
