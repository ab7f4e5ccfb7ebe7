// kbz-cli hours and the running hours in the other commands, run as a
// process on the demo vessel (made with a fixed day) in a temporary
// directory. The figures are the core's (tests/core/test_hours_queries.cpp);
// these check that the commands report what the core computes from the
// journal, take readings in all or nothing, and refuse a vessel in use.

#include "cli/ProcessRun.h"
#include "exchange/HoursReport.h"
#include "model/StatusCounts.h"
#include "model/StatusRules.h"
#include "query/QueryA.h"
#include "store/CompanionList.h"
#include "store/Companions.h"
#include "store/DatabaseFile.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "support/Builders.h"
#include "support/Csv.h"
#include "support/QtScratchDir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace kbz;

namespace {

using Outcome = test::ProcessText;
using test::RunCliText;

const char *kDay = "2024-03-15";
const Date kNow = DateSerial(2024, 3, 15);

class CliHours : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const Outcome made = cli({"demo", "demo.kbz"});
        ASSERT_EQ(made.exit, 0) << made.err;
    }

    QString path(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // A command on a file of the directory (and its readings file), judged
    // at kDay.
    Outcome cli(QStringList args) const
    {
        if (args.size() > 1)
            args[1] = dir_.filePath(args[1]);
        for (qsizetype n = 2; n + 1 < args.size(); ++n)
            if (args[n] == QLatin1String("--import"))
                args[n + 1] = dir_.filePath(args[n + 1]);
        return RunCliText(args + QStringList{QStringLiteral("--now"), QString::fromLatin1(kDay)});
    }

    void write(const char *name, const std::string &bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
    }

    std::string read(const char *name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    VesselDatabase db() const
    {
        auto loaded = ParseDatabase(read("demo.kbz"));
        EXPECT_TRUE(loaded.ok());
        return loaded.ok() ? *loaded : VesselDatabase{};
    }

    // The hours as the journal has them, read as the program reads them.
    VesselHours hours(const VesselDatabase &vessel) const
    {
        const std::string file = path("demo.kbz").toStdString();
        HistoryOptions reading;
        reading.readOnly = true;
        auto journal = HistoryJournal::Open(HistoryPath(file), VesselIdentity(vessel, file), reading);
        EXPECT_TRUE(journal.ok());
        if (!journal.ok())
            return {};
        auto read = journal->Hours(vessel);
        EXPECT_TRUE(read.ok());
        return read.ok() ? *read : VesselHours{};
    }

    static QJsonArray JsonList(const std::string &out, const char *key)
    {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << out;
        return doc.object()[QString::fromLatin1(key)].toArray();
    }

    test::QtScratchDir dir_;
};

// The three formats give the core's rows: tabs, CSV and JSON with numbers,
// null for no figure and true or false for a flag.
TEST_F(CliHours, CountersAndItemsInEveryFormat)
{
    const VesselDatabase vessel = db();
    const VesselHours h = hours(vessel);
    ASSERT_EQ(h.counters.size(), 4u);
    const auto counters = CounterRows(vessel, h, kNow);
    const HourLimits limits(vessel, h, kNow);
    const auto items = HourItemRows(vessel, h, limits, kNow);
    ASSERT_GT(items.size(), 20u);

    std::string text = "Counter\tPlace\tLatest hours\tLatest date\tDays since\tHours per day\tEstimated today\tStale\n";
    for (const auto &row : counters) {
        for (std::size_t n = 0; n < row.size(); ++n)
            text += (n ? "\t" : "") + row[n];
        text += '\n';
    }
    const Outcome plain = cli({"hours", "demo.kbz"});
    ASSERT_EQ(plain.exit, 0) << plain.err;
    EXPECT_EQ(plain.out, text);
    // The demo's third generator was last read ten days ago.
    EXPECT_NE(plain.out.find("D/G NO. 3\tSub group: DIESEL GENERATOR NO. 3\t"), std::string::npos);
    EXPECT_EQ(counters[3][4], "10");
    EXPECT_EQ(counters[3][7], "yes");
    EXPECT_EQ(counters[0][7], "no");

    const Outcome csv = cli({"hours", "demo.kbz", "--items", "--csv"});
    ASSERT_EQ(csv.exit, 0) << csv.err;
    EXPECT_EQ(csv.out, HourItemCsv(items));
    const auto records = test::ParseCsv(csv.out);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), items.size() + 1);

    const QJsonArray json = JsonList(cli({"hours", "demo.kbz", "--items", "--json"}).out, "items");
    ASSERT_EQ(static_cast<std::size_t>(json.size()), items.size());
    bool estimate = false, governsHours = false, governsCalendar = false;
    for (qsizetype n = 0; n < json.size(); ++n) {
        const QJsonObject o = json[n].toObject();
        const HourItemRow &row = items[static_cast<std::size_t>(n)];
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(o["code"].toString().toStdString(), row[0]);
        EXPECT_EQ(o["interval_hours"].toInt(), std::stoi(row[3]));
        EXPECT_DOUBLE_EQ(o["due_hours"].toDouble(), std::stod(row[5]));
        EXPECT_DOUBLE_EQ(o["hours_remaining"].toDouble(), std::stod(row[6]));
        EXPECT_EQ(o["estimated_date"].toString().toStdString(), row[7]);
        EXPECT_EQ(o["estimate"].toBool(), row[8] == "yes");
        EXPECT_EQ(o["governs"].toString().toStdString(), row[9]);
        estimate |= o["estimate"].toBool();
        governsHours |= row[9] == "hours";
        governsCalendar |= row[9] == "calendar";
    }
    EXPECT_TRUE(estimate && governsHours && governsCalendar);

    const QJsonArray list = JsonList(cli({"hours", "demo.kbz", "--json"}).out, "counters");
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].toObject()["name"].toString(), QStringLiteral("MAIN ENGINE"));
    EXPECT_DOUBLE_EQ(list[0].toObject()["rate"].toDouble(), std::stod(counters[0][5]));
    EXPECT_TRUE(list[3].toObject()["stale"].toBool());
}

