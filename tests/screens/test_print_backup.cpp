// The print screen and its progress window, printing on the recording
// printers of the test platform; the backup and restore screen against the
// test platform's drive directories; and a whole run that ends with a restore.

#include "StartUpSupport.h"
#include "app/frmMain.h"
#include "app/qt/ProgramRun.h"
#include "backup/frmFloppy.h"
#include "model/Printer.h"
#include "platform/QtPrinters.h"
#include "print/frmPrint.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "support/HistoryBuilders.h"
#include "support/TestPlatform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

using namespace kbz;
using namespace kbz::test;
using kbz::platform::MsgAnswer;
using kbz::platform::MsgButtons;
using kbz::platform::MsgIcon;

namespace {

// Looks up a descendant by object name (findChild searches recursively by default), records a
// non-fatal failure naming the widget when none is found, and still returns the null pointer so
// each caller decides whether to stop or carry on.
template <typename W> W *Child(QWidget *parent, const char *name)
{
    auto *w = parent->findChild<W *>(QLatin1String(name));
    EXPECT_TRUE(w) << name;
    return w;
}

void Click(QWidget *parent, const char *name)
{
    // ASSERT_TRUE in a void helper only returns from Click itself, so a missing button ends the
    // click but not the calling test.
    auto *b = Child<QAbstractButton>(parent, name);
    ASSERT_TRUE(b);
    // An option button reacts to a click on its circle or caption only, not
    // on the empty width a layout gives it.
    if (qobject_cast<QPushButton *>(b))
        QTest::mouseClick(b, Qt::LeftButton);
    else
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Calls f with the modal widget named `name` once ready(w) holds, polling
// every 10 ms; gives up after about five seconds.
void WhenReady(const QString &name, std::function<bool(QWidget *)> ready, std::function<void(QWidget *)> f,
               int tries = 500)
{
    // The check runs from the event loop, so it can fire while a modal window's own loop is
    // running; callers must schedule it before the click that opens that window, because the click
    // does not return until the window closes.
    QTimer::singleShot(10, [=] {
        QWidget *w = QApplication::activeModalWidget();
        // The object name is compared because the active modal widget may be some other dialog,
        // and ready(w) lets the caller wait until the window has reached the state it wants to
        // inspect.
        if (w && w->objectName() == name && w->isVisible() && ready(w)) {
            f(w);
            return;
        }
        // Once tries is used up, f never runs, so any values it was meant to capture keep their
        // initial values and the test's later checks fail on those as well.
        if (tries <= 0) {
            ADD_FAILURE() << "no ready " << name.toStdString();
            return;
        }
        // Each retry schedules a fresh single-shot timer with one try fewer; the default of 500
        // tries at 10 ms gives the five seconds.
        WhenReady(name, ready, f, tries - 1);
    });
}

// Engine room: Main engine (two Engine items), Empty. Deck: Winches (two Deck
// items). Generators: Diesel sets (one Engine item).
VesselDatabase PrintDb()
{
    // The counts the print tests expect come from this tree: five items in all, three of them
    // Engine items (two under Main engine, one under Diesel sets) and two Deck items under
    // Winches.
    return MakeDb("MV PRINT",
                  {MakeMain("Engine room", {MakeSub("Main engine", {MakeItem("CYLINDER HEAD"), MakeItem("PISTON")}),
                                            MakeSub("Empty")}),
                   MakeMain("Deck", {MakeSub("Winches", {MakeItem("ANCHOR WINCH", true), MakeItem("CAPSTAN", true)})}),
                   MakeMain("Generators", {MakeSub("Diesel sets", {MakeItem("GENERATOR")})})});
}

// Each test gets a fresh fixture. tp is declared before p because members are initialised in
// declaration order, and p is built from tp.platform(); the messages, printers and answers
// recorded by tp are what the tests inspect.
class PrintScreen : public ::testing::Test {
protected:
    platform::TestPlatform tp;
    platform::Platform p = tp.platform();
    Session session;

    // Gives every test the same database, so the counts traced below hold from a fresh start.
    void SetUp() override { session.db = PrintDb(); }

    // Label6's text colour signals the count: black (0, 0, 0) while something is selected, dark
    // red (128, 0, 0) when nothing is.
    static QColor CountColour(frmPrint &screen)
    {
        return Child<QLabel>(&screen, "Label6")->palette().color(QPalette::WindowText);
    }
    static QString CountText(frmPrint &screen) { return Child<QLabel>(&screen, "Label6")->text(); }
};

// Opening with Option3 and both department boxes checked selects the whole database: all 5 items.
// Combo1 lists the three main groups, and Combo2 lists the two sub-groups of the first main group,
// Engine room.
TEST_F(PrintScreen, OpensOnTheWholeDatabase)
{
    frmPrint screen(session, p);
    EXPECT_EQ(Child<QLabel>(&screen, "Label4")->text(), QStringLiteral("KBZ - Print Database"));
    EXPECT_EQ(Child<QLabel>(&screen, "Label3")->text(), QStringLiteral("Total items to print -  5"));
    EXPECT_EQ(CountText(screen), QStringLiteral("Number of items selected for printing - 5"));
    EXPECT_EQ(screen.ItemsToPrint(), 5);
    EXPECT_EQ(CountColour(screen), QColor(0, 0, 0));
    EXPECT_TRUE(Child<QRadioButton>(&screen, "Option3")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&screen, "Check1")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&screen, "Check2")->isChecked());
    auto *combo1 = Child<QComboBox>(&screen, "Combo1");
    auto *combo2 = Child<QComboBox>(&screen, "Combo2");
    ASSERT_EQ(combo1->count(), 3);
    // The names as stored: sixty characters, blanks included.
    EXPECT_EQ(combo1->itemText(0), QStringLiteral("Engine room").leftJustified(60));
    EXPECT_EQ(combo1->currentIndex(), 0);
    ASSERT_EQ(combo2->count(), 2);
    EXPECT_EQ(combo2->itemText(1), QStringLiteral("Empty").leftJustified(60));
    for (const char *name : {"Label1", "Combo1", "Label2", "Combo2"})
        EXPECT_FALSE(Child<QWidget>(&screen, name)->isEnabled()) << name;
    EXPECT_TRUE(Child<QPushButton>(&screen, "Command1")->isDefault());
}

