// The maintenance history from the browse screen: the details panel's count
// and last date, the History button's list for an item, a group and the
// vessel (with the run's entries not yet saved, an item whose code was
// regenerated, the file's own letters), a journal that cannot be read, and
// the list printed; an update taken back from the list, withdrawn or
// corrected, and never with read-only access.

#include "ScreenTestSupport.h"
#include "StartUpSupport.h"

#include "browse/ItemUpdate.h"
#include "browse/frmBrowse.h"
#include "browse/frmHistory.h"
#include "model/Cp1252.h"
#include "model/EntryCorrection.h"
#include "model/StatusRules.h"
#include "store/Companions.h"
#include "store/DatabaseFile.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "store/RunFile.h"
#include "support/Builders.h"
#include "support/PrintoutTestSupport.h"
#include "support/TestPlatform.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using kbz::DateSerial;
using kbz::DateTimeSerial;
using kbz::HistoryAction;
using kbz::HistoryEntry;

namespace {

// A fixed clock, set on the test platform before anything runs. The run's entries are dated on
// this day, and the printout's footer "(Printed at 0930 hrs on 02 May 2024)" is checked against
// it.
const kbz::Date kNow = DateTimeSerial(2024, 5, 2, 9, 30, 0);
// The project name written into the fixture. The printout must carry it, and every journal opened
// here is tied to the vessel by its trimmed form, converted to UTF-8.
constexpr const char *kProject = "MV HISTORY";

// The pump's description and remark hold Windows-1252 letters (é, €).
kbz::VesselDatabase Fixture()
{
    using namespace kbz::test;
    // Kept as the file's own single-byte letters. The list is expected to show them as UTF-8 text,
    // and the printout is expected to carry the bytes unchanged.
    auto pump = MakeItem("Pompe \xE9 eau \x80");
    pump.Remarks = "Joint chang\xE9, 12 \x80";
    // The keys the tests select follow from this tree. Item (1,1,1) is the pump at A01001 and
    // (1,1,2) is the cooler at A01002, both in group A01. The burner (1,2,1) is A02001, and the
    // winch (2,1,1) is B01001.
    return MakeDb(kProject, {MakeMain("ENGINE ROOM", {MakeSub("PUMPS", {pump, MakeItem("COOLER")}),
                                                      MakeSub("BOILER", {MakeItem("BURNER")})}),
                             MakeMain("DECK", {MakeSub("WINCHES", {MakeItem("ANCHOR WINCH", true)})})});
}

class HistoryScreen : public ::testing::Test {
protected:
    // The order matters. The clock is set first, the database is written to disk and opened, and
    // only then is the journal path derived from the opened file's path. Computing that path
    // creates no journal.
    HistoryScreen()
    {
        tp.setNow(kNow);
        session.db = Fixture();
        // With full access, the withdraw and correct buttons are offered. The read-only test
        // clears this before opening any screen.
        session.FullAccess = true;
        path = kbz::test::WriteKbz(tp.dirPath(), QStringLiteral("ship.kbz"), session.db);
        auto file = kbz::DatabaseFile::Open(QFile::encodeName(path).toStdString());
        // An EXPECT in the constructor only records a failure. The if below leaves session.file
        // empty when the open failed, rather than moving from an error.
        EXPECT_TRUE(file.ok());
        if (file)
            session.file = std::move(*file);
        session.DatabaseFileName = "ship.kbz";
        // The journal's name beside the database file. The unreadable-journal test writes its
        // damaged files here and removes them between cases.
        journalPath = QString::fromStdString(kbz::HistoryPath(session.file.path()));
    }

    // The group, sub-group and item indices start at 1, as the fixture's two main groups are
    // reached as 1 and 2. M-Codes are generated, so the expected subject and printout lines are
    // built from the item's code rather than written out.
    std::string code(int i, int j, int k) { return session.db.mainGroup(i).subGroup(j).item(k).MCode.trimmed(); }

    // The entry is recorded at day + 0.4, while dateDone holds the bare day, so the two fields
    // differ. The fixed names let the Done by and System user columns be checked.
    HistoryEntry done(int i, int j, int k, HistoryAction action, kbz::Date day)
    {
        HistoryEntry e = kbz::HistoryEntryFor(session.db.mainGroup(i).subGroup(j).item(k), action, day + 0.4);
        e.dateDone = day;
        e.doneBy = "J. Smith";
        e.systemUser = "chief";
        return e;
    }

    // The journal as earlier runs left it: the pump done once, the cooler
    // done under the code it had before a regeneration, the burner and the
    // winch once each.
    void writeJournal()
    {
        // The saved history has five entries. The whole-vessel list shows them with the run's
        // entry, six in all, newest first.
        std::vector<HistoryEntry> entries;
        entries.push_back(done(1, 1, 1, HistoryAction::MaintenanceDone, DateSerial(2024, 3, 10)));
        HistoryEntry cooler = done(1, 1, 2, HistoryAction::MaintenanceDone, DateSerial(2024, 1, 20));
        // The cooler's maintenance is kept under its old code. Only the CodeChanged entry below
        // links that code to the cooler's current one.
        cooler.code = "E-A09-009";
        entries.push_back(cooler);
        // The code change has its done date cleared. The cooler's details still show 01 Feb 2024
        // as its last entry, so the date shown comes from the entry's recorded time.
        HistoryEntry change = done(1, 1, 2, HistoryAction::CodeChanged, DateSerial(2024, 2, 1));
        change.dateDone.reset();
        change.oldCode = "E-A09-009";
        change.regeneration = 1;
        entries.push_back(change);
        entries.push_back(done(1, 2, 1, HistoryAction::MaintenanceDone, DateSerial(2023, 11, 5)));
        entries.push_back(done(2, 1, 1, HistoryAction::Postponed, DateSerial(2024, 4, 1)));
        // The journal is bound to this vessel's identity, its name and file path. A journal bound
        // to another identity is refused when the screens read it.
        auto journal = kbz::HistoryJournal::Open(
            kbz::HistoryPath(session.file.path()),
            kbz::VesselIdentity(kbz::Cp1252ToUtf8(session.db.ProjectName.trimmed()), session.file.path()));
        ASSERT_TRUE(journal.ok());
        // Append's result is empty on success, so ASSERT_FALSE checks that the entries were
        // written.
        ASSERT_FALSE(journal->Append(entries));
    }

