// The fleet report's figures and the CSV export, on a small database with a
// fixed now.

#include "exchange/ItemExport.h"
#include "model/StatusRules.h"
#include "query/FleetSummary.h"
#include "query/QueryA.h"
#include "support/Builders.h"
#include "support/Csv.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace kbz;
using namespace kbz::test;

namespace {

const Date kNow = DateTimeSerial(1998, 7, 17, 14, 32, 0);

MaintenanceItem Surveyed(MaintenanceItem item, int interval, Date lastSurvey)
{
    item.Surveyable = kTrue;
    item.SurveyInterval = static_cast<std::uint8_t>(interval);
    item.LastSurvey = lastSurvey;
    item.SurveyCode = "SV1";
    return item;
}

MaintenanceItem Postponed(MaintenanceItem item, int months)
{
    item.StatusFlag = 4;
    item.PostponeMonths = static_cast<std::uint8_t>(months);
    return item;
}

// At 14:32 on 17 July 1998, 30 days ahead reaches 14:32 on 16 August.
//   Fuel pump     maintenance due 26 Jul                      md
//   Bilge pump    maintenance due 16 Jul                      mo
//   Old seal      postponed 1 month: due 30 Apr; survey due 31 Dec 1996  mo so pp
//   Windlass      maintenance due 16 Aug, inside the 30 days  md
//   Capstan       maintenance due 17 Aug, outside             -
//   Anchor winch  survey due 31 Jul                           sd
//   Stern seal    postponed 3 months: due 30 Sep              pp
//   Boat davit    maintenance due 31 Jul and survey due 4 Aug md sd (one item)
//   Spare hawser  not surveyable, with an old survey date     -
VesselDatabase Fixture()
{
    auto oldSeal =
        Surveyed(Postponed(MakeItem("Old seal", false, 3, DateSerial(1998, 1, 1)), 1), 12, DateSerial(1996, 1, 1));
    auto winch = Surveyed(MakeItem("Anchor winch", true, 12, DateSerial(1998, 2, 1)), 12, DateSerial(1997, 8, 1));
    auto davit = Surveyed(MakeItem("Boat davit", true, 6, DateSerial(1998, 2, 1)), 12, DateSerial(1997, 8, 5));
    auto hawser = MakeItem("Spare hawser", true, 24, DateSerial(1998, 1, 1));
    hawser.LastSurvey = DateSerial(1980, 1, 1);
    hawser.SurveyInterval = 1;
    return MakeDb(
        "MV Fleet Test",
        {MakeMain("Engine room",
                  {MakeSub("Pumps", {MakeItem("Fuel pump", false, 6, DateSerial(1998, 1, 27)),
                                     MakeItem("Bilge pump", false, 1, DateSerial(1998, 6, 17)), oldSeal}),
                   MakeSub("Empty")}),
         MakeMain("Deck", {MakeSub("Mooring", {MakeItem("Windlass", true, 1, DateSerial(1998, 7, 17)),
                                               MakeItem("Capstan", true, 1, DateSerial(1998, 7, 18)), winch,
                                               Postponed(MakeItem("Stern seal", true, 6, DateSerial(1998, 1, 1)), 3)}),
                           MakeSub("Boats", {davit, hawser})})});
}

// --- fleet figures -------------------------------------------------------------

TEST(FleetSummary, CountsEachQueryASearchOnItsOwn)
{
    const VesselSummary s = SummarizeVessel(Fixture(), kNow);
    EXPECT_EQ(s.Items, 9);
    EXPECT_EQ(s.MaintenanceOverdue, 2); // Bilge pump, Old seal
    EXPECT_EQ(s.SurveyOverdue, 1);      // Old seal
    EXPECT_EQ(s.DueSoon, 4);            // Fuel pump, Windlass, Anchor winch, Boat davit
    EXPECT_EQ(s.Postponed, 2);          // Old seal, Stern seal
}

// Each figure is what query A itself finds over the whole database.
TEST(FleetSummary, EqualsQueryAsMatchCounts)
{
    const auto db = Fixture();
    const VesselSummary s = SummarizeVessel(db, kNow);
    const auto matches = [&](bool md, bool sd, bool mo, bool so, bool pp) {
        QueryAParams p;
        p.MaintenanceDue = md;
        p.SurveyDue = sd;
        p.MaintenanceOverdue = mo;
        p.SurveyOverdue = so;
        p.MaintenancePostponed = pp;
        p.Period = kFleetDueDays;
        p.Unit = PeriodUnit::Days;
        QueryState state;
        RunQueryA(db, p, kNow, state);
        return int{state.MatchCount};
    };
    EXPECT_EQ(s.MaintenanceOverdue, matches(false, false, true, false, false));
    EXPECT_EQ(s.SurveyOverdue, matches(false, false, false, true, false));
    EXPECT_EQ(s.DueSoon, matches(true, true, false, false, false));
    EXPECT_EQ(s.Postponed, matches(false, false, false, false, true));
}

TEST(FleetSummary, TheItemsAreCountedNotTheStoredTotal)
{
    auto db = Fixture();
    db.TotalItems = 2;
    EXPECT_EQ(SummarizeVessel(db, kNow).Items, 9);

    const VesselSummary empty =
        SummarizeVessel(MakeDb("Empty", {MakeMain("Main group", {MakeSub("Sub group")})}), kNow);
    EXPECT_EQ(empty, VesselSummary{});
}

// --- export rows -------------------------------------------------------------

TEST(ItemExport, RowsHoldTheGroupsDatesAndTheBrowseStatus)
{
    const auto rows = ExportRows(Fixture(), kNow);
    ASSERT_EQ(rows.size(), 9u);

    const ExportRow oldSeal = {"Engine room", "Pumps",      "E-A01-003",  "Old seal",
                               "Engine",      "3",          "12",         "1998-01-01",
                               "1996-01-01",  "1998-03-31", "1996-12-31", "Survey overdue and maintenance postponed"};
    EXPECT_EQ(rows[2], oldSeal);
    // Not surveyable: the survey columns are empty however old the date.
    const ExportRow hawser = {"Deck", "Boats",      "D-B02-002", "Spare hawser", "Deck", "24",
                              "",     "1998-01-01", "",          "1999-12-31",   "",     "OK"};
    EXPECT_EQ(rows[8], hawser);

    const struct {
        std::size_t row;
        const char *description;
        const char *maintenanceDue;
        const char *status;
    } cases[] = {
        {0, "Fuel pump", "1998-07-26", "OK"},
        {1, "Bilge pump", "1998-07-16", "Maintenance overdue"},
        {3, "Windlass", "1998-08-16", "OK"},
        {5, "Anchor winch", "1999-01-31", "OK"},
        // The browse screen's due date: the postponement does not move it.
        {6, "Stern seal", "1998-06-30", "Maintenance postponed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(rows[c.row][3], c.description);
        EXPECT_EQ(rows[c.row][9], c.maintenanceDue);
        EXPECT_EQ(rows[c.row][11], c.status);
    }
}

TEST(ItemExport, EveryBrowseStatusTextCanAppear)
{
    auto both = Surveyed(MakeItem("Both", false, 1, DateSerial(1998, 1, 1)), 1, DateSerial(1998, 1, 1));
    auto survey = Surveyed(MakeItem("Survey", false, 60, DateSerial(1998, 1, 1)), 1, DateSerial(1998, 1, 1));
    const auto db = MakeDb("V", {MakeMain("M", {MakeSub("S", {both, survey})})});
    const auto rows = ExportRows(db, kNow);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][11], StatusText(StatusBothOverdue));
    EXPECT_EQ(rows[0][11], "Survey & maintanence overdue");
    EXPECT_EQ(rows[1][11], "Survey overdue");
}

