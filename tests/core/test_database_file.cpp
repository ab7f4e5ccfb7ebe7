/*
 * Checks the fixed-record database format and the DatabaseFile that holds it open. The layout is
 * pinned record by record, and models round-trip through ParseDatabase and SerializeDatabase. The
 * tests also cover the progress callback and the stored item total, a table of damaged files each
 * refused with a kind and a "record N:" detail, and opening, locking and saving on disk. Every
 * record is R bytes and At() gives a record's offset, so expectations read as a record number plus
 * a field offset. Save failures are injected through IoHooks for one save; the checks then look at
 * the file's bytes, the folder's entries and whether a forked process can take the lock.
 */
#include "store/DatabaseFile.h"
#include "support/Builders.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kbz;
using namespace kbz::test;
namespace fs = std::filesystem;

namespace {

// Every record has this fixed length; the sizes checked below make it 159 bytes, as eight records
// come to 1272 and ten to 1590.
constexpr std::size_t R = kRecordLength;

// Offset of the first byte of record n (1-based).
std::size_t At(std::size_t record)
{
    // Records count from 1, so At(1) is 0 and At(3), the stored item total, is 2 * 159 = 318.
    return (record - 1) * R;
}

std::string Hex(std::string_view s)
{
    static const char *digits = "0123456789ABCDEF";
    std::string out;
    // Taking each byte as unsigned char keeps bytes of 0x80 and above from going negative, so c >>
    // 4 and c & 15 always index 0..15; the byte 0x0D gives "0D".
    for (unsigned char c : s) {
        // The space goes only between pairs, so two bytes read as "02 00" with no trailing space.
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// How many bytes of each record a model's file uses, walked from the layout
// independently of the writer.
std::vector<std::size_t> UsedLengths(const VesselDatabase &db)
{
    // The four header records use 50, 10, 2 and 1 bytes: project name, password, 16-bit item total
    // and main-group count, as the layout test reads them.
    std::vector<std::size_t> used{50, 10, 2, 1};
    for (const auto &mg : db.MainGroups) {
        // Each main group is a 60-byte name record, then a record whose one byte is its sub-group
        // count; each sub-group is the same with an item count, and each item fills a whole
        // record.
        used.push_back(60);
        used.push_back(1);
        for (const auto &sg : mg.SubGroups) {
            used.push_back(60);
            used.push_back(1);
            // The number of item records is taken from the Items array itself, not from ItemCount.
            used.insert(used.end(), sg.Items.size(), R);
        }
    }
    return used;
}

// One main group, one sub-group, two items: the ten-record example.
VesselDatabase TwoItemDb()
{
    // The first item is deck and surveyable, so its code starts with D and both fields are written
    // FF FF; the second is neither and its code starts with E, as the ten-record test expects.
    auto first = MakeItem("BALLAST PUMP", /*deck=*/true, 6, NewItemDate());
    first.Surveyable = kTrue;
    first.SurveyCode = "BP1";
    first.SurveyInterval = 12;
    auto second = MakeItem("FIRE PUMP", false, 3, DateSerial(1998, 7, 17));
    return MakeDb("MV EXAMPLE", {MakeMain("DECK", {MakeSub("PUMPS", {first, second})})}, "pass");
}

// Every kind of field at an unusual value: code-page bytes, a NUL inside a
// name, booleans other than -1, a fraction and a negative zero in dates.
VesselDatabase OddDb()
{
    // Strings are built with explicit lengths so that bytes after an embedded NUL are kept rather
    // than cut off there.
    auto item = MakeItem(std::string("M\xC4NNER \x80 \xFF", 11), true);
    item.Remarks = std::string("A\0B\x9D", 4);
    item.Surveyable = 1;
    // Written little-endian after Surveyable's 01 00, this gives the bytes 34 12 checked in the
    // item round trip.
    item.DeckDept = 0x1234;
    item.LastMaintenance = 32874.5;
    // Negative zero compares equal to 0.0, so only its stored sign bit shows that it was kept.
    item.LastSurvey = -0.0;
    item.SurveyInterval = 255;
    item.MaintInterval = 0;
    item.PostponeMonths = 60;
    item.StatusFlag = 6;
    // The first main group has an empty sub-group before the one holding the odd item, so that
    // item is mainGroup(1).subGroup(2).item(1) with 1-based indexes; the second main group adds
    // three plain items, four in all.
    auto db = MakeDb(std::string("SCH\xD6NE \x81\x8D\x8F\x90", 10),
                     {MakeMain(std::string("N\0L", 3), {MakeSub("EMPTY"), MakeSub("ONE", {item})}),
                      MakeMain("SECOND", {MakeSub("THREE", {MakeItem("A"), MakeItem("B"), MakeItem("C")})})},
                     std::string("pw\xE9", 3));
    return db;
}

// Records every progress call as (n, total) in order; fn() captures this, so the log must outlive
// whatever calls the returned function.
struct ProgressLog {
    std::vector<std::pair<int, int>> calls;
    Progress fn()
    {
        return [this](int n, int total) { calls.emplace_back(n, total); };
    }
};

// A temporary directory per test, removed with everything in it.
using TempDir = kbz::test::TempDirTest;

// Whether another process is refused the lock on path.
bool OtherProcessIsRefused(const std::string &path)
{
    // Forked so that the lock attempt comes from another process with its own open of the file, as
    // a second program's would.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            ::_exit(2);
        // With LOCK_NB, flock fails at once with EWOULDBLOCK while the lock is held; any other
        // failure, or a lock granted, counts as not refused. _exit ends the child without running
        // the parent's exit handlers or flushing its copied output.
        const bool refused = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // True only for exit status 0; a child that could not open the file (2) or was not refused (1)
    // gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// --- layout --------------------------------------------------------------

TEST(DatabaseLayout, GroupsWithoutItemsAreEightRecords)
{
    // Eight records: four header records, the main group's name and sub-group count, and the
    // sub-group's name and item count of zero; 8 * 159 = 1272.
    auto db = MakeDb("EMPTY VESSEL", {MakeMain("ENGINE ROOM", {MakeSub("PUMPS")})}, "pw");
    const auto bytes = Bytes(db);
    ASSERT_EQ(bytes.size(), 1272u);
    EXPECT_EQ(bytes.substr(At(1), 50), std::string("EMPTY VESSEL") + std::string(38, ' '));
    EXPECT_EQ(bytes.substr(At(1) + 50, R - 50), std::string(R - 50, '\0')); // filler
    EXPECT_EQ(bytes.substr(At(2), 10), "pw        ");
    // The total is two bytes little-endian; with no items it is 00 00.
    EXPECT_EQ(Hex(bytes.substr(At(3), 2)), "00 00");
    EXPECT_EQ(Hex(bytes.substr(At(4), 1)), "01");
    EXPECT_EQ(bytes.substr(At(5), 60), std::string("ENGINE ROOM") + std::string(49, ' '));
    EXPECT_EQ(Hex(bytes.substr(At(6), 1)), "01");
    EXPECT_EQ(bytes.substr(At(7), 5), "PUMPS");
    EXPECT_EQ(Hex(bytes.substr(At(8), 1)), "00");

    ProgressLog log;
    auto back = ParseDatabase(bytes, log.fn());
    ASSERT_TRUE(back.ok()) << back.error().detail;
    EXPECT_EQ(*back, db);
    // With no items the progress callback is never called.
    EXPECT_TRUE(log.calls.empty());
}

TEST(DatabaseLayout, OneSubGroupOfTwoItemsIsTenRecords)
{
    const auto bytes = Bytes(TwoItemDb());
    // Ten records: the eight of an empty group plus one per item, 10 * 159 = 1590.
    ASSERT_EQ(bytes.size(), 1590u);
    EXPECT_EQ(Hex(bytes.substr(At(3), 2)), "02 00");
    EXPECT_EQ(Hex(bytes.substr(At(8), 1)), "02");

    const std::string_view item = std::string_view(bytes).substr(At(9), R);
    // Fields checked in an item record: the code at 0 (9 bytes), the survey code at 9 padded to 6,
    // the name from 15, remarks at 75 (60 spaces when empty), a date at 135, Surveyable at 143,
    // Deck at 145, LastSurvey at 147 and four bytes at 155.
    EXPECT_EQ(item.substr(0, 9), "D-A01-001");
    EXPECT_EQ(item.substr(9, 6), "BP1   ");
    EXPECT_EQ(item.substr(15, 12), "BALLAST PUMP");
    EXPECT_EQ(item.substr(75, 60), std::string(60, ' '));
    EXPECT_EQ(Hex(item.substr(135, 8)), "00 00 00 00 40 0D E0 40"); // 1 January 1990 = 32874.0
    EXPECT_EQ(Hex(item.substr(143, 2)), "FF FF");                   // Surveyable
    EXPECT_EQ(Hex(item.substr(145, 2)), "FF FF");                   // Deck
    EXPECT_EQ(Hex(item.substr(147, 8)), "00 00 00 00 40 0D E0 40"); // LastSurvey
    // 0C here is the SurveyInterval of 12 set in TwoItemDb.
    EXPECT_EQ(Hex(item.substr(155, 4)), "0C 06 00 00");

    const std::string_view second = std::string_view(bytes).substr(At(10), R);
    EXPECT_EQ(second.substr(0, 9), "E-A01-002");
    // The second item is neither surveyable nor deck, so both 16-bit booleans are zero.
    EXPECT_EQ(Hex(second.substr(143, 4)), "00 00 00 00");
}

TEST(DatabaseLayout, ItemRecordRoundTripsEveryField)
{
    const auto item = OddDb().mainGroup(1).subGroup(2).item(1);
    char record[R];
    // Pre-filling with 0x5A makes any field EncodeItem left unwritten decode to a different value,
    // so the round trip would fail.
    std::memset(record, 0x5A, R);
    EncodeItem(item, record);
    // Surveyable 1 as 01 00, then DeckDept 0x1234 as 34 12: booleans other than -1 are stored as
    // they are, little-endian.
    EXPECT_EQ(Hex(std::string_view(record + 143, 4)), "01 00 34 12");
    EXPECT_EQ(Hex(std::string_view(record + 147, 8)), "00 00 00 00 00 00 00 80"); // -0.0 kept
    const auto back = DecodeItem(record);
    EXPECT_EQ(back, item);
    // EXPECT_EQ cannot tell -0.0 from 0.0, hence the sign-bit check.
    EXPECT_TRUE(std::signbit(back.LastSurvey));
}

// --- round trip ----------------------------------------------------------

TEST(DatabaseRoundTrip, ModelAndBytesComeBackUnchanged)
{
    // Each model is checked three ways: one record per used length, parsing gives the model back,
    // and reserializing the parse gives the same bytes.
    for (const auto &db : {TwoItemDb(), OddDb(), MakeLargeDb(600)}) {
        const auto bytes = Bytes(db);
        ASSERT_EQ(bytes.size(), UsedLengths(db).size() * R);
        auto back = ParseDatabase(bytes);
        ASSERT_TRUE(back.ok()) << back.error().detail;
        EXPECT_EQ(*back, db);
        EXPECT_EQ(Bytes(*back), bytes);
    }
}

TEST(DatabaseRoundTrip, UsedBytesSurviveWhateverTheFillerHeld)
{
    const auto db = OddDb();
    auto bytes = Bytes(db);
    const auto used = UsedLengths(db);
    // Overwrites every record's bytes past its used length with 0xAA; record 4, which uses one
    // byte, gets 158 of them.
    for (std::size_t r = 0; r < used.size(); ++r)
        std::memset(bytes.data() + r * R + used[r], 0xAA, R - used[r]);

    auto back = ParseDatabase(bytes);
    ASSERT_TRUE(back.ok()) << back.error().detail;
    EXPECT_EQ(*back, db);
    const auto again = Bytes(*back);
    ASSERT_EQ(again.size(), bytes.size());
    for (std::size_t r = 0; r < used.size(); ++r) {
        // Used bytes come back as they were and the filler comes back as zeros, so nothing read
        // from the filler is written again.
        EXPECT_EQ(again.substr(r * R, used[r]), bytes.substr(r * R, used[r])) << "record " << r + 1;
        EXPECT_EQ(again.substr(r * R + used[r], R - used[r]), std::string(R - used[r], '\0')) << "record " << r + 1;
    }
}

TEST(DatabaseRoundTrip, CodePageBytesAndNulsInTextSurvive)
{
    const auto db = OddDb();
    auto back = ParseDatabase(Bytes(db));
    ASSERT_TRUE(back.ok());
    // raw() keeps the name's padding to 50 bytes, so only the first 10 are compared; the other
    // fields are compared trimmed.
    EXPECT_EQ(back->ProjectName.raw().substr(0, 10), std::string("SCH\xD6NE \x81\x8D\x8F\x90", 10));
    EXPECT_EQ(back->mainGroup(1).Name.trimmed(), std::string("N\0L", 3));
    EXPECT_EQ(back->mainGroup(1).subGroup(2).item(1).Remarks.trimmed(), std::string("A\0B\x9D", 4));
    EXPECT_EQ(back->Password.trimmed(), std::string("pw\xE9", 3));
}

TEST(DatabaseRoundTrip, RecordsAfterTheDescribedOnesAreIgnored)
{
    const auto db = TwoItemDb();
    // Three whole records and 17 more bytes of 0x7F past the last described record.
    auto bytes = Bytes(db) + std::string(3 * R + 17, '\x7F');
    auto back = ParseDatabase(bytes);
    ASSERT_TRUE(back.ok()) << back.error().detail;
    EXPECT_EQ(*back, db);
}

TEST(DatabaseRoundTrip, LastRecordNeedsOnlyTheBytesItsValueUses)
{
    auto bytes = Bytes(MakeDb("V", {MakeMain("M", {MakeSub("S")})}));
    // At(8) + 1 is 7 * 159 + 1 = 1114 bytes.
    bytes.resize(At(8) + 1); // the item count, without its filler
    EXPECT_TRUE(ParseDatabase(bytes).ok());
}

// --- TotalItems and progress ---------------------------------------------

TEST(DatabaseProgress, LoadReportsEveryItemAgainstTheStoredTotal)
{
    // Three items over two main groups, plus an empty sub-group that reports nothing.
    auto db = MakeDb("V", {MakeMain("M1", {MakeSub("EMPTY"), MakeSub("S", {MakeItem("A"), MakeItem("B")})}),
                           MakeMain("M2", {MakeSub("T", {MakeItem("C")})})});
    ProgressLog log;
    auto back = ParseDatabase(Bytes(db), log.fn());
    ASSERT_TRUE(back.ok());
    // Items are counted across groups, 1 to 3, each time against the stored total of 3.
    EXPECT_EQ(log.calls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST(DatabaseProgress, SaveRecountsTheTotalFirst)
{
    auto db = MakeDb("V", {MakeMain("M", {MakeSub("S", {MakeItem("A"), MakeItem("B")})})});
    // A stale total; the save recounts it into the model itself, which is why db is not const.
    db.TotalItems = 40;
    ProgressLog log;
    const auto bytes = SerializeDatabase(db, log.fn());
    EXPECT_EQ(db.TotalItems, 2);
    EXPECT_EQ(Hex(bytes.substr(At(3), 2)), "02 00");
    // Progress runs against the recounted total of 2, not the stale 40.
    EXPECT_EQ(log.calls, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
}

class StoredTotal : public testing::TestWithParam<int> {};

// Smaller, larger, even negative: only the progress scale is off.
TEST_P(StoredTotal, IsKeptAsReadAndIsNotAnError)
{
    const int stored = GetParam();
    auto bytes = Bytes(TwoItemDb());
    // Writes the stored value as 16-bit little-endian: -3 becomes FD FF and -32768 becomes 00 80.
    bytes[At(3)] = static_cast<char>(stored & 0xFF);
    bytes[At(3) + 1] = static_cast<char>((stored >> 8) & 0xFF);
    ProgressLog log;
    auto back = ParseDatabase(bytes, log.fn());
    ASSERT_TRUE(back.ok()) << back.error().detail;
    // The total is read back signed and kept as stored, while the items found are still two.
    EXPECT_EQ(back->TotalItems, stored);
    EXPECT_EQ(CountItems(*back), 2);
    // Progress goes 1, 2 against whatever total was stored.
    EXPECT_EQ(log.calls, (std::vector<std::pair<int, int>>{{1, stored}, {2, stored}}));
}

INSTANTIATE_TEST_SUITE_P(Mismatches, StoredTotal, testing::Values(1, 5, 32767, -3, -32768));

TEST(DatabaseProgress, RecountBeyondTheFieldIsClampedNotWrapped)
{
    auto db = MakeLargeDb(kMaxTotalItems);
    // One item beyond the largest total the field holds; ItemCount is raised with it so that the
    // model's count matches its array.
    db.MainGroups.back().SubGroups.back().Items.push_back(MakeItem("ONE TOO MANY"));
    db.MainGroups.back().SubGroups.back().ItemCount++;
    ASSERT_EQ(CountItems(db), kMaxTotalItems + 1);

    const auto bytes = SerializeDatabase(db);
    // The recount stops at kMaxTotalItems, stored as FF 7F, which makes that limit 32767; a
    // wrapped value would have been negative.
    EXPECT_EQ(db.TotalItems, kMaxTotalItems);
    EXPECT_EQ(Hex(bytes.substr(At(3), 2)), "FF 7F");
    auto back = ParseDatabase(bytes);
    ASSERT_TRUE(back.ok()) << back.error().detail;
    // Parsing follows each group's own counts, so every item is found even though the total is one
    // short.
    EXPECT_EQ(CountItems(*back), kMaxTotalItems + 1);
}

// --- damaged files -------------------------------------------------------

struct DamageCase {
    const char *name;
    std::string (*make)();
    FileErrorKind kind;
    const char *detailStart;
};

// Sets one byte of the ten-record TwoItemDb file; Cut below keeps only its first size bytes.
std::string Patched(std::size_t offset, unsigned char value)
{
    auto bytes = Bytes(TwoItemDb());
    bytes[offset] = static_cast<char>(value);
    return bytes;
}

std::string Cut(std::size_t size)
{
    auto bytes = Bytes(TwoItemDb());
    bytes.resize(size);
    return bytes;
}

// Each case gives the error kind and the start of its detail, the record where parsing stopped.
// From the table, main groups may be 1 to 26, sub-groups 1 to 99, items per sub-group up to 250,
// and a zero total is refused when items follow.
const DamageCase kDamage[] = {
    {"Empty", [] { return std::string(); }, FileErrorKind::Truncated, "record 1:"},
    {"ShortProjectName", [] { return Cut(49); }, FileErrorKind::Truncated, "record 1:"},
    {"NoPassword", [] { return Cut(R + 9); }, FileErrorKind::Truncated, "record 2:"},
    {"HeaderOnly", [] { return Cut(2 * R); }, FileErrorKind::Truncated, "record 3:"},
    {"NoMainGroupCount", [] { return Cut(3 * R); }, FileErrorKind::Truncated, "record 4:"},
    {"NoMainGroups", [] { return Patched(At(4), 0); }, FileErrorKind::NoMainGroups, "record 4:"},
    {"TwentySevenMainGroups", [] { return Patched(At(4), 27); }, FileErrorKind::TooManyMainGroups, "record 4:"},
    {"NoSubGroups", [] { return Patched(At(6), 0); }, FileErrorKind::NoSubGroups, "record 6:"},
    {"HundredSubGroups", [] { return Patched(At(6), 100); }, FileErrorKind::TooManySubGroups, "record 6:"},
    {"TwoHundredFiftyOneItems", [] { return Patched(At(8), 251); }, FileErrorKind::TooManyItems, "record 8:"},
    {"ZeroTotalWithItems", [] { return Patched(At(3), 0); }, FileErrorKind::ZeroTotalItems, "record 3:"},
    {"ItemCut", [] { return Cut(At(10) + 158); }, FileErrorKind::Truncated, "record 10:"},
    {"MoreItemsThanRecords", [] { return Patched(At(8), 250); }, FileErrorKind::Truncated, "record 11:"},
    {"SecondMainGroupMissing", [] { return Patched(At(4), 2); }, FileErrorKind::Truncated, "record 11:"},
    {"SecondSubGroupMissing", [] { return Patched(At(6), 2); }, FileErrorKind::Truncated, "record 11:"},
    // First fault in record order wins.
    {"ZeroTotalButFirstItemMissing",
     [] {
         // Record 3's zero total is not what is reported here: the missing first item record,
         // record 9, is.
         auto bytes = Cut(At(9));
         bytes[At(3)] = 0;
         return bytes;
     },
     FileErrorKind::Truncated, "record 9:"},
    {"NoMainGroupsAndNothingMore",
     [] {
         // Nothing follows the main-group count, yet a count of 0 is refused at record 4 before a
         // missing record 5 is reported.
         auto bytes = Cut(At(5));
         bytes[At(4)] = 0;
         return bytes;
     },
     FileErrorKind::NoMainGroups, "record 4:"},
    // The largest counts a byte holds over a file that has nothing behind them.
    {"HugeCountsOverNothing",
     [] {
         // Counts of 26, 99 and 250, each the most its field allows, over a file ending at record
         // 9: the missing record is reported, not the counts.
         auto bytes = Cut(At(9));
         bytes[At(4)] = 26;
         bytes[At(6)] = 99;
         bytes[At(8)] = 250;
         return bytes;
     },
     FileErrorKind::Truncated, "record 9:"},
};

class DamagedFile : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, IsRefusedWithItsKind)
{
    const auto &c = GetParam();
    ProgressLog log;
    auto result = ParseDatabase(c.make(), log.fn());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, c.kind) << result.error().detail;
    // rfind from position 0 only matches at the start, so this checks that the detail begins with
    // the expected "record N:".
    EXPECT_EQ(result.error().detail.rfind(c.detailStart, 0), 0u) << result.error().detail;
}

// The generator names each instance after its table entry, so the names must be valid test names.
INSTANTIATE_TEST_SUITE_P(Table, DamagedFile, testing::ValuesIn(kDamage),
                         [](const auto &param) { return std::string(param.param.name); });

// --- the open file -------------------------------------------------------

using DatabaseFileTest = TempDir;

TEST_F(DatabaseFileTest, MissingFileIsNotFound)
{
    auto opened = DatabaseFile::Open(PathOf("absent.kbz"));
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().kind, FileErrorKind::NotFound);
    // A missing file gives NotFound and still carries a detail to show.
    EXPECT_FALSE(opened.error().detail.empty());
}

TEST_F(DatabaseFileTest, LogInReadThenLoadGiveTheModel)
{
    const auto db = OddDb();
    const auto path = WriteFile("ship.kbz", Bytes(db));
    auto file = DatabaseFile::Open(path);
    ASSERT_TRUE(file.ok()) << file.error().detail;
    // readHeader reads the header records first, as a log-in does; load then takes that header and
    // reads the rest.
    auto header = file->readHeader();
    ASSERT_TRUE(header.ok());
    EXPECT_EQ(header->ProjectName, db.ProjectName);
    EXPECT_EQ(header->Password, db.Password);
    ProgressLog log;
    auto loaded = file->load(*header, log.fn());
    ASSERT_TRUE(loaded.ok()) << loaded.error().detail;
    EXPECT_EQ(*loaded, db);
    // One progress call per item, and OddDb has four.
    EXPECT_EQ(log.calls.size(), 4u);
}

TEST_F(DatabaseFileTest, DamagedFileOnDiskIsRefused)
{
    auto bytes = Bytes(TwoItemDb());
    // Cut at record 10, among the items: Open and readHeader still succeed, and only load finds
    // the damage.
    bytes.resize(At(10));
    auto file = DatabaseFile::Open(WriteFile("cut.kbz", bytes));
    ASSERT_TRUE(file.ok());
    auto header = file->readHeader();
    ASSERT_TRUE(header.ok());
    auto loaded = file->load(*header);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().kind, FileErrorKind::Truncated);
    EXPECT_EQ(loaded.error().detail.rfind("record 10:", 0), 0u);
}

TEST_F(DatabaseFileTest, SecondOpenerIsRefusedWhileOpen)
{
    const auto path = WriteFile("ship.kbz", Bytes(TwoItemDb()));
    auto first = DatabaseFile::Open(path);
    ASSERT_TRUE(first.ok());

    // A second Open in the same process is refused too, with the message the user sees.
    auto second = DatabaseFile::Open(path);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().kind, FileErrorKind::Locked);
    EXPECT_EQ(second.error().detail, "The file is in use by another program.");
    EXPECT_TRUE(OtherProcessIsRefused(path));

    // close releases the lock for this process and for others.
    first->close();
    EXPECT_FALSE(OtherProcessIsRefused(path));
    EXPECT_TRUE(DatabaseFile::Open(path).ok());
}

TEST_F(DatabaseFileTest, SaveReplacesTheFileAndKeepsItLocked)
{
    const auto path = WriteFile("ship.kbz", Bytes(TwoItemDb()));
    // A mode other than the default, so the check after the save shows that it was carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    auto file = DatabaseFile::Open(path);
    ASSERT_TRUE(file.ok());

    auto db = OddDb();
    // A stale total that the save recounts to OddDb's four items.
    db.TotalItems = 99;
    ProgressLog log;
    ASSERT_EQ(file->save(db, log.fn()), std::nullopt);
    EXPECT_EQ(db.TotalItems, 4);
    EXPECT_EQ(log.calls.back(), std::make_pair(4, 4));

    EXPECT_EQ(ReadFile(path), Bytes(db));
    // The save leaves just the new file and a .bak beside it.
    EXPECT_EQ(Entries(), (std::set<std::string>{"ship.kbz", "ship.kbz.bak"}));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // The file stays open and locked after the save: neither a second Open nor another process
    // gets in.
    EXPECT_TRUE(file->isOpen());
    auto again = DatabaseFile::Open(path);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().kind, FileErrorKind::Locked);
    EXPECT_TRUE(OtherProcessIsRefused(path));

    // The kept descriptor is the new file: reading through it gives the save.
    auto header = file->readHeader();
    ASSERT_TRUE(header.ok());
    auto loaded = file->load(*header);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(*loaded, db);
}

TEST_F(DatabaseFileTest, SaveOfASmallerDatabaseGivesAShorterFile)
{
    // The old file holds 300 items; the two-item save must come out exactly ten records long, with
    // nothing of the old tail left.
    const auto path = WriteFile("ship.kbz", Bytes(MakeLargeDb(300)));
    auto file = DatabaseFile::Open(path);
    ASSERT_TRUE(file.ok());
    auto db = TwoItemDb();
    ASSERT_EQ(file->save(db), std::nullopt);
    EXPECT_EQ(fs::file_size(path), 10 * R);
    auto loaded = ParseDatabase(ReadFile(path));
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(*loaded, db);
}

// One way for a save's I/O to fail, with the errno whose strerror text the save must report.
struct SaveFailure {
    const char *name;
    IoHooks (*make)();
    int err;
};

// Refuses to make the new file, as a read-only directory or file system
// does (a test running as root cannot get that from chmod).
IoHooks OpenRefused(int err)
{
    IoHooks h;
    h.open = [err](const char *, int, int) {
        // Sets errno and returns -1, as a failing system call does.
        errno = err;
        return -1;
    };
    return h;
}

const SaveFailure kSaveFailures[] = {
    {"ReadOnlyFileSystem", [] { return OpenRefused(EROFS); }, EROFS},
    {"WriteFails",
     [] {
         IoHooks h;
         h.write = [](int, const char *, std::size_t) -> long {
             errno = ENOSPC;
             return -1;
         };
         return h;
     },
     ENOSPC},
    {"ShortWriteThenFailure",
     [] {
         IoHooks h;
         // The first call writes half the data and reports that; the next fails with EIO, so the
         // save meets a partial write before the failure.
         h.write = [n = 0](int fd, const char *data, std::size_t size) mutable -> long {
             if (n++ == 0)
                 return ::write(fd, data, size / 2);
             errno = EIO;
             return -1;
         };
         return h;
     },
     EIO},
    {"WriteMakesNoProgress",
     [] {
         IoHooks h;
         // Returns 0 every time; the table expects the save to stop with ENOSPC.
         h.write = [](int, const char *, std::size_t) -> long { return 0; };
         return h;
     },
     ENOSPC},
    {"FlushFails",
     [] {
         IoHooks h;
         h.fsync = [](int) {
             errno = EIO;
             return -1;
         };
         return h;
     },
     EIO},
    {"RenameFails",
     [] {
         IoHooks h;
         h.rename = [](const char *, const char *) {
             errno = EACCES;
             return -1;
         };
         return h;
     },
     EACCES},
};

class FailingSave : public TempDir, public testing::WithParamInterface<SaveFailure> {};

TEST_P(FailingSave, LeavesTheOldFileWholeAndNoTempFile)
{
    const auto oldDb = TwoItemDb();
    // An extra record of 'x' past the database, which the parser ignores; comparing bytes then
    // shows that the file was not rewritten at all.
    const auto oldBytes = Bytes(oldDb) + std::string(R, 'x'); // trailing record too
    const auto path = WriteFile("ship.kbz", oldBytes);
    auto file = DatabaseFile::Open(path);
    ASSERT_TRUE(file.ok());

    auto db = MakeLargeDb(40);
    const IoHooks hooks = GetParam().make();
    // {} is no progress callback; the hooks apply to this save only.
    const auto error = file->save(db, {}, &hooks);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, FileErrorKind::WriteFailed);
    EXPECT_EQ(error->detail, std::strerror(GetParam().err));