    // The window is made active so that key clicks, mnemonics above all, reach it. The wait of up
    // to five seconds is needed because the tree is not ready as soon as the screen shows.
    void open(frmBrowse &screen)
    {
        screen.show();
        QApplication::setActiveWindow(&screen);
        // Returning here on failure leaves tree null. Later helpers would then dereference it, so
        // the test stops having meaning after this point.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.TreeReady(); }, 5000));
        tree = screen.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
        ASSERT_NE(tree, nullptr);
    }

    // The first node whose key role equals the key is made current, and that drives the details
    // panel and the History button's subject. A missing key records a failure and leaves the
    // selection as it was.
    void select(const QString &key)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, frmBrowse::kKeyRole).toString() == key) {
                tree->setCurrentItem(*it);
                return;
            }
        ADD_FAILURE() << "no node " << key.toStdString();
    }

    // Presses History (or its key, Alt+H) and hands the history screen to
    // `look` while it is open; `look` closes it.
    void withHistory(frmBrowse &browse, const std::function<void(QDialog &)> &look, bool byKey = false)
    {
        // The handler is registered before History is pressed, because the history screen runs
        // modally and control only comes back once it closes. It runs while the screen is open,
        // and `seen` shows that it ran.
        bool seen = false;
        kbz::test::whenModal([&](QWidget *w) {
            seen = true;
            auto *screen = qobject_cast<QDialog *>(w);
            // Any other modal is closed at once, so that a wrong dialog cannot block the test.
            if (!screen || screen->objectName() != QStringLiteral("frmHistory")) {
                ADD_FAILURE() << "the history screen did not open";
                w->close();
                return;
            }
            look(*screen);
            // Anything `look` left open is rejected here, so the modal loop ends and the press
            // returns.
            if (screen->isVisible())
                screen->reject();
        });
        // Alt+H needs the browse window active and the focus in it. The mnemonic fires after a
        // delay, so the test waits for the handler rather than checking at once.
        if (byKey) {
            QApplication::setActiveWindow(&browse);
            tree->setFocus();
            // A mnemonic presses its button after a short delay: wait for it.
            QTest::keyClick(tree, Qt::Key_H, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }, 3000)) << "Alt+H opens no history";
        } else {
            // A click runs the modal before click() returns, so `seen` is already set when it is
            // checked below.
            browse.findChild<QPushButton *>(QStringLiteral("cmdHistory"))->click();
        }
        EXPECT_TRUE(seen);
    }

    // A missing label gives a "<no name>" text instead of a null dereference, so the failure
    // message names it.
    static QString Label(const QWidget &w, const char *name)
    {
        auto *label = w.findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }

    // One column of the list, top to bottom.
    static QStringList Column(const QDialog &screen, int column)
    {
        // Each row's display text in one column. A missing grid gives a one-element placeholder
        // list, which fails any comparison and says why.
        QStringList out;
        auto *grid = screen.findChild<QTableView *>(QStringLiteral("grdHistory"));
        if (!grid)
            return {QStringLiteral("<no grdHistory>")};
        const QAbstractItemModel *model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out.append(model->index(row, column).data().toString());
        return out;
    }

    // An empty heading when the grid is missing.
    static QString Heading(const QDialog &screen, int column)
    {
        auto *grid = screen.findChild<QTableView *>(QStringLiteral("grdHistory"));
        return grid ? grid->model()->headerData(column, Qt::Horizontal).toString() : QString();
    }

    kbz::platform::TestPlatform tp;
    kbz::platform::Platform p = tp.platform();
    kbz::Session session;
    kbz::test::Watchdog watchdog{20};
    QString path;
    QString journalPath;
    // Set by open(). It stays null until then, and every helper that walks the tree needs it.
    QTreeWidget *tree = nullptr;
};

TEST_F(HistoryScreen, DetailsPanelCountsTheJournalAndTheRun)
{
    // The saved journal plus one entry of this run. The run's entry is counted and dated in the
    // panel before anything is saved.
    writeJournal();
    // Done today in this run: not in the journal until the save at exit.
    session.RunHistory.push_back(done(1, 1, 1, HistoryAction::SurveyDone, DateSerial(2024, 5, 2)));
    frmBrowse screen(session, p);
    open(screen);

    struct Case {
        const char *key;
        const char *count;
        const char *last;
    };
    // The pump's count is 2, one saved entry and one of the run, and its last date is the run's.
    // The cooler's count of 2 is its maintenance under the old code plus the code change. A group
    // shows blank labels.
    const Case cases[] = {
        {"A01001", "2", "02 May 2024"}, // one saved, one of the run
        {"A01002", "2", "01 Feb 2024"}, // followed back through its code change
        {"A02001", "1", "05 Nov 2023"}, {"B01001", "1", "01 Apr 2024"}, {"A01", "", ""}, // a group has no details
    };
    for (const Case &c : cases) {
        select(QLatin1String(c.key));
        EXPECT_EQ(Label(screen, "lblHistoryCount"), QLatin1String(c.count)) << c.key;
        EXPECT_EQ(Label(screen, "lblHistoryLast"), QLatin1String(c.last)) << c.key;
    }
    EXPECT_EQ(Label(screen, "lblHistoryCaption"), QStringLiteral("History entries"));
}

