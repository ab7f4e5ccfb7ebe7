// The check of each item record's values: what the program writes passes,
// each kind of damage is named by its record and field, and a stretch of
// random bytes in the middle of a file is caught.

#include "edit/WorkingCopy.h"
#include "model/DemoVessel.h"
#include "store/DatabaseFile.h"
#include "store/RecordCheck.h"
#include "support/Builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace kbz;
using namespace kbz::test;

namespace {

constexpr std::size_t R = kRecordLength;

std::size_t At(std::size_t record)
{
    return (record - 1) * R;
}

// Records 1 to 4, then main group 1 (5, 6), its sub-group 1 (7, 8) with
// items in 9 and 10; sub-group 2 (11, 12) with one item in 13.
VesselDatabase ThreeItemDb()
{
    auto surveyed = MakeItem("Sounding pipe", true, 12, DateSerial(1999, 3, 1));
    surveyed.Surveyable = kTrue;
    surveyed.SurveyInterval = 24;
    surveyed.LastSurvey = DateSerial(1998, 6, 30);
    surveyed.StatusFlag = 6;
    surveyed.PostponeMonths = 3;
    return MakeDb("MV CHECK", {MakeMain("ENGINE", {MakeSub("PUMPS", {MakeItem("Fuel pump"), surveyed}),
                                                   MakeSub("VALVES", {MakeItem("Sea valve")})})});
}

std::vector<RecordFault> FaultsOf(const std::string &bytes)
{
    auto db = ParseDatabase(bytes);
    EXPECT_TRUE(db.ok()) << db.error().detail;
    return db ? CheckRecords(*db) : std::vector<RecordFault>{};
}

TEST(RecordCheck, WhatTheProgramWritesPasses)
{
    // The demo vessel, on several days.
    for (const Date today : {DateSerial(2024, 5, 17), DateSerial(1990, 1, 1), DateSerial(2999, 12, 31)}) {
        SCOPED_TRACE(FormatIsoDate(today));
        EXPECT_TRUE(FaultsOf(Bytes(MakeDemoVessel(today))).empty());
    }
    // A new, empty vessel, and a database of every status a stored item may hold.
    EXPECT_TRUE(FaultsOf(Bytes(MakeEmptyVessel("NEW", "pw"))).empty());
    auto db = ThreeItemDb();
    int flag = 0;
    ForEachItem(db, [&](const MaintenanceItem &, int i, int j, int k) {
        db.mainGroup(i).subGroup(j).item(k).StatusFlag = static_cast<std::uint8_t>(flag);
        flag = flag == 4 ? 6 : flag + 1;
    });
    EXPECT_TRUE(FaultsOf(Bytes(db)).empty());

    // Texts with what an older copy let through or never assigned: tab, line
    // breaks, NUL.
    auto texts = ThreeItemDb();
    texts.ProjectName = std::string("MV\tTAB\0", 8);
    texts.mainGroup(1).Name = "Engine\r\nroom";
    texts.mainGroup(1).subGroup(2).item(1).Remarks = std::string(60, '\0');
    texts.mainGroup(1).subGroup(1).item(1).Description = "Caf\xE9 \x80\n\xFF";
    EXPECT_TRUE(FaultsOf(Bytes(texts)).empty());

    // The edit screen's work: a department changed (its prefix at once, the
    // rest waits), an item added in front, a main group inserted before all.
    auto wc = MakeWorkingCopy(ThreeItemDb());
    SetDepartment(wc, 1, 1, 2, false);
    AddItemEntry entry;
    entry.Description = "NEW PUMP";
    entry.MaintInterval = "12";
    entry.SurveyInterval = "0";
    ASSERT_EQ(AddItem(wc, 1, 2, 1, ItemPlacement::Insert, entry).outcome, EditOutcome::Done);
    ASSERT_EQ(InsertMainGroup(wc, 1).outcome, EditOutcome::Done);
    SetDepartment(wc, 2, 1, 1, true);
    auto edited = ThreeItemDb();
    CommitWorkingCopy(wc, edited);
    EXPECT_TRUE(FaultsOf(Bytes(edited)).empty());

    // Counts ahead of the arrays: the positions they promise are written blank.
    auto ahead = ThreeItemDb();
    ahead.mainGroup(1).subGroup(2).ItemCount = 3;
    EXPECT_TRUE(FaultsOf(Bytes(ahead)).empty());
}

struct DamageCase {
    const char *name;
    std::size_t record; // the record damaged
    std::size_t offset; // within it
    std::string bytes;  // written there
    const char *field;
    const char *problemStart;
    const char *where = nullptr; // the position the fault names; nullptr: the item the record holds
};

std::string DoubleBytes(double d)
{
    std::string out(8, '\0');
    std::memcpy(out.data(), &d, 8); // the file is little-endian, as this machine is
    return out;
}

const DamageCase kDamage[] = {
    {"CodeOfAnotherPosition", 9, 0, "E-A01-002", "MCode",
     "holds \"E-A01-002\", not the code of its position (E-A01-001"},
    {"CodeOfAnotherSubGroup", 13, 0, "E-A01-001", "MCode", "holds \"E-A01-001\""},
    {"CodeOfAnotherMainGroup", 10, 0, "D-B01-002", "MCode", "holds \"D-B01-002\""},
    {"CodeWithAnotherPrefix", 9, 0, "X", "MCode", "holds \"X-A01-001\""},
    {"CodeOfControlBytes", 10, 3, std::string("\x01\xFF", 2), "MCode", "holds \"D-A\\x01\\xFF-002\""},
    {"CodeHalfBlank", 9, 5, "    ", "MCode", "holds \"E-A01    \""},
    {"MaintenanceDateNotANumber", 9, 135, DoubleBytes(std::numeric_limits<double>::quiet_NaN()), "LastMaintenance",
     "holds no number"},
    {"MaintenanceDateInfinite", 10, 135, DoubleBytes(HUGE_VAL), "LastMaintenance", "holds no number"},
    {"MaintenanceDateAfterTheYear9999", 13, 135, DoubleBytes(2958466.0), "LastMaintenance",
     "holds 2958466, outside the days of the years 100 to 9999"},
    {"SurveyDateBeforeTheYear100", 10, 147, DoubleBytes(-657435.0), "LastSurvey", "holds -657435, outside"},
    {"SurveyDateHuge", 9, 147, DoubleBytes(1e300), "LastSurvey", "holds 1.0000000000000001e+300"},
    {"SurveyableNeitherTrueNorFalse", 9, 143, std::string("\x01\x00", 2), "Surveyable",
     "holds 1; a flag is -1 (true) or 0 (false)"},
    {"DeckDeptNeitherTrueNorFalse", 13, 145, "\x34\x12", "DeckDept", "holds 4660; a flag is -1"},
    {"StatusFlagFive", 10, 158, "\x05", "StatusFlag", "holds 5; a status code is 0, 1, 2, 3, 4 or 6"},
    {"StatusFlagLarge", 13, 158, "\xFF", "StatusFlag", "holds 255"},
    {"DescriptionWithABell", 10, 15 + 5, "\x07", "Description",
     "holds the control character \\x07 at character 6; a text holds none but NUL, tab, CR and LF"},
    {"RemarksWithAnEscape", 9, 75 + 59, "\x1B", "Remarks", "holds the control character \\x1B at character 60"},
    {"SurveyCodeWithAnUndefinedByte", 13, 9, "\x81", "SurveyCode", "holds the control character \\x81 at character 1"},
    {"SubGroupNameWithDel", 11, 3, "\x7F", "Name", "holds the control character \\x7F at character 4",
     " (main group 1, sub-group 2)"},
    {"MainGroupNameWithAFormFeed", 5, 0, "\x0C", "Name", "holds the control character \\x0C", " (main group 1)"},
    {"ProjectNameWithAControlByte", 1, 49, "\x1F", "ProjectName", "holds the control character \\x1F at character 50",
     ""},
    {"PasswordWithAVerticalTab", 2, 0, "\x0B", "Password", "holds the control character \\x0B", ""},
};

class DamagedRecord : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedRecord, IsNamedByRecordAndField)
{
    const auto &c = GetParam();
    auto bytes = Bytes(ThreeItemDb());
    bytes.replace(At(c.record) + c.offset, c.bytes.size(), c.bytes);
    const auto faults = FaultsOf(bytes);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].record, c.record);
    EXPECT_EQ(faults[0].field, c.field);
    EXPECT_EQ(faults[0].problem.rfind(c.problemStart, 0), 0u) << faults[0].problem;
    // The position the record holds, and the text that says it all.
    const std::string where = c.where ? c.where
                              : c.record == 13
                                  ? " (main group 1, sub-group 2, item 1)"
                                  : " (main group 1, sub-group 1, item " + std::to_string(c.record - 8) + ")";
    EXPECT_EQ(RecordFaultText(faults[0]),
              "record " + std::to_string(c.record) + where + ", " + c.field + ": " + faults[0].problem);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedRecord, testing::ValuesIn(kDamage),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(RecordCheck, EveryFaultOfARecordIsNamedInRecordOrder)
{
    auto bytes = Bytes(ThreeItemDb());
    bytes[At(13) + 158] = 9;
    bytes[At(9) + 145] = 1;
    bytes[At(9) + 7] = 'Z';
    const auto faults = FaultsOf(bytes);
    ASSERT_EQ(faults.size(), 3u);
    EXPECT_EQ(faults[0].record, 9u);
    EXPECT_EQ(faults[0].field, "MCode");
    EXPECT_EQ(faults[1].record, 9u);
    EXPECT_EQ(faults[1].field, "DeckDept");
    EXPECT_EQ(faults[2].record, 13u);
    EXPECT_EQ(faults[2].field, "StatusFlag");
}

