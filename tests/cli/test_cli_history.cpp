// kbz-cli history, run as a process on a database and its journal in a
// temporary directory. The journal's own rules are in the core tests; these
// check what the command selects, its three formats and how it fails.

#include "cli/ProcessRun.h"
#include "exchange/HistoryExport.h"
#include "model/Cp1252.h"
#include "store/Companions.h"
#include "store/DatabaseFile.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "store/VesselHeader.h"
#include "support/Builders.h"
#include "support/ChildProcess.h"
#include "support/Csv.h"
#include "support/Files.h"
#include "support/QtScratchDir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/stat.h>

#include <cstdio>

#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace kbz;

namespace {

using Outcome = test::ProcessText;
using test::RunCliText;

// Builds a journal entry with the values the tests share: the next due date six months after the
// day done, a six-month interval, one fixed entry time (shown in the CSV as 2024-05-02T09:30:15)
// and the system user "chief". Callers reset or set fields for other actions.
HistoryEntry Entry(std::string code, HistoryAction action, std::string description, Date done)
{
    HistoryEntry e;
    e.code = std::move(code);
    e.description = std::move(description);
    e.action = action;
    e.dateDone = done;
    e.newDue = AddMonths(done, 6);
    e.intervalMonths = 6;
    e.enteredAt = DateTimeSerial(2024, 5, 2, 9, 30, 15);
    e.systemUser = "chief";
    return e;
}

// Fixture: each test gets a scratch directory holding vessel.kbz. A journal exists beside it only
// after the test calls Journal, so a test that never calls it runs the command with no journal at
// all.
class CliHistory : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("vessel.kbz")).toStdString();
        // A database of one main group, one subgroup and one item. The project name given here and
        // the one the tests pass to Journal are different byte strings, yet the passing runs below
        // show that the command takes them as the same vessel.
        auto db = test::MakeDb("MV Cl\xE9mence",
                               {test::MakeMain("Engine room", {test::MakeSub("Pumps", {
                                                                                          test::MakeItem("Fuel pump"),
                                                                                      })})});
        // The write reports failure through a value that tests false on success, hence
        // ASSERT_FALSE; Append below follows the same pattern.
        ASSERT_FALSE(WriteFileAtomically(file_, SerializeDatabase(db)));
    }

    // The journal of the vessel of that project name (and this file, or the
    // file named).
    void Journal(const std::string &projectUtf8, const std::string &fileName = {})
    {
        // Open creates the journal when it is absent: the refusal test removes the file and then
        // calls this successfully.
        auto j =
            HistoryJournal::Open(HistoryPath(file_), VesselIdentity(projectUtf8, fileName.empty() ? file_ : fileName));
        ASSERT_TRUE(j.ok());
        // The code change has no day done and no next due, so its Date done column is empty. Its
        // oldCode links A0101001 to A0101002, which lets --code A0101002 also select the first
        // entry.
        HistoryEntry change = Entry("A0101002", HistoryAction::CodeChanged, "Fuel pump", DateSerial(2024, 3, 1));
        change.dateDone.reset();
        change.newDue.reset();
        change.oldCode = "A0101001";
        change.regeneration = 1;
        // The only entry with a name typed in doneBy, used to check that name apart from the
        // system user.
        HistoryEntry named = Entry("A0101002", HistoryAction::MaintenanceDone, "Fuel pump", DateSerial(2024, 6, 10));
        named.doneBy = "J. Smith";
        // Appended in this order, these become entries 1 to 4. Later tests rely on those numbers,
        // for example a correction that corrects entry 4.
        std::vector<HistoryEntry> entries{
            Entry("A0101001", HistoryAction::MaintenanceDone, "Fuel pump caf\xC3\xA9 \xE2\x82\xAC",
                  DateSerial(2024, 1, 10)),
            Entry("A0102001", HistoryAction::SurveyDone, "Bilge pump, \"aft\"", DateSerial(2024, 2, 10)),
            change,
            named,
        };
        ASSERT_FALSE(j->Append(entries));
    }

    Outcome history(QStringList extra = {}) const
    {
        return RunCliText(QStringList{QStringLiteral("history"), QString::fromStdString(file_)} + extra);
    }

    kbz::test::QtScratchDir dir_;
    std::string file_;
};

} // namespace