// With no journal, the count reads "0". An unreadable journal instead blanks the count, and that
// is how the two cases differ on screen.
TEST_F(HistoryScreen, NoJournalYetCountsNothing)
{
    frmBrowse screen(session, p);
    open(screen);
    select(QStringLiteral("A01001"));
    EXPECT_EQ(Label(screen, "lblHistoryCount"), QStringLiteral("0"));
    EXPECT_EQ(Label(screen, "lblHistoryLast"), QString());
    // Reading never makes a journal.
    EXPECT_FALSE(QFile::exists(journalPath));
}

// The run's survey is the newest entry everywhere the pump is listed.
TEST_F(HistoryScreen, ListsAnItemAGroupAndTheVesselNewestFirst)
{
    writeJournal();
    session.RunHistory.push_back(done(1, 1, 1, HistoryAction::SurveyDone, DateSerial(2024, 5, 2)));
    frmBrowse browse(session, p);
    open(browse);

    struct Case {
        const char *key;
        QString subject;
        QStringList actions; // newest first
    };
    const QString pumpDone = QStringLiteral("Maintenance done");
    // Subjects read "<description> (M-Code <code>)" for an item. The group lists its two items'
    // four entries, and the vessel lists all six by date: 2 May, 1 Apr, 10 Mar, 1 Feb, 20 Jan, 5
    // Nov 2023. "Maintenance done" is the same label for every item.
    const std::vector<Case> cases = {
        {"A01001",
         QString::fromUtf8("Pompe \xC3\xA9 eau \xE2\x82\xAC (M-Code ") + QString::fromStdString(code(1, 1, 1)) + ')',
         {QStringLiteral("Survey done"), pumpDone}},
        {"A01002",
         QStringLiteral("COOLER (M-Code %1)").arg(QString::fromStdString(code(1, 1, 2))),
         {QStringLiteral("Code changed from E-A09-009"), pumpDone}},
        {"A01",
         QStringLiteral("Sub-group PUMPS"),
         {QStringLiteral("Survey done"), pumpDone, QStringLiteral("Code changed from E-A09-009"), pumpDone}},
        {"KBZ",
         QStringLiteral("Whole vessel"),
         {QStringLiteral("Survey done"), QStringLiteral("Postponed"), pumpDone,
          QStringLiteral("Code changed from E-A09-009"), pumpDone, pumpDone}},
    };
    // Only the whole-vessel case opens the list by Alt+H, so the key path and the click path are
    // each exercised once.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        select(QLatin1String(c.key));
        withHistory(
            browse,
            [&](QDialog &screen) {
                EXPECT_EQ(screen.accessibleName(), QStringLiteral("Maintenance History"));
                EXPECT_EQ(Label(screen, "lblSubject"), c.subject);
                EXPECT_EQ(Column(screen, 1), c.actions);
                EXPECT_EQ(Label(screen, "lblCount"), QStringLiteral("Number of entries : %1").arg(c.actions.size()));
                // Esc must reject the dialog itself. The helper's own reject runs only if the
                // screen is still visible.
                QTest::keyClick(&screen, Qt::Key_Escape);
                EXPECT_FALSE(screen.isVisible()) << "Esc closes the list";
            },
            /*byKey=*/c.subject == QStringLiteral("Whole vessel"));
    }

    // The pump: the file's letters as they were typed, the run's entry marked.
    select(QStringLiteral("A01001"));
    // The columns used are 0 for the date, 1 action, 3 description, 7 remark, 8 done by, 9 system
    // user and 11 state. Both of the pump's rows carry its description and remark; only the run's
    // row is marked as not yet saved.
    withHistory(browse, [&](QDialog &screen) {
        EXPECT_EQ(Column(screen, 3), QStringList(2, QString::fromUtf8("Pompe \xC3\xA9 eau \xE2\x82\xAC")));
        EXPECT_EQ(Column(screen, 7), QStringList(2, QString::fromUtf8("Joint chang\xC3\xA9, 12 \xE2\x82\xAC")));
        EXPECT_EQ(Column(screen, 11), (QStringList{QStringLiteral("not yet saved"), QString()}));
        EXPECT_EQ(Column(screen, 0), (QStringList{QStringLiteral("02 May 2024"), QStringLiteral("10 Mar 2024")}));
        // The name typed and the computer's user, each in its own column.
        EXPECT_EQ(Heading(screen, 8), QStringLiteral("Done by"));
        EXPECT_EQ(Column(screen, 8), QStringList(2, QStringLiteral("J. Smith")));
        EXPECT_EQ(Heading(screen, 9), QStringLiteral("System user"));
        EXPECT_EQ(Column(screen, 9), QStringList(2, QStringLiteral("chief")));
        EXPECT_TRUE(Label(screen, "lblNote").contains(QStringLiteral("not yet saved")));
        screen.findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    });
    // Opening and closing the list must raise no message box.
    EXPECT_TRUE(tp.messages().empty());

    // A remark that looks like markup is shown as typed, in its tooltip too.
    HistoryEntry marked = done(1, 1, 1, HistoryAction::RemarkChanged, DateSerial(2024, 5, 3));
    marked.remark = "<b>NEW</b> & <img src=x>";
    session.RunHistory.push_back(marked);
    withHistory(browse, [&](QDialog &screen) {
        auto *grid = screen.findChild<QTableView *>(QStringLiteral("grdHistory"));
        ASSERT_NE(grid, nullptr);
        const QModelIndex remark = grid->model()->index(0, 7);
        // The cell shows the text as typed. The tooltip escapes it as HTML and wraps it in a
        // white-space:pre paragraph, so the markup is shown and never rendered.
        EXPECT_EQ(remark.data().toString(), QStringLiteral("<b>NEW</b> & <img src=x>"));
        EXPECT_EQ(remark.data(Qt::ToolTipRole).toString(),
                  QStringLiteral("<p style='white-space:pre'>&lt;b&gt;NEW&lt;/b&gt; &amp; &lt;img src=x&gt;</p>"));
        screen.findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    });
}

