// Bad values given to the real kbz-cli binary: every one ends with exit
// status 2 and a message that names what was wrong, never with a crash, a
// partial file or output on stdout. Values at the edge of what is allowed
// are taken.

#include "cli/ProcessRun.h"
#include "support/QtScratchDir.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Outcome = kbz::test::ProcessOutput;
using kbz::test::RunCli;

// "{db}" in an argument stands for a demo database made for the test,
// "{new}" for a file name that does not exist yet.
struct BadCase {
    // Each case's name is also its gtest parameter name and part of its own "new-NAME.kbz" path,
    // so names must stay unique and made only of letters and digits.
    const char *name;
    // The placeholders are replaced anywhere inside an argument, not only when they make up the
    // whole argument; every other argument reaches the program unchanged.
    std::vector<QString> args;
    // The expected status: 0 for a value at the edge that is accepted, 2 for a refusal; the test
    // body treats -1 from RunCli as a crash.
    int exit;
    const char *says; // a part of stderr; for exit 0 a part of stdout
};

// All cases share one demo database, made once for the suite, so every command that reads "{db}"
// reads the same bytes.
class CliBadInput : public ::testing::TestWithParam<BadCase> {
protected:
    // The demo is made with a fixed --now, so its content is the same on every run and the
    // per-case comparison of its bytes has a stable base.
    static void SetUpTestSuite()
    {
        // Held by pointer because the suite hooks are static; it lives until TearDownTestSuite
        // deletes it.
        dir_ = new kbz::test::QtScratchDir;
        ASSERT_TRUE(dir_->isValid());
        const Outcome made = RunCli({QStringLiteral("demo"), QStringLiteral("--now"), QStringLiteral("1998-07-17"),
                                     dir_->filePath(QStringLiteral("demo.kbz"))});
        // The program's stderr is printed if the demo could not be made, since no case can pass
        // without it.
        ASSERT_EQ(made.exit, 0) << made.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }

    // Shared by every parameter instance of the suite, so no case may write to demo.kbz.
    static kbz::test::QtScratchDir *dir_;
};

kbz::test::QtScratchDir *CliBadInput::dir_ = nullptr;