// Traced on PrintDb with both departments checked: Option2 on the first main group, Engine room,
// gives its 2 items; Option1 on its first sub-group, Main engine, also gives 2; Option3 gives all
// 5. Label3 is enabled only with Option3.
TEST_F(PrintScreen, OptionsEnableTheirControlsAndRecount)
{
    frmPrint screen(session, p);
    screen.show();
    struct Case {
        const char *option;
        bool label3, main, sub;
        int count;
    };
    const Case cases[] = {
        {"Option2", false, true, false, 2},
        {"Option1", false, true, true, 2},
        {"Option3", true, false, false, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        Click(&screen, c.option);
        EXPECT_EQ(Child<QWidget>(&screen, "Label3")->isEnabled(), c.label3);
        EXPECT_EQ(Child<QWidget>(&screen, "Label1")->isEnabled(), c.main);
        EXPECT_EQ(Child<QWidget>(&screen, "Combo1")->isEnabled(), c.main);
        EXPECT_EQ(Child<QWidget>(&screen, "Label2")->isEnabled(), c.sub);
        EXPECT_EQ(Child<QWidget>(&screen, "Combo2")->isEnabled(), c.sub);
        EXPECT_EQ(screen.ItemsToPrint(), c.count);
    }
}

// Combo2 index 1 is the Empty sub-group, so the count is 0. Moving Combo1 to Deck refills Combo2
// with Winches alone, resets it to index 0, and the count becomes 2.
TEST_F(PrintScreen, ChoosingAMainGroupRefillsTheSubGroupsAndRecounts)
{
    frmPrint screen(session, p);
    screen.show();
    Click(&screen, "Option1");
    auto *combo1 = Child<QComboBox>(&screen, "Combo1");
    auto *combo2 = Child<QComboBox>(&screen, "Combo2");
    combo2->setCurrentIndex(1);
    EXPECT_EQ(screen.ItemsToPrint(), 0);
    combo1->setCurrentIndex(1);
    ASSERT_EQ(combo2->count(), 1);
    EXPECT_EQ(combo2->itemText(0), QStringLiteral("Winches").leftJustified(60));
    EXPECT_EQ(combo2->currentIndex(), 0);
    EXPECT_EQ(screen.ItemsToPrint(), 2);
    // Engine only: the Deck main group has nothing to print.
    Click(&screen, "Option2");
    // In these tests Check1 governs the Deck items and Check2 the Engine items: clearing Check1
    // leaves Dept at kDeptEngine, and the Deck group's two Deck items no longer count.
    Child<QCheckBox>(&screen, "Check1")->setChecked(false);
    EXPECT_EQ(screen.ItemsToPrint(), 0);
    EXPECT_EQ(screen.Dept(), kDeptEngine);
    EXPECT_EQ(screen.Catt(), ListingCategory::MainGroup);
}

// With both departments cleared the count is 0. Print then gives one warning and opens no printer.
// Checking Check2 again brings back the three Engine items.
TEST_F(PrintScreen, NothingToPrintInDarkRed)
{
    frmPrint screen(session, p);
    screen.show();
    Child<QCheckBox>(&screen, "Check1")->setChecked(false);
    Child<QCheckBox>(&screen, "Check2")->setChecked(false);
    EXPECT_EQ(CountText(screen), QStringLiteral("Number of items selected for printing - 0"));
    EXPECT_EQ(CountColour(screen), QColor(128, 0, 0));
    Click(&screen, "Command1");
    ASSERT_EQ(tp.messages().size(), 1u);
    const auto &m = tp.messages()[0];
    EXPECT_EQ(m.text, QStringLiteral("Nothing to print !\r\rThe selected category has no items belonging to the "
                                     "selected department"));
    EXPECT_EQ(m.title, QStringLiteral("Print Error"));
    EXPECT_EQ(m.icon, MsgIcon::Warning);
    EXPECT_TRUE(tp.printersOpened().empty());
    Child<QCheckBox>(&screen, "Check2")->setChecked(true);
    EXPECT_EQ(CountColour(screen), QColor(0, 0, 0));
    EXPECT_EQ(screen.ItemsToPrint(), 3);
}

// Main group Deck with only Check1 on selects the two Deck items, so the progress bar is expected
// to end at 2 of 2.
TEST_F(PrintScreen, PrintsTheChosenMainGroupAndFinishes)
{
    // The destination string set here is the text the progress window's lblPrintedTo label must
    // echo.
    tp.setPrinterDestination("Office printer on deck-2");
    frmPrint screen(session, p);
    screen.show();
    Click(&screen, "Option2");
    Child<QComboBox>(&screen, "Combo1")->setCurrentIndex(1);
    Child<QCheckBox>(&screen, "Check2")->setChecked(false);

    Watchdog dog;
    QString printingOn, state, printedTo;
    bool barHidden = false, printedToShown = false;
    int barValue = -1, barMaximum = -1;
    // Scheduled before the click that opens frmPrn. It waits for the window's Command1 to become
    // visible, reads the finished state, then clicks it to close the window. The lambda captures
    // locals by reference; that holds because Click below returns only after the window closes.
    WhenReady(
        QStringLiteral("frmPrn"), [](QWidget *w) { return Child<QPushButton>(w, "Command1")->isVisible(); },
        [&](QWidget *w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Print Progress"));
            printingOn = Child<QLabel>(w, "Label1")->text();
            state = Child<QLabel>(w, "Label3")->text();
            printedTo = Child<QLabel>(w, "lblPrintedTo")->text();
            printedToShown = Child<QLabel>(w, "lblPrintedTo")->isVisible();
            auto *bar = Child<QProgressBar>(w, "ProgressBar1");
            barHidden =
                bar->isHidden() && Child<QLabel>(w, "Label1")->isHidden() && Child<QLabel>(w, "Label2")->isHidden();
            barValue = bar->value();
            barMaximum = bar->maximum();
            Click(w, "Command1");
        });
    // The progress window runs inside this click; the checks below see the values captured while
    // it was open.
    Click(&screen, "Command1");

    EXPECT_EQ(printingOn, QStringLiteral("Printing on Recording printer"));
    EXPECT_EQ(state, QStringLiteral("Finished printing"));
    EXPECT_EQ(printedTo, QStringLiteral("Printed to Office printer on deck-2"));
    EXPECT_TRUE(printedToShown);
    EXPECT_TRUE(barHidden);
    EXPECT_EQ(barMaximum, 2);
    EXPECT_EQ(barValue, 2);
    EXPECT_TRUE(tp.messages().empty());
    ASSERT_EQ(tp.printersOpened().size(), 1u);
    EXPECT_EQ(tp.printedDocuments()[0], QStringLiteral("Listing"));
    const auto &printer = *tp.printersOpened()[0];
    EXPECT_TRUE(printer.ended());
    std::vector<std::string> texts;
    for (const auto &e : printer.texts())
        texts.push_back(e.text);
    // The item line is expected with twelve leading blanks, matched exactly.
    for (const std::string want : {"Main-group Listing", "Department - Deck", "            ANCHOR WINCH"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
    // Combo1's index 1 is expected in the session as CurMainGroup 2.
    EXPECT_EQ(session.CurMainGroup, 2);

    // The print screen keeps its choices and count.
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(Child<QComboBox>(&screen, "Combo1")->currentIndex(), 1);
    EXPECT_EQ(screen.ItemsToPrint(), 2);
}

// Each attempt shows the same error and returns to an idle screen. Messages accumulate, so after
// attempt n exactly n have been shown. The second pass checks that the first failure left nothing
// behind: no modal window, no override cursor, Print still enabled.
TEST_F(PrintScreen, NoPrinterEndsInThePrintErrorAndTheScreenStaysUsable)
{
    tp.setNoPrinter();
    frmPrint screen(session, p);
    screen.show();
    Watchdog dog;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        Click(&screen, "Command1");
        ASSERT_EQ(tp.messages().size(), static_cast<std::size_t>(attempt));
        const auto &m = tp.messages().back();
        EXPECT_EQ(m.text, QStringLiteral("An error occured while printing\r\rNo printer is installed."));
        EXPECT_EQ(m.title, QStringLiteral("Print error"));
        EXPECT_EQ(m.icon, MsgIcon::Error);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the progress window has closed";
        EXPECT_TRUE(screen.isVisible());
        EXPECT_TRUE(Child<QPushButton>(&screen, "Command1")->isEnabled());
        EXPECT_FALSE(QApplication::overrideCursor());
    }
    EXPECT_FALSE(dog.fired());
}

// --- the Qt printers ---------------------------------------------------------------

TEST(QtPrintersTest, PdfDirectoryGivesEachPrintoutItsOwnFile)
{
    // The file name comes from the printer's document name plus the clock's date and minute; the
    // seconds are dropped. The second printout within the same minute therefore gets " (2)".
    QtScratchDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::TestClock clock;
    clock.now_ = DateTimeSerial(2026, 12, 13, 14, 35, 20);
    platform::QtPrinters printers(&clock);
    printers.setPdfDirectory(dir.path());
    const VesselDatabase db = PrintDb();
    for (const char *name : {"Listing 2026-12-13 1435.pdf", "Listing 2026-12-13 1435 (2).pdf"}) {
        SCOPED_TRACE(name);
        // Two printers opened in turn on the same name must not share a file: the expected device
        // names differ only by the suffix.
        auto printer = printers.open(QStringLiteral("Listing"));
        EXPECT_EQ(printer->deviceName(), name);
        ASSERT_FALSE(PrintListing(*printer, db, {}, clock.now_));
        // The printer is released before its file is opened, and the file must then start with the
        // PDF signature.
        printer.reset();
        QFile pdf(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
    }
    // Nothing half-written is left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Traced for the expected page size: (595 - 72) x 20 = 10460 twips wide and (842 - 72) x 20 =
// 15400 twips high. A 10-point line is 200 twips, so a text height near 230 allows for line
// spacing.
TEST(QtPrintersTest, PdfPageInTwipsAndAStickyFailure)
{
    QtScratchDir dir;
    auto printer = platform::MakePdfPrinter(dir.filePath(QStringLiteral("page.pdf")), QStringLiteral("Listing"));
    ASSERT_TRUE(printer->begin());
    // A4 (595 x 842 points) less half-inch (36 point) margins, 20 twips a point.
    EXPECT_NEAR(printer->pageWidth(), (595 - 72) * 20, 1);
    EXPECT_NEAR(printer->pageHeight(), (842 - 72) * 20, 1);
    printer->setFontSize(10);
    const double w = printer->textWidth("M-Code");
    EXPECT_GT(w, 300);
    EXPECT_LT(w, 900);
    EXPECT_NEAR(printer->textHeight(), 230, 60);
    printer->print("Quellmark");
    // Printing one line moves the current position down by exactly one text height.
    EXPECT_NEAR(printer->currentY(), printer->textHeight(), 0.01);
    printer->endDoc();
    EXPECT_FALSE(printer->failed());

    // A file in a directory that does not exist makes begin fail with the system's error text. The
    // failure stays set through later print and endDoc calls, and no file appears.
    auto nowhere = platform::MakePdfPrinter(dir.filePath(QStringLiteral("absent/page.pdf")), QStringLiteral("Listing"));
    EXPECT_FALSE(nowhere->begin());
    EXPECT_TRUE(nowhere->failed());
    EXPECT_NE(nowhere->errorText().find("No such file or directory"), std::string::npos) << nowhere->errorText();
    nowhere->print("ignored");
    nowhere->endDoc();
    EXPECT_TRUE(nowhere->failed());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("absent/page.pdf"))));
}

TEST(QtPrintersTest, NoSystemPrinterFailsAtBegin)
{
    // Runs only on a machine without a default printer; otherwise the system printer would succeed
    // at begin and the test could not hold.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer";
    auto printer = platform::MakeSystemPrinter(QStringLiteral("Listing"));
    EXPECT_FALSE(printer->begin());
    EXPECT_EQ(printer->errorText(), "No printer is installed.");
}

// --- backup and restore --------------------------------------------------------

class FloppyScreen : public ::testing::Test {
protected:
    // Same declaration order as the print fixture: tp before p.
    platform::TestPlatform tp;
    platform::Platform p = tp.platform();
    Session session;

    // The database file name is also the name each backup takes in a drive's directory. FullAccess
    // is set for every test here.
    void SetUp() override
    {
        session.db = SmallDb("MV CURRENT");
        session.DatabaseFileName = "vessel.kbz";
        session.FullAccess = true;
    }

    // Path of the backup file in the test platform's directory for the given drive letter.
    QString backupFile(char drive) const { return QDir(tp.drivePath(drive)).filePath(QStringLiteral("vessel.kbz")); }

    // Index 1 of Combo1 is "Drive B:"; index 0, drive A, is the default.
    static void ChooseDriveB(frmFloppy &screen) { Child<QComboBox>(&screen, "Combo1")->setCurrentIndex(1); }

    // Idle layout: the choice controls are shown, the busy caption, Label3 and the progress bar
    // are hidden, and no override cursor is left behind.
    static bool NormalState(frmFloppy &screen)
    {
        for (const char *name : {"Label1", "Option1", "Option2", "Label2", "Combo1", "Command2"})
            if (Child<QWidget>(&screen, name)->isHidden())
                return false;
        for (const char *name : {"Label4", "Label3", "ProgressBar1"})
            if (!Child<QWidget>(&screen, name)->isHidden())
                return false;
        return !QApplication::overrideCursor();
    }
};

TEST_F(FloppyScreen, OpensForABackupOnDriveA)
{
    frmFloppy screen(session, p);
    screen.show();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Backup / Restore Database"));
    EXPECT_TRUE(Child<QRadioButton>(&screen, "Option1")->isChecked());
    auto *combo = Child<QComboBox>(&screen, "Combo1");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Drive A:"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Drive B:"));
    EXPECT_EQ(combo->currentIndex(), 0);
    auto *backup = Child<QPushButton>(&screen, "Command1(0)");
    auto *restore = Child<QPushButton>(&screen, "Command1(1)");
    EXPECT_EQ(backup->text(), QStringLiteral("Backup"));
    EXPECT_EQ(restore->text(), QStringLiteral("Restore"));
    // The two buttons share one place. The chosen option decides which one is enabled, default and
    // drawn on top.
    EXPECT_EQ(backup->geometry(), restore->geometry());
    EXPECT_TRUE(NormalState(screen));

    struct Case {
        const char *option;
        QPushButton *front, *back;
    };
    for (const Case &c : {Case{"Option2", restore, backup}, Case{"Option1", backup, restore}}) {
        SCOPED_TRACE(c.option);
        Click(&screen, c.option);
        EXPECT_TRUE(c.front->isEnabled());
        EXPECT_TRUE(c.front->isDefault());
        EXPECT_FALSE(c.back->isEnabled());
        EXPECT_FALSE(c.back->isDefault());
        // In front: the last of the two among the screen's children.
        const auto children = screen.children();
        // Qt paints later siblings over earlier ones, so the button in front must come later in
        // children().
        EXPECT_GT(children.indexOf(c.front), children.indexOf(c.back));
    }
}