    EXPECT_EQ(ReadFile(path), oldBytes);
    // Neither a temporary file nor a .bak is left after the failure.
    EXPECT_EQ(Entries(), std::set<std::string>{"ship.kbz"});
    auto header = file->readHeader();
    ASSERT_TRUE(header.ok());
    auto loaded = file->load(*header);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(*loaded, oldDb);

    // Still ours: nobody else got in, and a later save goes through.
    EXPECT_TRUE(OtherProcessIsRefused(path));
    // Without hooks, the next save over the same open file goes through.
    ASSERT_EQ(file->save(db), std::nullopt);
    EXPECT_EQ(ReadFile(path), Bytes(db));
}

INSTANTIATE_TEST_SUITE_P(Table, FailingSave, testing::ValuesIn(kSaveFailures),
                         [](const auto &param) { return std::string(param.param.name); });

// A folder that refuses new files (as a read-only file system does, but with
// the file itself writable): the save writes the file in place, as the only
// way to keep the run's work, and keeps no .bak. It still has to be the
// run's own file: one that was removed meanwhile is not written into.
TEST_F(DatabaseFileTest, FolderRefusingNewFilesIsWrittenInPlace)
{
    // Both errors a refusing folder gives are handled the same way.
    for (int err : {EACCES, EPERM}) {
        SCOPED_TRACE(std::strerror(err));
        const auto oldBytes = Bytes(MakeLargeDb(30));
        const auto path = WriteFile("ship.kbz", oldBytes);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        auto file = DatabaseFile::Open(path);
        ASSERT_TRUE(file.ok());
        const IoHooks hooks = OpenRefused(err);

        // Larger, then smaller than the file.
        for (int items : {60, 2}) {
            // 60 items grows the 30-item file and 2 shrinks it; each time the file must equal the
            // new bytes exactly.
            auto db = MakeLargeDb(items);
            ASSERT_EQ(file->save(db, {}, &hooks), std::nullopt);
            EXPECT_EQ(ReadFile(path), Bytes(db));
            struct stat after {};
            ASSERT_EQ(::stat(path.c_str(), &after), 0);
            // Same inode: the file was rewritten in place, not replaced.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(Entries(), std::set<std::string>{"ship.kbz"});
            EXPECT_TRUE(OtherProcessIsRefused(path));
        }

        // With the file removed there is nothing of its own to write into, so the save fails with
        // the refused open's errno and creates nothing.
        ASSERT_EQ(::unlink(path.c_str()), 0);
        auto db = MakeLargeDb(5);
        const auto error = file->save(db, {}, &hooks);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->detail, std::strerror(err));
        EXPECT_TRUE(Entries().empty());
    }
}

