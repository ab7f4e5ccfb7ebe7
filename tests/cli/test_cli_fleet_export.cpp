// kbz-cli fleet and export, run as a process on files in a temporary
// directory with a fixed --now. The figures and the CSV rules are in the
// core tests; these check that the commands report what the core computes,
// which files they list, and how they fail.

#include "cli/ProcessRun.h"
#include "exchange/ItemExport.h"
#include "model/DemoVessel.h"
#include "query/FleetSummary.h"
#include "store/DatabaseFile.h"
#include "support/Builders.h"
#include "support/ChildProcess.h"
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

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace kbz;

namespace {

using Outcome = test::ProcessText;
using test::RunCliText;

// One fixed moment for every run, so the overdue and due-soon figures do not depend on the day the
// tests run.
const char *kNow = "1998-07-17T14:32";
// The same moment as kNow, given to SummarizeVessel and ExportRows so the expected figures are
// computed by the core for the instant the program is told.
const Date kNowDate = DateTimeSerial(1998, 7, 17, 14, 32, 0);

// A small vessel with an accented letter in its name (0xE9 in the file).
VesselDatabase Small()
{
    using namespace kbz::test;
    // Its last date and interval put it out of date by kNow; the status flag and postpone months
    // are set directly so the summary counts it as postponed, as the JSON test's comment says.
    auto postponed = MakeItem("Stern seal", true, 6, DateSerial(1998, 1, 1));
    postponed.StatusFlag = 4;
    postponed.PostponeMonths = 3;
    // Three items in two main groups; the name holds one byte outside ASCII, which the listings
    // show in UTF-8.
    return MakeDb("MV Cl\xE9mence",
                  {MakeMain("Engine room", {MakeSub("Pumps",
                                                    {
                                                        MakeItem("Fuel pump", false, 6, DateSerial(1998, 1, 27)),
                                                        MakeItem("Bilge pump", false, 1, DateSerial(1998, 6, 17)),
                                                    })}),
                   MakeMain("Deck", {MakeSub("Mooring", {postponed})})});
}

using kbz::test::ParseCsv;

// Each test gets its own scratch directory and files, so tests that delete, lock or chmod a file
// do not affect the others.
class CliFleet : public testing::Test {
protected:
    // Six files: two loadable databases, one cut short, and three that fleet must skip (a backup
    // copy, a hidden file and a text file).
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        small_ = Small();
        // The demo vessel is made as of 1 July, sixteen days before kNow, so some of its dates
        // have passed by the time fleet runs.
        demo_ = MakeDemoVessel(DateSerial(1998, 7, 1));
        write("b-small.kbz", SerializeDatabase(small_));
        write("A-Demo.KBZ", SerializeDatabase(demo_));
        const std::string good = SerializeDatabase(small_);
        // The serialized small vessel less its last byte, which the loader refuses; it gives the
        // one failing line.
        write("c-cut.kbz", good.substr(0, good.size() - 1));
        // Copies the save and the user leave beside a database; none is a
        // vessel of its own.
        write("b-small.kbz.bak", good);
        write(".hidden.kbz", good);
        write("notes.txt", "not a database");
    }

    // Asserts that every byte was written, so a short write cannot pass as a corrupt database.
    void write(const char *name, const std::string &bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
    }