TEST_F(FloppyScreen, NoAtEitherQuestionDoesNothing)
{
    // A different database is put on drive A first, so any write by a wrongly accepted backup
    // would change its bytes.
    WriteKbz(tp.drivePath('A'), QStringLiteral("vessel.kbz"), SmallDb("MV ON FLOPPY"));
    const std::string onFloppy = ReadBytes(backupFile('A'));
    const VesselDatabase before = session.db;
    frmFloppy screen(session, p);
    screen.show();
    for (const char *option : {"Option1", "Option2"}) {
        SCOPED_TRACE(option);
        tp.clearMessages();
        Click(&screen, option);
        tp.queueAnswer(MsgAnswer::No);
        // option[6] is the digit of "Option1" or "Option2": 1 picks Backup, 2 picks Restore.
        Click(&screen, option[6] == '1' ? "Command1(0)" : "Command1(1)");
        ASSERT_EQ(tp.messages().size(), 1u);
        EXPECT_EQ(tp.messages()[0].icon, MsgIcon::Question);
        EXPECT_EQ(tp.messages()[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(ReadBytes(backupFile('A')), onFloppy);
        EXPECT_EQ(session.db, before);
        EXPECT_FALSE(session.RestoreDone);
        EXPECT_TRUE(screen.isVisible());
        EXPECT_TRUE(NormalState(screen));
    }
}

TEST_F(FloppyScreen, BackupToDriveB)
{
    // SmallDb holds a different number of items than 7. The bar maximum of 7 and the file bytes
    // checked below show that the held count is used.
    session.db.TotalItems = 7; // written as held, not recounted
    // The journal beside the database goes with it.
    const std::string database =
        QFile::encodeName(QDir(tp.dirPath()).filePath(QStringLiteral("vessel.kbz"))).toStdString();
    {
        // A history of one entry is written beside the database in the platform directory before
        // the screen opens. The backup must carry it to drive B.
        auto journal = HistoryJournal::Open(HistoryPath(database), VesselIdentity("MV CURRENT", database));
        ASSERT_TRUE(journal);
        std::vector<HistoryEntry> jobs{HistoryEntryFor(session.db.MainGroups[0].SubGroups[0].Items[0],
                                                       HistoryAction::MaintenanceDone, DateSerial(1998, 7, 1))};
        ASSERT_FALSE(journal->Append(jobs));
    }
    frmFloppy screen(session, p);
    screen.show();
    const int fullHeight = screen.height();
    ChooseDriveB(screen);
    tp.queueAnswer(MsgAnswer::Yes);
    QString busyCaption;
    bool busyShown = false;
    int busyHeight = 0;
    // The busy state only exists while the backup runs, so it is captured from inside the success
    // message, which is shown before the screen returns to normal.
    tp.setOnMessage([&](const platform::ShownMessage &m) {
        if (m.title == QStringLiteral("Database Backup")) {
            busyCaption = Child<QLabel>(&screen, "Label4")->text();
            busyShown = Child<QLabel>(&screen, "Label4")->isVisible() &&
                        Child<QProgressBar>(&screen, "ProgressBar1")->isVisible() &&
                        Child<QWidget>(&screen, "Command2")->isHidden();
            busyHeight = screen.height();
        }
    });
    Click(&screen, "Command1(0)");

    ASSERT_EQ(tp.messages().size(), 2u);
    EXPECT_EQ(tp.messages()[0].text, QStringLiteral("Are you sure you want to backup the database to drive B: ?"));
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Confirm Backup"));
    EXPECT_EQ(tp.messages()[1].text, QStringLiteral("Backup to drive B: successful"));
    EXPECT_EQ(tp.messages()[1].title, QStringLiteral("Database Backup"));
    EXPECT_EQ(tp.messages()[1].icon, MsgIcon::Warning);
    EXPECT_EQ(busyCaption, QStringLiteral("Backing vessel.kbz to drive B:"));
    EXPECT_TRUE(busyShown);
    EXPECT_LT(busyHeight, fullHeight);
    // The copy must match the database serialised as held, with TotalItems still 7, and drive A
    // must stay untouched.
    EXPECT_EQ(ReadBytes(backupFile('B')), SerializeDatabaseAsHeld(session.db));
    EXPECT_FALSE(QFile::exists(backupFile('A')));
    {
        const std::string copy = QFile::encodeName(backupFile('B')).toStdString();
        // Opened read-only with the copy's own identity; it must hold the one entry recorded
        // above.
        auto journal = HistoryJournal::Open(HistoryPath(copy), VesselIdentity("MV CURRENT", copy),
                                            HistoryOptions{.readOnly = true});
        ASSERT_TRUE(journal);
        auto jobs = journal->ForDates(std::nullopt, std::nullopt);
        ASSERT_TRUE(jobs);
        EXPECT_EQ(jobs->size(), 1u);
    }
    EXPECT_EQ(Child<QProgressBar>(&screen, "ProgressBar1")->maximum(), 7);
    EXPECT_TRUE(screen.succeeded());
    EXPECT_FALSE(session.RestoreDone);
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(NormalState(screen));
    // The screen shrinks while busy and must return to its full height, keeping drive B selected.
    EXPECT_EQ(screen.height(), fullHeight);
    EXPECT_EQ(Child<QComboBox>(&screen, "Combo1")->currentIndex(), 1);
}

TEST_F(FloppyScreen, FailedBackupOnDriveBKeepsTheScreen)
{
    // A directory where the file should be: refused before anything is
    // written, naming it.
    ASSERT_TRUE(QDir(tp.drivePath('B')).mkdir(QStringLiteral("vessel.kbz")));
    frmFloppy screen(session, p);
    screen.show();
    ChooseDriveB(screen);
    tp.queueAnswer(MsgAnswer::Yes);
    Click(&screen, "Command1(0)");
    ASSERT_EQ(tp.messages().size(), 2u);
    EXPECT_EQ(tp.messages()[1].text,
              QStringLiteral("Unable to backup database.\r\rvessel.kbz is a folder, not a file."));
    EXPECT_EQ(tp.messages()[1].title, QStringLiteral("Backup Error"));
    EXPECT_EQ(tp.messages()[1].icon, MsgIcon::Warning);
    EXPECT_FALSE(screen.succeeded());
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(NormalState(screen));
}

TEST_F(FloppyScreen, RestoreFromDriveBEndsTheVisit)
{
    // 400 items make the expected progress 400 of 400. The restored database must equal this one
    // exactly.
    VesselDatabase backup = MakeLargeDb(400);
    WriteKbz(tp.drivePath('B'), QStringLiteral("vessel.kbz"), backup);
    frmFloppy screen(session, p);
    screen.show();
    Click(&screen, "Option2");
    ChooseDriveB(screen);
    tp.queueAnswer(MsgAnswer::Yes);
    QString busyCaption;
    tp.setOnMessage([&](const platform::ShownMessage &m) {
        if (m.title == QStringLiteral("Database Restore"))
            busyCaption = Child<QLabel>(&screen, "Label4")->text();
    });
    Click(&screen, "Command1(1)");

    ASSERT_EQ(tp.messages().size(), 2u);
    // The question says what becomes of the maintenance history.
    EXPECT_EQ(tp.messages()[0].text,
              QStringLiteral("Warning : Restoring the database from floppy will overwrite existing database.\r\rAre "
                             "you absolutely sure you want to restore from drive B: ?\r\rThe maintenance history now "
                             "beside the database is kept. If the backup holds a history of this vessel, that history "
                             "takes its place when the restored database is saved, and the present one is kept beside "
                             "it as vessel.kbz-history.before-restore-YYYYMMDD-HHMMSS (the date and time of the "
                             "save). A backup without a history leaves the present one as it is."));
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Confirm Restore"));
    EXPECT_EQ(tp.messages()[1].text, QStringLiteral("Restoration from drive B: successful\r\rIn order to use the new "
                                                    "database, please restart KBZ"));
    EXPECT_EQ(tp.messages()[1].title, QStringLiteral("Database Restore"));
    EXPECT_EQ(tp.messages()[1].icon, MsgIcon::Warning);
    EXPECT_EQ(busyCaption, QStringLiteral("Restoring vessel.kbz from drive B:"));
    EXPECT_EQ(session.db, backup);
    // A successful restore sets RestoreDone and closes the screen as accepted, unlike a backup,
    // which leaves it open.
    EXPECT_TRUE(session.RestoreDone);
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(screen.result(), QDialog::Accepted);
    auto *bar = Child<QProgressBar>(&screen, "ProgressBar1");
    EXPECT_EQ(bar->maximum(), 400);
    EXPECT_EQ(bar->value(), 400);
}

// A successful backup to drive A comes first, so succeeded() is true before the restores are
// tried. Each failed restore must turn it back to false.
TEST_F(FloppyScreen, FailedRestoreAfterABackupChangesNothing)
{
    frmFloppy screen(session, p);
    screen.show();
    tp.queueAnswer(MsgAnswer::Yes);
    Click(&screen, "Command1(0)");
    ASSERT_TRUE(screen.succeeded());
    ASSERT_TRUE(QFile::exists(backupFile('A')));

    // Drive B: holds no backup; then a damaged one.
    const VesselDatabase before = session.db;
    Click(&screen, "Option2");
    ChooseDriveB(screen);
    struct Case {
        const char *name;
        std::string bytes;
        QString description;
    };
    // Order matters: the missing case runs while drive B is still empty. The damaged case writes
    // 200 'x' bytes, which stay on drive B afterwards.
    const Case cases[] = {
        {"missing", {}, QStringLiteral("No such file or directory")},
        {"damaged", std::string(200, 'x'),
         QStringLiteral("The file is not a KBZ database or is corrupted (record 3: the file ends before it).")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty())
            WriteBytes(tp.drivePath('B'), QStringLiteral("vessel.kbz"), c.bytes);
        // Messages are cleared and a Yes is queued for each case, so each case sees only its own
        // question and error.
        tp.clearMessages();
        tp.queueAnswer(MsgAnswer::Yes);
        Click(&screen, "Command1(1)");
        ASSERT_EQ(tp.messages().size(), 2u);
        EXPECT_EQ(tp.messages()[1].text, QStringLiteral("Unable to restore database.\r\r") + c.description);
        EXPECT_EQ(tp.messages()[1].title, QStringLiteral("Read Error"));
        EXPECT_EQ(tp.messages()[1].icon, MsgIcon::Warning);
        EXPECT_EQ(session.db, before);
        EXPECT_FALSE(session.RestoreDone);
        EXPECT_FALSE(screen.succeeded());
        EXPECT_TRUE(screen.isVisible());
        EXPECT_TRUE(NormalState(screen));
    }
}

// A whole run: log in, restore from drive B:, and the run ends by itself with
// the restored database saved into the database file.
TEST(BackupRun, RestoreEndsTheRunAndIsSaved)
{
    // The current database opens with "Secret", the password the login step uses, while the backup
    // on drive B has another password and another vessel name.
    platform::TestPlatform tp;
    const platform::Platform p = tp.platform();
    Session session;
    const QString path = WriteKbz(tp.dirPath(), QStringLiteral("flow.kbz"), SmallDb("MV BEFORE", "Secret"));
    const VesselDatabase backup =
        MakeDb("MV RESTORED", {MakeMain("HOLD", {MakeSub("HATCHES", {MakeItem("COVER")})})}, "NewPass");
    const QString copy = WriteKbz(tp.drivePath('B'), QStringLiteral("flow.kbz"), backup);
    // Each file has its own history; the restore brings the backup's.
    auto journalOf = [](const QString &file, const char *project) {
        const std::string name = QFile::encodeName(file).toStdString();
        return HistoryJournal::Open(HistoryPath(name), VesselIdentity(project, name));
    };
    auto record = [&](const QString &file, const char *project, const char *remark) {
        auto journal = journalOf(file, project);
        ASSERT_TRUE(journal);
        std::vector<HistoryEntry> entries{Entry("E-A01-001", HistoryAction::MaintenanceDone, remark)};
        ASSERT_FALSE(journal->Append(entries));
    };
    record(path, "MV BEFORE", "the current history");
    record(copy, "MV RESTORED", "the backup's history");

    ScreenScript script;
    ChooseTheFirstVessel(script);
    LogInWith(script, QStringLiteral("Secret"));
    PassTheLoadingScreen(script);
    // The click is deferred with a zero timer whose context is w; that lets this handler return
    // before the backup screen opens.
    script.on(QStringLiteral("frmMain"), [](QWidget *w) {
        // Clicked from the menu's own event loop, so that the script can act
        // on the backup screen that the click opens.
        QTimer::singleShot(
            0, w, [w] { QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("Command7")), Qt::LeftButton); });
        return true;
    });
    // Chooses Restore and drive B, queues Yes for the confirmation, and clicks Restore. A
    // successful restore then ends the run.
    script.on(QStringLiteral("frmFloppy"), [&tp](QWidget *w) {
        Click(w, "Option2");
        w->findChild<QComboBox *>(QStringLiteral("Combo1"))->setCurrentIndex(1);
        tp.queueAnswer(MsgAnswer::Yes);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1(1)")), Qt::LeftButton);
        return true;
    });

    // The whole run, from vessel choice to the end, is given 20 here, against the default used
    // elsewhere.
    Watchdog dog(20);
    script.start();
    // Five screens are expected in this order, and no exit question is shown: the restore, not the
    // user, ends the program with result 0.
    EXPECT_EQ(ProgramRun::RunProgram(session, p), 0);
    EXPECT_EQ(script.seen(),
              (std::vector<QString>{QStringLiteral("frmVss"), QStringLiteral("frmLogin"), QStringLiteral("frmSplash"),
                                    QStringLiteral("frmMain"), QStringLiteral("frmFloppy")}));
    for (const auto &m : tp.messages())
        EXPECT_NE(m.text, QStringLiteral("Exit KBZ program ?"));
    EXPECT_TRUE(session.RestoreDone);
    EXPECT_TRUE(session.FullAccess);
    // DatabaseClean is expected false after the run, while the file on disk already parses as the
    // restored backup.
    EXPECT_FALSE(session.DatabaseClean);
    auto saved = ParseDatabase(ReadBytes(path));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, backup);
    auto journal = journalOf(path, "MV RESTORED");
    ASSERT_TRUE(journal);
    auto entries = journal->ForDates(std::nullopt, std::nullopt);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].remark, "the backup's history");
    // The history the vessel had is kept beside it, and the user told where.
    const QStringList kept = QDir(tp.dirPath()).entryList({QStringLiteral("flow.kbz-history.before-restore-*")});
    ASSERT_EQ(kept.size(), 1);
    HistoryOptions reading;
    reading.readOnly = true;
    auto before = HistoryJournal::Open(QFile::encodeName(QDir(tp.dirPath()).filePath(kept[0])).toStdString(),
                                       VesselIdentity("MV BEFORE", QFile::encodeName(path).toStdString()), reading);
    ASSERT_TRUE(before);
    auto keptEntries = before->ForDates(std::nullopt, std::nullopt);
    ASSERT_TRUE(keptEntries);
    ASSERT_EQ(keptEntries->size(), 1u);
    EXPECT_EQ((*keptEntries)[0].remark, "the current history");
    // The user must be told the kept file's exact name in exactly one message.
    const auto told = std::count_if(tp.messages().begin(), tp.messages().end(), [&](const auto &m) {
        return m.text.contains(QStringLiteral("the history from before the restore is kept as ") + kept[0]);
    });
    EXPECT_EQ(told, 1);
}

} // namespace
