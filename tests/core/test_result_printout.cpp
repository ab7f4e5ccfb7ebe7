// The query result printouts, drawn on the recording printer. Its metrics
// are fixed (a character is 10 twips wide per point, a line 23 twips high per
// point) on a printable area of 10,800 x 14,400 twips, so every position below
// can be worked out by hand: StatusColumnX = 2 x 10800 / 3 = 7200, a text of
// width w is centred at (10800 - w) / 2 + 360.

#include "query/ResultPrintout.h"
#include "support/PrintoutTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace kbz;
using namespace kbz::test;

namespace {

// Printed in the heading as "1432 hrs on 17 July 1998".
const Date kNow = DateTimeSerial(1998, 7, 17, 14, 32, 0);
// Two leading spaces and 41 trailing ones; the heading prints only "MV TEST", so the title is
// trimmed before it is centred.
const std::string kProject = "  MV TEST" + std::string(41, ' ');

// Flags 1 and 2 ask for maintenance and surveys due, 6 and 7 for the deck and engine departments;
// the four rows are a main group, a blank row, a sub-group and one item with its status.
QueryState QueryAState()
{
    QueryState s;
    s.QueryFlags[1] = true; // maintenance due
    s.QueryFlags[2] = true; // survey due
    s.QueryFlags[6] = true;
    s.QueryFlags[7] = true;
    s.QueryPeriod = 3;
    s.QueryPeriodUnit = "m";
    s.ScopeItemCount = 12;
    s.MatchCount = 1;
    s.Rows = {{Pad("ENGINE ROOM"), ""}, {}, {"    " + Pad("Pumps"), ""}, {"        " + Pad("PUMP"), "Md:27/07/1998"}};
    return s;
}

// Flag 3 alone picks the department here; flag 7 is set so that reading query A's flags would
// print Engine rather than Deck.
QueryState QueryBState()
{
    QueryState s;
    s.QueryFlags[1] = true; // maintenance done
    s.QueryFlags[2] = true; // surveys done
    s.QueryFlags[3] = true; // deck only
    s.QueryFlags[6] = false;
    s.QueryFlags[7] = true; // query A's engine flag must not be read
    s.QueryFrom = DateSerial(1998, 6, 17);
    s.QueryTo = DateSerial(1998, 7, 17);
    s.ScopeItemCount = 4;
    s.MatchCount = 0;
    s.Rows = {{"                No items found", ""}};
    return s;
}

TEST(ResultPrintout, QueryAPageAsLaidOut)
{
    RecordingPrinter printer;
    std::vector<std::pair<int, int>> progress;
    const auto error = PrintQueryAResults(printer, QueryAState(), kProject, kNow,
                                          [&](int n, int total) { progress.emplace_back(n, total); });
    ASSERT_EQ(error, std::nullopt);

    // Each text is page, x, y, point size, a flag set for headings, text, and whether it ends the
    // line. Example: "MV TEST" at 20 points is 7 x 200 = 1400 wide, so x = (10800 - 1400) / 2 +
    // 360 = 5060; each y adds the previous line's size times 23, as 920 + 15 x 23 = 1265.
    const std::vector<T> expected = {
        {1, 4860, 0, 20, true, "Quellmark", true},
        {1, 5060, 460, 20, false, "MV TEST", true},
        {1, 4485, 920, 15, false, "Query Results (A)", true},
        {1, 4280, 1265, 8, false, "(Printed at 1432 hrs on 17 July 1998)", true},
        {1, 7200, 1449, 10, true, "Department(s)", true},
        {1, 7200, 1679, 10, false, "     Deck and Engine", true},
        {1, 720, 1449, 10, true, "Query for", true},
        {1, 720, 1679, 10, false, "     Maintenance due within 3 months", true},
        {1, 720, 1909, 10, false, "     Surveys due within 3 months", true},
        {1, 0, 2139, 10, false, "", true},
        {1, 720, 2369, 8, true, "Legend : ", false},
        {1, 1440, 2369, 8, false, "       Sd - Survey due", false},
        {1, 3200, 2369, 8, false, "       Md - Maintenance due", false},
        {1, 5360, 2369, 8, false, "", true},
        {1, 720, 2553, 10, false, "Total number of items searched : 12          Number of items found : 1", true},
        {1, 2810, 2813, 10, true, "Item name / description", false},
        {1, 8700, 2813, 10, true, "Status", true},
        {1, 0, 3043, 10, false, "", true},
        {1, 720, 3273, 10, false, Pad("ENGINE ROOM"), true},
        {1, 720, 3503, 10, false, "", true},
        {1, 720, 3733, 10, false, "    " + Pad("Pumps"), true},
        {1, 720, 3963, 10, false, "        " + Pad("PUMP"), false},
        {1, 7200, 3963, 10, false, " Md:27/07/1998", true},
        {1, 0, 4193, 10, false, "", true},
        {1, 0, 4423, 10, false, "", true},
        {1, 3660, 4653, 10, false, "X----------------------------------------X", false},
    };
    // In the legend each text starts where the previous one ends: "Legend : " at 8 points is 9 x
    // 80 = 720 wide, moving 720 to 1440, then the 22-character Sd entry moves it to 3200.
    EXPECT_EQ(Texts(printer), expected);

    // The frame round the column headings: top 30 above the heading row at 2813, bottom a line
    // below at 3043, closed at both margins and divided at the status column 7200.
    const std::vector<L> box = {
        {720, 2783, 10800, 2783, 2}, {720, 3043, 10800, 3043, 2},   {7200, 2783, 7200, 3043, 2},
        {720, 2783, 720, 3043, 2},   {10800, 2783, 10800, 3043, 2},
    };
    EXPECT_EQ(Lines(printer), box);

    EXPECT_TRUE(printer.ended());
    EXPECT_EQ(printer.events().back().kind, PrintEvent::Kind::EndDoc);
    EXPECT_EQ(printer.pageCount(), 1);
    // Progress is reported once per result row against the total row count of 4.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
}

TEST(ResultPrintout, QueryBPageAsLaidOut)
{
    RecordingPrinter printer;
    // Called without a progress callback, which is optional.
    ASSERT_EQ(PrintQueryBResults(printer, QueryBState(), kProject, kNow), std::nullopt);

    // An empty text at 1449 pushes the blocks down 230, and a query period block is added. Column
    // headings are centred in their columns: "Surveys / Maintenance done" is 2600 wide, so x =
    // 7200 + (3600 - 2600) / 2 = 7700.
    const std::vector<T> expected = {
        {1, 4860, 0, 20, true, "Quellmark", true},
        {1, 5060, 460, 20, false, "MV TEST", true},
        {1, 4485, 920, 15, false, "Query Results (B)", true},
        {1, 4280, 1265, 8, false, "(Printed at 1432 hrs on 17 July 1998)", true},
        {1, 0, 1449, 10, false, "", true},
        {1, 7200, 1679, 10, true, "Department(s)", true},
        {1, 7200, 1909, 10, false, "     Deck", true},
        {1, 720, 1679, 10, true, "Query for", true},
        {1, 720, 1909, 10, false, "     Maintenance done", true},
        {1, 720, 2139, 10, false, "     Survey done", true},
        {1, 0, 2369, 10, false, "", true},
        {1, 720, 2599, 10, true, "Query period", true},
        {1, 720, 2829, 10, false, "     From    17 Jun 1998    to    17 Jul 1998", true},
        {1, 0, 3059, 10, false, "", true},
        {1, 720, 3289, 8, true, "Legend : ", false},
        {1, 1440, 3289, 8, false, "       Ls - Last survey done", false},
        {1, 3680, 3289, 8, false, "       Lm - Last maintenance done", false},
        {1, 6320, 3289, 8, false, "", true},
        {1, 0, 3473, 10, false, "", true},
        {1, 720, 3703, 10, false, "Total number of items searched : 4          Number of items found : 0", true},
        {1, 2810, 3963, 10, true, "Item name / description", false},
        {1, 7700, 3963, 10, true, "Surveys / Maintenance done", true},
        {1, 0, 4193, 10, false, "", true},
        {1, 720, 4423, 10, false, "                No items found", true},
        {1, 0, 4653, 10, false, "", true},
        {1, 0, 4883, 10, false, "", true},
        {1, 3660, 5113, 10, false, "X----------------------------------------X", false},
    };
    EXPECT_EQ(Texts(printer), expected);
    ASSERT_EQ(Lines(printer).size(), 5u);
    // Only the first line is checked: the frame top, 30 above the heading row at 3963.
    EXPECT_EQ(Lines(printer).front(), (L{720, 3933, 10800, 3933, 2}));
    EXPECT_TRUE(printer.ended());
}

// The texts printed on the legend line after "Legend : ", up to the empty
// text that ends it.
std::vector<std::string> LegendEntries(const RecordingPrinter &p)
{
    std::vector<std::string> out;
    bool inLegend = false;
    for (const auto &t : p.texts()) {
        if (t.text == "Legend : ") {
            inLegend = true;
            continue;
        }
        // Stops before collecting the text that ends the legend line, so the closing empty text is
        // never listed.
        if (inLegend && t.endsLine)
            break;
        if (inLegend)
            out.push_back(t.text);
    }
    return out;
}

struct LegendCase {
    const char *name;
    std::vector<int> flags;
    std::vector<std::string> entries;
};

TEST(ResultPrintout, QueryALegendFollowsTheFlagsInItsOwnOrder)
{
    // pp is one text carrying both the Lm and the Pp entries.
    const std::string sd = "       Sd - Survey due", so = "       So - Survey overdue",
                      md = "       Md - Maintenance due", mo = "       Mo - Maintenance overdue",
                      pp = "       Lm - Last maintenance       Pp - Postponed period (in months)";
    // Flag 2 gives Sd, 4 So, 1 Md, 3 Mo and 5 the Lm/Pp text, and the printout keeps that order
    // whatever flags are set.
    const std::vector<LegendCase> cases = {
        {"all but postponed", {1, 2, 3, 4}, {sd, so, md, mo}},
        {"postponed only", {5}, {pp}},
        {"surveys and postponed", {2, 4, 5}, {sd, so, pp}},
        {"maintenance overdue only", {3}, {mo}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QueryState s = QueryAState();
        // Clears only the query-type flags 1 to 5; the department flags 6 and 7 keep QueryAState's
        // values.
        for (int n = 1; n <= 5; ++n)
            s.QueryFlags[n] = false;
        for (int n : c.flags)
            s.QueryFlags[n] = true;
        RecordingPrinter printer;
        ASSERT_EQ(PrintQueryAResults(printer, s, kProject, kNow), std::nullopt);
        EXPECT_EQ(LegendEntries(printer), c.entries);
    }
}

TEST(ResultPrintout, QueryBLegendFollowsTheFlags)
{
    // With one of the two flags set the legend has one entry; with both set it has Ls then Lm, as
    // the full page shows.
    for (auto [maintenance, surveys] : {std::pair{true, false}, std::pair{false, true}}) {
        QueryState s = QueryBState();
        s.QueryFlags[1] = maintenance;
        s.QueryFlags[2] = surveys;
        RecordingPrinter printer;
        ASSERT_EQ(PrintQueryBResults(printer, s, kProject, kNow), std::nullopt);
        EXPECT_EQ(LegendEntries(printer), (std::vector<std::string>{maintenance ? "       Lm - Last maintenance done"
                                                                                : "       Ls - Last survey done"}));
    }
}

TEST(ResultPrintout, QueryForLinesAndDepartments)
{
    struct Case {
        int period;
        const char *unit;
        bool deck, engine;
        std::string queryLine, deptLine;
    };
    // A period of 1 takes the singular; "d" reads as days and "yyyy" as years; with both
    // department flags the line says Deck and Engine.
    const std::vector<Case> cases = {
        {1, "m", true, true, "     Maintenance due within 1 month", "     Deck and Engine"},
        {12, "m", false, true, "     Maintenance due within 12 months", "     Engine"},
        {1, "d", true, false, "     Maintenance due within 1 day", "     Deck"},
        {2, "yyyy", true, true, "     Maintenance due within 2 years", "     Deck and Engine"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.queryLine);
        QueryState s = QueryAState();
        s.QueryPeriod = static_cast<std::uint8_t>(c.period);
        s.QueryPeriodUnit = c.unit;
        s.QueryFlags[6] = c.deck;
        s.QueryFlags[7] = c.engine;
        RecordingPrinter printer;
        ASSERT_EQ(PrintQueryAResults(printer, s, kProject, kNow), std::nullopt);
        EXPECT_TRUE(Printed(printer, c.queryLine));
        EXPECT_TRUE(Printed(printer, c.deptLine));
    }
    // Overdue and postponed queries print no period phrase.
    QueryState overdue = QueryAState();
    overdue.QueryFlags[1] = overdue.QueryFlags[2] = false;
    overdue.QueryFlags[3] = overdue.QueryFlags[4] = overdue.QueryFlags[5] = true;
    RecordingPrinter printer;
    ASSERT_EQ(PrintQueryAResults(printer, overdue, kProject, kNow), std::nullopt);
    for (const char *line : {"     Maintenance overdue", "     Surveys overdue", "     Postponed maintenance"})
        EXPECT_TRUE(Printed(printer, line)) << line;
}

TEST(ResultPrintout, LongListContinuesOnANewPageWithoutRepeatingTheHeading)
{
    QueryState s = QueryAState();
    s.Rows.clear();
    // 100 rows of 230 twips cannot fit below the heading on one page.
    for (int i = 1; i <= 100; ++i)
        s.Rows.push_back({"        " + Pad("ITEM " + std::to_string(i)), "Mo:01/07/1998"});
    RecordingPrinter printer;
    ASSERT_EQ(PrintQueryAResults(printer, s, kProject, kNow), std::nullopt);

    EXPECT_EQ(printer.pageCount(), 2);
    const auto texts = Texts(printer);
    int firstOnPage2 = -1;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto &t = texts[i];
        // No text may reach below the page: its top plus size times 23 stays within the page
        // height.
        EXPECT_LE(t.y + t.size * RecordingPrinter::kLineHeightPerPoint, printer.pageHeight()) << t;
        if (t.page == 2 && firstOnPage2 < 0)
            firstOnPage2 = static_cast<int>(i);
    }
    // Greater than zero because page 1 content comes first.
    ASSERT_GT(firstOnPage2, 0);
    // A row that does not fit goes whole to the top of the next page; its
    // status stays beside it.
    const T &desc = texts[static_cast<std::size_t>(firstOnPage2)];
    const T &status = texts[static_cast<std::size_t>(firstOnPage2) + 1];
    // Rows start at 3273, so row 48 sits at 3273 + 47 x 230 = 14083 and ends at 14313; row 49
    // would end at 14543, beyond 14400, so it opens page 2 at y 0.
    EXPECT_EQ(desc.y, 0);
    EXPECT_EQ(desc.x, 720);
    EXPECT_EQ(desc.text.substr(0, 15), "        ITEM 49");
    EXPECT_EQ(status, (T{2, 7200, 0, 10, false, " Mo:01/07/1998", true}));
    // Checks every text from the first one on page 2 onward, so no heading may be printed again.
    for (std::size_t i = static_cast<std::size_t>(firstOnPage2); i < texts.size(); ++i)
        EXPECT_NE(texts[i].text, "Quellmark");
    // The end marker comes after the last row, on the last page.
    EXPECT_EQ(texts.back().text, "X----------------------------------------X");
    EXPECT_EQ(texts.back().page, 2);
}

TEST(ResultPrintout, PrintingTwiceGivesTwoCompletePrintouts)
{
    RecordingPrinter printer;
    const QueryState s = QueryAState();
    std::vector<int> progress;
    auto track = [&](int n, int) { progress.push_back(n); };
    ASSERT_EQ(PrintQueryAResults(printer, s, kProject, kNow, track), std::nullopt);
    const auto first = Texts(printer);
    ASSERT_EQ(PrintQueryAResults(printer, s, kProject, kNow, track), std::nullopt);
    // Reusing one printer gives equal texts, and progress restarts at 1 for the second run.
    EXPECT_EQ(Texts(printer), first);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
}

TEST(ResultPrintout, NoPrinterEndsInThePrintErrorMessage)
{
    RecordingPrinter printer;
    // Makes starting the document fail with this message.
    printer.failBegin("No printer is installed.");
    int rows = 0;
    const auto error = PrintQueryAResults(printer, QueryAState(), kProject, kNow, [&](int, int) { ++rows; });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "No printer is installed.");
    // Nothing is sent and no progress is reported once the start fails.
    EXPECT_TRUE(printer.events().empty());
    EXPECT_EQ(rows, 0);
    // The message joins a fixed line and the printer's text with two carriage returns.
    EXPECT_EQ(PrintErrorMessage(*error), (Message{"An error occurred while printing\r\rNo printer is installed.",
                                                  "Print error", MessageIcon::Error}));
}