// An item overdue by its hours while its calendar says OK is overdue in
// every command that judges it, and the status figures count it.
TEST_F(CliHours, AnItemOverdueByHoursIsOverdueEverywhere)
{
    const VesselDatabase vessel = db();
    const VesselHours h = hours(vessel);
    const HourLimits limits(vessel, h, kNow);
    std::string description;
    Date due = 0;
    ForEachItem(vessel, [&](const MaintenanceItem &item, int i, int j, int k) {
        const HourLimit *limit = limits.at(i, j, k);
        if (description.empty() && limit && ItemStatusCode(item, kNow) == StatusOK &&
            ItemStatusCode(item, kNow, limit) == StatusMaintOverdue) {
            description = item.Description.trimmed();
            due = QueryMaintDue(item, limit);
        }
    });
    ASSERT_FALSE(description.empty()) << "the demo has an item overdue by its hours alone";

    const Outcome query = cli({"query-a", "demo.kbz", "--types", "mo"});
    ASSERT_EQ(query.exit, 0) << query.err;
    const std::string row = "        " + description;
    const auto at = query.out.find(row);
    ASSERT_NE(at, std::string::npos) << query.out;
    const std::string line = query.out.substr(at, query.out.find('\n', at) - at);
    EXPECT_NE(line.find("\tMo:" + FormatIsoDate(due).substr(8, 2) + "/" + FormatIsoDate(due).substr(5, 2) + "/" +
                        FormatIsoDate(due).substr(0, 4)),
              std::string::npos)
        << line;

    const StatusCounts byHours = CountStatus(vessel, kNow, &limits);
    const StatusCounts byCalendar = CountStatus(vessel, kNow);
    ASSERT_GT(byHours.MaintenanceOverdue, byCalendar.MaintenanceOverdue);
    const Outcome status = cli({"status", "demo.kbz"});
    EXPECT_NE(status.out.find("Maintenance overdue: " + std::to_string(byHours.MaintenanceOverdue) + "\n"),
              std::string::npos)
        << status.out;

    const Outcome exported = cli({"export", "demo.kbz", "--csv"});
    const auto records = test::ParseCsv(exported.out);
    ASSERT_TRUE(records);
    bool found = false;
    for (const auto &r : *records)
        if (r[3] == description && r[9] == FormatIsoDate(due)) {
            found = true;
            EXPECT_EQ(r[11], "Maintenance overdue");
        }
    EXPECT_TRUE(found);
}

