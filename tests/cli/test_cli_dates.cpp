// Every kbz-cli command that takes a date answers a bad one in the same words,
// with the usage status: --now on each command that has it, and --from and
// --to on query-b and history, over one table of texts that are no date.

#include "cli/ProcessRun.h"
#include "support/QtScratchDir.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace {

using kbz::test::ProcessText;
using kbz::test::RunCliText;

// Texts that name no day: past the calendar's end of a month, outside its
// months, no leap day, another form, out of a date's years, words.
const char *const kBadDays[] = {
    "2026-13-45", "2026-02-30", "2025-02-29", "1900-02-29", "2026-04-31",  "2026-00-10", "2026-01-00",
    "2026-1-5",   "17/07/1998", "2026/01/01", "0099-12-31", "10000-01-01", "yesterday",  "",
};

// The commands and the options of theirs that take a date. --now also
// takes a time of day.
struct DateOption {
    const char *command;
    const char *option;
    bool timeToo;
};
const DateOption kDateOptions[] = {
    {"demo", "now", true},    {"tree", "now", true},      {"status", "now", true},    {"query-a", "now", true},
    {"query-b", "now", true}, {"query-b", "from", false}, {"query-b", "to", false},   {"listing", "now", true},
    {"fleet", "now", true},   {"export", "now", true},    {"history", "from", false}, {"history", "to", false},
    {"hours", "now", true},
};

// What every one of them says, written out here rather than taken from the
// program, so that a change of wording in one command shows.
std::string Expected(const DateOption &o, const char *text)
{
    const std::string what =
        o.timeToo ? "a real date and time, YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS]" : "a real date, YYYY-MM-DD";
    return std::string("kbz-cli: --") + o.option + " takes " + what + " with the year from 100 to 9999, not \"" + text +
           "\"\n";
}

class CliDates : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new kbz::test::QtScratchDir;
        ASSERT_TRUE(dir_->isValid());
        const ProcessText made = RunCliText({QStringLiteral("demo"), dir_->filePath(QStringLiteral("demo.kbz"))});
        ASSERT_EQ(made.exit, 0) << made.err;
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }

    // The command line that is right but for the date.
    static QStringList Call(const DateOption &o, const char *text)
    {
        const QString command = QString::fromLatin1(o.command);
        QStringList args{command};
        if (command == QLatin1String("demo"))
            args << dir_->filePath(QStringLiteral("never-made.kbz"));
        else if (command == QLatin1String("fleet"))
            args << dir_->path();
        else
            args << dir_->filePath(QStringLiteral("demo.kbz"));
        if (command == QLatin1String("tree"))
            args << QStringLiteral("--json");
        if (command == QLatin1String("export"))
            args << QStringLiteral("--csv");
        if (command == QLatin1String("listing"))
            args << QStringLiteral("--pdf") << dir_->filePath(QStringLiteral("never-made.pdf"));
        args << QStringLiteral("--") + QString::fromLatin1(o.option) << QString::fromUtf8(text);
        return args;
    }

    static kbz::test::QtScratchDir *dir_;
};

kbz::test::QtScratchDir *CliDates::dir_ = nullptr;

TEST_F(CliDates, EveryDateOptionRefusesABadDateInOneWording)
{
    for (const DateOption &o : kDateOptions) {
        for (const char *text : kBadDays) {
            const QStringList args = Call(o, text);
            SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
            const ProcessText r = RunCliText(args);
            EXPECT_EQ(r.exit, 2);
            EXPECT_TRUE(r.out.empty()) << r.out;
            // The message alone, for --now as for the others.
            EXPECT_EQ(r.err, Expected(o, text)) << r.err;
        }
    }
    // Nothing was made on the way.
    EXPECT_FALSE(QDir(dir_->path()).exists(QStringLiteral("never-made.kbz")));
    EXPECT_FALSE(QDir(dir_->path()).exists(QStringLiteral("never-made.pdf")));
}

TEST_F(CliDates, ARealDayIsTakenByEveryDateOption)
{
    // The same command lines with a real day (a leap day, with spaces around
    // it) run, so that the refusals above are the dates' doing.
    for (const DateOption &o : kDateOptions) {
        if (std::string(o.command) == "demo" || std::string(o.command) == "listing")
            continue; // they write files; their runs are tested where they are
        const QStringList args = Call(o, " 2024-02-29 ");
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const ProcessText r = RunCliText(args);
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_FALSE(r.out.empty());
    }
}

} // namespace