    QString path(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // The extra arguments come after the fixed --now, so every call reads the same instant.
    Outcome fleet(QStringList extra = {}) const
    {
        return RunCliText(
            QStringList{QStringLiteral("fleet"), dir_.path(), QStringLiteral("--now"), QString::fromLatin1(kNow)} +
            extra);
    }

    // The five counts in the order of the plain header's columns, each preceded by a tab; for the
    // small vessel at kNow this gives "\t3\t1\t0\t1\t1".
    static std::string Figures(const VesselSummary &s)
    {
        std::string out;
        for (const int n : {s.Items, s.MaintenanceOverdue, s.SurveyOverdue, s.DueSoon, s.Postponed})
            out += '\t' + std::to_string(n);
        return out;
    }

    // Maps each summary field to its JSON key; DueSoon is written as "due_30_days".
    static void ExpectFigures(const QJsonObject &v, const VesselSummary &s)
    {
        EXPECT_EQ(v[QStringLiteral("items")].toInt(), s.Items);
        EXPECT_EQ(v[QStringLiteral("maintenance_overdue")].toInt(), s.MaintenanceOverdue);
        EXPECT_EQ(v[QStringLiteral("survey_overdue")].toInt(), s.SurveyOverdue);
        EXPECT_EQ(v[QStringLiteral("due_30_days")].toInt(), s.DueSoon);
        EXPECT_EQ(v[QStringLiteral("postponed")].toInt(), s.Postponed);
    }

    // Only the loader's text up to "Detail (truncated): " is fixed; what follows is not compared.
    std::string loaderMessage(const char *name) const
    {
        return "Critical Error : Unable to load database.\n\n" + path(name).toStdString() +
               " is not a KBZ database or is corrupted.\nDetail (truncated): ";
    }

    kbz::test::QtScratchDir dir_;
    VesselDatabase small_;
    VesselDatabase demo_;
};

TEST_F(CliFleet, PlainListsEveryDatabaseByNameAndTheUnloadableWithItsMessage)
{
    const Outcome o = fleet();
    // Status 1 because one file failed to load, even though the others were reported.
    EXPECT_EQ(o.exit, 1) << o.err;
    std::string oneLine = loaderMessage("c-cut.kbz");
    // The plain listing puts the message on one line: the blank line becomes one space, then the
    // remaining newline another, so "database.\n\nPATH is" reads "database. PATH is".
    oneLine.replace(oneLine.find("\n\n"), 2, " ");
    oneLine.replace(oneLine.find('\n'), 1, " ");
    // Header, then the files in name order; the failing file has an empty project column and its
    // message in place of the figures.
    const std::string expectedStart =
        "Project\tFile\tItems\tMaintenance overdue\tSurvey overdue\tDue within 30 days\tPostponed\n"
        "MV NORDIC STAR\tA-Demo.KBZ" +
        Figures(SummarizeVessel(demo_, kNowDate)) +
        "\n"
        "MV Cl\xC3\xA9mence\tb-small.kbz" +
        Figures(SummarizeVessel(small_, kNowDate)) + "\n\tc-cut.kbz\t" + oneLine;
    // Compared as a prefix, since the loader's detail after the fixed text is not pinned.
    EXPECT_EQ(o.out.substr(0, expectedStart.size()), expectedStart) << o.out;
    // Exactly the header and three lines: no backup, hidden or other file.
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 4) << o.out;
    // The backup and the hidden copy hold a good database, so only the name rules keep them out.
    EXPECT_EQ(o.out.find(".bak"), std::string::npos);
    EXPECT_EQ(o.out.find("hidden"), std::string::npos);
}