// All or nothing: one refused line and the journal is as it was; each
// refused line is named with its number. Then the good ones go in.
TEST_F(CliHours, ImportTakesEveryReadingOrNone)
{
    const std::string journalBefore = read("demo.kbz-history");
    const std::string kbzBefore = read("demo.kbz");
    write("bad.csv", "Counter,Date,Hours\n"
                     "D/G NO. 3,2024-03-15,27479\n"
                     "\"MAIN ENGINE\",2024-03-15,1\n"
                     "BOILER,2024-03-15,10\n");
    const Outcome refused = cli({"hours", "demo.kbz", "--import", "bad.csv"});
    EXPECT_EQ(refused.exit, 2);
    EXPECT_TRUE(refused.out.empty()) << refused.out;
    const std::string name = path("bad.csv").toStdString();
    EXPECT_NE(refused.err.find("kbz-cli: " + name + ", line 3: MAIN ENGINE already has a reading on 2024-03-15"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("kbz-cli: " + name + ", line 4: no counter named \"BOILER\""), std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.err.find("line 2"), std::string::npos) << refused.err;
    EXPECT_EQ(read("demo.kbz-history"), journalBefore);

    write("good.csv", "D/G NO. 3,2024-03-14,27465\r\nD/G NO. 3,2024-03-15,27479\r\n");
    const Outcome taken = cli({"hours", "demo.kbz", "--import", "good.csv"});
    ASSERT_EQ(taken.exit, 0) << taken.err;
    EXPECT_EQ(taken.out, "2 readings added to the history journal\n");
    EXPECT_EQ(read("demo.kbz"), kbzBefore) << "the database file is never written";
    const VesselHours h = hours(db());
    const auto rows = CounterRows(db(), h, kNow);
    EXPECT_EQ(rows[3][2], "27479");
    EXPECT_EQ(rows[3][7], "no");

    // The entries carry the file's name; the journal's history shows them.
    const Outcome history = RunCliText({QStringLiteral("history"), path("demo.kbz"), QStringLiteral("--from"),
                                        QStringLiteral("2024-03-14"), QStringLiteral("--csv")});
    ASSERT_EQ(history.exit, 0) << history.err;
    EXPECT_NE(history.out.find("Imported from good.csv"), std::string::npos);
}

// An engine-room log exported again as a rolling seven days brings only
// its new days: the days held are skipped and counted; a held day with
// another value is refused as before. A counter no one has is refused with
// the names there are.
TEST_F(CliHours, ImportSkipsTheReadingsAlreadyHeld)
{
    // D/G NO. 3's last five readings, as the vessel holds them, then two new days.
    const VesselHours before = hours(db());
    const Counter &dg3 = before.counters.at(3);
    ASSERT_EQ(dg3.meter.name, "D/G NO. 3");
    ASSERT_GE(dg3.meter.readings.size(), 5u);
    std::string held;
    for (auto r = dg3.meter.readings.end() - 5; r != dg3.meter.readings.end(); ++r)
        held += "D/G NO. 3," + FormatIsoDate(r->day) + "," + FormatHours(r->meter) + "\n";
    const std::string fresh = "d/g no. 3,2024-03-14,27465\nD/G NO. 3 ,2024-03-15,27479\n";
    const struct {
        const char *what;
        std::string text;
        int exit;
        const char *out;
        const char *err; // found in stderr
    } cases[] = {
        {"a rolling seven days", "Counter,Date,Hours\n" + held + fresh, 0,
         "2 readings added to the history journal; 5 readings skipped as already held\n", ""},
        {"the same again", held + fresh, 0,
         "0 readings added to the history journal; 7 readings skipped as already held\n", ""},
        {"a held day with another value", "D/G NO. 3,2024-03-15,27480\n", 2, "",
         ", line 1: D/G NO. 3 already has a reading on 2024-03-15 (27479 h)"},
        {"an unknown counter", "BOILER,2024-03-15,10\n", 2, "",
         ", line 1: no counter named \"BOILER\"; the counters are: MAIN ENGINE, D/G NO. 1, D/G NO. 2, D/G NO. 3\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write("log.csv", c.text);
        const std::string journal = read("demo.kbz-history");
        const Outcome o = cli({"hours", "demo.kbz", "--import", "log.csv"});
        EXPECT_EQ(o.exit, c.exit) << o.err;
        EXPECT_EQ(o.out, c.out);
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
        if (c.exit != 0) {
            EXPECT_EQ(read("demo.kbz-history"), journal);
        }
    }
    const VesselHours after = hours(db());
    EXPECT_EQ(after.counters.at(3).meter.readings.size(), dg3.meter.readings.size() + 2);
}

// A dry run checks the whole file and says what it would add and skip, and
// changes nothing in the vessel's folder: every file byte for byte, none
// made.
TEST_F(CliHours, DryRunWritesNothing)
{
    write("good.csv", "D/G NO. 3,2024-03-05,27359\nD/G NO. 3,2024-03-14,27465\nD/G NO. 3,2024-03-15,27479\n");
    write("bad.csv", "D/G NO. 3,2024-03-14,27465\nBOILER,2024-03-15,10\n");
    write("held.csv", "D/G NO. 3,2024-03-05,27359\n");
    const auto folder = [&] {
        std::map<QString, std::string> files;
        for (const QString &name : QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            files[name] = read(name.toLatin1().constData());
        return files;
    };
    const auto before = folder();
    ASSERT_GE(before.size(), 5u);
    const struct {
        const char *file;
        int exit;
        const char *out;
        const char *err; // found in stderr
    } cases[] = {
        {"good.csv", 0,
         "2 readings would be added to the history journal; 1 reading skipped as already held (dry run: nothing "
         "written)\n",
         ""},
        {"held.csv", 0,
         "0 readings would be added to the history journal; 1 reading skipped as already held (dry run: nothing "
         "written)\n",
         ""},
        {"bad.csv", 2, "", "line 2: no counter named \"BOILER\"; the counters are: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome o = cli({"hours", "demo.kbz", "--import", c.file, "--dry-run"});
        EXPECT_EQ(o.exit, c.exit) << o.err;
        EXPECT_EQ(o.out, c.out);
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
        EXPECT_EQ(folder(), before);
    }
    // Without --import it has nothing to check.
    const Outcome alone = cli({"hours", "demo.kbz", "--dry-run"});
    EXPECT_EQ(alone.exit, 2);
    EXPECT_NE(alone.err.find("--dry-run goes with --import"), std::string::npos) << alone.err;
    const Outcome history = RunCliText({QStringLiteral("history"), path("demo.kbz"), QStringLiteral("--dry-run")});
    EXPECT_EQ(history.exit, 2);
    EXPECT_NE(history.err.find("--dry-run does not apply to history"), std::string::npos) << history.err;
    // Then taken in for real, it does what it said.
    const Outcome taken = cli({"hours", "demo.kbz", "--import", "good.csv"});
    EXPECT_EQ(taken.out, "2 readings added to the history journal; 1 reading skipped as already held\n");
    EXPECT_NE(read("demo.kbz-history"), before.at(QStringLiteral("demo.kbz-history")));
}

// A vessel the program has open, or whose last run left work that the
// journal has not got yet, is refused and nothing is written.
TEST_F(CliHours, ImportRefusesAVesselInUse)
{
    write("good.csv", "D/G NO. 3,2024-03-15,27479\n");
    const std::string journalBefore = read("demo.kbz-history");
    {
        auto held = DatabaseFile::Open(path("demo.kbz").toStdString());
        ASSERT_TRUE(held.ok());
        const Outcome o = cli({"hours", "demo.kbz", "--import", "good.csv"});
        EXPECT_EQ(o.exit, 1);
        EXPECT_NE(o.err.find("is open in KBZ"), std::string::npos) << o.err;
    }
    for (const Companion kind : {Companion::Run, Companion::HistoryPending}) {
        const std::string companion = CompanionPath(path("demo.kbz").toStdString(), kind);
        {
            QFile f(QString::fromStdString(companion));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
        const Outcome o = cli({"hours", "demo.kbz", "--import", "good.csv"});
        EXPECT_EQ(o.exit, 1) << companion;
        EXPECT_NE(o.err.find("log in to the vessel with full access"), std::string::npos) << o.err;
        ASSERT_TRUE(QFile::remove(QString::fromStdString(companion)));
    }
    EXPECT_EQ(read("demo.kbz-history"), journalBefore);

    // A named pipe is refused without being waited on.
    ASSERT_EQ(::mkfifo(path("pipe.csv").toLocal8Bit().constData(), 0600), 0);
    const Outcome pipe = cli({"hours", "demo.kbz", "--import", "pipe.csv"});
    EXPECT_EQ(pipe.exit, 1);
    EXPECT_NE(pipe.err.find("named pipe"), std::string::npos) << pipe.err;

    EXPECT_EQ(cli({"hours", "demo.kbz", "--import", "good.csv"}).exit, 0);
}

// fleet adds the stale counters when a vessel has counters; a fleet by the
// calendar alone keeps its columns (tests/cli/test_cli_fleet_export.cpp).
TEST_F(CliHours, FleetCountsStaleCounters)
{
    write("z-small.kbz", test::Bytes(test::MakeItemsDb("MV SMALL", 3)));
    const Outcome o = RunCliText({QStringLiteral("fleet"), dir_.path(), QStringLiteral("--now"), kDay});
    ASSERT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(o.out.substr(0, o.out.find('\n')), "Project\tFile\tItems\tMaintenance overdue\tSurvey overdue\tDue "
                                                 "within 30 days\tPostponed\tStale counters");
    EXPECT_NE(o.out.find("\tdemo.kbz\t311\t"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\t1\nMV SMALL\tz-small.kbz\t3\t"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.substr(o.out.size() - 3), "\t0\n") << o.out;

    const Outcome json =
        RunCliText({QStringLiteral("fleet"), dir_.path(), QStringLiteral("--now"), kDay, QStringLiteral("--json")});
    const QJsonArray vessels = JsonList(json.out, "vessels");
    ASSERT_EQ(vessels.size(), 2);
    EXPECT_EQ(vessels[0].toObject()["counters"].toInt(), 4);
    EXPECT_EQ(vessels[0].toObject()["stale_counters"].toInt(), 1);
    EXPECT_FALSE(vessels[1].toObject().contains(QStringLiteral("stale_counters")));
}

// A journal whose hours cannot be read (damaged here; an interrupted write
// or a slow file alike): every command that judges items by the hours says
// so and judges nothing, rather than by the calendar alone; fleet gives the
// vessel a line with the reason, as one that does not load.
TEST_F(CliHours, UnreadableHoursAreSaidAndNothingIsJudged)
{
    const Outcome before = cli({"status", "demo.kbz"});
    ASSERT_EQ(before.exit, 0) << before.err;
    write("demo.kbz-history", std::string(8192, 'x'));
    const std::vector<QStringList> commands = {
        {"status", "demo.kbz"},          {"query-a", "demo.kbz", "--types", "mo"},
        {"export", "demo.kbz", "--csv"}, {"tree", "demo.kbz", "--json"},
        {"hours", "demo.kbz"},
    };
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const Outcome o = cli(command);
        EXPECT_EQ(o.exit, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("the running hours cannot be read from the history journal"), std::string::npos) << o.err;
    }
    const Outcome fleet = RunCliText({QStringLiteral("fleet"), dir_.path(), QStringLiteral("--now"), kDay});
    EXPECT_EQ(fleet.exit, 1);
    EXPECT_NE(fleet.out.find("\tdemo.kbz\tthe running hours cannot be read from the history journal"),
              std::string::npos)
        << fleet.out;
}

// A vessel without counters: no rows, and every other command as before.
TEST_F(CliHours, AVesselWithoutCountersHasNone)
{
    write("small.kbz", test::Bytes(test::MakeItemsDb("MV SMALL", 3)));
    const Outcome plain = cli({"hours", "small.kbz"});
    EXPECT_EQ(plain.exit, 0) << plain.err;
    EXPECT_EQ(plain.out,
              "Counter\tPlace\tLatest hours\tLatest date\tDays since\tHours per day\tEstimated today\tStale\n");
    EXPECT_EQ(cli({"hours", "small.kbz", "--items", "--json"}).out, "{\n  \"items\": []\n}\n");
    EXPECT_FALSE(QFile::exists(path("small.kbz-history"))) << "reading makes no journal";

    write("readings.csv", "MAIN ENGINE,2024-03-15,1\n");
    const Outcome o = cli({"hours", "small.kbz", "--import", "readings.csv"});
    EXPECT_EQ(o.exit, 2);
    EXPECT_NE(o.err.find("line 1: no counter named \"MAIN ENGINE\""), std::string::npos) << o.err;
    EXPECT_FALSE(QFile::exists(path("small.kbz-history"))) << "a refused import makes no journal";
}

} // namespace