// A full disk or a size limit met by a rewrite in place: what was added
// beyond the old end is taken back, and the old content was never touched.
TEST_F(DatabaseFileTest, InPlaceRewriteThatRunsOutOfRoomLeavesTheFileAsItWas)
{
    const auto oldBytes = Bytes(MakeLargeDb(10));
    const auto path = WriteFile("ship.kbz", oldBytes);
    auto file = DatabaseFile::Open(path);
    ASSERT_TRUE(file.ok());
    IoHooks hooks = OpenRefused(EACCES);
    // Counts write calls: the first writes up to 300 bytes and every later one fails with EFBIG,
    // so the save stops partway through.
    int writes = 0;
    hooks.write = [&writes](int fd, const char *data, std::size_t size) -> long {
        if (writes++ == 0)
            return ::write(fd, data, std::min<std::size_t>(size, 300));
        errno = EFBIG;
        return -1;
    };
    auto db = MakeLargeDb(40);
    const auto error = file->save(db, {}, &hooks);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->detail, std::strerror(EFBIG));
    // Length and content are again those of the old file.
    EXPECT_EQ(ReadFile(path), oldBytes);
    // Without hooks, the same open file saves normally.
    ASSERT_EQ(file->save(db), std::nullopt);
    EXPECT_EQ(ReadFile(path), Bytes(db));
}

