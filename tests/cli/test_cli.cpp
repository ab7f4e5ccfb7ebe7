// Runs the real kbz-cli binary in a temporary directory.

#include "cli/ProcessRun.h"
#include "model/HourLimits.h"
#include "model/StatusRules.h"
#include "store/Companions.h"
#include "store/DatabaseFile.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "support/Builders.h"
#include "support/QtScratchDir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace kbz;

namespace {

using Outcome = kbz::test::ProcessOutput;
using kbz::test::RunCli;

// Gives the raw bytes as std::string so they can go straight into gtest messages and EXPECT_EQ
// comparisons against string literals.
std::string Text(const QByteArray &bytes)
{
    return bytes.toStdString();
}

class Cli : public testing::Test {
protected:
    // Every test writes and reads inside this scratch directory, so a directory that could not be
    // made stops the test before it runs the CLI.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const QString &name) const { return dir_.filePath(name); }

    // The ASSERTs here end only this helper, not the calling test. A failed open or short write
    // still marks the test as failed, and the later CLI run then fails visibly.
    void writeBytes(const QString &name, const std::string &bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
    }

    // A file that cannot be opened is recorded as a failure and reads as an empty string, so the
    // test goes on and reports its own mismatches.
    std::string readBytes(const QString &name) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    }