TEST_F(HistoryScreen, AJournalThatCannotBeReadIsReportedAndLeftAlone)
{
    // Each case damages the journal in its own way and gives the word the error message must
    // contain.
    struct Case {
        const char *name;
        std::function<void()> damage;
        const char *says;
    };
    const std::vector<Case> cases = {
        {"not a journal",
         [&] { kbz::test::WriteBytes(tp.dirPath(), QStringLiteral("ship.kbz-history"), std::string(4096, 'x')); },
         "damaged"},
        {"another vessel's",
         [&] {
             // This makes a real journal, but one bound to another vessel's name and path. The
             // handle is released when the lambda returns.
             auto other = kbz::HistoryJournal::Open(kbz::HistoryPath(session.file.path()),
                                                    kbz::VesselIdentity("MV OTHER", "other.kbz"));
             ASSERT_TRUE(other.ok());
         },
         "another vessel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no journal from the one before.
        QFile::remove(journalPath);
        c.damage();
        // Snapshots of the journal and of its -wal log. Both must be byte-identical after the
        // screen has read them.
        const std::string before = kbz::test::ReadBytes(journalPath);
        const std::string logBefore = kbz::test::ReadBytes(journalPath + QStringLiteral("-wal"));
        tp.clearMessages();
        // Even with an entry of the run present, the count stays blank and the list stays empty:
        // once the journal is unreadable, nothing at all is listed for the item.
        session.RunHistory = {done(1, 1, 1, HistoryAction::SurveyDone, DateSerial(2024, 5, 2))};
        frmBrowse browse(session, p);
        open(browse);
        select(QStringLiteral("A01001"));
        EXPECT_EQ(Label(browse, "lblHistoryCount"), QString());
        withHistory(browse, [&](QDialog &screen) {
            EXPECT_TRUE(Column(screen, 1).isEmpty());
            // Exactly one message, shown when the list opens, titled as the history screen is.
            ASSERT_EQ(tp.messages().size(), 1u);
            EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Maintenance History"));
            EXPECT_TRUE(tp.messages()[0].text.contains(QLatin1String(c.says))) << tp.messages()[0].text.toStdString();
        });
        // Never written, never moved aside from here: the file as it was,
        // and no log made beside it.
        EXPECT_EQ(kbz::test::ReadBytes(journalPath), before);
        EXPECT_EQ(kbz::test::ReadBytes(journalPath + QStringLiteral("-wal")), logBefore);
        // The journal must still be there under its own name, and no copy marked as damaged may
        // have been made beside it.
        const QStringList left = QDir(tp.dirPath()).entryList({QStringLiteral("ship.kbz-history*")}, QDir::Files);
        EXPECT_TRUE(left.contains(QStringLiteral("ship.kbz-history")));
        EXPECT_TRUE(left.filter(QStringLiteral("damaged")).isEmpty()) << left.join(' ').toStdString();
    }
}

// A saved entry and one of the run, so the printout shows both kinds.
TEST_F(HistoryScreen, PrintsTheList)
{
    writeJournal();
    session.RunHistory.push_back(done(1, 1, 1, HistoryAction::SurveyDone, DateSerial(2024, 5, 2)));
    frmBrowse browse(session, p);
    open(browse);
    select(QStringLiteral("A01001"));
    // Both labels are read while the list is open, because the helper rejects the screen
    // afterwards.
    QString printedTo, afterFailure;
    withHistory(browse, [&](QDialog &screen) {
        screen.findChild<QPushButton *>(QStringLiteral("cmdPrint"))->click();
        printedTo = Label(screen, "lblPrintedTo");
        // From here, every print fails with this text. The second print is expected to clear the
        // "Printed to" label rather than leave the first printer's name on it.
        tp.setNoPrinter("No printer is installed.");
        screen.findChild<QPushButton *>(QStringLiteral("cmdPrint"))->click();
        afterFailure = Label(screen, "lblPrintedTo");
    });
    // The list says where it went, and says nothing of a printout that failed.
    EXPECT_EQ(printedTo, QStringLiteral("Printed to Recording printer"));
    EXPECT_EQ(afterFailure, QString());
    // Both attempts record a printer opening, but only the first is inspected. It must be ended
    // and titled "History".
    ASSERT_EQ(tp.printersOpened().size(), 2u);
    EXPECT_EQ(tp.printedDocuments()[0], QStringLiteral("History"));
    const kbz::RecordingPrinter &printer = *tp.printersOpened()[0];
    EXPECT_TRUE(printer.ended());
    using kbz::test::Printed;
    // The printout keeps the database's single-byte letters. It marks the run's entry, not yet
    // saved, with a trailing '*' on its date, and ends with a footer from the fixed clock.
    for (const std::string &text :
         {std::string(kProject), std::string("Maintenance History"),
          "Pompe \xE9 eau \x80 (M-Code " + code(1, 1, 1) + ")", std::string("Pompe \xE9 eau \x80"),
          std::string("Joint chang\xE9, 12 \x80"), std::string("02 May 2024*"), std::string("10 Mar 2024"),
          std::string("(Printed at 0930 hrs on 02 May 2024)")})
        EXPECT_TRUE(Printed(printer, text)) << text;
    // No printer: the print error, and the list stays.
    ASSERT_EQ(tp.messages().size(), 1u);
    // The failed print reports this exact text, with the two parts joined by two carriage returns.
    EXPECT_EQ(tp.messages()[0].text, QStringLiteral("An error occurred while printing\r\rNo printer is installed."));
}

// Long texts (a journal written by another program may hold megabytes; the
// benchmark has those): each row shows the start of a long text on one
// line, cut with an ellipsis, and the printout no more; a double-click on
// the cell, or "Show whole text" from the keyboard, shows the whole text,
// exactly.
TEST_F(HistoryScreen, ALongTextIsCutInTheListAndShownWholeOnDemand)
{
    // The fixture's journal is written first. This long entry, dated 20 Apr, is then the pump's
    // newest row, row 0.
    writeJournal();
    // The remark grows to at least 200 000 bytes. Its letters are written here as UTF-8, unlike
    // the fixture's, so it is decoded with fromUtf8 below.
    std::string remark = "First line of a long remark\n";
    for (int i = 0; remark.size() < 200'000; ++i)
        remark += "Bearing \xC3\xA9 checked, part " + std::to_string(i) + ". ";
    remark += "The end.";
    const std::string doneBy(20'000, 'N');
    HistoryEntry entry = done(1, 1, 1, HistoryAction::MaintenanceDone, DateSerial(2024, 4, 20));
    entry.remark = remark;
    entry.doneBy = doneBy;
    {
        auto journal = kbz::HistoryJournal::Open(
            kbz::HistoryPath(session.file.path()),
            kbz::VesselIdentity(kbz::Cp1252ToUtf8(session.db.ProjectName.trimmed()), session.file.path()));
        ASSERT_TRUE(journal.ok());
        std::vector<HistoryEntry> entries{entry};
        ASSERT_FALSE(journal->Append(entries));
    }
    // The start the list shows: 300 characters (é is one), the line break a space.
    const QString wholeRemark = QString::fromUtf8(remark);
    // Example: the first line, "First line of a long remark", is 27 characters, so its line break
    // at index 27 becomes a space. Then 300 characters in all are kept, and U+2026 is appended.
    const QString shownRemark = wholeRemark.left(300).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QChar(0x2026);

    frmBrowse browse(session, p);
    open(browse);
    select(QStringLiteral("A01001"));
    QString rowRemark, rowDoneBy, tip, byClick, byKey, byKeyDoneBy, viewerTitle, viewerName;
    // The viewer's text, and it closed.
    const auto read = [](QDialog &screen, QString &text, QString *title = nullptr, QString *name = nullptr) {
        kbz::test::whenModal(
            [&text, title, name](QWidget *w) {
                auto *view = w->findChild<QPlainTextEdit *>(QStringLiteral("txtWhole"));
                text = view ? view->toPlainText() : QStringLiteral("<no txtWhole>");
                if (title)
                    *title = w->windowTitle();
                if (name && view)
                    *name = view->accessibleName();
                if (view) {
                    EXPECT_TRUE(view->isReadOnly());
                }
                w->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
            },
            &screen);
    };
    withHistory(browse, [&](QDialog &screen) {
        auto *grid = screen.findChild<QTableView *>(QStringLiteral("grdHistory"));
        ASSERT_NE(grid, nullptr);
        rowRemark = grid->model()->index(0, 7).data().toString();
        rowDoneBy = grid->model()->index(0, 8).data().toString();
        tip = grid->model()->index(0, 7).data(Qt::ToolTipRole).toString();

        // From the keyboard: the arrows choose the cell, Alt+H shows it.
        grid->setFocus();
        // The walk starts at column 0, and seven Right presses reach column 7, the remark.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        for (int c = 0; c < 7; ++c)
            QTest::keyClick(grid, Qt::Key_Right);
        read(screen, byKey);
        // The mnemonic needs the history screen active. It fires after a delay, so the test waits
        // for the viewer's text to arrive.
        QApplication::setActiveWindow(&screen);
        QTest::keyClick(grid, Qt::Key_H, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !byKey.isEmpty(); }, 3000)) << "Alt+H shows no text";
        // The next cell, by the button.
        QTest::keyClick(grid, Qt::Key_Right);
        read(screen, byKeyDoneBy);
        if (auto *button = screen.findChild<QPushButton *>(QStringLiteral("cmdWholeText")))
            button->click();
        else
            ADD_FAILURE() << "no cmdWholeText";
        // Printed from this same list, so exactly one printer opening is recorded for the whole
        // test.
        screen.findChild<QPushButton *>(QStringLiteral("cmdPrint"))->click();
    });
    // A double-click on the cell.
    withHistory(browse, [&](QDialog &screen) {
        auto *grid = screen.findChild<QTableView *>(QStringLiteral("grdHistory"));
        ASSERT_NE(grid, nullptr);
        const QModelIndex remarkCell = grid->model()->index(0, 7);
        read(screen, byClick, &viewerTitle, &viewerName);
        // The signal is emitted on the cell's index directly, as a double-click on the cell would.
        emit grid->doubleClicked(remarkCell);
    });
    EXPECT_EQ(rowRemark, shownRemark);
    // Done by is cut the same way: 300 characters and the ellipsis, out of 20 000.
    EXPECT_TRUE(rowDoneBy == QString(300, QLatin1Char('N')) + QChar(0x2026)) << rowDoneBy.size() << " characters";
    // The tooltip also holds only a start, escaped as HTML, and stays under 1000 characters.
    EXPECT_TRUE(tip.contains(shownRemark.left(200).toHtmlEscaped())) << tip.left(400).toStdString();
    EXPECT_LT(tip.size(), 1000);
    // Each viewer must show the exact whole text, as both the key and the click reach it.
    EXPECT_TRUE(byClick == wholeRemark) << byClick.size() << " characters shown of " << wholeRemark.size();
    EXPECT_TRUE(byKey == wholeRemark) << byKey.size() << " characters shown of " << wholeRemark.size();
    EXPECT_TRUE(byKeyDoneBy == QString::fromStdString(doneBy)) << byKeyDoneBy.size() << " characters shown";
    EXPECT_EQ(viewerTitle, QStringLiteral("KBZ - Remark"));
    EXPECT_EQ(viewerName, QStringLiteral("Remark"));

    // The printout has the start of the remark, cut to its column.
    ASSERT_EQ(tp.printersOpened().size(), 1u);
    const kbz::RecordingPrinter &printer = *tp.printersOpened()[0];
    EXPECT_TRUE(printer.ended());
    // The remark's line is found by its start. Its line break becomes a space, its letter is the
    // single byte, it stays under 300 bytes, and it ends with three dots.
    const auto texts = printer.texts();
    const auto line = std::find_if(texts.begin(), texts.end(),
                                   [](const auto &t) { return t.text.rfind("First line of a long", 0) == 0; });
    ASSERT_NE(line, texts.end());
    EXPECT_EQ(line->text.rfind("First line of a long remark Bearing \xE9 checked", 0), 0u) << line->text;
    EXPECT_LT(line->text.size(), 300u) << line->text;
    EXPECT_EQ(line->text.substr(line->text.size() - 3), "...");
}

} // namespace