TEST_F(CliHistory, CsvHasTheNamedColumnsAndTheLettersOfTheFile)
{
    Journal("MV Cl\xC3\xA9mence");
    const Outcome o = history({QStringLiteral("--csv")});
    ASSERT_EQ(o.exit, 0) << o.err;
    const auto csv = test::ParseCsv(o.out);
    ASSERT_TRUE(csv) << o.out;
    // The header row plus the four entries, in the order they were appended.
    ASSERT_EQ(csv->size(), 5u);
    EXPECT_EQ((*csv)[0], std::vector<std::string>(kHistoryColumns.begin(), kHistoryColumns.end()));
    // A description that is already UTF-8 comes out byte for byte.
    EXPECT_EQ((*csv)[1][2], "Fuel pump caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ((*csv)[1][3], "maintenance");
    EXPECT_EQ((*csv)[1][4], "2024-01-10");
    // Column 10 is the entry time set by Entry, in ISO form with a T between the day and the time.
    EXPECT_EQ((*csv)[1][10], "2024-05-02T09:30:15");
    // The comma and the quotes force CSV quoting; ParseCsv undoing it must give back the stored
    // text.
    EXPECT_EQ((*csv)[2][2], "Bilge pump, \"aft\"");
    // Row 3 is the code change; column 13 holds its old code.
    EXPECT_EQ((*csv)[3][13], "A0101001");
}

// The name the crew typed and the computer's user are two fields in every
// format, as the history screen shows them in two columns.
TEST_F(CliHistory, KeepsTheNameTypedAndTheSystemUserApart)
{
    Journal("MV Cl\xC3\xA9mence");
    // The column indices are pinned to the header names by the asserts below, so a reordering of
    // kHistoryColumns fails here first.
    const std::size_t user = 11;
    const std::size_t doneBy = 12;
    ASSERT_EQ(std::string(kHistoryColumns[user]), "System user");
    ASSERT_EQ(std::string(kHistoryColumns[doneBy]), "Done by");

    const auto csv = test::ParseCsv(history({QStringLiteral("--csv")}).out);
    ASSERT_TRUE(csv);
    ASSERT_EQ(csv->size(), 5u);
    EXPECT_EQ((*csv)[4][user], "chief");
    EXPECT_EQ((*csv)[4][doneBy], "J. Smith");
    EXPECT_EQ((*csv)[1][user], "chief");
    // The first entry had no name typed, so Done by stays empty while the system user is still
    // filled.
    EXPECT_EQ((*csv)[1][doneBy], "");

    const Outcome text = history();
    ASSERT_EQ(text.exit, 0) << text.err;
    // The text format is a header followed by one tab-separated line per entry; SkipEmptyParts
    // drops the empty piece after the final newline.
    const QStringList lines = QString::fromStdString(text.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    const QStringList header = lines[0].split(QLatin1Char('\t'));
    const QStringList last = lines[4].split(QLatin1Char('\t'));
    // Even the last line keeps one field per column, so empty trailing fields are not dropped.
    ASSERT_EQ(last.size(), static_cast<int>(kHistoryColumnCount));
    EXPECT_EQ(header[user], QStringLiteral("System user"));
    EXPECT_EQ(header[doneBy], QStringLiteral("Done by"));
    EXPECT_EQ(last[user], QStringLiteral("chief"));
    EXPECT_EQ(last[doneBy], QStringLiteral("J. Smith"));

    // JSON wraps the rows in an "entries" array, in the same order as the other formats.
    const auto entries = QJsonDocument::fromJson(QByteArray::fromStdString(
        history({QStringLiteral("--json")}).out))[QStringLiteral("entries")]
                             .toArray();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[3].toObject()[QStringLiteral("system_user")].toString(), QStringLiteral("chief"));
    EXPECT_EQ(entries[3].toObject()[QStringLiteral("done_by")].toString(), QStringLiteral("J. Smith"));
}

TEST_F(CliHistory, SelectsByItemFollowingItsCodeChangeAndByDays)
{
    Journal("MV Cl\xC3\xA9mence");
    struct Case {
        QStringList args;
        std::vector<std::string> dates; // the Date done column, oldest first
    };
    // Traced against the fixture's journal. Case one: the lowercase code selects the A0101001
    // entry through the code change, then the change itself and the June entry, but not the survey
    // of A0102001. Case two: --from 2024-02-01 drops the January entry but keeps the undated
    // change. Case three: the bounds are inclusive at 2024-02-10, the June entry falls after --to,
    // and the undated change is not selected. Case four: --to is inclusive too.
    const Case cases[] = {
        {{QStringLiteral("--code"), QStringLiteral("a0101002")}, {"2024-01-10", "", "2024-06-10"}},
        {{QStringLiteral("--code"), QStringLiteral("A0101002"), QStringLiteral("--from"), QStringLiteral("2024-02-01")},
         {"", "2024-06-10"}},
        {{QStringLiteral("--from"), QStringLiteral("2024-02-10"), QStringLiteral("--to"), QStringLiteral("2024-05-01")},
         {"2024-02-10"}},
        {{QStringLiteral("--to"), QStringLiteral("2024-01-10")}, {"2024-01-10"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome o = history(c.args + QStringList{QStringLiteral("--csv")});
        ASSERT_EQ(o.exit, 0) << o.err;
        const auto csv = test::ParseCsv(o.out);
        ASSERT_TRUE(csv);
        std::vector<std::string> dates;
        // Starting at 1 skips the header; column 4 is Date done.
        for (std::size_t n = 1; n < csv->size(); ++n)
            dates.push_back((*csv)[n][4]);
        EXPECT_EQ(dates, c.dates);
    }
}

TEST_F(CliHistory, JsonNamesEveryColumnWithNumbersAndNulls)
{
    Journal("MV Cl\xC3\xA9mence");
    const Outcome o = history({QStringLiteral("--json")});
    ASSERT_EQ(o.exit, 0) << o.err;
    const auto entries = QJsonDocument::fromJson(QByteArray::fromStdString(o.out))[QStringLiteral("entries")].toArray();
    ASSERT_EQ(entries.size(), 4);
    // The third entry, the code change, is the one with null fields.
    const QJsonObject change = entries[2].toObject();
    QStringList keys;
    for (const char *key : kHistoryJsonKeys)
        keys << QString::fromLatin1(key);
    for (const auto &key : keys)
        EXPECT_TRUE(change.contains(key)) << key.toStdString();
    // The key count equals the column count, so the object has no keys beyond kHistoryJsonKeys.
    EXPECT_EQ(change.size(), static_cast<int>(kHistoryColumnCount));
    // A missing day is JSON null, not an empty string.
    EXPECT_TRUE(change[QStringLiteral("date_done")].isNull());
    EXPECT_EQ(change[QStringLiteral("old_code")].toString(), QStringLiteral("A0101001"));
    // toInt(-1) gives -1 for anything but a number, so this also checks that the interval is a
    // JSON number and not text.
    EXPECT_EQ(change[QStringLiteral("interval_months")].toInt(-1), 6);
    EXPECT_EQ(entries[0].toObject()[QStringLiteral("description")].toString(),
              QString::fromUtf8("Fuel pump caf\xC3\xA9 \xE2\x82\xAC"));
    EXPECT_TRUE(entries[0].toObject()[QStringLiteral("old_code")].isNull());
}

TEST_F(CliHistory, RefusesWhatItCannotAnswer)
{
    struct Case {
        const char *name;
        const char *journalProject; // nullptr: no journal
        QStringList args;
        int exit;
        std::string said; // in stderr; for success, the output's first line
    };
    // With no journal the command succeeds and prints only the header. A journal made for "MV
    // OTHER" and other.kbz differs from the fixture in both project name and file name, so it is
    // refused with exit 1. The remaining cases are usage errors, which exit 2 and are given with
    // no journal.
    const Case cases[] = {
        {"no journal yet", nullptr, {}, 0, "Entry\tM-Code\tDescription\tAction"},
        // Another project name and another file name: a journal follows a
        // rename of one of them, not of both.
        {"another vessel's journal", "MV OTHER", {}, 1, "belongs to another vessel"},
        {"both formats", nullptr, {QStringLiteral("--json"), QStringLiteral("--csv")}, 2, "not both"},
        {"a date that is none",
         nullptr,
         {QStringLiteral("--from"), QStringLiteral("2024-02-30")},
         2,
         "--from takes a real date, YYYY-MM-DD"},
        {"a first day after the last",
         nullptr,
         {QStringLiteral("--from"), QStringLiteral("2024-03-02"), QStringLiteral("--to"), QStringLiteral("2024-03-01")},
         2,
         "kbz-cli: Error: 'From' date is later than 'To' date\n"},
        {"raw bytes of no CSV", nullptr, {QStringLiteral("--raw")}, 2, "--raw goes with --csv"},
        {"an option of another command",
         nullptr,
         {QStringLiteral("--pdf"), QStringLiteral("x.pdf")},
         2,
         "--pdf does not apply to history"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no journal, even when an earlier case made one.
        QFile::remove(QString::fromStdString(HistoryPath(file_)));
        if (c.journalProject)
            Journal(c.journalProject, "other.kbz");
        const Outcome o = history(c.args);
        EXPECT_EQ(o.exit, c.exit) << o.err;
        // rfind with position 0 returns 0 only when the output starts with the expected text.
        if (c.exit == 0)
            EXPECT_EQ(o.out.rfind(c.said, 0), 0u) << o.out;
        else
            EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
    }
    // The last case ran with no journal, and none exists now: the command did not create one.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(HistoryPath(file_))));
}

namespace {

// Strict UTF-8: no stray or cut sequence, no overlong form, no surrogate.
bool IsValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // Length from the lead byte: under 0x80 is one byte, top bits 110 two, 1110 three, 11110
        // four. A continuation byte or 0xF8 and above gives 0 and fails.
        const int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // A sequence that would run past the end of the string also fails.
        if (length == 0 || i + static_cast<std::size_t>(length) > s.size())
            return false;
        // 0x7F >> length keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            // Every continuation byte must have the form 10xxxxxx.
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        // The least value for each length rejects overlong forms: C0 80 decodes to 0, under 0x80,
        // and fails. The range check rejects surrogates: ED B0 80 decodes to 0xDC00 and fails.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

// A journal the program wrote, whose values were then changed behind its
// back: its schema is the program's, its text is not UTF-8 and not harmless.
class CliCraftedHistory : public CliHistory {
protected:
    void SetUp() override
    {
        CliHistory::SetUp();
        // The program writes the journal first, so the schema and the rows are its own before the
        // values are changed.
        Journal("MV Cl\xC3\xA9mence");
        sqlite3 *db = nullptr;
        // Opened read-write without create, so a missing journal fails here instead of making an
        // empty file.
        ASSERT_EQ(sqlite3_open_v2(HistoryPath(file_).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // The first UPDATE changes the earliest row by id and the second changes the next one. The
        // second row gets cells a spreadsheet would read as a formula and a sum, and a control
        // character in its description.
        const char *sql = "UPDATE entry SET done_by = CAST(X'41FF42' AS TEXT), remark = CAST(X'C328' AS TEXT),"
                          " description = CAST(X'E282' AS TEXT) || 'pump', system_user = CAST(X'80EDA080' AS TEXT)"
                          " WHERE id = (SELECT MIN(id) FROM entry);"
                          "UPDATE entry SET remark = '=HYPERLINK(\"http://x\")', done_by = '-2+3',"
                          " description = 'Bilge' || char(7) || 'pump'"
                          " WHERE id = (SELECT MIN(id) + 1 FROM entry);";
        char *error = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        // sqlite3_changes counts the rows of the most recently completed statement, here the
        // second UPDATE, so 1 shows that the second row existed.
        EXPECT_EQ(sqlite3_changes(db), 1);
        sqlite3_close(db);
    }
};

const std::string kReplacement = "\xEF\xBF\xBD";

TEST_F(CliCraftedHistory, BytesThatAreNotUtf8ComeOutAsReplacementCharacters)
{
    // The empty string stands for the text format: no format option is passed.
    for (const char *format : {"--json", "--csv", ""}) {
        SCOPED_TRACE(format);
        const Outcome o = history(*format ? QStringList{QString::fromLatin1(format)} : QStringList{});
        ASSERT_EQ(o.exit, 0) << o.err;
        EXPECT_TRUE(IsValidUtf8(o.out)) << o.out;
        for (const std::string &shown : {"A" + kReplacement + "B", kReplacement + "(", kReplacement + "pump"})
            EXPECT_NE(o.out.find(shown), std::string::npos) << shown << "\n" << o.out;
        // 0x80 alone, then an encoded surrogate: one replacement each part.
        EXPECT_NE(o.out.find(kReplacement + kReplacement), std::string::npos) << o.out;
    }
    const Outcome json = history({QStringLiteral("--json")});
    const auto entries =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object()[QStringLiteral("entries")].toArray();
    // entries[0] is the row changed first, since the rows come out in id order.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].toObject()[QStringLiteral("done_by")].toString(), QStringLiteral("A\uFFFDB"));
    EXPECT_EQ(entries[0].toObject()[QStringLiteral("remark")].toString(), QStringLiteral("\uFFFD("));
}

TEST_F(CliCraftedHistory, CsvRunsNothingInASpreadsheetUnlessRawIsAsked)
{
    const Outcome safe = history({QStringLiteral("--csv")});
    ASSERT_EQ(safe.exit, 0) << safe.err;
    const auto csv = test::ParseCsv(safe.out);
    ASSERT_TRUE(csv) << safe.out;
    ASSERT_EQ(csv->size(), 5u);
    // Cells starting with = or - get a leading apostrophe, so a spreadsheet shows them as text.
    EXPECT_EQ((*csv)[2][9], "'=HYPERLINK(\"http://x\")");
    EXPECT_EQ((*csv)[2][12], "'-2+3");
    // In the default CSV the control character is dropped from the description.
    EXPECT_EQ((*csv)[2][2], "Bilgepump");

    // --raw keeps the stored values, formula text and control character included.
    const Outcome raw = history({QStringLiteral("--csv"), QStringLiteral("--raw")});
    ASSERT_EQ(raw.exit, 0) << raw.err;
    const auto rawCsv = test::ParseCsv(raw.out);
    ASSERT_TRUE(rawCsv) << raw.out;
    EXPECT_EQ((*rawCsv)[2][9], "=HYPERLINK(\"http://x\")");
    EXPECT_EQ((*rawCsv)[2][12], "-2+3");
    EXPECT_EQ((*rawCsv)[2][2], "Bilge\apump");
    // Either way the text is valid UTF-8.
    EXPECT_TRUE(IsValidUtf8(raw.out));
}

} // namespace
// After a save at exit the database and the journal alone, copied elsewhere,
// give every entry; the command reads there without making, moving or
// changing a file, even with a log beside the journal that is not its own.
TEST_F(CliHistory, ReadsTheTwoFilesOfASavedRunAloneAndChangesNoFile)
{
    Journal("MV Cl\xC3\xA9mence");
    {
        // A session on the fixture's file with full access and three entries made during the run,
        // saved as at exit.
        Session session;
        auto loaded = DatabaseFile::Open(file_);
        ASSERT_TRUE(loaded.ok());
        session.file = std::move(*loaded);
        auto db = ParseDatabase(test::ReadFile(file_));
        ASSERT_TRUE(db.ok());
        session.db = *db;
        session.FullAccess = true;
        // Three maintenance entries on A0102001, dated 2024-07-01 to 2024-07-03.
        for (int n = 1; n <= 3; ++n)
            session.RunHistory.push_back(
                Entry("A0102001", HistoryAction::MaintenanceDone, "this run", DateSerial(2024, 7, n)));
        const auto saved = SaveRun(session, DateTimeSerial(2024, 7, 4, 8, 0, 0));
        ASSERT_FALSE(saved.error);
        // added == 3 shows that the save wrote all three run entries to the journal.
        ASSERT_EQ(saved.history.added, 3);
    }
    // The session's block has ended, so it and the file it held are gone before the two files are
    // copied to a second scratch directory.
    kbz::test::QtScratchDir ashore;
    const std::string copied = ashore.filePath(QStringLiteral("vessel.kbz")).toStdString();
    QFile::copy(QString::fromStdString(file_), QString::fromStdString(copied));
    // HistoryPath of the copy names the journal beside it, where the command will look.
    QFile::copy(QString::fromStdString(HistoryPath(file_)), QString::fromStdString(HistoryPath(copied)));
    for (const bool foreignLog : {false, true}) {
        SCOPED_TRACE(foreignLog ? "a foreign log beside" : "nothing beside");
        if (foreignLog)
            test::WriteFile(HistoryPath(copied) + "-wal", std::string(4096, 'W'));
        // Takes every file in the directory, hidden ones included, by name and content; comparing
        // before and after catches a file created, removed or changed.
        auto files = [&] {
            std::map<QString, std::string> found;
            for (const QString &name : QDir(ashore.path()).entryList(QDir::Files | QDir::Hidden))
                found[name] = test::ReadFile(ashore.filePath(name).toStdString());
            return found;
        };
        const auto before = files();
        const Outcome o =
            RunCliText({QStringLiteral("history"), QString::fromStdString(copied), QStringLiteral("--csv")});
        ASSERT_EQ(o.exit, 0) << o.err;
        const auto csv = test::ParseCsv(o.out);
        ASSERT_TRUE(csv);
        ASSERT_EQ(csv->size(), 8u); // the header, four earlier entries and the run's three
        // Rows 5 to 7 are the run's three entries, after the four from Journal.
        for (std::size_t n = 5; n < 8; ++n)
            EXPECT_EQ((*csv)[n][2], "this run");
        EXPECT_TRUE(files() == before) << "kbz-cli history changed the folder";
    }
}

TEST_F(CliHistory, ShowsWhatWasTakenBackInEveryFormat)
{
    Journal("MV Cl\xC3\xA9mence");
    {
        // Reopened and appended to, the journal continues its numbering: the correction becomes
        // entry 5 and the withdrawn survey entry 6.
        auto j = HistoryJournal::Open(HistoryPath(file_), VesselIdentity("MV Cl\xC3\xA9mence", file_));
        ASSERT_TRUE(j.ok());
        HistoryEntry correction = Entry("A0101002", HistoryAction::Correction, "Fuel pump", DateSerial(2024, 6, 11));
        correction.dateDone.reset();
        // Points at the fourth entry appended, the maintenance with a name typed.
        correction.corrects = 4;
        correction.remark = "Wrong pump";
        HistoryEntry withdrawn = Entry("A0101002", HistoryAction::SurveyDone, "Fuel pump", DateSerial(2024, 6, 12));
        withdrawn.withdrawn = true;
        std::vector<HistoryEntry> entries{correction, withdrawn};
        ASSERT_FALSE(j->Append(entries));
    }

    const Outcome csvRun = history({QStringLiteral("--csv")});
    ASSERT_EQ(csvRun.exit, 0) << csvRun.err;
    const auto csv = test::ParseCsv(csvRun.out);
    ASSERT_TRUE(csv && csv->size() == 7u) << csvRun.out;
    // Withdrawn, Corrects entry, Corrected by entry.
    EXPECT_EQ((*csv)[4][0], "4");
    // Entry 4 shows 5 as Corrected by, although only the correction was given a link.
    EXPECT_EQ(std::vector<std::string>((*csv)[4].begin() + 14, (*csv)[4].end()),
              (std::vector<std::string>{"", "", "5"}));
    EXPECT_EQ((*csv)[5][3], "correction");
    EXPECT_EQ((*csv)[5][9], "Wrong pump");
    EXPECT_EQ(std::vector<std::string>((*csv)[5].begin() + 14, (*csv)[5].end()),
              (std::vector<std::string>{"", "4", ""}));
    EXPECT_EQ(std::vector<std::string>((*csv)[6].begin() + 14, (*csv)[6].end()),
              (std::vector<std::string>{"yes", "", ""}));

    const Outcome jsonRun = history({QStringLiteral("--json")});
    ASSERT_EQ(jsonRun.exit, 0) << jsonRun.err;
    const auto entries =
        QJsonDocument::fromJson(QByteArray::fromStdString(jsonRun.out))[QStringLiteral("entries")].toArray();
    ASSERT_EQ(entries.size(), 6);
    const QJsonObject original = entries[3].toObject();
    EXPECT_EQ(original[QStringLiteral("corrected_by")].toInt(-1), 5);
    EXPECT_TRUE(original[QStringLiteral("corrects")].isNull());
    // An entry that was not withdrawn is false in JSON, not null.
    EXPECT_EQ(original[QStringLiteral("withdrawn")], QJsonValue(false));
    const QJsonObject fix = entries[4].toObject();
    EXPECT_EQ(fix[QStringLiteral("action")].toString(), QStringLiteral("correction"));
    EXPECT_EQ(fix[QStringLiteral("corrects")].toInt(-1), 4);
    EXPECT_TRUE(fix[QStringLiteral("corrected_by")].isNull());
    EXPECT_EQ(entries[5].toObject()[QStringLiteral("withdrawn")], QJsonValue(true));

    const Outcome text = history();
    ASSERT_EQ(text.exit, 0) << text.err;
    // In the text format the header ends with these three columns.
    EXPECT_NE(text.out.find("\tWithdrawn\tCorrects entry\tCorrected by entry\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\tcorrection\t"), std::string::npos) << text.out;
    // The withdrawn line ends in "yes" followed by two empty link fields.
    EXPECT_NE(text.out.find("\tyes\t\t\n"), std::string::npos) << text.out;
}

namespace {

// kbz-cli history run by a user who may read the files but not write them
// (when the tests run as root): the database file is then read without the
// lock, as a file on a read-only medium is. Its stdout and stderr, and the
// exit status on a last line.
std::optional<std::string> HistoryAsReader(const std::string &file)
{
    // 2>&1 merges stderr into stdout, and echo appends the exit status as a final "exit N" line.
    // The path is single-quoted for the shell.
    return test::RunAsOrdinaryUser(KBZ_CLI_PATH, " history '" + file + "' 2>&1; echo \"exit $?\"");
}

} // namespace

// The journal answers to the project name in the database file's header,
// and nothing past the header is read: the history of a database damaged
// there is still there to read, opened as the program opens the file or,
// by a user who may only read it, without the lock. A damaged header is
// refused as the loader refuses it.
TEST_F(CliHistory, NamesTheVesselByTheFilesHeaderAlone)
{
    Journal("MV Cl\xC3\xA9mence");
    const Outcome whole = history();
    ASSERT_EQ(whole.exit, 0) << whole.err;
    ASSERT_NE(whole.out.find("Fuel pump"), std::string::npos) << whole.out;
    const std::string good = test::ReadFile(file_);
    // The file must reach past the header and three records, so that the byte changed below lies
    // inside it.
    ASSERT_GT(good.size(), kDatabaseHeaderSize + 3 * kRecordLength);
    std::string noMainGroups = good;
    noMainGroups[3 * kRecordLength] = 0; // record 4, the main-group count
    // Opens the scratch directory to other users, so the ordinary user can reach the file.
    ASSERT_EQ(::chmod(dir_.path().toLocal8Bit().constData(), 0755), 0);

    // headerWhole is true when the cut or change leaves the header intact, so the command should
    // answer as for the whole file.
    const struct {
        const char *name;
        std::string bytes;
        bool headerWhole;
    } cases[] = {
        {"cut after the header", good.substr(0, kDatabaseHeaderSize), true},
        {"no main groups", noMainGroups, true},
        {"cut inside the item", good.substr(0, good.size() - 100), true},
        {"cut inside the password", good.substr(0, kRecordLength + 5), false},
        {"cut inside the project name", good.substr(0, 20), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFile(file_, c.bytes);
        // Each case writes the file afresh; 0644 lets the ordinary user read it but not write it.
        ASSERT_EQ(::chmod(file_.c_str(), 0644), 0);
        // check refuses every case, so each file really is damaged for the loader.
        const Outcome checked = RunCliText({QStringLiteral("check"), QString::fromStdString(file_)});
        EXPECT_EQ(checked.exit, 1) << "the loader takes the file";
        EXPECT_NE(checked.err.find("is not a KBZ database or is corrupted"), std::string::npos) << checked.err;

        const Outcome o = history();
        const auto asReader = HistoryAsReader(file_);
        ASSERT_TRUE(asReader.has_value());
        if (c.headerWhole) {
            EXPECT_EQ(o.exit, 0) << o.err;
            EXPECT_EQ(o.out, whole.out);
            // Read without the lock, the output is the same, followed by the exit line.
            EXPECT_EQ(*asReader, whole.out + "exit 0\n");
        } else {
            EXPECT_EQ(o.exit, 1);
            // A refused header prints nothing on stdout, only the error on stderr.
            EXPECT_TRUE(o.out.empty()) << o.out;
            EXPECT_NE(o.err.find("is not a KBZ database or is corrupted.\nDetail (truncated)"), std::string::npos)
                << o.err;
            EXPECT_NE(asReader->find("is not a KBZ database or is corrupted"), std::string::npos) << *asReader;
            // The last seven characters are the status line "exit 1\n".
            EXPECT_EQ(asReader->substr(asReader->size() - 7), "exit 1\n") << *asReader;
        }
    }
}

// --counter selects one running-hour counter's entries, named as a reading's
// counter is (letter case and spaces around it aside, by its latest name); a
// name no counter has is refused with the names there are.
TEST_F(CliHistory, CounterSelectsOneCountersEntries)
{
    Journal("MV Cl\xC3\xA9mence");
    {
        auto j = HistoryJournal::Open(HistoryPath(file_), VesselIdentity("MV Cl\xC3\xA9mence", file_));
        ASSERT_TRUE(j.ok());
        // Counter entries carry no code, no next due and a zero interval; only the counter number
        // and the hours differ.
        const auto counterEntry = [](HistoryAction action, std::int64_t counter, const char *name, Date day,
                                     double hours) {
            HistoryEntry e = Entry("", action, name, day);
            e.newDue.reset();
            e.intervalMonths = 0;
            e.counter = counter;
            e.hours = hours;
            return e;
        };
        // A maintenance job recorded on counter 1 at 1300 hours.
        HistoryEntry job = Entry("A0101002", HistoryAction::MaintenanceDone, "Fuel pump", DateSerial(2024, 6, 12));
        job.counter = 1;
        job.hours = 1300;
        std::vector<HistoryEntry> entries{
            counterEntry(HistoryAction::CounterAdded, 1, "Main engine", DateSerial(2024, 6, 1), 1000),
            counterEntry(HistoryAction::CounterAdded, 2, "D/G NO. 1", DateSerial(2024, 6, 1), 500),
            counterEntry(HistoryAction::HoursRead, 1, "Main engine", DateSerial(2024, 6, 10), 1200),
            counterEntry(HistoryAction::HoursRead, 2, "D/G NO. 1", DateSerial(2024, 6, 10), 600),
            counterEntry(HistoryAction::CounterRenamed, 1, "MAIN ENGINE", DateSerial(2024, 6, 11), 0),
            job,
            counterEntry(HistoryAction::HoursRead, 1, "MAIN ENGINE", DateSerial(2024, 6, 20), 1400),
        };
        ASSERT_FALSE(j->Append(entries));
    }
    // Case one gives counter 1's added, read, renamed and read days; the job on 2024-06-12 also
    // carries counter 1 but is not selected. Case two shows that case and spaces around the name
    // are ignored. Case three gives only counter 2's two entries. Case four limits counter 1 to
    // 2024-06-10 and 2024-06-11. The second BOILER case still lists D/G NO. 1, whose entries all
    // fall before --from, so the list of names does not depend on the days.
    const struct {
        QStringList args;
        int exit;
        std::vector<std::string> dates; // the entries' days done, in order
        const char *said;               // stderr, for a refusal
    } cases[] = {
        {{QStringLiteral("--counter"), QStringLiteral("MAIN ENGINE")},
         0,
         {"2024-06-01", "2024-06-10", "2024-06-11", "2024-06-20"},
         ""},
        {{QStringLiteral("--counter"), QStringLiteral(" main engine ")},
         0,
         {"2024-06-01", "2024-06-10", "2024-06-11", "2024-06-20"},
         ""},
        {{QStringLiteral("--counter"), QStringLiteral("d/g no. 1"), QStringLiteral("--csv")},
         0,
         {"2024-06-01", "2024-06-10"},
         ""},
        {{QStringLiteral("--counter"), QStringLiteral("Main Engine"), QStringLiteral("--from"),
          QStringLiteral("2024-06-05"), QStringLiteral("--to"), QStringLiteral("2024-06-15")},
         0,
         {"2024-06-10", "2024-06-11"},
         ""},
        {{QStringLiteral("--counter"), QStringLiteral("BOILER")},
         2,
         {},
         "kbz-cli: no counter named \"BOILER\"; the counters are: MAIN ENGINE, D/G NO. 1\n"},
        {{QStringLiteral("--counter"), QStringLiteral("BOILER"), QStringLiteral("--from"),
          QStringLiteral("2024-06-15")},
         2,
         {},
         "kbz-cli: no counter named \"BOILER\"; the counters are: MAIN ENGINE, D/G NO. 1\n"},
        {{QStringLiteral("--counter"), QStringLiteral(" ")}, 2, {}, "kbz-cli: --counter takes a counter's name\n"},
        {{QStringLiteral("--counter"), QStringLiteral("MAIN ENGINE"), QStringLiteral("--code"),
          QStringLiteral("A0101002")},
         2,
         {},
         "kbz-cli: history takes --code or --counter, not both\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Outcome o = history(c.args);
        EXPECT_EQ(o.exit, c.exit) << o.err;
        if (c.exit != 0) {
            // A refusal must match stderr exactly and print nothing on stdout.
            EXPECT_EQ(o.err, c.said);
            EXPECT_TRUE(o.out.empty()) << o.out;
            continue;
        }
        EXPECT_TRUE(o.err.empty()) << o.err;
        // The CSV is split on bare commas; this works because no value in these rows holds a comma
        // that would need quoting.
        const char separator = c.args.contains(QStringLiteral("--csv")) ? ',' : '\t';
        std::vector<std::string> dates;
        // The first newline ends the header; each pass reads the line after the current newline.
        std::size_t at = o.out.find('\n');
        // at + 1 < size stops at the final newline instead of reading an empty line.
        while (at != std::string::npos && at + 1 < o.out.size()) {
            const std::size_t end = o.out.find('\n', at + 1);
            const std::string line = o.out.substr(at + 1, end - at - 1);
            // The fifth column is the day done.
            std::size_t field = 0;
            // After four separators, field is the first character of the fifth column; its first
            // ten characters are the day as YYYY-MM-DD.
            for (int n = 0; n < 4; ++n)
                field = line.find(separator, field) + 1;
            dates.push_back(line.substr(field, 10));
            at = end;
        }
        EXPECT_EQ(dates, c.dates) << o.out;
    }
}