TEST_F(CliFleet, JsonHasTheFiguresOrTheErrorOfEachFile)
{
    const Outcome o = fleet({QStringLiteral("--json")});
    EXPECT_EQ(o.exit, 1) << o.err;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(o.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << o.out;
    const QJsonArray vessels = doc.object()[QStringLiteral("vessels")].toArray();
    // Three entries in the same order as the plain listing; the skipped files have none.
    ASSERT_EQ(vessels.size(), 3);

    const QJsonObject demo = vessels[0].toObject();
    EXPECT_EQ(demo[QStringLiteral("file")].toString(), QStringLiteral("A-Demo.KBZ"));
    EXPECT_EQ(demo[QStringLiteral("project_name")].toString(), QStringLiteral("MV NORDIC STAR"));
    ExpectFigures(demo, SummarizeVessel(demo_, kNowDate));

    const QJsonObject small = vessels[1].toObject();
    EXPECT_EQ(small[QStringLiteral("file")].toString(), QStringLiteral("b-small.kbz"));
    EXPECT_EQ(small[QStringLiteral("project_name")].toString(), QString::fromUtf8("MV Cl\xC3\xA9mence"));
    ExpectFigures(small, SummarizeVessel(small_, kNowDate));
    // Bilge pump overdue, Fuel pump due on 26 July, Stern seal postponed.
    EXPECT_EQ(SummarizeVessel(small_, kNowDate), (VesselSummary{3, 1, 0, 1, 1}));

    const QJsonObject cut = vessels[2].toObject();
    EXPECT_EQ(cut[QStringLiteral("file")].toString(), QStringLiteral("c-cut.kbz"));
    // A file that failed carries its error and no figures at all.
    EXPECT_FALSE(cut.contains(QStringLiteral("items")));
    const std::string message = cut[QStringLiteral("error")].toString().toStdString();
    EXPECT_EQ(message.substr(0, loaderMessage("c-cut.kbz").size()), loaderMessage("c-cut.kbz")) << message;
}

TEST_F(CliFleet, AllLoadedExitsZeroAndAnEmptyDirectoryListsNothing)
{
    // Without the unloadable file every listed vessel loads, and the status drops to 0.
    ASSERT_TRUE(QFile::remove(path("c-cut.kbz")));
    const Outcome o = fleet({QStringLiteral("--json")});
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(
        QJsonDocument::fromJson(QByteArray::fromStdString(o.out)).object()[QStringLiteral("vessels")].toArray().size(),
        2);

    // A separate empty directory; with nothing to summarise no --now is needed, and the whole
    // output is compared exactly.
    kbz::test::QtScratchDir empty;
    const Outcome none = RunCliText({QStringLiteral("fleet"), empty.path(), QStringLiteral("--json")});
    EXPECT_EQ(none.exit, 0) << none.err;
    EXPECT_EQ(none.out, "{\n  \"vessels\": []\n}\n");
}

// The running program holds its file locked: the report says so at once
// for that file and goes on with the others.
TEST_F(CliFleet, AFileHeldByTheProgramIsListedAsInUse)
{
    ASSERT_TRUE(QFile::remove(path("c-cut.kbz")));
    // The open handle holds the file until it is closed below, as the running program would.
    auto held = DatabaseFile::Open(path("b-small.kbz").toStdString());
    ASSERT_TRUE(held.ok());
    const Outcome o = fleet();
    EXPECT_EQ(o.exit, 1);
    // The demo vessel is still reported with its figures, 311 items, while the held file fails.
    EXPECT_NE(o.out.find("\tA-Demo.KBZ\t311\t"), std::string::npos) << o.out;
    // The held file gets its own line with an empty project column and the full path in its
    // message.
    EXPECT_NE(o.out.find("\n\tb-small.kbz\t" + path("b-small.kbz").toStdString() + " is in use by another program"),
              std::string::npos)
        << o.out;
    // Once the hold is released the same run succeeds, so the failure above came from the hold
    // alone.
    held->close();
    EXPECT_EQ(fleet().exit, 0);
}

TEST_F(CliFleet, ADirectoryThatIsNotThereOrBadUsage)
{
    // A directory that is not there is a failure of the run, status 1, and not a usage error.
    const Outcome missing = RunCliText({QStringLiteral("fleet"), path("gone")});
    EXPECT_EQ(missing.exit, 1);
    EXPECT_NE(missing.err.find("cannot open directory"), std::string::npos) << missing.err;
    EXPECT_TRUE(missing.out.empty());

    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"fleet"}, "fleet needs a DIR"},
        {{"fleet", dir_.path(), "--csv"}, "--csv does not apply to fleet"},
        {{"export", path("b-small.kbz")}, "export needs --csv"},
        {{"export", path("b-small.kbz"), "--csv", "--json"}, "--json does not apply to export"},
        {{"export"}, "export needs a FILE"},
    };
    // Each of these is wrong use of the command line: status 2, the problem named on stderr,
    // nothing on stdout.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome o = RunCliText(c.args);
        EXPECT_EQ(o.exit, 2);
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_TRUE(o.out.empty());
    }
}

// --- export --------------------------------------------------------------------