// --- taking back an update ---------------------------------------------------

namespace {

// A reference, so tests can change the item in place before the screen opens.
kbz::MaintenanceItem &ItemOf(kbz::Session &session, int i, int j, int k)
{
    return session.db.mainGroup(i).subGroup(j).item(k);
}

// The item but for its status code, which the browse screen writes into it
// whenever it shows it.
kbz::MaintenanceItem Dates(kbz::MaintenanceItem item)
{
    // StatusFlag is cleared in a copy, so comparisons of an item before and after look at its
    // dates and fields only.
    item.StatusFlag = 0;
    return item;
}

// An update as the update screen makes it, in the run.
void Update(kbz::Session &session, int i, int j, int k, kbz::UpdateType type, kbz::Date date, kbz::Date now)
{
    // The picture before the update is kept so the history entry can record it.
    // UpdateHistoryEntry's result is dereferenced without a check, so it must make an entry for
    // every update used here.
    kbz::MaintenanceItem &item = ItemOf(session, i, j, k);
    const kbz::MaintenanceItem before = item;
    kbz::ApplyUpdate(item, type, date, type == kbz::UpdateType::Postpone ? 3 : 0, "Done");
    session.RunHistory.push_back(*kbz::UpdateHistoryEntry(before, item, type, date, now, {"chief", "J. Smith"}));
}

void SelectRow(QDialog &screen, int row)
{
    // Row 0 is the newest entry. Setting the current index also sets which entry the withdraw and
    // correct buttons act on.
    auto *grid = screen.findChild<QTableView *>(QStringLiteral("grdHistory"));
    grid->setCurrentIndex(grid->model()->index(row, 0));
}

// A button's key, pressed where the focus is, as the user presses it.
void PressAlt(QDialog &screen, Qt::Key key)
{
    // A mnemonic only works in the active window, and it fires after a delay, hence the short
    // wait.
    QApplication::setActiveWindow(&screen);
    QWidget *focus = screen.focusWidget() ? screen.focusWidget() : &screen;
    QTest::keyClick(focus, key, Qt::AltModifier);
    QTest::qWait(50); // a mnemonic presses its button after a short delay
}

QPushButton *Button(QDialog &screen, const char *name)
{
    // Null when the screen has no such button. Callers dereference it at once.
    return screen.findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

// Taken back from a group's history, an item's entry gives the item its
// earlier picture, though another node is selected.
TEST_F(HistoryScreen, TakingBackAnEntryRedrawsItsItemsPicture)
{
    // An old date, so that the update below changes the cooler's tree icon.
    ItemOf(session, 1, 1, 2).LastMaintenance = DateSerial(2000, 1, 1);
    Update(session, 1, 1, 2, kbz::UpdateType::MaintenanceOnly, DateSerial(2024, 5, 1), kNow);
    // The run starts with the cooler's update already in RunHistory.
    kbz::StartRun(session, kNow);
    frmBrowse browse(session, p);
    open(browse);
    // The node's image role, or 0 when the cooler's node is missing.
    const auto image = [&] {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, frmBrowse::kKeyRole).toString() == QStringLiteral("A01002"))
                return (*it)->data(0, frmBrowse::kImageRole).toInt();
        return 0;
    };
    const int done = image();
    ASSERT_EQ(done, kbz::TreeIcon(ItemOf(session, 1, 1, 2), kNow));

