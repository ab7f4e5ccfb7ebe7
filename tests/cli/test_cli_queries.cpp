// kbz-cli query-a and query-b, run as a process on a small database in a
// temporary directory with a fixed --now. The engines' rule tables are in
// the core tests; these check the options, the output forms, the refusals
// and the printout written as PDF.

#include "cli/ProcessRun.h"
#include "store/DatabaseFile.h"
#include "support/Builders.h"
#include "support/QtScratchDir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

using namespace kbz;

namespace {

using Outcome = test::ProcessText;
using test::RunProcessText;

// Pads text with spaces on the right up to width. The caller must keep text.size() no larger than
// width; for example, Pad("Pumps", 60) is the five letters followed by 55 spaces.
std::string Pad(const std::string &text, std::size_t width)
{
    return text + std::string(width - text.size(), ' ');
}
// The result lists' texts: headings and descriptions at their stored width.
std::string Main(const std::string &upper)
{
    // A main-group heading is not indented; the tests pass it in upper case, as the lists print
    // it.
    return Pad(upper, 60);
}
std::string Sub(const std::string &name)
{
    // Sub-group names are indented by four spaces before their padded 60 characters.
    return "    " + Pad(name, 60);
}
std::string Item(const std::string &description)
{
    // Item descriptions are indented by eight spaces, twice the indent of a sub group.
    return "        " + Pad(description, 60);
}

// Engine room / Pumps: a pump due in nine days (maintained 27 January), one
// overdue since yesterday (maintained 17 June). Deck (with an accented
// letter) / Mooring: a winch whose survey falls due on 31 August, and a
// seal postponed by 3 months (maintained 1 January).
VesselDatabase Fixture()
{
    using namespace kbz::test;
    // The expected dates fit a last-done date plus the interval in months, less one day. For the
    // fuel pump, 27 January plus 6 months gives 26/07/1998, nine days after kNow. For the bilge
    // pump, 17 June plus 1 month gives 16/07/1998, one day before kNow, so it is overdue.
    auto due = MakeItem("Fuel pump", false, 6, DateSerial(1998, 1, 27));
    auto overdue = MakeItem("Bilge pump", false, 1, DateSerial(1998, 6, 17));
    auto winch = MakeItem("Anchor winch", true, 12, DateSerial(1998, 2, 1));
    // The winch's survey is counted from LastSurvey: 1 September 1997 plus 12 months, less a day,
    // gives Sd:31/08/1998.
    winch.Surveyable = kTrue;
    winch.SurveyInterval = 12;
    winch.LastSurvey = DateSerial(1997, 9, 1);
    auto seal = MakeItem("Stern seal", true, 6, DateSerial(1998, 1, 1));
    // The seal's three postponed months move its due date from 30 June to Md:30/09/1998. Query A
    // with pp shows it as "Lm:01/01/1998  Pp:3".
    seal.StatusFlag = 4;
    seal.PostponeMonths = 3;
    // The empty sub group "Spare" is shown only when the query is limited to it, as in the "No
    // items found" case.
    return MakeDb("MV Test Vessel", {MakeMain("Engine room", {MakeSub("Pumps", {due, overdue}), MakeSub("Spare")}),
                                     MakeMain("Deck \xE9", {MakeSub("Mooring", {winch, seal})})});
}

// The moment every run is judged at; it is printed in the PDF as "1432 hrs on 17 July 1998".
const char *kNow = "1998-07-17T14:32";

// "Deck \xE9" stored (Windows-1252, six characters and 54 spaces), upper
// case, as UTF-8.
const std::string kDeck = "DECK \xC3\x89" + std::string(54, ' ');

// Each test writes v.kbz from Fixture() into a scratch directory. cli() then runs a command on
// that file with the fixed --now.
class CliQueries : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        auto db = Fixture();
        const std::string bytes = SerializeDatabase(db);
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The written size is compared with the serialized size, so a short write fails SetUp
        // instead of giving confusing query results.
        ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
    }

    QString file() const { return dir_.filePath(QStringLiteral("v.kbz")); }
    QString path(const QString &name) const { return dir_.filePath(name); }

    // args is taken by value, so prepending the command and file and appending --now changes only
    // this copy. The result is "<command> <v.kbz> <options> --now <kNow>".
    Outcome cli(const QString &command, QStringList args) const
    {
        args.prepend(file());
        args.prepend(command);
        args << QStringLiteral("--now") << QString::fromLatin1(kNow);
        return RunProcessText(QStringLiteral(KBZ_CLI_PATH), args);
    }

    // A parse failure is recorded against the test; the returned object is then empty, so later
    // row and count checks fail as well.
    static QJsonObject Json(const Outcome &o)
    {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(o.out), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return doc.object();
    }

    // Each row must be a two-element array of the list text and the status text. Rows are compared
    // as whole ordered pairs, so headings and blank separator rows count too.
    static std::vector<std::pair<std::string, std::string>> Rows(const QJsonObject &json)
    {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const auto &row : json[QStringLiteral("rows")].toArray()) {
            const QJsonArray pair = row.toArray();
            EXPECT_EQ(pair.size(), 2);
            rows.emplace_back(pair[0].toString().toStdString(), pair[1].toString().toStdString());
        }
        return rows;
    }

    kbz::test::QtScratchDir dir_;
};