TEST_F(CliFleet, ExportOfTheDemoVesselReadsBackAsItsItems)
{
    const Outcome o = RunCliText({QStringLiteral("export"), path("A-Demo.KBZ"), QStringLiteral("--csv"),
                                  QStringLiteral("--now"), QString::fromLatin1(kNow)});
    ASSERT_EQ(o.exit, 0) << o.err;
    const auto records = ParseCsv(o.out);
    ASSERT_TRUE(records.has_value());
    // The header plus one record per item of the demo vessel.
    ASSERT_EQ(records->size(), static_cast<std::size_t>(CountItems(demo_)) + 1);
    EXPECT_EQ((*records)[0], std::vector<std::string>(kExportColumns.begin(), kExportColumns.end()));

    // The expected rows come from the core's ExportRows at the same instant and are compared cell
    // by cell.
    const auto rows = ExportRows(demo_, kNowDate);
    for (std::size_t n = 0; n < rows.size(); ++n)
        ASSERT_EQ((*records)[n + 1], std::vector<std::string>(rows[n].begin(), rows[n].end())) << "row " << n + 1;
    // Every status of the browse screen turns up in the demo vessel.
    for (const char *status : {"OK", "Maintenance overdue", "Survey overdue", "Survey & maintanence overdue",
                               "Maintenance postponed", "Survey overdue and maintenance postponed"})
        EXPECT_NE(o.out.find(std::string(",") + status + "\r\n"), std::string::npos) << status;
}

TEST_F(CliFleet, ExportConvertsTheFilesTextToUtf8)
{
    const Outcome o = RunCliText({QStringLiteral("export"), path("b-small.kbz"), QStringLiteral("--csv"),
                                  QStringLiteral("--now"), QString::fromLatin1(kNow)});
    ASSERT_EQ(o.exit, 0) << o.err;
    // Everything after the header line, exactly; the due date is one day short of the interval's
    // months after the last date, so 1998-06-17 with 1 month gives 1998-07-16, before 17 July, and
    // Bilge pump is overdue.
    EXPECT_EQ(o.out.substr(o.out.find("\r\n") + 2),
              "Engine room,Pumps,E-A01-001,Fuel pump,Engine,6,,1998-01-27,,1998-07-26,,OK\r\n"
              "Engine room,Pumps,E-A01-002,Bilge pump,Engine,1,,1998-06-17,,1998-07-16,,Maintenance overdue\r\n"
              "Deck,Mooring,D-B01-001,Stern seal,Deck,6,,1998-01-01,,1998-06-30,,Maintenance postponed\r\n");

    // A file that does not load gives status 1, the loader's message on stderr and no partial CSV
    // on stdout.
    const Outcome cut = RunCliText({QStringLiteral("export"), path("c-cut.kbz"), QStringLiteral("--csv")});
    EXPECT_EQ(cut.exit, 1);
    EXPECT_TRUE(cut.out.empty());
    EXPECT_EQ(cut.err.substr(0, loaderMessage("c-cut.kbz").size()), loaderMessage("c-cut.kbz"));
}