// The item records of a database, by record number.
std::vector<std::size_t> ItemRecords(const VesselDatabase &db)
{
    std::vector<std::size_t> records;
    std::size_t record = 4;
    for (const auto &mg : db.MainGroups) {
        record += 2;
        for (const auto &sg : mg.SubGroups) {
            record += 2;
            for (std::size_t k = 0; k < sg.Items.size(); ++k)
                records.push_back(++record);
        }
    }
    return records;
}

// 64 random bytes written over the middle of the demo vessel's file, at
// several places of an item record, the texts alone among them: the check
// names a record. (Damage that stays within the texts of one record cannot
// be told from text: any byte may stand in a text field.)
TEST(RecordCheck, RandomBytesInTheMiddleOfAFileAreCaught)
{
    const auto db = MakeDemoVessel(DateSerial(2024, 5, 17));
    const std::string clean = Bytes(db);
    const auto items = ItemRecords(db);
    ASSERT_GT(items.size(), 10u);
    const std::size_t middle = At(items[items.size() / 2]);
    std::mt19937 random(20240517);
    // From the code on, within the description and remarks, from the dates
    // on, over the flags into the next record, and over the last record's
    // end into the next's code.
    for (const std::size_t offset : {middle, middle + 15, middle + 40, middle + 71, middle + 80, middle + 100,
                                     middle + 140, middle + 150, middle - 40}) {
        SCOPED_TRACE(offset);
        std::string bytes = clean;
        for (std::size_t n = 0; n < 64; ++n)
            bytes[offset + n] = static_cast<char>(random() & 0xFF);
        ASSERT_NE(bytes, clean);
        // Item records and the filler of the records around them: the loader
        // takes the file, so only the record check can catch it.
        const auto loaded = ParseDatabase(bytes);
        ASSERT_TRUE(loaded.ok()) << loaded.error().detail;
        const auto faults = CheckRecords(*loaded);
        ASSERT_FALSE(faults.empty());
        // The records before the damage read as they were.
        EXPECT_GT(At(faults.front().record) + R, offset);
    }
}

} // namespace