TEST(ItemExport, ShowingTheStatusStoresNothing)
{
    auto db = Fixture();
    const auto before = db;
    (void)ExportCsv(db, kNow);
    EXPECT_EQ(db, before);
}

// --- CSV -----------------------------------------------------------------------

// Raw fields: every byte as it is, quoted only where RFC 4180 needs it.
TEST(Csv, FieldsAreQuotedOnlyWhenTheyMustBe)
{
    const struct {
        const char *text;
        const char *written;
    } cases[] = {
        {"", ""},
        {"Fuel pump", "Fuel pump"},
        {" padded ", " padded "},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"line\r\nbreak", "\"line\r\nbreak\""},
        {"cr\ronly", "\"cr\ronly\""},
        {"lf\nonly", "\"lf\nonly\""},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CsvField(c.text, CsvMode::Raw), c.written);
        std::string record;
        const std::string field = c.text;
        AppendCsvRecord(record, &field, 1, CsvMode::Raw);
        const auto back = ParseCsv(record);
        ASSERT_TRUE(back.has_value());
        ASSERT_EQ(back->size(), 1u);
        EXPECT_EQ((*back)[0], std::vector<std::string>{c.text});
    }
}

// Safe fields (the default): what a spreadsheet would run as a formula is
// made text with a leading apostrophe, control characters other than the
// line breaks are left out; everything else is as in raw mode.
TEST(Csv, SafeFieldsRunNothingInASpreadsheet)
{
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        {"", ""},
        {"Fuel pump", "Fuel pump"},
        {"=1+2", "'=1+2"},
        {"+44 20 7946 0000", "'+44 20 7946 0000"},
        {"-5", "'-5"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"=a,b", "\"'=a,b\""},
        {"\t=cmd", "'=cmd"},
        {"\r=cmd", "'=cmd"},
        {"\r\n=cmd", "\"'\r\n=cmd\""},
        {std::string("\0=cmd", 5), "'=cmd"},
        {"a=b", "a=b"},
        {" =b", " =b"},
        {"x-1", "x-1"},
        {"tab\tinside", "tabinside"},
        {"bell\x07, nul", "\"bell, nul\""},
        {"esc\x1B[31m", "esc[31m"},
        {"del\x7F", "del"},
        {"c1 \xC2\x81\xC2\x9F end", "c1  end"},
        {"nbsp\xC2\xA0\xE2\x82\xAC", "nbsp\xC2\xA0\xE2\x82\xAC"},
        {"cr\ronly", "cronly"},
        {"lf\nonly", "\"lf\nonly\""},
        {"line\r\nbreak", "\"line\r\nbreak\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CsvField(c.text), c.written);
        EXPECT_EQ(CsvField(c.text, CsvMode::Safe), c.written);
        // Whatever it held, the record still reads back as one field.
        std::string record;
        AppendCsvRecord(record, &c.text, 1);
        const auto back = ParseCsv(record);
        ASSERT_TRUE(back.has_value()) << record;
        ASSERT_EQ(back->size(), 1u);
        ASSERT_EQ((*back)[0].size(), 1u);
        const std::string &read = (*back)[0][0];
        EXPECT_TRUE(read.empty() || std::string_view("=+-@\t\r").find(read.front()) == std::string_view::npos) << read;
    }
    // The item export and the history write through the same guard.
    const auto db = MakeDb("V", {MakeMain("=MAIN", {MakeSub("@SUB", {MakeItem("-Pump\x07")})})});
    const auto rows = ParseCsv(ExportCsv(db, kNow));
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[1][0], "'=MAIN");
    EXPECT_EQ((*rows)[1][1], "'@SUB");
    EXPECT_EQ((*rows)[1][3], "'-Pump");
    const auto raw = ParseCsv(ExportCsv(db, kNow, CsvMode::Raw));
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ((*raw)[1][0], "=MAIN");
    EXPECT_EQ((*raw)[1][3], "-Pump\x07");
}

