// The history list of the browse screen: which of the run's entries belong to
// an item, under which code the journal is asked, the order and texts of the
// rows, and the printed list with its pages.

#include "browse/HistoryList.h"
#include "browse/HistoryPrintout.h"
#include "model/Cp1252.h"
#include "support/HistoryBuilders.h"
#include "support/PrintoutTestSupport.h"
#include "support/RecordingPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace kbz;

namespace {

const Date kNow = DateTimeSerial(2024, 5, 2, 9, 30, 15);

using test::CodeChange;
using test::Entry;
// The run's entries are told apart by their remark.
using test::Remarks;

HistoryEntry Tagged(HistoryEntry e, std::string tag)
{
    e.remark = std::move(tag);
    return e;
}

struct MatchCase {
    const char *name;
    std::vector<HistoryEntry> run;
    std::vector<std::string> codes;
    std::vector<std::string> entries;      // remarks of the entries that belong, in the run's order
    std::vector<std::string> journalCodes; // the codes the journal is asked under
};

TEST(HistoryList, RunEntriesAreMatchedAcrossTheRunsOwnCodeChanges)
{
    const auto m = [](const char *code, const char *tag) {
        return Entry(code, HistoryAction::MaintenanceDone, tag, DateSerial(2024, 5, 1));
    };
    const std::vector<MatchCase> cases = {
        {"one item among others", {m("A1", "a"), m("B1", "b"), m("A1", "c")}, {"A1"}, {"a", "c"}, {"A1"}},
        {"an item regenerated in the run",
         {m("A1", "before"), Tagged(CodeChange("A1", "A2", 1), "change"), m("A2", "after"), m("A1", "other")},
         {"A2"},
         {"before", "change", "after"},
         {"A1"}},
        // In one regeneration A2 went to A3 and A1 took A2: the item at A3
        // is not followed on to A1, in either order of the changes.
        {"a code given up and taken at once",
         {m("A2", "old A2"), m("A1", "old A1"), Tagged(CodeChange("A2", "A3", 1), "2->3"),
          Tagged(CodeChange("A1", "A2", 1), "1->2")},
         {"A3"},
         {"old A2", "2->3"},
         {"A2"}},
        {"the same, the changes the other way round",
         {m("A2", "old A2"), m("A1", "old A1"), Tagged(CodeChange("A1", "A2", 1), "1->2"),
          Tagged(CodeChange("A2", "A3", 1), "2->3")},
         {"A3"},
         {"old A2", "2->3"},
         {"A2"}},
        {"two regenerations followed back",
         {m("A1", "first"), Tagged(CodeChange("A1", "A2", 1), "1->2"), Tagged(CodeChange("A2", "A3", 2), "2->3")},
         {"A3"},
         {"first", "1->2", "2->3"},
         {"A1"}},
        // A code freed by a removal and given to a new item: what went before
        // was the removed item's, and the journal is not asked.
        {"an item added in the run",
         {m("A1", "removed item's"), Tagged(Entry("A1", HistoryAction::ItemRemoved), "removed"),
          Tagged(Entry("A1", HistoryAction::ItemAdded), "added"), m("A1", "new item's")},
         {"A1"},
         {"added", "new item's"},
         {}},
        {"a group of two", {m("A1", "a"), m("C1", "c"), m("B1", "b")}, {"A1", "B1"}, {"a", "b"}, {"A1", "B1"}},
    };
    for (const auto &c : cases) {
        const RunHistoryMatch match = MatchRunHistory(c.run, c.codes);
        EXPECT_EQ(Remarks(match.entries), c.entries) << c.name;
        EXPECT_EQ(match.journalCodes, c.journalCodes) << c.name;
    }
}

TEST(HistoryList, RowsAreNewestFirstWithTheRunsEntriesMarked)
{
    HistoryEntry done =
        Entry("A1", HistoryAction::MaintenanceDone, "Joint caf\xC3\xA9, 12 \xE2\x82\xAC", DateSerial(2024, 3, 10));
    done.previousDue = DateSerial(2024, 3, 1);
    done.newDue = DateSerial(2024, 9, 1);
    done.intervalMonths = 6;
    done.doneBy = "J. Smith";
    done.systemUser = "chief";
    done.enteredAt = DateTimeSerial(2024, 3, 11, 8, 5, 0);
    HistoryEntry postponed = Entry("A1", HistoryAction::Postponed, "", DateSerial(2024, 4, 2));
    postponed.postponeMonths = 3;
    postponed.intervalMonths = 6;
    postponed.systemUser = "chief";
    // No date done: it counts for the day it was entered.
    HistoryEntry renamed = Entry("A1", HistoryAction::ItemRenamed);
    renamed.enteredAt = DateTimeSerial(2024, 4, 2, 16, 0, 0);
    HistoryEntry changed = CodeChange("A0", "A1", 1);
    changed.enteredAt = DateTimeSerial(2024, 1, 5, 10, 0, 0);
    HistoryEntry today = Entry("A1", HistoryAction::SurveyDone, "", DateSerial(2024, 4, 2));

    // The journal's entries in the order they were entered, then the run's.
    const auto rows = HistoryListRows({changed, done, postponed, renamed}, {today});
    ASSERT_EQ(rows.size(), 5u);
    std::vector<std::string> actions;
    for (const auto &r : rows)
        actions.push_back(HistoryListText(r, 1));
    EXPECT_EQ(actions, (std::vector<std::string>{"Survey done", "Renamed", "Postponed", "Maintenance done",
                                                 "Code changed from A0"}));
    EXPECT_TRUE(rows[0].unsaved);
    EXPECT_EQ(HistoryListText(rows[0], 11), kNotYetSaved);
    EXPECT_TRUE(std::none_of(rows.begin() + 1, rows.end(), [](const auto &r) { return r.unsaved; }));
    EXPECT_EQ(HistoryListText(rows[1], 0), "02 Apr 2024");
    EXPECT_EQ(HistoryListText(rows[2], 6), "3"); // a postponement shows its months, not the interval
    // No name typed: the computer's user stands alone in its own column.
    EXPECT_EQ(HistoryListText(rows[2], 8), "");
    EXPECT_EQ(HistoryListText(rows[2], 9), "chief");

    std::vector<std::string> d;
    for (std::size_t c = 0; c < kHistoryListColumnCount; ++c)
        d.push_back(HistoryListText(rows[3], c));
    const std::vector<std::string> expected = {"10 Mar 2024",
                                               "Maintenance done",
                                               "A1",
                                               "Item A1",
                                               "01 Mar 2024",
                                               "01 Sep 2024",
                                               "6",
                                               "Joint caf\xC3\xA9, 12 \xE2\x82\xAC",
                                               "J. Smith",
                                               "chief",
                                               "11 Mar 2024 08:05",
                                               ""};
    EXPECT_EQ(d, expected);
}

TEST(HistoryList, SummaryCountsTheRunsEntries)
{
    HistorySummary saved;
    saved.count = 2;
    saved.lastDate = DateSerial(2024, 3, 10);
    const auto later = WithRunEntries(saved, {Entry("A1", HistoryAction::MaintenanceDone, "", DateSerial(2024, 4, 1)),
                                              Entry("A1", HistoryAction::RemarkChanged)});
    EXPECT_EQ(later.count, 4);
    EXPECT_EQ(later.lastDate, WholeDay(kNow));
    // A back-dated job leaves the last date as it was.
    const auto earlier =
        WithRunEntries(saved, {Entry("A1", HistoryAction::MaintenanceDone, "", DateSerial(2023, 1, 1))});
    EXPECT_EQ(earlier.count, 3);
    EXPECT_EQ(earlier.lastDate, DateSerial(2024, 3, 10));
}

std::vector<HistoryListRow> ManyRows(int count)
{
    std::vector<HistoryEntry> saved;
    for (int n = 0; n < count; ++n) {
        HistoryEntry e = Entry("E01" + std::to_string(100 + n), HistoryAction::MaintenanceDone,
                               "Remark " + std::to_string(n), DateSerial(2020, 1, 1) + n);
        e.description = "Pump " + std::to_string(n);
        saved.push_back(e);
    }
    return HistoryListRows(saved, {});
}

// Every entry keeps its two lines on one page, under the column heading that
// each page repeats, and each page says its number at its top right.
TEST(HistoryPrintout, EntriesBreakAcrossPagesWhole)
{
    RecordingPrinter printer;
    const auto rows = ManyRows(70);
    ASSERT_FALSE(PrintHistory(printer, rows, "MV HISTORY   ", "Sub-group PUMPS", kNow));
    ASSERT_TRUE(printer.ended());
    ASSERT_GE(printer.pageCount(), 3);

    std::map<int, int> headings; // page -> column headings drawn
    std::map<std::string, int> pageOf;
    for (const auto &t : printer.texts()) {
        EXPECT_LE(t.y + t.size * RecordingPrinter::kLineHeightPerPoint, RecordingPrinter::kDefaultHeight + 0.5)
            << t.text << " runs off page " << t.page;
        if (t.text == "Previous due") {
            ++headings[t.page];
            EXPECT_GE(t.y, 8 * RecordingPrinter::kLineHeightPerPoint) << "under the page number, page " << t.page;
        }
        pageOf.emplace(t.text, t.page);
        if (t.text.rfind("Page ", 0) == 0) {
            EXPECT_EQ(t.text, "Page " + std::to_string(t.page));
            EXPECT_EQ(t.y, 0);
            EXPECT_DOUBLE_EQ(t.x + static_cast<double>(t.text.size()) * t.size * RecordingPrinter::kCharWidthPerPoint,
                             RecordingPrinter::kDefaultWidth);
        }
    }
    for (int page = 1; page <= printer.pageCount(); ++page) {
        EXPECT_EQ(headings[page], 1) << "page " << page;
        EXPECT_TRUE(pageOf.count("Page " + std::to_string(page))) << page;
    }
    // Newest first, and an entry's description on its date's page.
    const auto newest = pageOf.find("Pump 69");
    const auto oldest = pageOf.find("Pump 0");
    ASSERT_NE(newest, pageOf.end());
    ASSERT_NE(oldest, pageOf.end());
    EXPECT_EQ(newest->second, 1);
    EXPECT_EQ(oldest->second, printer.pageCount());
    for (const auto &r : rows)
        EXPECT_EQ(pageOf[HistoryListText(r, 0)], pageOf[HistoryListText(r, 3)]) << r.entry.description;
    const auto texts = printer.texts();
    EXPECT_EQ(texts.back().text, kHistoryEndMarker);
}

TEST(HistoryPrintout, HeadingAndTextsInTheFilesLetters)
{
    RecordingPrinter printer;
    HistoryEntry e = Entry("A01001", HistoryAction::MaintenanceDone, "Filtre chang\xC3\xA9, 40 \xE2\x82\xAC",
                           DateSerial(2024, 4, 30));
    e.description = "Pompe \xC3\xA0 eau";
    const auto rows = HistoryListRows({}, {e});
    ASSERT_FALSE(PrintHistory(printer, rows, "MV HISTORY", "Pompe \xE0 eau (M-Code A01001)", kNow));
    using test::Printed;
    for (const char *text : {"Quellmark", "MV HISTORY", "Maintenance History", "Pompe \xE0 eau (M-Code A01001)",
                             "(Printed at 0930 hrs on 02 May 2024)", "Number of entries : 1",
                             "* not yet saved: joins the history with the save at exit", "Pompe \xE0 eau",
                             "Filtre chang\xE9, 40 \x80", "30 Apr 2024*", "Maintenance done", "Page 1"})
        EXPECT_TRUE(Printed(printer, text)) << text;
    EXPECT_EQ(printer.pageCount(), 1);
}

// The name typed and the computer's user stand side by side, each under its
// own heading, as the screen lists them.
TEST(HistoryPrintout, DoneByAndSystemUserInTheirOwnColumns)
{
    RecordingPrinter printer;
    HistoryEntry e = Entry("A01001", HistoryAction::MaintenanceDone, "", DateSerial(2024, 4, 30));
    e.doneBy = "J. Smith";
    e.systemUser = "chief";
    ASSERT_FALSE(PrintHistory(printer, HistoryListRows({e}, {}), "MV HISTORY", "Whole vessel", kNow));
    auto find = [&](const std::string &text) {
        for (const auto &t : printer.texts())
            if (t.text == text)
                return t;
        ADD_FAILURE() << "not printed: " << text;
        return PrintEvent{};
    };
    const PrintEvent doneBy = find("Done by");
    const PrintEvent user = find("System user");
    const PrintEvent name = find("J. Smith");
    const PrintEvent account = find("chief");
    EXPECT_EQ(doneBy.y, user.y);
    EXPECT_LT(doneBy.x, user.x);
    EXPECT_EQ(name.x, doneBy.x);
    EXPECT_EQ(account.x, user.x);
    EXPECT_EQ(name.y, account.y);
    EXPECT_FALSE(test::Printed(printer, "J. Smith / chief"));
}

TEST(HistoryPrintout, APrinterFailureStopsThePrintout)
{
    RecordingPrinter printer;
    printer.failNewPage(1, "Out of paper");
    const auto error = PrintHistory(printer, ManyRows(70), "MV HISTORY", "Whole vessel", kNow);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "Out of paper");
    for (const auto &t : printer.texts())
        EXPECT_EQ(t.page, 1) << t.text;
}

} // namespace