// A file of another user saved by root keeps its owner, group and
// permissions (an ordinary user's save is in the log-in checks' table).
TEST_F(DatabaseFileTest, SaveKeepsTheOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make another user's file";
    const auto path = WriteFile("ship.kbz", Bytes(TwoItemDb()));
    // User and group IDs other than root's, set on the file before it is opened.
    ASSERT_EQ(::chown(path.c_str(), 1234, 4321), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    auto file = DatabaseFile::Open(path);
    ASSERT_TRUE(file.ok());
    auto db = OddDb();
    ASSERT_EQ(file->save(db), std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 4321u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The database file removed, or another file put in its place, while the run
// holds it open: the save at exit still writes the database in memory under
// the file's name, and keeps it locked.
TEST_F(DatabaseFileTest, SaveAfterTheFileWasRemovedOrReplacedWritesTheDatabase)
{
    struct Case {
        const char *name;
        bool replace;
    };
    // Each case starts from an empty folder: the end of the loop removes everything and makes the
    // folder again.
    for (const Case c : {Case{"removed", false}, Case{"replaced", true}}) {
        SCOPED_TRACE(c.name);
        const auto path = WriteFile("ship.kbz", Bytes(TwoItemDb()));
        auto file = DatabaseFile::Open(path);
        ASSERT_TRUE(file.ok());
        // Removed while held open; in the replace case a different database then takes the name.
        ASSERT_EQ(::unlink(path.c_str()), 0);
        if (c.replace)
            WriteFile("ship.kbz", Bytes(MakeDb("OTHER", {MakeMain("M", {MakeSub("S")})})));

        auto db = OddDb();
        ASSERT_EQ(file->save(db), std::nullopt);
        auto loaded = ParseDatabase(ReadFile(path));
        ASSERT_TRUE(loaded.ok()) << loaded.error().detail;
        EXPECT_EQ(*loaded, db);
        // The file now at the path is the one held and locked.
        EXPECT_TRUE(OtherProcessIsRefused(path));
        file->close();
        // After close, only the database and its .bak may be left.
        for (const auto &name : Entries())
            if (name != "ship.kbz" && name != "ship.kbz.bak")
                ADD_FAILURE() << "left beside it: " << name;
        fs::remove_all(dir);
        fs::create_directory(dir);
    }
}

TEST_F(DatabaseFileTest, ModelTheLoaderWouldRefuseIsNotSaved)
{
    const auto oldBytes = Bytes(TwoItemDb());
    const auto path = WriteFile("ship.kbz", oldBytes);
    auto file = DatabaseFile::Open(path);
    ASSERT_TRUE(file.ok());

    // Four models whose counts break: no main groups, a sub-group count of 2 over one sub-group,
    // an item count of 2 over one item, and no sub-groups.
    std::vector<VesselDatabase> bad(4, TwoItemDb());
    bad[0].MainGroups.clear();
    bad[0].MainGroupCount = 0;
    bad[1].mainGroup(1).SubGroupCount = 2; // count beyond its array
    bad[2].mainGroup(1).subGroup(1).Items.pop_back();
    bad[3].mainGroup(1).SubGroups.clear();
    bad[3].mainGroup(1).SubGroupCount = 0;
    for (auto &db : bad) {
        EXPECT_TRUE(ModelFault(db).has_value());
        const auto error = file->save(db);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind, FileErrorKind::WriteFailed);
        // Each refused save reports WriteFailed and leaves the old file byte for byte.
        EXPECT_EQ(ReadFile(path), oldBytes);
    }
    // The unmodified model has no fault, so the four above are refused for their changes alone.
    EXPECT_FALSE(ModelFault(TwoItemDb()).has_value());
}

TEST(DatabaseSerialize, CountsAheadOfTheArraysStillGiveAReadableFile)
{
    auto db = TwoItemDb();
    // An ItemCount of 3 over two items still gives 11 records, one per counted item, and the
    // result parses.
    db.mainGroup(1).subGroup(1).ItemCount = 3; // one item short of its count
    const auto bytes = SerializeDatabase(db);
    EXPECT_EQ(bytes.size(), 11 * R);
    EXPECT_TRUE(ParseDatabase(bytes).ok());
}
