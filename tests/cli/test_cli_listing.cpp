// kbz-cli listing: the database listing as a PDF file, read back with
// pdftotext -layout.

#include "cli/ProcessRun.h"
#include "store/DatabaseFile.h"
#include "support/Builders.h"
#include "support/QtScratchDir.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

using namespace kbz;
using namespace kbz::test;

namespace {

// Each test gets its own scratch directory holding ship.kbz, written in SetUp. listing() runs the
// command on that file at a fixed moment, and pdfText() reads a written PDF back as laid-out text,
// so the tests can check both the exit codes and what was printed.
class CliListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Two main groups with one sub group each, three items in all. The department tests rely
        // on the two items of main group 1 being engine items and the anchor winch being the only
        // deck item.
        VesselDatabase db =
            MakeDb("MV LISTING", {MakeMain("Engine room", {MakeSub("Main engine", {MakeItem("CYLINDER HEAD", false, 24),
                                                                                   MakeItem("PISTON", false, 12)})}),
                                  MakeMain("Deck gear", {MakeSub("Winches", {MakeItem("ANCHOR WINCH", true, 6)})})});
        // Only the cylinder head is given survey data. That lets the row check below find its
        // survey code and survey interval after its maintenance interval on the same line.
        db.MainGroups[0].SubGroups[0].Items[0].Surveyable = kTrue;
        db.MainGroups[0].SubGroups[0].Items[0].SurveyCode = "MEC001";
        db.MainGroups[0].SubGroups[0].Items[0].SurveyInterval = 60;
        // The database is serialized and written where listing() points the command. A failed open
        // stops SetUp before any test runs on a missing file.
        const std::string bytes = SerializeDatabase(db);
        QFile f(path("ship.kbz"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Builds "listing <ship.kbz> --now 1998-07-17T14:35" followed by the test's options. The fixed
    // moment is why the PDF must say "(Printed at 1435 hrs on 17 July 1998)".
    ProcessText listing(QStringList extra)
    {
        QStringList args{QStringLiteral("listing"), path(QStringLiteral("ship.kbz")), QStringLiteral("--now"),
                         QStringLiteral("1998-07-17T14:35")};
        args += extra;
        return RunProcessText(QStringLiteral(KBZ_CLI_PATH), args);
    }

    // The PDF's text in its layout, or nothing when pdftotext is missing.
    std::string pdfText(const QString &pdf)
    {
        // pdftotext is looked up on the PATH. An empty result makes the callers skip only their
        // text checks, after the exit code and the file's existence have already been checked.
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (tool.isEmpty())
            return {};
        // -layout keeps the columns on their printed lines, so positions within one line can be
        // compared, and "-" sends the text to stdout.
        const ProcessText r = RunProcessText(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_EQ(r.exit, 0) << r.err;
        return r.out;
    }

    QtScratchDir dir;
};

TEST_F(CliListing, WholeDatabaseToPdf)
{
    const QString pdf = path(QStringLiteral("listing.pdf"));
    const ProcessText r = listing({QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.exit, 0) << r.err;
    // All three items across both main groups are counted when no group or department is chosen.
    EXPECT_EQ(r.out, "3 items listed\n");
    ASSERT_TRUE(QFile::exists(pdf));
    const std::string text = pdfText(pdf);
    if (text.empty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    for (const char *want : {"Quellmark", "MV LISTING", "Database Listing", "(Printed at 1435 hrs on 17 July 1998)",
                             "Department - Deck and Engine", "Item name / description", "M-Code", "S-Int",
                             "ENGINE ROOM", "DECK GEAR", "Main engine", "X----------------------------------------X"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    // A row: description, department, code, interval, survey code and interval.
    EXPECT_NE(text.find("CYLINDER HEAD"), std::string::npos);
    // The row is cut from the first occurrence of CYLINDER HEAD to the end of that line, so every
    // position below is a column within that one row.
    const auto row = text.substr(text.find("CYLINDER HEAD"));
    const auto line = row.substr(0, row.find('\n'));
    const auto at = [&](const char *s) { return line.find(s); };
    // The department must be found before its position is used in the order checks that follow.
    ASSERT_NE(at("Engine"), std::string::npos) << line;
    EXPECT_LT(at("CYLINDER HEAD"), at("Engine"));
    EXPECT_LT(at("Engine"), at("E-A01-001"));
    EXPECT_LT(at("E-A01-001"), at("24"));
    EXPECT_LT(at("24"), at("MEC001"));
    EXPECT_LT(at("MEC001"), at("60"));
}

// Main group 1, sub group 1 and the engine department together leave the cylinder head and the
// piston, hence "2 items listed".
TEST_F(CliListing, SubGroupForOneDepartment)
{
    const QString pdf = path(QStringLiteral("sub.pdf"));
    const ProcessText r =
        listing({QStringLiteral("--main"), QStringLiteral("1"), QStringLiteral("--sub"), QStringLiteral("1"),
                 QStringLiteral("--dept"), QStringLiteral("engine"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "2 items listed\n");
    const std::string text = pdfText(pdf);
    if (text.empty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    for (const char *want :
         {"Sub-group Listing", "Main group - Engine room", "Sub group - Main engine", "Department - Engine", "PISTON"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    // The main group keeps its own letter case in a sub-group listing.
    EXPECT_EQ(text.find("ENGINE ROOM"), std::string::npos);
    // The anchor winch is in the other main group, so it must not appear in a sub-group listing of
    // main group 1.
    EXPECT_EQ(text.find("ANCHOR WINCH"), std::string::npos);
}

TEST_F(CliListing, RefusedChoicesExitTwoAndWriteNothing)
{
    const QString pdf = path(QStringLiteral("refused.pdf"));
    // The refusals are --sub without --main, main groups 0 and 3 when only 1 and 2 exist, sub
    // group 2 when main group 1 has one, an unknown or empty department, a department with no
    // items in the chosen group, and --json, which listing does not take.
    const QStringList cases[] = {
        {QStringLiteral("--sub"), QStringLiteral("1")},
        {QStringLiteral("--main"), QStringLiteral("0")},
        {QStringLiteral("--main"), QStringLiteral("3")},
        {QStringLiteral("--main"), QStringLiteral("1"), QStringLiteral("--sub"), QStringLiteral("2")},
        {QStringLiteral("--dept"), QStringLiteral("galley")},
        // Deck only in a main group of Engine items: nothing to print.
        {QStringLiteral("--main"), QStringLiteral("1"), QStringLiteral("--dept"), QStringLiteral("deck")},
        {QStringLiteral("--dept"), QString()},
        {QStringLiteral("--json")},
    };
    for (const QStringList &extra : cases) {
        SCOPED_TRACE(extra.join(' ').toStdString());
        const ProcessText r = listing(extra + QStringList{QStringLiteral("--pdf"), pdf});
        EXPECT_EQ(r.exit, 2) << r.err;
        EXPECT_FALSE(r.err.empty());
        // Every case uses the same PDF path, so checking for it after each run shows that no
        // refused run created the file.
        EXPECT_FALSE(QFile::exists(pdf));
    }
    // Without --pdf the listing has nowhere to go and is refused like the other bad choices.
    const ProcessText noPdf = listing({});
    EXPECT_EQ(noPdf.exit, 2);
}

// A refused option exits 2; a PDF that cannot be written to a directory that does not exist exits
// 1 with the printing error message.
TEST_F(CliListing, UnwritablePlaceExitsOne)
{
    const ProcessText r = listing({QStringLiteral("--pdf"), path(QStringLiteral("no-such-dir/listing.pdf"))});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("An error occured while printing"), std::string::npos) << r.err;
}

} // namespace