// With no options, the listing shows the three items due ahead (fuel pump, winch and seal) but not
// the overdue bilge pump. The empty "Spare" sub group is left out.
TEST_F(CliQueries, QueryAPlainIsTheResultListsWithATabBetweenTheColumns)
{
    const Outcome o = cli(QStringLiteral("query-a"), {});
    ASSERT_EQ(o.exit, 0) << o.err;
    // Each line is the list text, a tab, then the status, which is empty for headings. Two
    // lone-tab lines separate one main group from the next, and one follows each main heading.
    EXPECT_EQ(o.out, Main("ENGINE ROOM") +
                         "\t\n"
                         "\t\n" +
                         Sub("Pumps") + "\t\n" + Item("Fuel pump") +
                         "\tMd:26/07/1998\n"
                         "\t\n"
                         "\t\n" +
                         kDeck +
                         "\t\n"
                         "\t\n" +
                         Sub("Mooring") + "\t\n" + Item("Anchor winch") + "\tSd:31/08/1998\n" + Item("Stern seal") +
                         "\tMd:30/09/1998\n"
                         "Total number of items matching query :  3\n");
}

TEST_F(CliQueries, QueryAJsonHoldsTheListsTextsAndTheCounts)
{
    // matches is checked against match_count and scope against scope_item_count, the number of
    // items inside the chosen groups and department.
    struct Case {
        const char *name;
        QStringList args;
        std::vector<std::pair<std::string, std::string>> rows;
        int matches;
        int scope;
    };
    // The scopes: main group 1's engine items are the two pumps; main group 2, sub group 1 holds
    // the winch and the seal; the empty Spare sub group holds none. This gives 2, 2 and 0.
    const Case cases[] = {
        {"overdue in the engine department of main group 1",
         {"--types", "mo,so", "--dept", "engine", "--main", "1"},
         {{Main("ENGINE ROOM"), ""}, {"", ""}, {Sub("Pumps"), ""}, {Item("Bilge pump"), "Mo:16/07/1998"}},
         1,
         2},
        {"postponed and survey due in one sub group",
         {"--types", "pp,sd", "--main", "2", "--sub", "1"},
         {{kDeck, ""},
          {"", ""},
          {Sub("Mooring"), ""},
          {Item("Anchor winch"), "Sd:31/08/1998"},
          {Item("Stern seal"), "Lm:01/01/1998  Pp:3"}},
         2,
         2},
        {"one day ahead finds nothing: the empty sub group keeps its headings",
         {"--period", "1d", "--main", "1", "--sub", "2"},
         {{Main("ENGINE ROOM"), ""}, {"", ""}, {Sub("Spare"), ""}, {"                No items found", ""}},
         0,
         0},
    };
    for (const Case &c : cases) {
        QStringList args = c.args;
        args << QStringLiteral("--json");
        const Outcome o = cli(QStringLiteral("query-a"), args);
        ASSERT_EQ(o.exit, 0) << c.name << ": " << o.err;
        const QJsonObject json = Json(o);
        EXPECT_EQ(Rows(json), c.rows) << c.name;
        EXPECT_EQ(json[QStringLiteral("match_count")].toInt(), c.matches) << c.name;
        EXPECT_EQ(json[QStringLiteral("scope_item_count")].toInt(), c.scope) << c.name;
    }
}