    // Parses the run's stdout as JSON. A parse error is recorded as a failure, and the document
    // then gives an empty object, so the key lookups that follow read as null or zero rather than
    // crashing.
    QJsonObject json(const Outcome &o) const
    {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(o.out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return doc.object();
    }

    kbz::test::QtScratchDir dir_;
};

// --- new and check ------------------------------------------------------------

TEST_F(Cli, NewThenCheckRoundTrip)
{
    // The name has spaces at both ends and the non-ASCII letters ö, ü and ß, which must be trimmed
    // and then stored in Windows-1252.
    const Outcome made = RunCli({"new", path("a.kbz"), "--name", "  MV Schöne Grüße  ", "--password", "s3cret"});
    ASSERT_EQ(made.exit, 0) << Text(made.err);
    EXPECT_TRUE(made.out.isEmpty());

    const std::string bytes = readBytes("a.kbz");
    // The record count follows the layout traced in CheckCatchesRandomBytesInTheMiddleOfAFile:
    // four leading records, two per main group and two per sub-group, which makes 4 + 2 + 2 = 8
    // here with no items.
    EXPECT_EQ(bytes.size(), 8 * kRecordLength) << "one main group, one empty sub-group: eight records";
    const auto db = ParseDatabase(bytes);
    ASSERT_TRUE(db.ok()) << db.error().detail;
    // Trimmed, and stored as Windows-1252: one byte for each of ö and ü.
    EXPECT_EQ(db->ProjectName.trimmed(), "MV Sch\xF6ne Gr\xFC\xDF"
                                         "e");
    // A password shorter than ten characters is stored padded with spaces to ten bytes: "s3cret"
    // plus four spaces.
    EXPECT_EQ(db->Password.raw(), "s3cret    ");
    EXPECT_EQ(db->TotalItems, 0);
    EXPECT_EQ(db->mainGroup(1).Name.trimmed(), "Main group");
    EXPECT_EQ(db->mainGroup(1).subGroup(1).Name.trimmed(), "Sub group");

    // check prints the name converted back from Windows-1252 to UTF-8, and both item figures are
    // zero for a fresh file.
    const Outcome checked = RunCli({"check", path("a.kbz")});
    ASSERT_EQ(checked.exit, 0) << Text(checked.err);
    EXPECT_EQ(Text(checked.out), "Project: MV Schöne Grüße\n"
                                 "Main groups: 1\n"
                                 "Sub groups: 1\n"
                                 "Items (as stored): 0\n"
                                 "Items (counted): 0\n");

    // The password shows in no command's output.
    for (const QStringList &args :
         {QStringList{"check", path("a.kbz")}, QStringList{"tree", path("a.kbz"), "--json"},
          QStringList{"status", path("a.kbz")}, QStringList{"status", path("a.kbz"), "--json"}}) {
        const Outcome o = RunCli(args);
        EXPECT_EQ(o.exit, 0) << Text(o.err);
        // The password must not appear on either stream, for all four command forms in the list.
        EXPECT_FALSE(o.out.contains("s3cret") || o.err.contains("s3cret")) << args.join(' ').toStdString();
    }
}

TEST_F(Cli, NewWithoutPasswordStoresTenSpaces)
{
    const Outcome made = RunCli({"new", path("b.kbz"), "--name", "MV €URO"});
    ASSERT_EQ(made.exit, 0) << Text(made.err);
    const auto db = ParseDatabase(readBytes("b.kbz"));
    ASSERT_TRUE(db.ok());
    // With no --password, the stored field is ten spaces rather than an error.
    EXPECT_EQ(db->Password.raw(), "          ");
    // The euro sign is the single byte 0x80 in Windows-1252, so the stored name is one byte
    // shorter than its UTF-8 form.
    EXPECT_EQ(db->ProjectName.trimmed(), "MV \x80URO");
}

TEST_F(Cli, NewTakesTheLongestNameAndPassword)
{
    // 50 characters is the longest name accepted; the 51-character case in
    // NewRefusesBadNamesAndPasswords is refused. Ten characters is likewise the longest password.
    const QString name(50, QLatin1Char('N'));
    const Outcome made = RunCli({"new", path("c.kbz"), "--name", name, "--password", "0123456789"});
    ASSERT_EQ(made.exit, 0) << Text(made.err);
    const auto db = ParseDatabase(readBytes("c.kbz"));
    ASSERT_TRUE(db.ok());
    EXPECT_EQ(db->ProjectName.raw(), name.toStdString());
    EXPECT_EQ(db->Password.raw(), "0123456789");
}

// One refused `new` call: a label for the trace, the options after the file name, and text that
// stderr must contain.
struct Refusal {
    const char *what;
    QStringList options;
    const char *message;
};

TEST_F(Cli, NewRefusesBadNamesAndPasswords)
{
    const Refusal cases[] = {
        {"name of spaces", {"--name", "   "}, "project name is empty"},
        {"name too long", {"--name", QString(51, QLatin1Char('N'))}, "51 characters long"},
        {"name outside Windows-1252", {"--name", "MV 漢字"}, "Windows-1252"},
        {"name with a tab", {"--name", "MV\tSTAR"}, "control character"},
        {"no name", {"--password", "abc"}, "needs --name"},
        {"empty password", {"--name", "MV X", "--password", ""}, "password is empty"},
        {"password with a space", {"--name", "MV X", "--password", "ab cd"}, "Password cannot have spaces"},
        {"password too long", {"--name", "MV X", "--password", "0123456789A"}, "11 characters long"},
        {"password outside Windows-1252", {"--name", "MV X", "--password", "пароль"}, "Windows-1252"},
        {"option of another command", {"--name", "MV X", "--json"}, "--json does not apply"},
    };
    // Each case targets the same x.kbz, so checking that it does not exist after each run also
    // shows that no earlier case left it behind.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = RunCli(QStringList{"new", path("x.kbz")} + c.options);
        // Exit 2 marks bad usage or input that is refused before anything is written. Failures to
        // read or write a file exit 1 instead, as the missing-directory case below shows.
        EXPECT_EQ(o.exit, 2);
        EXPECT_TRUE(o.err.contains(c.message)) << Text(o.err);
        EXPECT_FALSE(QFile::exists(path("x.kbz")));
    }
    // The directory must also hold no hidden or temporary files after all the refusals.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0)
        << "no file left behind";
}

