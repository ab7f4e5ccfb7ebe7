// The table writers: one description of the columns, written as CSV, JSON
// and text. The tables kbz-cli writes are held byte for byte by
// tests/cli/test_cli_table_formats.cpp; these hold each kind of column and
// each writer's rules on a small table.

#include "exchange/HistoryExport.h"
#include "exchange/HoursReport.h"
#include "exchange/ItemExport.h"
#include "exchange/Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace kbz {
namespace {

constexpr std::array<Column, 5> kKinds = {{
    {"Name", "name", ColumnKind::Text},
    {"Code", "code", ColumnKind::OptionalText},
    {"Day", "day", ColumnKind::IsoDate},
    {"Hours", "hours", ColumnKind::Number},
    {"Stale", "stale", ColumnKind::Flag},
}};
using Row = std::array<std::string, 5>;

TEST(ExchangeTable, EachKindOfColumnInEachFormat)
{
    const std::vector<Row> rows = {
        {"Pump, \"aft\"", "A1", "2024-03-15", "12.5", "yes"},
        {"", "", "", "", "no"},
        {"=1+1\ttab", "-x", "", "-3", ""},
    };
    // The formula guard takes text, whatever its column: a figure in a
    // number's column is written as the number it is (a negative one
    // included), so that a spreadsheet can sum and sort it; anything else
    // there is guarded as text.
    EXPECT_EQ(TableCsv(kKinds, rows, CsvMode::Safe), "Name,Code,Day,Hours,Stale\r\n"
                                                     "\"Pump, \"\"aft\"\"\",A1,2024-03-15,12.5,yes\r\n"
                                                     ",,,,no\r\n"
                                                     "'=1+1tab,'-x,,-3,\r\n");
    const std::vector<Row> notNumbers = {{"-3", "-3", "", "-1+2", ""}, {"", "", "", "-", ""}, {"", "", "", "1.", ""}};
    EXPECT_EQ(TableCsv(kKinds, notNumbers, CsvMode::Safe), "Name,Code,Day,Hours,Stale\r\n"
                                                           "'-3,'-3,,'-1+2,\r\n"
                                                           ",,,'-,\r\n"
                                                           ",,,1.,\r\n");
    EXPECT_EQ(TableCsv(kKinds, rows, CsvMode::Raw), "Name,Code,Day,Hours,Stale\r\n"
                                                    "\"Pump, \"\"aft\"\"\",A1,2024-03-15,12.5,yes\r\n"
                                                    ",,,,no\r\n"
                                                    "=1+1\ttab,-x,,-3,\r\n");
    EXPECT_EQ(TableJson("list", kKinds, rows), "{\n"
                                               "  \"list\": [\n"
                                               "    {\n"
                                               "      \"name\": \"Pump, \\\"aft\\\"\",\n"
                                               "      \"code\": \"A1\",\n"
                                               "      \"day\": \"2024-03-15\",\n"
                                               "      \"hours\": 12.5,\n"
                                               "      \"stale\": true\n"
                                               "    },\n"
                                               "    {\n"
                                               "      \"name\": \"\",\n"
                                               "      \"code\": null,\n"
                                               "      \"day\": null,\n"
                                               "      \"hours\": null,\n"
                                               "      \"stale\": false\n"
                                               "    },\n"
                                               "    {\n"
                                               "      \"name\": \"=1+1\\ttab\",\n"
                                               "      \"code\": \"-x\",\n"
                                               "      \"day\": null,\n"
                                               "      \"hours\": -3,\n"
                                               "      \"stale\": false\n"
                                               "    }\n"
                                               "  ]\n"
                                               "}\n");
    EXPECT_EQ(TableText(kKinds, rows), "Name\tCode\tDay\tHours\tStale\n"
                                       "Pump, \"aft\"\tA1\t2024-03-15\t12.5\tyes\n"
                                       "\t\t\t\tno\n"
                                       "=1+1?tab\t-x\t\t-3\t\n");
}

TEST(ExchangeTable, NoRowsIsTheHeaderOrAnEmptyList)
{
    const std::vector<Row> none;
    EXPECT_EQ(TableCsv(kKinds, none, CsvMode::Safe), "Name,Code,Day,Hours,Stale\r\n");
    EXPECT_EQ(TableJson("list", kKinds, none), "{\n  \"list\": []\n}\n");
    EXPECT_EQ(TableText(kKinds, none), "Name\tCode\tDay\tHours\tStale\n");
}

// A row longer than the columns given: the first fields only, as the
// history writes its hour columns only when an entry has hours.
TEST(ExchangeTable, OnlyTheDescribedColumnsOfARowAreWritten)
{
    const std::vector<Row> rows = {{"a", "b", "c", "1", "yes"}};
    const TableColumns two = TableColumns(kKinds).first(2);
    EXPECT_EQ(TableCsv(two, rows, CsvMode::Safe), "Name,Code\r\na,b\r\n");
    EXPECT_EQ(TableJson("l", two, rows),
              "{\n  \"l\": [\n    {\n      \"name\": \"a\",\n      \"code\": \"b\"\n    }\n  ]\n}\n");
    EXPECT_EQ(TableText(two, rows), "Name\tCode\na\tb\n");
}

TEST(ExchangeTable, ControlCharactersArePrintedAsQuestionMarks)
{
    const struct {
        std::string text;
        std::string printed;
    } cases[] = {
        {"plain caf\xC3\xA9", "plain caf\xC3\xA9"},
        {"tab\tline\nreturn\r", "tab?line?return?"},
        {"bell\x07"
         "del\x7F",
         "bell?del?"},
        {"c1 \xC2\x85 nbsp \xC2\xA0", "c1 ? nbsp \xC2\xA0"},
        {"cut \xC2", "cut \xC2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Printable(c.text), c.printed) << c.text;
}

// Every table kbz-cli writes as JSON has a key for each column, each key
// once; the ones written only as CSV have none.
TEST(ExchangeTable, TheTablesKeysAreThereAndTheirOwn)
{
    const struct {
        const char *name;
        TableColumns columns;
        bool json;
    } tables[] = {
        {"history", kHistoryTable, true},
        {"counters", kCounterTable, true},
        {"hour items", kHourItemTable, true},
        {"export", kExportTable, false},
    };
    for (const auto &t : tables) {
        SCOPED_TRACE(t.name);
        std::vector<std::string> keys;
        for (const Column &c : t.columns) {
            ASSERT_NE(c.header, nullptr);
            EXPECT_EQ(c.key != nullptr, t.json) << c.header;
            if (c.key) {
                EXPECT_EQ(std::count(keys.begin(), keys.end(), c.key), 0) << c.key;
                keys.emplace_back(c.key);
            }
        }
    }
    // The history's own columns, without the hours, by their old names.
    ASSERT_EQ(kHistoryColumns.size(), kHistoryColumnCount);
    EXPECT_EQ(std::string(kHistoryColumns.back()), "Corrected by entry");
    EXPECT_EQ(std::string(kHistoryJsonKeys.back()), "corrected_by");
    EXPECT_EQ(std::string(kHistoryTable[kHistoryColumnCount].header), "Hours");
}

} // namespace
} // namespace kbz