// One run per table row: substitute the placeholders, note the database bytes, run, then check
// status, streams, the fresh file and the database again.
TEST_P(CliBadInput, EndsWithItsStatusAndNamesTheProblem)
{
    const BadCase &c = GetParam();
    // A fresh path per case name, so a "new" that is accepted (such as name50) leaves its file
    // where no other case will look for its own.
    const QString fresh = dir_->filePath(QStringLiteral("new-%1.kbz").arg(QString::fromLatin1(c.name)));
    QStringList args;
    // Taken by value so the placeholder replacement edits a copy and the table stays as written.
    for (QString a : c.args) {
        a.replace(QStringLiteral("{db}"), dir_->filePath(QStringLiteral("demo.kbz")));
        a.replace(QStringLiteral("{new}"), fresh);
        args << a;
    }
    // The bytes before the run; if the file cannot be opened the snapshot is empty, and the later
    // open, which is asserted, makes that show as a failure.
    const QByteArray before = [&] {
        QFile f(dir_->filePath(QStringLiteral("demo.kbz")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    const Outcome o = RunCli(args);

    // RunCli reports -1 when the process did not exit normally; that is checked first so a crash
    // is not reported as a wrong status.
    ASSERT_NE(o.exit, -1) << "crashed: " << o.err.toStdString();
    EXPECT_EQ(o.exit, c.exit) << o.err.toStdString();
    // For an accepted value the text is looked for on stdout instead.
    if (c.exit == 0) {
        EXPECT_TRUE(o.out.contains(c.says)) << o.out.toStdString();
    } else {
        // A refusal writes nothing to stdout; the whole message goes to stderr, behind the
        // program's own prefix.
        EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
        EXPECT_TRUE(o.err.startsWith("kbz-cli: ")) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(c.says)) << o.err.toStdString();
        // A refused "new" leaves no file behind.
        EXPECT_FALSE(QFile::exists(fresh));
    }
    // No command changes the database it reads.
    QFile f(dir_->filePath(QStringLiteral("demo.kbz")));
    // Checked after every case, accepted or refused, including the ones that never name the
    // database.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// Short names for the arguments that recur in the table; kDb and kFresh are the placeholders the
// test body replaces.
const QString kNew = QStringLiteral("new");
const QString kQa = QStringLiteral("query-a");
const QString kQb = QStringLiteral("query-b");
const QString kDb = QStringLiteral("{db}");
const QString kFresh = QStringLiteral("{new}");
const QString kJson = QStringLiteral("--json");

// Reads the literal as UTF-8, so "Ω", "漢" and the emoji in the table reach the program as those
// characters and not as separate bytes.
QString S(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The rows are grouped by the option they test, and a limit usually appears on both sides: a
// 50-character name passes while 51 is refused with "51 characters long; at most 50 fit", and
// years 0099 and 0100 do the same for --now. The last lambda gives each instance its case name.
INSTANTIATE_TEST_SUITE_P(
    Table, CliBadInput,
    testing::Values(
        // The project name: 1 to 50 Windows-1252 characters without controls.
        BadCase{"name50", {kNew, kFresh, S("--name"), QString(50, QLatin1Char('N'))}, 0, ""},
        BadCase{"name51",
                {kNew, kFresh, S("--name"), QString(51, QLatin1Char('N'))},
                2,
                "the project name is 51 characters long; at most 50 fit"},
        BadCase{"nameSpaces", {kNew, kFresh, S("--name"), S("   ")}, 2, "the project name is empty"},
        BadCase{"nameOmega", {kNew, kFresh, S("--name"), S("MV Ω")}, 2, "the project name contains \"Ω\" (U+03A9)"},
        BadCase{"nameHan", {kNew, kFresh, S("--name"), S("漢")}, 2, "(U+6F22), which a KBZ database cannot hold"},
        BadCase{"nameEmoji", {kNew, kFresh, S("--name"), S("MV 😀")}, 2, "(U+1F600), which a KBZ database cannot hold"},
        BadCase{"nameTab",
                {kNew, kFresh, S("--name"), S("MV\tONE")},
                2,
                "the project name contains a control character (U+0009)"},
        BadCase{"nameNewline",
                {kNew, kFresh, S("--name"), S("MV\nONE")},
                2,
                "the project name contains a control character (U+000A)"},
        BadCase{"nameEuroMarkup", {kNew, kFresh, S("--name"), S("<b>€ & Co</b>")}, 0, ""},
        BadCase{"password11",
                {kNew, kFresh, S("--name"), S("MV"), S("--password"), QString(11, QLatin1Char('p'))},
                2,
                "the password is 11 characters long; at most 10 fit"},
        BadCase{"passwordOmega",
                {kNew, kFresh, S("--name"), S("MV"), S("--password"), S("Ωmega")},
                2,
                "the password contains \"Ω\""},
        // --now.
        BadCase{"nowMonth13", {S("status"), kDb, S("--now"), S("1998-13-01")}, 2, "--now takes a real date and time"},
        BadCase{"nowNoLeapDay", {S("status"), kDb, S("--now"), S("1999-02-29")}, 2, "not \"1999-02-29\""},
        BadCase{"nowLeapDay", {S("status"), kDb, S("--now"), S("2000-02-29")}, 0, ""},
        BadCase{"nowText", {S("status"), kDb, S("--now"), S("yesterday")}, 2, "not \"yesterday\""},
        BadCase{"nowHour24", {S("status"), kDb, S("--now"), S("1998-07-17T24:00")}, 2, "--now takes"},
        BadCase{"nowYear10000", {S("status"), kDb, S("--now"), S("10000-01-01")}, 2, "not \"10000-01-01\""},
        BadCase{"nowYear99", {S("status"), kDb, S("--now"), S("99-01-01")}, 2, "not \"99-01-01\""},
        BadCase{
            "nowYear0099", {kQa, kDb, S("--now"), S("0099-01-01")}, 2, "the year from 100 to 9999, not \"0099-01-01\""},
        BadCase{"nowYear0100", {kQa, kDb, S("--now"), S("0100-01-01")}, 0, ""},
        BadCase{"nowYear9999", {kQa, kDb, S("--now"), S("9999-12-31"), S("--period"), S("99y")}, 0, ""},
        // Query A's period.
        BadCase{"periodZero", {kQa, kDb, S("--period"), S("0m")}, 2, "Query period must be greater that zero"},
        BadCase{"period100", {kQa, kDb, S("--period"), S("100d")}, 2, "Query period must be from 1 to 99"},
        BadCase{"periodHuge",
                {kQa, kDb, S("--period"), S("99999999999999999999y")},
                2,
                "--period takes a number and a unit"},
        BadCase{"periodNoUnit", {kQa, kDb, S("--period"), S("12")}, 2, "not \"12\""},
        BadCase{"periodNegative", {kQa, kDb, S("--period"), S("-3m")}, 2, "not \"-3m\""},
        BadCase{"period99y", {kQa, kDb, S("--period"), S("99y")}, 0, ""},
        // Group numbers.
        BadCase{"mainZero", {kQa, kDb, S("--main"), S("0")}, 2, "--main takes a main group number from 1, not \"0\""},
        BadCase{"mainText", {kQa, kDb, S("--main"), S("A")}, 2, "not \"A\""},
        BadCase{"mainHuge", {kQa, kDb, S("--main"), S("99999999999")}, 2, "not \"99999999999\""},
        BadCase{"main27", {kQa, kDb, S("--main"), S("27")}, 2, "Main group 27 does not exist"},
        BadCase{"subWithoutMain", {kQa, kDb, S("--sub"), S("1")}, 2, "--sub"},
        BadCase{"sub100", {kQb, kDb, S("--main"), S("1"), S("--sub"), S("100")}, 2, "does not exist"},
        BadCase{"subNegative", {kQb, kDb, S("--main"), S("1"), S("--sub"), S("-1")}, 2, "not \"-1\""},
        // Query B's dates.
        BadCase{"fromAfterTo",
                {kQb, kDb, S("--from"), S("1998-07-02"), S("--to"), S("1998-07-01")},
                2,
                "'From' date is later than 'To' date"},
        BadCase{"fromNoLeapDay",
                {kQb, kDb, S("--from"), S("1997-02-29"), S("--to"), S("1998-07-01")},
                2,
                "--from takes a real date, YYYY-MM-DD with the year from 100 to 9999, not \"1997-02-29\""},
        BadCase{"fromYear99",
                {kQb, kDb, S("--from"), S("0099-01-01"), S("--to"), S("1998-07-01")},
                2,
                "the year from 100 to 9999, not \"0099-01-01\""},
        BadCase{"fromYear1899",
                {kQb, kDb, S("--from"), S("1899-12-31"), S("--to"), S("1998-07-01")},
                2,
                "Year must be later than 1900"},
        BadCase{"toYear9999",
                {kQb, kDb, S("--from"), S("1998-01-01"), S("--to"), S("9999-12-31")},
                2,
                "Year must be less than 3000"},
        BadCase{"toYear10000",
                {kQb, kDb, S("--from"), S("1998-01-01"), S("--to"), S("10000-01-01")},
                2,
                "--to takes a real date, YYYY-MM-DD"},
        BadCase{"fromText", {kQb, kDb, S("--from"), S("first of May")}, 2, "not \"first of May\""},
        BadCase{"leapDays", {kQb, kDb, S("--from"), S("1996-02-29"), S("--to"), S("2000-02-29")}, 0, ""},
        // Lists and positions.
        BadCase{"typesUnknown", {kQa, kDb, S("--types"), S("md,zz")}, 2, "not \"zz\""},
        BadCase{"deptUnknown", {kQb, kDb, S("--dept"), S("bridge")}, 2, "not \"bridge\""},
        BadCase{"extraArgument", {kQa, kDb, S("more")}, 2, "unexpected argument \"more\""},
        BadCase{"jsonOnNew", {kNew, kFresh, S("--name"), S("MV"), kJson}, 2, "--json does not apply to new"}),
    [](const auto &p) { return std::string(p.param.name); });

} // namespace