    // The group is selected, not the cooler. Row 0 of the group's list is the cooler's entry, the
    // only one, because no journal was written.
    select(QStringLiteral("A01"));
    withHistory(browse, [&](QDialog &screen) {
        SelectRow(screen, 0);
        // The queued Yes answers the confirmation that the withdraw asks.
        tp.queueAnswer(kbz::platform::MsgAnswer::Yes);
        Button(screen, "cmdWithdraw")->click();
        screen.reject();
    });
    // The item gets its date from before the update back, and its node's icon is recomputed even
    // though the node is not selected.
    EXPECT_EQ(ItemOf(session, 1, 1, 2).LastMaintenance, DateSerial(2000, 1, 1));
    EXPECT_NE(image(), done);
    EXPECT_EQ(image(), kbz::TreeIcon(ItemOf(session, 1, 1, 2), kNow));
}

TEST_F(HistoryScreen, WithdrawsAnEntryOfTheRunAndCorrectsASavedOne)
{
    // Saved: the pump done on 10 Mar 2024, with what it found in the item;
    // the burner once by an earlier version, which kept nothing of that.
    const kbz::MaintenanceItem pumpBefore = ItemOf(session, 1, 1, 1);
    {
        // The pump's saved entry records the item's state before it was done, and a correction
        // restores that state. The burner's entry records none.
        HistoryEntry pump = done(1, 1, 1, HistoryAction::MaintenanceDone, DateSerial(2024, 3, 10));
        pump.before = kbz::ItemBeforeOf(pumpBefore);
        std::vector<HistoryEntry> entries{pump, done(1, 2, 1, HistoryAction::MaintenanceDone, DateSerial(2023, 11, 5))};
        auto journal = kbz::HistoryJournal::Open(
            kbz::HistoryPath(session.file.path()),
            kbz::VesselIdentity(kbz::Cp1252ToUtf8(session.db.ProjectName.trimmed()), session.file.path()));
        ASSERT_TRUE(journal.ok());
        ASSERT_FALSE(journal->Append(entries));
        // The items are set as the saved entries left them, so that the browse screen starts from
        // the updated state.
        ItemOf(session, 1, 1, 1).LastMaintenance = DateSerial(2024, 3, 10);
        ItemOf(session, 1, 1, 1).StatusFlag = 0;
        ItemOf(session, 1, 2, 1).LastMaintenance = DateSerial(2023, 11, 5);
    }
    // Kept to prove below that the correction really changed the pump.
    const kbz::MaintenanceItem pumpUpdated = ItemOf(session, 1, 1, 1);
    // In the run: the cooler done, and the winch done and then postponed.
    const kbz::MaintenanceItem coolerBefore = ItemOf(session, 1, 1, 2);
    // The cooler's update is the run's first entry, RunHistory[0]. The winch gets two, a
    // maintenance and then a later postponement.
    Update(session, 1, 1, 2, kbz::UpdateType::MaintenanceOnly, DateSerial(2024, 5, 1), kNow);
    Update(session, 2, 1, 1, kbz::UpdateType::MaintenanceOnly, DateSerial(2024, 4, 20), kNow);
    Update(session, 2, 1, 1, kbz::UpdateType::Postpone, DateSerial(2024, 5, 2), kNow);
    kbz::StartRun(session, kNow);
    frmBrowse browse(session, p);
    open(browse);

    // The cooler's entry withdrawn by its key, after the question.
    select(QStringLiteral("A01002"));
    withHistory(browse, [&](QDialog &screen) {
        SelectRow(screen, 0);
        // An entry of the run can only be withdrawn; correcting is for saved entries.
        EXPECT_TRUE(Button(screen, "cmdWithdraw")->isEnabled());
        EXPECT_FALSE(Button(screen, "cmdCorrect")->isEnabled()) << "an entry not yet saved is withdrawn";
        EXPECT_EQ(Button(screen, "cmdWithdraw")->accessibleName(), QStringLiteral("Withdraw entry not yet saved"));
        tp.queueAnswer(kbz::platform::MsgAnswer::Yes);
        PressAlt(screen, Qt::Key_W);
        // The Yes queued above answers the Question box. Its text names the maintenance date being
        // withdrawn.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tp.messages().empty(); }, 3000)) << "Alt+W withdraws nothing";
        EXPECT_EQ(tp.messages().back().icon, kbz::platform::MsgIcon::Question);
        EXPECT_TRUE(tp.messages().back().text.startsWith(QStringLiteral("Withdraw the maintenance of 01 May 2024")))
            << tp.messages().back().text.toStdString();
        // The cooler's list has a single row, now marked withdrawn but still shown.
        EXPECT_EQ(Column(screen, 11), QStringList{QStringLiteral("withdrawn, not yet saved")});
        tp.clearMessages();
        // Once is all: the button goes off for the entry withdrawn, and
        // Alt+W asks nothing more of it.
        EXPECT_FALSE(Button(screen, "cmdWithdraw")->isEnabled());
        PressAlt(screen, Qt::Key_W);
        QTest::qWait(50);
        EXPECT_TRUE(tp.messages().empty());
        screen.reject();
    });
    // The withdraw gives the cooler back its picture from before the update.
    EXPECT_EQ(Dates(ItemOf(session, 1, 1, 2)), Dates(coolerBefore));
    EXPECT_TRUE(session.RunHistory[0].withdrawn);
    // Kept against a crash at once.
    auto kept = kbz::ReadRun(session.file.path());
    ASSERT_TRUE(kept.ok() && kept->has_value());
    EXPECT_TRUE((*kept)->history[0].withdrawn);
    EXPECT_EQ(Dates((*kept)->db.mainGroup(1).subGroup(1).item(2)), Dates(coolerBefore));

    // The winch's first entry has a later one: refused, saying why.
    tp.clearMessages();
    const kbz::MaintenanceItem winch = ItemOf(session, 2, 1, 1);
    select(QStringLiteral("B01001"));
    withHistory(browse, [&](QDialog &screen) {
        // Newest first, so row 1 is the winch's maintenance. Its later postponement makes the
        // withdraw refuse, with a Warning that names that entry.
        SelectRow(screen, 1);
        Button(screen, "cmdWithdraw")->click();
        ASSERT_EQ(tp.messages().size(), 1u);
        EXPECT_EQ(tp.messages().back().icon, kbz::platform::MsgIcon::Warning);
        EXPECT_TRUE(tp.messages().back().text.contains(QStringLiteral("has a later entry (postponed")))
            << tp.messages().back().text.toStdString();
        screen.reject();
    });
    // The refusal leaves the winch as it was.
    EXPECT_EQ(Dates(ItemOf(session, 2, 1, 1)), Dates(winch));

    // The pump's saved entry corrected, with a reason, which must be given.
    tp.clearMessages();
    select(QStringLiteral("A01001"));
    withHistory(browse, [&](QDialog &screen) {
        // Row 0 is the pump's only entry, which is saved: correct is on and withdraw is off.
        SelectRow(screen, 0);
        EXPECT_FALSE(Button(screen, "cmdWithdraw")->isEnabled());
        ASSERT_TRUE(Button(screen, "cmdCorrect")->isEnabled());
        bool asked = false;
        kbz::test::whenModal(
            [&](QWidget *w) {
                asked = true;
                EXPECT_EQ(w->objectName(), QStringLiteral("frmCorrect"));
                EXPECT_EQ(w->accessibleName(), QStringLiteral("Correct Entry"));
                auto *reason = w->findChild<QLineEdit *>(QStringLiteral("txtReason"));
                auto *correct = w->findChild<QPushButton *>(QStringLiteral("cmdCorrect"));
                ASSERT_TRUE(reason && correct);
                // A click without a reason shows kCorrectionNeedsReason and keeps the dialog open.
                // Only the second click, after a reason is typed, corrects.
                correct->click();
                EXPECT_EQ(tp.messages().back().text, QString::fromLatin1(kbz::kCorrectionNeedsReason));
                EXPECT_TRUE(w->isVisible());
                QTest::keyClicks(reason, QStringLiteral("Entered for the wrong pump"));
                correct->click();
            },
            &screen);
        Button(screen, "cmdCorrect")->click();
        EXPECT_TRUE(asked);
        // The correction is a new entry of the run on top. The saved entry stays in the list,
        // marked corrected.
        EXPECT_EQ(Column(screen, 1),
                  (QStringList{QStringLiteral("Correction of 10 Mar 2024"), QStringLiteral("Maintenance done")}));
        EXPECT_EQ(Column(screen, 11),
                  (QStringList{QStringLiteral("not yet saved"), QStringLiteral("corrected, not yet saved")}));
        // The correction's remark column holds the reason typed.
        EXPECT_EQ(Column(screen, 7).first(), QStringLiteral("Entered for the wrong pump"));
        screen.reject();
    });
    // The correction restores the picture recorded in the saved entry. The check that follows
    // proves that this differs from the updated item.
    EXPECT_EQ(Dates(ItemOf(session, 1, 1, 1)), Dates(pumpBefore));
    EXPECT_NE(Dates(pumpBefore), Dates(pumpUpdated));
    ASSERT_EQ(session.RunHistory.back().action, HistoryAction::Correction);
    // The correction as kept in the run file links to the entry it corrects.
    EXPECT_TRUE((*kbz::ReadRun(session.file.path()))->history.back().corrects != 0);

    // The burner's entry of an earlier version cannot be corrected.
    tp.clearMessages();
    const kbz::MaintenanceItem burner = ItemOf(session, 1, 2, 1);
    select(QStringLiteral("A02001"));
    withHistory(browse, [&](QDialog &screen) {
        SelectRow(screen, 0);
        // The burner's entry recorded no earlier picture, so the correction is refused with
        // kCorrectNoDates and the item stays as it was.
        Button(screen, "cmdCorrect")->click();
        ASSERT_EQ(tp.messages().size(), 1u);
        EXPECT_EQ(tp.messages().back().text, QString::fromLatin1(kbz::kCorrectNoDates));
        screen.reject();
    });
    EXPECT_EQ(Dates(ItemOf(session, 1, 2, 1)), Dates(burner));
}