TEST(ResultPrintout, FailureMidDocumentStopsAndKeepsWhatWasSent)
{
    QueryState s = QueryBState();
    s.Rows.assign(100, ResultRow{"        " + Pad("ITEM"), "Lm : 01/07/1998"});
    RecordingPrinter printer;
    // Makes a new-page request fail, which the 100-row list needs partway through.
    printer.failNewPage(1, "The printer is out of paper.");
    int rows = 0;
    const auto error = PrintQueryBResults(printer, s, kProject, kNow, [&](int n, int) { rows = n; });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "The printer is out of paper.");
    // Some rows were reported before the failure, but not all 100.
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, 100);
    // No end of document follows the failure, and the first page's texts stay recorded.
    EXPECT_FALSE(printer.ended());
    EXPECT_EQ(printer.texts().front().text, "Quellmark");
    EXPECT_EQ(printer.pageCount(), 1);
}

TEST(ResultPrintout, PeriodPhrase)
{
    // The phrase starts with a space and is singular for 1, plural for 12 and 5.
    EXPECT_EQ(PeriodPhrase(1, "m"), " within 1 month");
    EXPECT_EQ(PeriodPhrase(12, "m"), " within 12 months");
    EXPECT_EQ(PeriodPhrase(1, "d"), " within 1 day");
    EXPECT_EQ(PeriodPhrase(5, "yyyy"), " within 5 years");
}

} // namespace