// A file of the directory that cannot be read is a line with its reason,
// never left out: a FIFO (never opened, as reading it could wait for ever),
// a link to nothing, and a file this user may not read.
TEST_F(CliFleet, FilesItCannotReadAreListedWithTheirReason)
{
    ::unlink(path("c-cut.kbz").toLocal8Bit().constData());
    // A named pipe with the database extension; the expected message shows it is named without
    // being opened.
    ASSERT_EQ(::mkfifo(path("d-pipe.kbz").toLocal8Bit().constData(), 0644), 0);
    // A link whose target does not exist.
    ASSERT_EQ(::symlink("nowhere.kbz", path("e-gone.kbz").toLocal8Bit().constData()), 0);
    write("f-locked.kbz", SerializeDatabase(small_));
    // Mode 0 so an ordinary user cannot read it.
    ASSERT_EQ(::chmod(path("f-locked.kbz").toLocal8Bit().constData(), 0), 0);
    // The directory itself is opened to others so the ordinary user the report runs as can list
    // it.
    ASSERT_EQ(::chmod(dir_.path().toLocal8Bit().constData(), 0755), 0);

    // As an ordinary user (root reads every file): the report as text.
    const auto plain = test::RunAsOrdinaryUser(KBZ_CLI_PATH, " fleet '" + dir_.path().toStdString() + "' --now " +
                                                                 kNow + " 2>/dev/null; echo \"exit $?\"");
    // The shell line drops stderr and appends the exit status, so one string holds the report
    // lines followed by "exit 1".
    ASSERT_TRUE(plain.has_value());
    // The three unreadable files in name order, each with its own reason after "cannot open PATH:
    // ".
    const std::string lines = "\td-pipe.kbz\tcannot open " + path("d-pipe.kbz").toStdString() +
                              ": d-pipe.kbz is a named pipe (FIFO), not a file: KBZ does not open it.\n"
                              "\te-gone.kbz\tcannot open " +
                              path("e-gone.kbz").toStdString() +
                              ": No such file or directory\n"
                              "\tf-locked.kbz\tcannot open " +
                              path("f-locked.kbz").toStdString() + ": Permission denied\n";
    // These lines must follow the small vessel's figures directly, and the run must end with
    // status 1.
    EXPECT_NE(plain->find("b-small.kbz" + Figures(SummarizeVessel(small_, kNowDate)) + "\n" + lines + "exit 1\n"),
              std::string::npos)
        << *plain;

    // The same files in JSON, each an object with the file and its error.
    const Outcome o = fleet({QStringLiteral("--json")});
    // This run is not made as an ordinary user, so the unreadable file's error may differ; only
    // its file name is checked.
    EXPECT_EQ(o.exit, 1) << o.err;
    const auto vessels =
        QJsonDocument::fromJson(QByteArray::fromStdString(o.out)).object()[QStringLiteral("vessels")].toArray();
    // A-Demo, b-small and the three unreadable files; the cut file was removed above.
    ASSERT_EQ(vessels.size(), 5);
    EXPECT_EQ(vessels[2].toObject(),
              (QJsonObject{{QStringLiteral("file"), QStringLiteral("d-pipe.kbz")},
                           {QStringLiteral("error"), QStringLiteral("cannot open ") + path("d-pipe.kbz") +
                                                         QStringLiteral(": d-pipe.kbz is a named pipe (FIFO), not a "
                                                                        "file: KBZ does not open it.")}}));
    EXPECT_EQ(vessels[3].toObject()[QStringLiteral("error")].toString(),
              QStringLiteral("cannot open ") + path("e-gone.kbz") + QStringLiteral(": No such file or directory"));
    EXPECT_EQ(vessels[4].toObject()[QStringLiteral("file")].toString(), QStringLiteral("f-locked.kbz"));
}

// The export's CSV makes a formula text and drops control characters; --raw
// gives the bytes.
TEST_F(CliFleet, ExportRunsNothingInASpreadsheetUnlessRawIsAsked)
{
    using namespace kbz::test;
    // A main group name and item names that begin with formula characters, one holding an escape
    // sequence and one a tab.
    write("g-formula.kbz", Bytes(MakeDb("MV F", {MakeMain("=1+1", {MakeSub("Pumps", {
                                                                                        MakeItem("@cmd\x1B[2J"),
                                                                                        MakeItem("+\tpump"),
                                                                                    })})})));
    const QStringList args{QStringLiteral("export"), path("g-formula.kbz"), QStringLiteral("--csv"),
                           QStringLiteral("--now"), QString::fromLatin1(kNow)};
    // Without --raw the CSV is changed for spreadsheets.
    const Outcome safe = RunCliText(args);
    ASSERT_EQ(safe.exit, 0) << safe.err;
    const auto rows = ParseCsv(safe.out);
    ASSERT_TRUE(rows) << safe.out;
    ASSERT_EQ(rows->size(), 3u);
    // Column 0 is the main group and column 3 the item name; a leading formula character gets an
    // apostrophe before it and control characters are dropped, so "@cmd\x1B[2J" becomes "'@cmd[2J"
    // and "+\tpump" becomes "'+pump".
    EXPECT_EQ((*rows)[1][0], "'=1+1");
    EXPECT_EQ((*rows)[1][3], "'@cmd[2J");
    EXPECT_EQ((*rows)[2][3], "'+pump");

    // The same command with --raw appended writes the names byte for byte.
    const Outcome raw = RunCliText(args + QStringList{QStringLiteral("--raw")});
    ASSERT_EQ(raw.exit, 0) << raw.err;
    const auto rawRows = ParseCsv(raw.out);
    ASSERT_TRUE(rawRows) << raw.out;
    EXPECT_EQ((*rawRows)[1][0], "=1+1");
    EXPECT_EQ((*rawRows)[1][3], "@cmd\x1B[2J");
    EXPECT_EQ((*rawRows)[2][3], "+\tpump");
}

} // namespace