TEST_F(HistoryScreen, ReadOnlyAccessCannotTakeAnythingBack)
{
    // The update is made with read-only access and without StartRun; only the screens' refusals
    // are under test.
    session.FullAccess = false;
    Update(session, 1, 1, 2, kbz::UpdateType::MaintenanceOnly, DateSerial(2024, 5, 1), kNow);
    const kbz::VesselDatabase db = session.db;
    frmBrowse browse(session, p);
    open(browse);
    select(QStringLiteral("A01002"));
    withHistory(browse, [&](QDialog &screen) {
        SelectRow(screen, 0);
        for (const char *name : {"cmdWithdraw", "cmdCorrect"}) {
            // With read-only access, both buttons are hidden and disabled.
            EXPECT_FALSE(Button(screen, name)->isVisibleTo(&screen)) << name;
            EXPECT_FALSE(Button(screen, name)->isEnabled()) << name;
        }
        // Their keys do nothing either; Alt+P, which is there, shows the keys reach the screen.
        PressAlt(screen, Qt::Key_W);
        PressAlt(screen, Qt::Key_R);
        tp.setNoPrinter();
        PressAlt(screen, Qt::Key_P);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !tp.messages().empty(); }, 3000)) << "Alt+P reaches no button";
        screen.reject();
    });
    // Nothing is taken back: the database is unchanged and the run's entry is not withdrawn.
    EXPECT_EQ(session.db, db);
    EXPECT_FALSE(session.RunHistory[0].withdrawn);
    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Print error"));
}