TEST_F(CliQueries, QueryBPlainAndJson)
{
    // The month up to today by default: the bilge pump, maintained on the
    // 'From' day, is in it.
    const Outcome month = cli(QStringLiteral("query-b"), {});
    ASSERT_EQ(month.exit, 0) << month.err;
    EXPECT_EQ(month.out, Main("ENGINE ROOM") + "\t\n\t\n" + Sub("Pumps") + "\t\n" + Item("Bilge pump") +
                             "\tLm : 17/06/1998\nTotal number of items matching query :  1\n");

    // Only the fuel pump (27 January) and the seal (1 January) were last maintained in January.
    // The scope is all four items, since no group or department is chosen.
    const Outcome january =
        cli(QStringLiteral("query-b"), {"--from", "1998-01-01", "--to", "1998-01-31", "--types", "lm", "--json"});
    ASSERT_EQ(january.exit, 0) << january.err;
    const QJsonObject json = Json(january);
    const std::vector<std::pair<std::string, std::string>> expected = {{Main("ENGINE ROOM"), ""},
                                                                       {"", ""},
                                                                       {Sub("Pumps"), ""},
                                                                       {Item("Fuel pump"), "Lm : 27/01/1998"},
                                                                       {"", ""},
                                                                       {"", ""},
                                                                       {kDeck, ""},
                                                                       {"", ""},
                                                                       {Sub("Mooring"), ""},
                                                                       {Item("Stern seal"), "Lm : 01/01/1998"}};
    EXPECT_EQ(Rows(json), expected);
    EXPECT_EQ(json[QStringLiteral("match_count")].toInt(), 2);
    EXPECT_EQ(json[QStringLiteral("scope_item_count")].toInt(), 4);
    // Its end alone gives the month up to it.
    const Outcome toAlone = cli(QStringLiteral("query-b"), {"--to", "1998-01-31", "--types", "lm", "--json"});
    // Giving only --to 1998-01-31 must yield exactly the same rows as the explicit January range.
    ASSERT_EQ(toAlone.exit, 0) << toAlone.err;
    EXPECT_EQ(Rows(Json(toAlone)), expected);

    // From 1 September 1997 to 1 February 1998 in the deck department, the winch qualifies by both
    // its maintenance on 1 February and its survey on 1 September. Both dates then go on its one
    // status line. The rows are the main heading, a blank, the sub heading, the winch and the
    // seal, so the winch is rows[3].
    const Outcome surveys =
        cli(QStringLiteral("query-b"), {"--from", "1997-09-01", "--to", "1998-02-01", "--dept", "deck", "--json"});
    ASSERT_EQ(surveys.exit, 0) << surveys.err;
    const auto rows = Rows(Json(surveys));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3].second, "Lm : 01/02/1998  Ls : 01/09/1997");
}