// Texts with every character that needs care, stored as Windows-1252 bytes
// (0xE9 is "é", 0x80 is "€"), come back from the CSV as UTF-8.
TEST(Csv, TheExportReadsBackFieldForField)
{
    const struct {
        std::string stored;
        std::string utf8;
    } texts[] = {
        {"Pump, fuel", "Pump, fuel"},
        {"12\" valve", "12\" valve"},
        {"two\r\nlines", "two\r\nlines"},
        {"bare\nfeed", "bare\nfeed"},
        {"Caf\xE9 \x80 5", "Caf\xC3\xA9 \xE2\x82\xAC 5"},
        {"  \"quoted\", at the ends  ", "\"quoted\", at the ends"},
    };
    std::vector<MaintenanceItem> items;
    for (const auto &t : texts)
        items.push_back(MakeItem(t.stored));
    const auto db = MakeDb("V", {MakeMain("Main \xE9, \"A\"", {MakeSub("Sub\r\n\x80", std::move(items))})});

    const std::string csv = ExportCsv(db, kNow);
    const auto records = ParseCsv(csv);
    ASSERT_TRUE(records.has_value()) << csv;
    ASSERT_EQ(records->size(), std::size(texts) + 1);

    std::vector<std::string> header(kExportColumns.begin(), kExportColumns.end());
    EXPECT_EQ((*records)[0], header);
    const auto rows = ExportRows(db, kNow);
    for (std::size_t n = 0; n < std::size(texts); ++n) {
        SCOPED_TRACE(n);
        const auto &fields = (*records)[n + 1];
        ASSERT_EQ(fields.size(), kExportColumnCount);
        EXPECT_EQ(fields[0], "Main \xC3\xA9, \"A\"");
        EXPECT_EQ(fields[1], "Sub\r\n\xE2\x82\xAC");
        EXPECT_EQ(fields[3], texts[n].utf8);
        EXPECT_EQ(fields, std::vector<std::string>(rows[n].begin(), rows[n].end()));
    }
}

} // namespace