// What was taken back: the correction names the day of what it corrects, the
// corrected and the withdrawn entries say so on the screen and on paper.
TEST(HistoryList, EntriesTakenBackAreMarkedOnTheScreenAndInThePrintout)
{
    HistoryEntry original = Entry("A01001", HistoryAction::MaintenanceDone, "done", DateSerial(2024, 3, 10));
    original.id = 7;
    HistoryEntry savedFix = Entry("A01001", HistoryAction::SurveyDone, "survey", DateSerial(2024, 3, 12));
    savedFix.id = 8;
    savedFix.correctedBy = 9; // as the journal reads it
    HistoryEntry fixOfFix = Entry("A01001", HistoryAction::Correction, "wrong survey");
    fixOfFix.id = 9;
    fixOfFix.corrects = 8;
    HistoryEntry pending = Entry("A01001", HistoryAction::Correction, "wrong pump");
    pending.corrects = 7;
    HistoryEntry withdrawn = Entry("A01001", HistoryAction::Postponed, "later", DateSerial(2024, 5, 1));
    withdrawn.withdrawn = true;
    const auto rows = HistoryListRows({original, savedFix, fixOfFix}, {pending, withdrawn}, {4, 6});

    std::map<std::string, std::pair<std::string, std::string>> shown; // remark: action, note
    for (const auto &row : rows)
        shown[row.entry.remark] = {HistoryListText(row, 1), HistoryListText(row, 11)};
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"done", {"Maintenance done", "corrected, not yet saved"}},
        {"survey", {"Survey done", "corrected"}},
        {"wrong survey", {"Correction of 12 Mar 2024", ""}},
        {"wrong pump", {"Correction of 10 Mar 2024", "not yet saved"}},
        {"later", {"Postponed", "withdrawn, not yet saved"}},
    };
    EXPECT_EQ(shown, expected);
    const auto later = std::find_if(rows.begin(), rows.end(), [](const auto &r) { return r.entry.withdrawn; });
    ASSERT_NE(later, rows.end());
    EXPECT_EQ(later->runIndex, 6u);

    RecordingPrinter printer;
    ASSERT_FALSE(PrintHistory(printer, rows, "MV HISTORY", "Sub-group PUMPS", kNow));
    const auto texts = printer.texts();
    const auto count = [&](const std::string &text) {
        return std::count_if(texts.begin(), texts.end(), [&](const auto &t) { return t.text == text; });
    };
    EXPECT_EQ(count("withdrawn"), 1);
    EXPECT_EQ(count("corrected"), 2);
    EXPECT_EQ(count("Correction of 10 Mar 2024"), 1);
}