// Every refused search must exit 2, carry its message on stderr, and print nothing on stdout.
TEST_F(CliQueries, RefusedSearchesExitTwoWithTheScreensMessages)
{
    struct Case {
        const char *command;
        QStringList args;
        const char *message;
    };
    // The cases cover both the searches' own error texts and the option checks: empty types or
    // departments, a zero period, types that cannot be combined, groups that do not exist,
    // malformed values, impossible dates, years out of range, a reversed range, and options that
    // belong to the other query.
    const Case cases[] = {
        {"query-a", {"--types", ""}, "Search error: No Query type selected"},
        {"query-a", {"--types", "", "--dept", "", "--period", "0m"}, "Search error: No Query type selected"},
        {"query-a", {"--dept", "", "--period", "0m"}, "Search error: No Query department selected"},
        {"query-a", {"--types", "so", "--period", "0y"}, "Query Error: Query period must be greater that zero"},
        {"query-a", {"--types", "pp,md"}, "Maintenance postponed (pp) cannot be combined with maintenance due (md)"},
        {"query-a", {"--types", "mo,pp"}, "cannot be combined"},
        {"query-a", {"--main", "3"}, "Main group 3 does not exist"},
        {"query-a", {"--main", "1", "--sub", "3"}, "Sub group 3 does not exist"},
        {"query-a", {"--sub", "1"}, "--sub needs --main"},
        {"query-a", {"--types", "md,xx"}, "--types takes a comma-separated list of md,sd,mo,so,pp"},
        {"query-a", {"--period", "3"}, "--period takes a number and a unit d, m or y"},
        {"query-a", {"--from", "1998-01-01"}, "--from does not apply to query-a"},
        {"query-b", {"--types", ""}, "Search error: No Query type selected"},
        {"query-b", {"--dept", ""}, "Search error: No Query department selected"},
        {"query-b", {"--from", "1899-12-31"}, "Error: Invalid year entered\nYear must be later than 1900"},
        {"query-b", {"--to", "3000-01-01"}, "Error: Invalid year entered\nYear must be less than 3000"},
        {"query-b", {"--from", "1998-04-31"}, "--from takes a real date, YYYY-MM-DD"},
        {"query-b", {"--to", "1998-02-30"}, "--to takes a real date, YYYY-MM-DD"},
        {"query-b", {"--from", "1998-07-18", "--to", "1998-07-17"}, "Error: 'From' date is later than 'To' date"},
        {"query-b", {"--to", "17/07/1998"}, "--to takes a real date, YYYY-MM-DD"},
        {"query-b", {"--period", "3m"}, "--period does not apply to query-b"},
    };
    for (const Case &c : cases) {
        const Outcome o = cli(QString::fromLatin1(c.command), c.args);
        const std::string what = std::string(c.command) + " " + c.args.join(' ').toStdString();
        EXPECT_EQ(o.exit, 2) << what;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << what << "\n" << o.err;
        EXPECT_TRUE(o.out.empty()) << what;
    }
}

TEST_F(CliQueries, PdfHoldsThePrintout)
{
    // The whole test reads the PDF as text, so it is skipped before the command is run when
    // pdftotext is missing.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString pdf = path(QStringLiteral("b.pdf"));
    // This is the same January query as in the JSON test, now printed to a PDF; stdout still
    // reports the match count.
    const Outcome o = cli(QStringLiteral("query-b"), {"--from", "1998-01-01", "--to", "1998-01-31", "--pdf", pdf});
    ASSERT_EQ(o.exit, 0) << o.err;
    EXPECT_NE(o.out.find("Total number of items matching query :  2"), std::string::npos);
    const Outcome text = RunProcessText(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_EQ(text.exit, 0) << text.err;
    for (const char *expected :
         {"Quellmark", "MV Test Vessel", "Query Results (B)", "(Printed at 1432 hrs on 17 July 1998)", "Department(s)",
          "Deck and Engine", "Query period", "01 Jan 1998", "31 Jan 1998", "Lm - Last maintenance done",
          "Total number of items searched : 4", "Number of items found : 2", "Surveys / Maintenance done",
          "ENGINE ROOM", "DECK \xC3\x89", "X----------------------------------------X"})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
    // Each item stands on one line with its status.
    bool pumpLine = false;
    // The text is scanned line by line. When no newline is found, the rest of the text is the last
    // line and the loop ends after it, so a final line without a newline is still checked.
    std::size_t start = 0;
    while (start < text.out.size()) {
        const std::size_t end = text.out.find('\n', start);
        const std::string line = text.out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The fuel pump passes only if its description and its date of last maintenance appear on
        // the same printed line.
        pumpLine = pumpLine ||
                   (line.find("Fuel pump") != std::string::npos && line.find("Lm : 27/01/1998") != std::string::npos);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    EXPECT_TRUE(pumpLine) << text.out;
}

} // namespace