TEST_F(Cli, NewAndDemoNeverReplaceAFile)
{
    // Neither command may overwrite an existing file, whatever it holds; the content "keep me"
    // must survive both attempts unchanged.
    writeBytes("taken.kbz", "keep me");
    for (const QStringList &args :
         {QStringList{"new", path("taken.kbz"), "--name", "MV X"}, QStringList{"demo", path("taken.kbz")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Outcome o = RunCli(args);
        EXPECT_EQ(o.exit, 2);
        EXPECT_TRUE(o.err.contains("already exists")) << Text(o.err);
        EXPECT_EQ(readBytes("taken.kbz"), "keep me");
    }
    // Only the original file may remain, so neither command left a partial or temporary file
    // beside it.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"taken.kbz"});

    // A missing parent directory is a write failure, not a usage error, so the exit code is 1
    // rather than 2.
    const Outcome noDir = RunCli({"new", path("missing/x.kbz"), "--name", "MV X"});
    EXPECT_EQ(noDir.exit, 1);
    EXPECT_TRUE(noDir.err.contains("cannot write")) << Text(noDir.err);
}

// --- demo and tree ------------------------------------------------------------

// The demo vessel comes with a history that agrees with its tree: each
// item's last maintenance and survey are its latest entries of that kind.
TEST_F(Cli, DemoHistoryAgreesWithTheTree)
{
    ASSERT_EQ(RunCli({"demo", path("demo.kbz"), "--now", "2024-03-15"}).exit, 0);
    const auto db = ParseDatabase(readBytes("demo.kbz"));
    ASSERT_TRUE(db.ok());
    const Outcome o = RunCli({"history", path("demo.kbz"), "--json"});
    ASSERT_EQ(o.exit, 0) << Text(o.err);
    const QJsonArray entries = json(o)["entries"].toArray();
    ASSERT_GT(entries.size(), 100);
    // ISO dates compare as strings in date order, so std::max keeps the latest date done. An empty
    // default loses to any real date.
    std::map<std::pair<std::string, std::string>, std::string> latest; // (code, action): date done
    for (const auto &value : entries) {
        const QJsonObject e = value.toObject();
        EXPECT_FALSE(e["done_by"].toString().isEmpty());
        // entered_at is an ISO timestamp compared as text with --now at midnight; no entry may be
        // entered after the demo's "now".
        EXPECT_LE(e["entered_at"].toString(), QStringLiteral("2024-03-15T00:00:00"));
        auto &day = latest[{e["code"].toString().toStdString(), e["action"].toString().toStdString()}];
        day = std::max(day, e["date_done"].toString().toStdString());
    }
    // The running hours of the main engine and the generators: the
    // counters, their daily readings and the items' hour intervals.
    int hourEntries = 0;
    for (const auto &value : entries) {
        const QString action = value.toObject()["action"].toString();
        // Each comparison adds 1 when true. These three actions are the running-hour entries, and
        // they belong to no maintenance, survey or postponed check below.
        hourEntries += action == "counter added" || action == "hours read" || action == "intervals changed";
    }
    // More than 1200 hour entries: a long run of daily readings for the main engine and the
    // generators.
    EXPECT_GT(hourEntries, 4 * 300);
    int checked = 0;
    for (const auto &main : db->MainGroups)
        for (const auto &sub : main.SubGroups)
            for (const auto &item : sub.Items) {
                const std::string code = item.MCode.trimmed();
                if (const auto m = latest.find({code, "maintenance"}); m != latest.end()) {
                    EXPECT_EQ(m->second, FormatIsoDate(item.LastMaintenance)) << code;
                    ++checked;
                }
                if (const auto s = latest.find({code, "survey"}); s != latest.end()) {
                    EXPECT_EQ(s->second, FormatIsoDate(item.LastSurvey)) << code;
                    ++checked;
                }
                // An item counts as postponed by the core rule exactly when the history holds a
                // "postponed" entry for its code.
                const bool postponed = latest.count({code, "postponed"}) > 0;
                EXPECT_EQ(postponed, IsPostponed(item)) << code;
                checked += postponed;
            }
    // `checked` counts one per (item, kind) with an entry, not one per entry. The sum matches the
    // entry count only if no item has two entries of one kind, every other entry names an item in
    // the tree, and no other action appears.
    EXPECT_EQ(checked + hourEntries, entries.size());

    // A history file already beside the name belongs to another vessel: it
    // is left as it is, and no database is made.
    writeBytes("other.kbz-history", "not ours");
    // The history file of the new name already exists, so demo refuses with exit 2 before writing
    // the database.
    const Outcome refused = RunCli({"demo", path("other.kbz")});
    EXPECT_EQ(refused.exit, 2);
    EXPECT_TRUE(refused.err.contains("never replaces")) << Text(refused.err);
    EXPECT_FALSE(QFileInfo::exists(path("other.kbz")));
    EXPECT_EQ(readBytes("other.kbz-history"), "not ours");
}

TEST_F(Cli, DemoTreeShowsEveryStatus)
{
    const Outcome made = RunCli({"demo", path("demo.kbz"), "--now", "2024-03-15"});
    ASSERT_EQ(made.exit, 0) << Text(made.err);

    const Outcome tree = RunCli({"tree", path("demo.kbz"), "--now", "2024-03-15T10:30", "--json"});
    ASSERT_EQ(tree.exit, 0) << Text(tree.err);
    // The text "demo" must not appear in the tree output; the comment ties this to the password.
    EXPECT_FALSE(tree.out.contains("demo")) << "the password is not printed";
    const QJsonObject root = json(tree);
    EXPECT_EQ(root["project"].toString(), "MV NORDIC STAR");

    // The CLI must say what the core's rules say about every item: by
    // whichever comes first for the items by running hours.
    const auto db = ParseDatabase(readBytes("demo.kbz"));
    ASSERT_TRUE(db.ok());
    // The same moment as the --now "2024-03-15T10:30" given to tree, so the core's rules and the
    // CLI judge each item at the same time.
    const Date now = DateTimeSerial(2024, 3, 15, 10, 30, 0);
    HistoryOptions reading;
    // Opened read-only, so this check cannot change the history file the CLI reads.
    reading.readOnly = true;
    auto journal = HistoryJournal::Open(HistoryPath(path("demo.kbz").toStdString()),
                                        VesselIdentity(*db, path("demo.kbz").toStdString()), reading);
    ASSERT_TRUE(journal.ok());
    const auto hours = journal->Hours(*db);
    ASSERT_TRUE(hours.ok());
    // limits.at gives nullptr for an item with no hour limit. The tree must then leave out
    // "due_hours" and judge the item by dates alone.
    const HourLimits limits(*db, *hours, now);
    int byHours = 0;

    const QJsonArray mains = root["main_groups"].toArray();
    EXPECT_GE(mains.size(), 8);
    EXPECT_LE(mains.size(), 14);
    // The JSON lists follow the stored groups one to one; the database's accessors are 1-based,
    // hence i + 1, j + 1 and k + 1.
    ASSERT_EQ(mains.size(), db->MainGroupCount);
    std::set<int> codes;
    int items = 0, deck = 0, engine = 0, surveyable = 0, notSurveyable = 0;
    for (int i = 0; i < mains.size(); ++i) {
        const QJsonObject mg = mains[i].toObject();
        EXPECT_FALSE(mg["name"].toString().isEmpty());
        const QJsonArray subs = mg["sub_groups"].toArray();
        ASSERT_EQ(subs.size(), db->mainGroup(i + 1).SubGroupCount);
        for (int j = 0; j < subs.size(); ++j) {
            const QJsonArray list = subs[j].toObject()["items"].toArray();
            ASSERT_EQ(list.size(), db->mainGroup(i + 1).subGroup(j + 1).ItemCount);
            for (int k = 0; k < list.size(); ++k) {
                const QJsonObject item = list[k].toObject();
                const MaintenanceItem &stored = db->mainGroup(i + 1).subGroup(j + 1).item(k + 1);
                const HourLimit *limit = limits.at(i + 1, j + 1, k + 1);
                SCOPED_TRACE(stored.MCode.str());
                ++items;
                byHours += limit != nullptr;
                EXPECT_EQ(item.contains("due_hours"), limit != nullptr);
                EXPECT_EQ(item["mcode"].toString().toStdString(), stored.MCode.trimmed());
                // The status code, text, icon and due date must all be computed by the core
                // functions with the same limit, so the CLI cannot drift from the core rules.
                EXPECT_EQ(item["status_code"].toInt(), ItemStatusCode(stored, now, limit));
                EXPECT_EQ(item["status_text"].toString().toStdString(), StatusText(ItemStatusCode(stored, now, limit)));
                EXPECT_EQ(item["tree_icon"].toInt(), TreeIcon(stored, now, limit));
                EXPECT_EQ(item["maintenance_due"].toString().toStdString(),
                          FormatIsoDate(MaintenanceDue(stored, limit)));
                EXPECT_EQ(item["last_maintenance"].toString().toStdString(), FormatIsoDate(stored.LastMaintenance));
                EXPECT_EQ(item["maint_interval"].toInt(), stored.MaintInterval);
                EXPECT_EQ(item["status_flag"].toInt(), stored.StatusFlag);
                EXPECT_EQ(item["postpone_months"].toInt(), stored.PostponeMonths);
                codes.insert(item["status_code"].toInt());
                item["deck"].toBool() ? ++deck : ++engine;
                if (item["surveyable"].toBool()) {
                    ++surveyable;
                    EXPECT_EQ(item["survey_due"].toString().toStdString(), FormatIsoDate(SurveyDue(stored)));
                    // A surveyable item has a six-character survey code and a survey due date; an
                    // item that is not surveyable has null for "survey_due".
                    EXPECT_EQ(item["survey_code"].toString().size(), 6);
                } else {
                    ++notSurveyable;
                    EXPECT_TRUE(item["survey_due"].isNull());
                }
            }
        }
    }
    // The demo must produce each status code the core allows (0, 1, 2, 3, 4 and 6, as the
    // StatusFlag message lists) and no other.
    EXPECT_EQ(codes, (std::set<int>{0, 1, 2, 3, 4, 6}));
    EXPECT_GT(byHours, 20);
    EXPECT_EQ(root["total_items"].toInt(), items);
    EXPECT_GT(deck, 0);
    EXPECT_GT(engine, 0);
    EXPECT_GT(surveyable, 0);
    EXPECT_GT(notSurveyable, 0);

    // Keys come in the order of an item's fields, not sorted.
    const auto first = tree.out.indexOf("\"mcode\"");
    EXPECT_LT(first, tree.out.indexOf("\"survey_code\""));
    EXPECT_LT(tree.out.indexOf("\"status_code\""), tree.out.indexOf("\"tree_icon\""));

    // check and status --json must also leave out "demo" on both streams.
    for (const QStringList &args :
         {QStringList{"check", path("demo.kbz")}, QStringList{"status", path("demo.kbz"), "--json"}}) {
        const Outcome o = RunCli(args);
        EXPECT_EQ(o.exit, 0);
        EXPECT_FALSE(o.out.contains("demo") || o.err.contains("demo")) << args.join(' ').toStdString();
    }
}

TEST_F(Cli, TreeEscapesTextAndConvertsItToUtf8)
{
    // 0xE9 is é in Windows-1252. The quotes and the backslash must be escaped in the JSON, and the
    // parse below proves they came out right.
    auto item = test::MakeItem("VALVE \"A\" \\ caf\xE9");
    // The literal is split because a hex escape takes every hex digit after it: "\x01end" would
    // read \x01e as one escape. The control character must reach the JSON escaped, not dropped.
    item.Remarks = std::string("line\x01"
                               "end");
    auto db = test::MakeDb("MV \x80", {test::MakeMain("M", {test::MakeSub("S", {item})})});
    writeBytes("t.kbz", SerializeDatabase(db));

    const Outcome o = RunCli({"tree", path("t.kbz"), "--json", "--now", "1998-07-17"});
    ASSERT_EQ(o.exit, 0) << Text(o.err);
    const QJsonObject root = json(o);
    EXPECT_EQ(root["project"].toString(), QString::fromUtf8("MV €"));
    const QJsonObject parsed = root["main_groups"][0]["sub_groups"][0]["items"][0].toObject();
    EXPECT_EQ(parsed["description"].toString(), QString::fromUtf8("VALVE \"A\" \\ café"));
    EXPECT_EQ(parsed["remarks"].toString(), QString::fromUtf8("line\x01"
                                                              "end"));
    // An item built with only a description is expected to show an empty survey code.
    EXPECT_EQ(parsed["survey_code"].toString(), "");
}

// --- status -------------------------------------------------------------------

// Two main groups, three sub-groups (one empty), four items whose status
// screen figures are known day by day; TotalItems is stored as 7 to show it
// is reported as stored.
std::string StatusFixture()
{
    // A six-month interval from 15 Jan 1998 falls due on 14 Jul, the day before the anniversary.
    // The cases in StatusReportsTheStatusScreenFigures switch from 0 to 1 overdue between
    // 1998-07-13T23:59 and 1998-07-14.
    auto plain = test::MakeItem("PLAIN", false, 6, DateSerial(1998, 1, 15)); // due 14 Jul 1998
    auto postponed = test::MakeItem("POSTPONED", false, 6, DateSerial(1998, 1, 15));
    postponed.StatusFlag = 4;
    postponed.PostponeMonths = 2;                                                 // the status screen: due 14 Sep 1998
    auto surveyed = test::MakeItem("SURVEYED", true, 12, DateSerial(1998, 1, 1)); // due 31 Dec 1998
    surveyed.Surveyable = kTrue;
    surveyed.SurveyInterval = 12;
    surveyed.LastSurvey = DateSerial(1997, 3, 1); // the status screen: overdue from 1 Mar 1998
    // Surveyable is never set here, so its 1990 survey does not count: survey_items stays 1, and
    // only its maintenance, due 31 Dec 1999, becomes the fourth overdue item at 1999-12-31.
    auto oldSurvey = test::MakeItem("NOT SURVEYABLE", true, 24, DateSerial(1998, 1, 1)); // due 31 Dec 1999
    oldSurvey.LastSurvey = DateSerial(1990, 1, 1);
    oldSurvey.SurveyInterval = 12;

    auto db =
        test::MakeDb("MV FIXTURE",
                     {test::MakeMain("ENGINE", {test::MakeSub("PUMPS", {plain, postponed}), test::MakeSub("EMPTY")}),
                      test::MakeMain("DECK", {test::MakeSub("GEAR", {surveyed, oldSurvey})})},
                     "pw");
    std::string bytes = SerializeDatabase(db);
    // Writes 7 and 0 into the first two bytes of the third record.
    // CheckRefusesWhatTheLoaderRefuses hits the same place when it zeroes TotalItems, and status
    // must report the stored 7, not the four items counted.
    bytes[2 * kRecordLength] = 7;
    bytes[2 * kRecordLength + 1] = 0;
    return bytes;
}

TEST_F(Cli, StatusReportsTheStatusScreenFigures)
{
    writeBytes("s.kbz", StatusFixture());
    const struct {
        const char *now;
        int maintenanceOverdue;
        int surveyOverdue;
    } cases[] = {
        {"1998-02-28T23:59:59", 0, 0}, {"1998-03-01", 0, 1}, {"1998-07-13T23:59", 0, 1}, {"1998-07-14", 1, 1},
        {"1998-09-13T23:59:59", 1, 1}, {"1998-09-14", 2, 1}, {"1998-12-31", 3, 1},       {"1999-12-31", 4, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.now);
        const Outcome o = RunCli({"status", path("s.kbz"), "--now", c.now, "--json"});
        ASSERT_EQ(o.exit, 0) << Text(o.err);
        const QJsonObject figures = json(o);
        // status --json has exactly six figures, with no extra keys.
        EXPECT_EQ(figures.size(), 6);
        EXPECT_EQ(figures["total_items"].toInt(), 7);
        EXPECT_EQ(figures["maintenance_overdue"].toInt(), c.maintenanceOverdue);
        EXPECT_EQ(figures["survey_items"].toInt(), 1);
        EXPECT_EQ(figures["survey_overdue"].toInt(), c.surveyOverdue);
        EXPECT_EQ(figures["main_groups"].toInt(), 2);
        EXPECT_EQ(figures["sub_groups"].toInt(), 3);
    }

    const Outcome plain = RunCli({"status", path("s.kbz"), "--now", "1998-09-14"});
    ASSERT_EQ(plain.exit, 0);
    EXPECT_EQ(Text(plain.out), "Total number of Maintenance items: 7\n"
                               "Maintenance overdue: 2\n"
                               "Total number of survey items: 1\n"
                               "Survey overdue: 1\n"
                               "Total number of main groups: 2\n"
                               "Total number of sub groups: 3\n");

    const Outcome checked = RunCli({"check", path("s.kbz")});
    ASSERT_EQ(checked.exit, 0);
    // check shows the stored total beside the counted one, so the mismatch of 7 against 4 is
    // visible.
    EXPECT_TRUE(checked.out.contains("Items (as stored): 7\nItems (counted): 4\n")) << Text(checked.out);
}

// --- files the loader refuses, and bad usage ----------------------------------

TEST_F(Cli, CheckRefusesWhatTheLoaderRefuses)
{
    auto one = test::MakeDb("MV X", {test::MakeMain("M", {test::MakeSub("S", {test::MakeItem("A")})})});
    const std::string good = SerializeDatabase(one);

    std::string noMainGroups = good;
    // Zeroes the first byte of the fourth record; the loader must then report no main groups.
    // noSubGroups does the same to the sixth record.
    noMainGroups[3 * kRecordLength] = 0;
    std::string noSubGroups = good;
    noSubGroups[5 * kRecordLength] = 0;
    std::string zeroTotal = good;
    zeroTotal[2 * kRecordLength] = 0;

    const struct {
        const char *name;
        std::string bytes;
        const char *detail;
    } cases[] = {
        {"empty.kbz", "", "truncated"},
        {"short.kbz", std::string(100, 'x'), "truncated"},
        {"cut.kbz", good.substr(0, good.size() - 1), "truncated"},
        {"nomain.kbz", noMainGroups, "no main groups"},
        {"nosub.kbz", noSubGroups, "no sub-groups"},
        {"zerototal.kbz", zeroTotal, "TotalItems is 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(c.name, c.bytes);
        const Outcome o = RunCli({"check", path(c.name)});
        EXPECT_EQ(o.exit, 1);
        EXPECT_TRUE(o.out.isEmpty());
        // stderr must begin with this fixed two-line message naming the file; the specific reason
        // may follow it anywhere.
        const std::string expected = "Critical Error : Unable to load database.\n\n" + path(c.name).toStdString() +
                                     " is not a KBZ database or is corrupted.\n";
        EXPECT_EQ(Text(o.err).substr(0, expected.size()), expected);
        EXPECT_TRUE(o.err.contains(c.detail)) << Text(o.err);
    }

    const Outcome missing = RunCli({"check", path("none.kbz")});
    EXPECT_EQ(missing.exit, 1);
    // A file that does not exist is also exit 1, with its own message rather than the corruption
    // text.
    EXPECT_TRUE(missing.err.contains("cannot open")) << Text(missing.err);
}

// What the loader takes but the program never writes: each bad field is
// named by its record, the counts are still printed, and the exit is 1.
TEST_F(Cli, CheckNamesEachDamagedRecordAndField)
{
    auto two =
        test::MakeDb("MV X", {test::MakeMain("M", {test::MakeSub("S", {test::MakeItem("A"), test::MakeItem("B")})})});
    std::string bytes = SerializeDatabase(two);
    bytes[8 * kRecordLength + 143] = 5; // record 9, Surveyable
    bytes[9 * kRecordLength + 158] = 9; // record 10, StatusFlag
    bytes[9 * kRecordLength + 2] = 'Q'; // record 10, MCode
    writeBytes("bad.kbz", bytes);
    const Outcome o = RunCli({"check", path("bad.kbz")});
    // These fields are damaged but loadable, so check still prints the project and counts on
    // stdout and then exits 1.
    EXPECT_EQ(o.exit, 1);
    EXPECT_TRUE(o.out.startsWith("Project: MV X\n")) << Text(o.out);
    const std::string file = path("bad.kbz").toStdString();
    // Errors are listed by record, and within record 10 MCode comes before StatusFlag, the order
    // of the fields rather than the order the bytes were changed. The MCode message lists both
    // prefixes its position allows.
    EXPECT_EQ(Text(o.err),
              "kbz-cli: " + file +
                  ": record 9 (main group 1, sub-group 1, item 1), Surveyable: holds 5; a flag is -1 (true) or 0 "
                  "(false)\n"
                  "kbz-cli: " +
                  file +
                  ": record 10 (main group 1, sub-group 1, item 2), MCode: holds \"E-Q01-002\", not the code of its "
                  "position (E-A01-002 or D-A01-002)\n"
                  "kbz-cli: " +
                  file +
                  ": record 10 (main group 1, sub-group 1, item 2), StatusFlag: holds 9; a status code is 0, 1, "
                  "2, 3, 4 or 6\n");
}

// The demo vessel passes; 64 random bytes written over the middle of it
// (a fixed seed; the code, the texts, the dates and flags, the next record)
// do not.
TEST_F(Cli, CheckCatchesRandomBytesInTheMiddleOfAFile)
{
    // The undamaged demo file must pass with exit 0 and an empty stderr, so each failure below
    // comes from the injected bytes alone.
    ASSERT_EQ(RunCli({"demo", path("demo.kbz"), "--now", "2024-05-17"}).exit, 0);
    const Outcome clean = RunCli({"check", path("demo.kbz")});
    ASSERT_EQ(clean.exit, 0) << Text(clean.err);
    EXPECT_TRUE(clean.err.isEmpty()) << Text(clean.err);
    const std::string good = readBytes("demo.kbz");
    // The middle item record takes the damage: a group record is mostly
    // filler, which no reader looks at.
    const auto db = ParseDatabase(good);
    ASSERT_TRUE(db.ok());
    std::vector<std::size_t> items;
    // Record numbers are 1-based: four leading records, then two for each main group and two for
    // each sub-group, each followed by its items. With one main and one sub, the first item is
    // record 4 + 2 + 2 + 1 = 9.
    std::size_t record = 4;
    for (const auto &mg : db->MainGroups) {
        record += 2;
        for (const auto &sg : mg.SubGroups) {
            record += 2;
            for (std::size_t k = 0; k < sg.Items.size(); ++k)
                items.push_back(++record);
        }
    }
    // Turns the 1-based record number into a byte offset. For example, record 9 starts at 8 *
    // kRecordLength.
    const std::size_t middle = (items[items.size() / 2] - 1) * kRecordLength;
    // A fixed seed makes the damage the same on every run. The generator is shared across the four
    // offsets, so each offset gets different bytes.
    std::mt19937 random(7);
    for (const std::size_t offset : {middle, middle + 30, middle + 100, middle + 140}) {
        SCOPED_TRACE(offset);
        std::string bytes = good;
        for (std::size_t n = 0; n < 64; ++n)
            bytes[offset + n] = static_cast<char>(random() & 0xFF);
        writeBytes("damaged.kbz", bytes);
        const Outcome o = RunCli({"check", path("damaged.kbz")});
        EXPECT_EQ(o.exit, 1);
        EXPECT_TRUE(o.err.contains(": record ")) << Text(o.err);
    }
}

TEST_F(Cli, AFileHeldByTheProgramIsRefused)
{
    auto db = test::MakeDb("MV X", {test::MakeMain("M", {test::MakeSub("S")})});
    writeBytes("held.kbz", SerializeDatabase(db));
    // While this handle stays open, the file is held as if by the program, and the CLI must refuse
    // it.
    auto held = DatabaseFile::Open(path("held.kbz").toStdString());
    ASSERT_TRUE(held.ok());

    for (const char *command : {"check", "status"}) {
        const Outcome o = RunCli({command, path("held.kbz")});
        EXPECT_EQ(o.exit, 1) << command;
        EXPECT_TRUE(o.err.contains("in use by another program")) << Text(o.err);
    }
    // Closing the handle releases the file, so the same check then succeeds; this shows the
    // refusal came from the hold, not from the content.
    held->close();
    EXPECT_EQ(RunCli({"check", path("held.kbz")}).exit, 0);
}

TEST_F(Cli, BadUsageExitsWithTwo)
{
    auto db = test::MakeDb("MV X", {test::MakeMain("M", {test::MakeSub("S")})});
    writeBytes("u.kbz", SerializeDatabase(db));
    const QString file = path("u.kbz");

    // Each case must exit 2 and print nothing on stdout. Dates are checked, so 2024-02-30 (no such
    // day) and T25:00 (no such hour) are refused like text that is not a date.
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"status", file, "--now", "2024-13-01"}, "--now takes"},
        {{"status", file, "--now", "2024-02-30"}, "--now takes"},
        {{"tree", file, "--json", "--now", "2024-03-15T25:00"}, "--now takes"},
        {{"tree", file, "--json", "--now", "yesterday"}, "--now takes"},
        {{"status", file, "--now", ""}, "--now takes"},
        {{"status", file, "--now"}, "--now"},
        {{"tree", file}, "needs --json"},
        {{"check", file, "--now", "2024-03-15"}, "--now does not apply"},
        {{"check"}, "needs a FILE"},
        {{"check", file, "extra"}, "unexpected argument"},
        {{"launch", file}, "unknown command"},
        {{}, "no command"},
        {{"check", file, "--frobnicate"}, "frobnicate"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome o = RunCli(c.args);
        EXPECT_EQ(o.exit, 2);
        EXPECT_TRUE(o.err.contains(c.message)) << Text(o.err);
        EXPECT_TRUE(o.out.isEmpty());
    }
}

TEST_F(Cli, HelpListsEveryCommandAndOption)
{
    // Help goes to stdout with exit 0 and must name every command and option, including the CSV
    // forms.
    const Outcome o = RunCli({"--help"});
    EXPECT_EQ(o.exit, 0);
    for (const char *word :
         {"new FILE", "demo FILE", "check FILE", "tree FILE", "status FILE", "--name", "--password", "--now", "--json",
          "--help", "--raw", "export FILE --csv [--raw]", "[--json | --csv [--raw]]"})
        EXPECT_TRUE(o.out.contains(word)) << word;
    // --raw goes only where CSV is written.
    const Outcome raw = RunCli({"query-a", path("x.kbz"), "--raw"});
    EXPECT_EQ(raw.exit, 2);
    EXPECT_TRUE(raw.err.contains("--raw does not apply to query-a")) << Text(raw.err);
}

} // namespace
