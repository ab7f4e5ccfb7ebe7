// The tables of kbz-cli byte for byte: each command and format on the demo
// vessel (made on a fixed day), whose journal has been given a few entries
// of hostile text, against the output kept in tests/cli/golden/. The other
// tests read these tables back field by field; these hold the bytes a
// script or a spreadsheet sees: CSV quoting and the formula guard, the JSON
// key order, numbers, nulls and indentation, the text's tabs.
//
// Run with KBZ_WRITE_GOLDEN=1 to write the files afresh after a change of a
// table that is meant; the diff then shows what changed.

#include "cli/ProcessRun.h"
#include "store/Companions.h"
#include "store/DatabaseFile.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "support/QtScratchDir.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace kbz;

namespace {

const char *kDay = "2024-03-15";

std::string GoldenPath(const char *name)
{
    return std::string(KBZ_SOURCE_DIR) + "/tests/cli/golden/" + name;
}

std::string ReadBytes(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

class CliTableFormats : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("demo.kbz")).toStdString();
        const auto made = test::RunCliText({QStringLiteral("demo"), QString::fromStdString(file_),
                                            QStringLiteral("--now"), QString::fromLatin1(kDay)});
        ASSERT_EQ(made.exit, 0) << made.err;

        // Text from a journal that anyone may have written: a formula, a
        // quote and a comma, a line break, a tab and a control character,
        // a byte that is not UTF-8; and the columns that may be empty.
        auto db = ParseDatabase(ReadBytes(file_));
        ASSERT_TRUE(db.ok());
        auto journal = HistoryJournal::Open(HistoryPath(file_), VesselIdentity(*db, file_));
        ASSERT_TRUE(journal.ok());
        HistoryEntry formula;
        formula.code = "=HYPERLINK(\"x\")";
        formula.description = "Pump, \"aft\"\nline two\ttab\x07";
        formula.action = HistoryAction::MaintenanceDone;
        formula.dateDone = DateSerial(2024, 3, 14);
        formula.previousDue = DateSerial(2024, 3, 1);
        formula.newDue = DateSerial(2024, 9, 14);
        formula.intervalMonths = 6;
        formula.remark = "-2+3 \xE9t\xE9";
        formula.enteredAt = DateTimeSerial(2024, 3, 14, 23, 59, 58);
        formula.systemUser = "@chief";
        formula.doneBy = "+J. Smith";
        HistoryEntry renamed = formula;
        renamed.code = "A0101002";
        renamed.description = "Plain";
        renamed.action = HistoryAction::CodeChanged;
        renamed.dateDone.reset();
        renamed.previousDue.reset();
        renamed.newDue.reset();
        renamed.oldCode = "A0101001";
        renamed.remark.clear();
        renamed.doneBy.clear();
        renamed.regeneration = 1;
        std::vector<HistoryEntry> entries{formula, renamed};
        ASSERT_FALSE(journal->Append(entries));
    }

    test::QtScratchDir dir_;
    std::string file_;
};

TEST_F(CliTableFormats, EveryTableAsItWasWritten)
{
    const struct {
        const char *golden;
        QStringList args; // after the command's file; hours and export on kDay
    } cases[] = {
        // The days of the hostile entries and of readings: the history
        // with its hour columns.
        {"history-hours.txt", {"history", "--from", "2024-03-13"}},
        {"history-hours.csv", {"history", "--from", "2024-03-13", "--csv"}},
        {"history-hours-raw.csv", {"history", "--from", "2024-03-13", "--csv", "--raw"}},
        {"history-hours.json", {"history", "--from", "2024-03-13", "--json"}},
        // An item's own entries, none with hours: the history as it is
        // without counters.
        {"history-item.txt", {"history", "--code", "A0101002"}},
        {"history-item.csv", {"history", "--code", "A0101002", "--csv"}},
        {"history-item.json", {"history", "--code", "A0101002", "--json"}},
        {"hours-counters.txt", {"hours", "--now", kDay}},
        {"hours-counters.csv", {"hours", "--csv", "--now", kDay}},
        {"hours-counters.json", {"hours", "--json", "--now", kDay}},
        {"hours-items.txt", {"hours", "--items", "--now", kDay}},
        {"hours-items.csv", {"hours", "--items", "--csv", "--now", kDay}},
        {"hours-items.json", {"hours", "--items", "--json", "--now", kDay}},
        {"export.csv", {"export", "--csv", "--now", kDay}},
    };
    const bool write = std::getenv("KBZ_WRITE_GOLDEN") != nullptr;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        QStringList args = c.args;
        args.insert(1, QString::fromStdString(file_));
        const auto o = test::RunCliText(args);
        ASSERT_EQ(o.exit, 0) << o.err;
        ASSERT_FALSE(o.out.empty());
        const std::string path = GoldenPath(c.golden);
        if (write) {
            QFile f(QString::fromStdString(path));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path;
            f.write(o.out.data(), static_cast<qint64>(o.out.size()));
            continue;
        }
        const std::string expected = ReadBytes(path);
        ASSERT_FALSE(expected.empty()) << path << " is missing";
        EXPECT_EQ(o.out, expected);
    }
}

} // namespace
