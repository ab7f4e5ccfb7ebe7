// The browse screen, the update screen and the find dialog, driven through
// their controls on a fixed clock with scripted message answers. The rule
// tables live in the core tests; these check that the screens wire them up.

#include "ScreenTestSupport.h"
#include "support/Control.h"

#include "browse/frmBrowse.h"
#include "browse/frmLegend.h"
#include "browse/frmUpdate.h"
#include "model/StatusRules.h"
#include "support/Builders.h"
#include "support/TestPlatform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kbz::test::Control;

using kbz::DateSerial;
using kbz::DateTimeSerial;
using kbz::HistoryAction;
using kbz::HistoryEntry;
using kbz::platform::MsgAnswer;
using kbz::platform::MsgButtons;
using kbz::platform::MsgIcon;

namespace {

// 17 July 1998, 14:32.
const kbz::Date kNow = DateTimeSerial(1998, 7, 17, 14, 32, 0);

// One item of every status, an empty sub-group, a main group in mixed case
// and a remark with an ampersand.
kbz::VesselDatabase Fixture()
{
    using namespace kbz::test;
    // The MakeItem arguments are the name, a flag the details panel shows as "Engine" when false
    // and "Deck" when true, the maintenance interval in months and the last maintenance date.
    // Against the clock of 17 Jul 1998, this item (done 1 Jun, every 6 months) is not yet due.
    auto ok = MakeItem("Fuel Pump", false, 6, DateSerial(1998, 6, 1));
    // Maintenance done 05 Mar 1998 with a 1-month interval gives the due date 04 Apr 1998 that the
    // browse test expects. With the survey fields below, the item is overdue on both counts.
    auto both = MakeItem("Boiler & burner", false, 1, DateSerial(1998, 3, 5));
    both.Surveyable = kbz::kTrue;
    both.SurveyCode = "BX12";
    both.SurveyInterval = 1;
    both.LastSurvey = DateSerial(1998, 1, 31);
    // The ampersand checks that remarks reach the details label and the update screen as literal
    // text.
    both.Remarks = "Nozzle & filter";
    // Done 15 Jan 1998 every 3 months, this item is past due on 17 Jul 1998 and shows the
    // maintenance-overdue picture.
    auto overdue = MakeItem("PUMP-2", true, 3, DateSerial(1998, 1, 15));
    auto postponedNotDue = MakeItem("Stern tube seal", false, 6, DateSerial(1998, 6, 1));
    // A stored postponement of 3 months on an item that is not yet due. The browse screen draws it
    // as postponed but drops the flag once the item is selected.
    postponedNotDue.StatusFlag = 4;
    postponedNotDue.PostponeMonths = 3;
    // Done 1 Feb 1998 with a 12-month interval, so it is OK.
    auto winch = MakeItem("Anchor winch", true, 12, DateSerial(1998, 2, 1));
    // The database name gains " Database" as the root's tree text, and main group names are shown
    // upper-cased. "Spare parts" stays empty to check that a sub-group without items still gets a
    // node.
    return MakeDb("MV Test Vessel",
                  {MakeMain("Engine room", {MakeSub("Fuel system", {ok, both, overdue}), MakeSub("Spare parts")}),
                   MakeMain("Deck", {MakeSub("Mooring", {postponedNotDue, winch})})});
}

// Each test starts from the same clock, a fresh copy of the fixture database and full access.
// Messages the screens show are recorded by the test platform, and Yes/No answers are taken from
// its queue in order.
class BrowseScreens : public ::testing::Test {
protected:
    BrowseScreens()
    {
        // The clock is set before any screen exists, so dates that screens fill in when they are
        // built read 17 Jul 1998.
        test.setNow(kNow);
        session.db = Fixture();
        session.FullAccess = true;
    }

    // The screen shown, its tree built.
    void open(frmBrowse &screen)
    {
        // Showing and activating the window lets focus and key events reach the tree. The tree may
        // be built after show, so the wait polls TreeReady for up to 5000 ms before the tree
        // widget is looked up by its object name.
        screen.show();
        QApplication::setActiveWindow(&screen);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.TreeReady(); }, 5000));
        tree = screen.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
        ASSERT_NE(tree, nullptr);
    }

    // Walks every item in pre-order and returns the first whose key role matches, or nullptr if
    // none does. It needs the tree pointer that open sets.
    QTreeWidgetItem *nodeByKey(const QString &key) const
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, frmBrowse::kKeyRole).toString() == key)
                return *it;
        return nullptr;
    }

    void select(const QString &key)
    {
        QTreeWidgetItem *node = nodeByKey(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        // Making the node current drives the screen's own selection handling, which sets the
        // session's current indices and fills the details panel.
        tree->setCurrentItem(node);
    }

    static QString Text(const QWidget &w, const QString &name)
    {
        auto *label = w.findChild<QLabel *>(name);
        // A missing label yields "<no name>" rather than a null dereference, so a comparison
        // against it fails and names the label.
        return label ? label->text() : QStringLiteral("<no %1>").arg(name);
    }

    static QPushButton *Button(const QWidget &w, const char *name)
    {
        return w.findChild<QPushButton *>(QString::fromLatin1(name));
    }

    // Indices are 1-based and match the digits of the node keys: item(1, 1, 2) is the node A01002.
    kbz::MaintenanceItem &item(int i, int j, int k) { return session.db.mainGroup(i).subGroup(j).item(k); }

    kbz::platform::TestPlatform test;
    // Declared after test, so test is constructed first and platform is taken from it.
    kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    kbz::test::Watchdog watchdog;
    QTreeWidget *tree = nullptr;
};

// One expected tree node in pre-order: its key, its text and its picture number.
struct NodeRow {
    const char *key;
    const char *text;
    int image;
};

TEST_F(BrowseScreens, TreeAndDetailsPanel)
{
    frmBrowse screen(session, platform);
    open(screen);

    // Keys are the main-group letter, then a two-digit sub-group number, then a three-digit item
    // number. Picture numbers match the legend test: 1 OK, 2 maintenance overdue, 3 survey
    // overdue, 4 postponed, 5 main group, 6 sub group, 7 database.
    const std::vector<NodeRow> expected = {
        {"KBZ", "MV Test Vessel Database", 7},
        {"A", "ENGINE ROOM", 5},
        {"A01", "Fuel system", 6},
        {"A01001", "Fuel Pump", 1},
        {"A01002", "Boiler & burner", 3},
        {"A01003", "PUMP-2", 2},
        {"A02", "Spare parts", 6},
        {"B", "DECK", 5},
        {"B01", "Mooring", 6},
        {"B01001", "Stern tube seal", 4},
        {"B01002", "Anchor winch", 1},
    };
    std::vector<QTreeWidgetItem *> nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        nodes.push_back(*it);
    ASSERT_EQ(nodes.size(), expected.size());
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        SCOPED_TRACE(expected[n].key);
        // The index role numbers the nodes from 1 in the same pre-order.
        EXPECT_EQ(nodes[n]->data(0, frmBrowse::kIndexRole).toInt(), static_cast<int>(n + 1));
        EXPECT_EQ(nodes[n]->data(0, frmBrowse::kKeyRole).toString(), QLatin1String(expected[n].key));
        EXPECT_EQ(nodes[n]->text(0), QString::fromUtf8(expected[n].text));
        EXPECT_EQ(nodes[n]->data(0, frmBrowse::kImageRole).toInt(), expected[n].image);
    }
    EXPECT_EQ(nodeByKey(QStringLiteral("A02"))->childCount(), 0);
    // After the build only the root is expanded and nothing is selected.
    EXPECT_TRUE(nodes[0]->isExpanded());
    EXPECT_FALSE(nodes[1]->isExpanded());
    EXPECT_EQ(tree->currentItem(), nullptr);
    for (const char *name : {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6", "Command7"})
        EXPECT_TRUE(Button(screen, name)->isVisible()) << name;
    // With no selection and no search, Update (Command2) and Find next (Command4) start disabled.
    EXPECT_FALSE(Button(screen, "Command2")->isEnabled());
    EXPECT_FALSE(Button(screen, "Command4")->isEnabled());
    EXPECT_EQ(Text(screen, QStringLiteral("Label1")), QStringLiteral("Maintenance list"));

    // A surveyable item with both dates passed.
    select(QStringLiteral("A01002"));
    // The session's current indices come from the key: A01002 gives main group 1, sub-group 1,
    // item 2.
    EXPECT_EQ(session.CurMainGroup, 1);
    EXPECT_EQ(session.CurSubGroup, 1);
    EXPECT_EQ(session.CurItem, 2);
    // Details labels are addressed by index. Last survey 31 Jan 1998, survey due 27 Feb 1998 and
    // maintenance due 04 Apr 1998 all lie before 17 Jul 1998, hence the combined overdue status.
    const std::vector<std::pair<int, const char *>> shown = {
        {0, "Boiler & burner"},
        {2, "E-A01-002"},
        {4, "Engine"},
        {6, "BX12"},
        {12, "31 Jan 1998"},
        {18, "1 months"},
        {13, "27 Feb 1998"},
        {14, "05 Mar 1998"},
        {17, "1 month"},
        {15, "04 Apr 1998"},
        {16, "Survey & maintanence overdue"},
        {19, "Nozzle & filter"},
    };
    for (const auto &[index, text] : shown)
        EXPECT_EQ(Text(screen, QStringLiteral("Dtls(%1)").arg(index)), QString::fromUtf8(text)) << index;
    // Plain text keeps the remark's ampersand, and any markup-like text, from being interpreted.
    EXPECT_EQ(screen.findChild<QLabel *>(QStringLiteral("Dtls(19)"))->textFormat(), Qt::PlainText);
    EXPECT_TRUE(Button(screen, "Command2")->isEnabled());
    // Timer1 runs for this overdue item; the postponement test shows it stopped once the selected
    // item is OK.
    EXPECT_TRUE(screen.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    // Selecting an item writes its computed status back into the item's StatusFlag.
    EXPECT_EQ(item(1, 1, 2).StatusFlag, kbz::StatusBothOverdue);

    // A non-surveyable item: the survey rows are empty.
    select(QStringLiteral("A01003"));
    // Survey code, last survey, survey due and survey interval stay blank for an item that is not
    // surveyable.
    for (int index : {6, 12, 13, 18})
        EXPECT_EQ(Text(screen, QStringLiteral("Dtls(%1)").arg(index)), QString()) << index;
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(4)")), QStringLiteral("Deck"));
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(17)")), QStringLiteral("3 months"));
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(16)")), QStringLiteral("Maintenance overdue"));

    // A group: every value empty, the captions stay, Update disabled.
    select(QStringLiteral("A01"));
    // Selecting a group blanks the value labels, while caption labels such as Dtls(11) and
    // Label4(0) keep their text.
    for (int index : {0, 2, 4, 6, 12, 13, 14, 15, 16, 17, 18, 19})
        EXPECT_EQ(Text(screen, QStringLiteral("Dtls(%1)").arg(index)), QString()) << index;
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(11)")), QStringLiteral("Status -"));
    EXPECT_EQ(Text(screen, QStringLiteral("Label4(0)")), QStringLiteral("Maintenance interval"));
    EXPECT_FALSE(Button(screen, "Command2")->isEnabled());

    // Open all, then Close all: the root selected and expanded, the rest closed.
    Button(screen, "Command6")->click();
    for (QTreeWidgetItem *n : nodes)
        if (n->childCount() > 0) {
            EXPECT_TRUE(n->isExpanded()) << n->text(0).toStdString();
        }
    select(QStringLiteral("B01001"));
    // Close all (Command7) moves the selection from B01001 to the root and keeps only the root
    // open. It also clears the details, which disables Update and Find next, and the tree still
    // reports ready afterwards.
    Button(screen, "Command7")->click();
    EXPECT_EQ(tree->currentItem(), nodes[0]);
    EXPECT_TRUE(nodes[0]->isExpanded());
    for (std::size_t n = 1; n < nodes.size(); ++n)
        EXPECT_FALSE(nodes[n]->isExpanded()) << n;
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(0)")), QString());
    EXPECT_FALSE(Button(screen, "Command2")->isEnabled());
    EXPECT_FALSE(Button(screen, "Command4")->isEnabled());
    EXPECT_TRUE(screen.TreeReady());
}

TEST_F(BrowseScreens, StoredPostponementIsDroppedOnceShownWithoutMarkingTheDatabase)
{
    frmBrowse screen(session, platform);
    open(screen);
    QTreeWidgetItem *node = nodeByKey(QStringLiteral("B01001"));
    ASSERT_NE(node, nullptr);
    // The build draws the stored postponement picture but writes no status into the item.
    EXPECT_EQ(node->data(0, frmBrowse::kImageRole).toInt(), kbz::ImagePostponed);
    EXPECT_EQ(item(2, 1, 1).StatusFlag, 4); // the build stores nothing

    select(QStringLiteral("B01001"));
    // On selection, Stern tube seal (done 1 Jun 1998, every 6 months) is not due, so the
    // postponement is dropped. The flag goes to 0 while the 3 months stay, and the database is not
    // marked as changed.
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(16)")), QStringLiteral("OK"));
    EXPECT_EQ(node->data(0, frmBrowse::kImageRole).toInt(), kbz::ImageOK);
    EXPECT_EQ(item(2, 1, 1).StatusFlag, 0);
    EXPECT_EQ(item(2, 1, 1).PostponeMonths, 3);
    EXPECT_TRUE(session.DatabaseClean);
    EXPECT_FALSE(screen.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
}

TEST_F(BrowseScreens, EnterOpensTheUpdateScreenOnAnItemOnly)
{
    frmBrowse screen(session, platform);
    open(screen);
    select(QStringLiteral("A01003"));
    // The key press below goes to the widget with focus, so the tree must have it.
    tree->setFocus();

    QString opened;
    QString label;
    // The handler runs once the update screen is shown modally. It records which screen came up
    // and the item name in its Label1.
    kbz::test::whenModal([&](QWidget *modal) {
        opened = modal->objectName();
        label = Text(*modal, QStringLiteral("Label1"));
        modal->close(); // the close box: nothing changes
    });
    // Return on an item opens frmUpdate for that item.
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(opened, QStringLiteral("frmUpdate"));
    EXPECT_EQ(label, QStringLiteral("PUMP-2"));
    EXPECT_TRUE(session.DatabaseClean);

    // On a group Enter does nothing (a modal screen would hold up the key
    // press until the watchdog fires).
    select(QStringLiteral("A01"));
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Return);
    // No modal screen is open and no message was recorded.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(test.messages().empty());
    EXPECT_TRUE(screen.isVisible()); // Esc does not close it either
    QTest::keyClick(tree, Qt::Key_Escape);
    EXPECT_TRUE(screen.isVisible());
}

TEST_F(BrowseScreens, ReadOnlyUpdateIsRefused)
{
    // Without full access, the Update button answers with a warning and does nothing else.
    session.FullAccess = false;
    frmBrowse screen(session, platform);
    open(screen);
    select(QStringLiteral("A01002"));
    // The whole database is copied, so the comparison afterwards catches a change anywhere in it.
    const auto before = session.db;
    Button(screen, "Command2")->click();
    ASSERT_EQ(test.messages().size(), 1u);
    EXPECT_EQ(test.messages()[0].text, QStringLiteral("This function is available to authorized users only."));
    EXPECT_EQ(test.messages()[0].title, QStringLiteral("Access denied"));
    EXPECT_EQ(test.messages()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(session.db, before);
    // The selection and its details survive the refusal.
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(0)")), QStringLiteral("Boiler & burner"));
}

// The update screen on its own: a completed update closes it, a refusal or
// a No keeps it open.
class UpdateScreen : public BrowseScreens {
protected:
    // frmUpdate reads the current indices from the session when it is constructed, so this must
    // run before the screen is built. The indices are 1-based.
    void openFor(int i, int j, int k)
    {
        session.CurMainGroup = static_cast<std::uint8_t>(i);
        session.CurSubGroup = static_cast<std::uint8_t>(j);
        session.CurItem = static_cast<std::uint8_t>(k);
    }
    // In the table test the option index converts to kbz::UpdateType: 0 maintenance only, 2
    // postpone, 3 remark only, 4 survey and maintenance.
    static QRadioButton *Option(QWidget &w, int i)
    {
        return Control<QRadioButton>(w, QStringLiteral("Option1(%1)").arg(i));
    }
};

TEST_F(UpdateScreen, DefaultsFollowTheItem)
{
    openFor(1, 1, 2); // surveyable
    {
        // The inner scope destroys this screen before the next one is built for another item.
        frmUpdate screen(session, platform);
        EXPECT_TRUE(Option(screen, 4)->isChecked());
        EXPECT_TRUE(Option(screen, 1)->isEnabled());
        // The date boxes start at the fixed clock's 17 July 1998.
        EXPECT_EQ(Control<QLineEdit>(screen, QStringLiteral("Text1"))->text(), QStringLiteral("17"));
        EXPECT_EQ(Control<QComboBox>(screen, QStringLiteral("Combo1"))->currentText(), QStringLiteral("July"));
        EXPECT_EQ(Control<QLineEdit>(screen, QStringLiteral("Text2"))->text(), QStringLiteral("1998"));
        EXPECT_EQ(Control<QLineEdit>(screen, QStringLiteral("Text4"))->text(), QStringLiteral("Nozzle & filter"));
        EXPECT_FALSE(Control<QGroupBox>(screen, QStringLiteral("Frame3"))->isEnabled());
        // In a Qt button text "&&" displays a single ampersand, since a lone "&" marks a shortcut
        // key.
        EXPECT_EQ(Option(screen, 4)->text(), QStringLiteral("Update survey && maintenance"));
    }
    openFor(1, 1, 3); // not surveyable
    frmUpdate screen(session, platform);
    // PUMP-2 is not surveyable, so it defaults to option 0 with options 1 and 4 disabled.
    EXPECT_TRUE(Option(screen, 0)->isChecked());
    EXPECT_FALSE(Option(screen, 1)->isEnabled());
    EXPECT_FALSE(Option(screen, 4)->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(screen, QStringLiteral("Text1"))->isEnabled());

    // Postpone: the date frame off, the postpone frame on; remark only: both off.
    Option(screen, 2)->click();
    EXPECT_FALSE(Control<QGroupBox>(screen, QStringLiteral("Frame2"))->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(screen, QStringLiteral("Text3"))->isEnabled());
    Option(screen, 3)->click();
    EXPECT_FALSE(Control<QLineEdit>(screen, QStringLiteral("Text3"))->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(screen, QStringLiteral("Text1"))->isEnabled());
    // "Use system date" locks the date boxes but not the spinner.
    Option(screen, 0)->click();
    Control<QLineEdit>(screen, QStringLiteral("Text1"))->setText(QStringLiteral("3"));
    // Ticking Check1 replaces the typed day 3 with today's 17. Unticking it unlocks the boxes
    // again, the year among them.
    Control<QCheckBox>(screen, QStringLiteral("Check1"))->click();
    EXPECT_EQ(Control<QLineEdit>(screen, QStringLiteral("Text1"))->text(), QStringLiteral("17"));
    EXPECT_FALSE(Control<QLineEdit>(screen, QStringLiteral("Text1"))->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(screen, QStringLiteral("Combo1"))->isEnabled());
    EXPECT_TRUE(Control<QScrollBar>(screen, QStringLiteral("VScroll1"))->isEnabled());
    Control<QCheckBox>(screen, QStringLiteral("Check1"))->click();
    EXPECT_TRUE(Control<QLineEdit>(screen, QStringLiteral("Text2"))->isEnabled());
}

TEST_F(UpdateScreen, YearBoxAndSpinnerStayWithin1990To2999)
{
    openFor(1, 1, 1);
    frmUpdate screen(session, platform);
    // The window must be active so that moving focus delivers the focus-out that reads the year
    // box.
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    auto *year = Control<QLineEdit>(screen, QStringLiteral("Text2"));
    auto *spinner = Control<QScrollBar>(screen, QStringLiteral("VScroll1"));
    auto *remarks = Control<QLineEdit>(screen, QStringLiteral("Text4"));

    // Each pair is the text typed and what the box shows once focus leaves it. Text below 1990,
    // non-numeric or negative becomes 1990, while 2005 and 2999 stand, and the spinner's year
    // follows the box each time.
    const std::pair<const char *, const char *> typed[] = {
        {"1850", "1990"}, {"2005", "2005"}, {"abc", "1990"}, {"-199", "1990"}, {"2999", "2999"}};
    for (const auto &[text, shown] : typed) {
        year->setFocus();
        year->setText(QString::fromLatin1(text));
        remarks->setFocus(); // leaving the box reads it
        EXPECT_EQ(year->text(), QString::fromLatin1(shown)) << text;
        EXPECT_EQ(screen.spinnerYear(), year->text().toInt()) << text;
    }
    // At 2999 the upper arrow stays; at 1990 the lower arrow stays.
    spinner->triggerAction(QAbstractSlider::SliderSingleStepSub); // the upper arrow
    EXPECT_EQ(year->text(), QStringLiteral("2999"));
    // From 1991, one step down gives 1990, a second step leaves 1990, and one step up returns
    // 1991.
    year->setFocus();
    year->setText(QStringLiteral("1991"));
    remarks->setFocus();
    spinner->triggerAction(QAbstractSlider::SliderSingleStepAdd); // the lower arrow
    EXPECT_EQ(year->text(), QStringLiteral("1990"));
    spinner->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(year->text(), QStringLiteral("1990"));
    EXPECT_EQ(screen.spinnerYear(), 1990);
    spinner->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(year->text(), QStringLiteral("1991"));
}

// One row of the table. option is the Option1 index and monthIndex the Combo1 index; answers are
// queued for the Yes/No questions in order. closed means the update completed: the screen hides,
// the database is marked changed and one history entry is recorded.
struct UpdateCase {
    const char *name;
    int option;
    const char *day;
    int monthIndex; // 0 = January
    const char *year;
    const char *postpone;
    std::vector<MsgAnswer> answers;
    // every message shown, in order
    std::vector<std::pair<MsgIcon, const char *>> messages;
    bool closed;
    const char *postponeBoxAfter; // nullptr: not checked
};

TEST_F(UpdateScreen, RecordsTheJobWithWhoDidItAndKeepsTheNameForTheRun)
{
    // The job entry takes the system user from the session and the done-by name from the screen.
    test.setUserName(QStringLiteral("chief"));
    session.SystemUser = "chief";
    openFor(1, 1, 3);
    {
        frmUpdate screen(session, platform);
        auto *doneBy = Control<QLineEdit>(screen, QStringLiteral("txtDoneBy"));
        // The done-by box starts empty on the first update of a run.
        EXPECT_TRUE(doneBy->text().isEmpty());
        // The label's buddy links it to the box for its shortcut key.
        EXPECT_EQ(Control<QLabel>(screen, QStringLiteral("lblDoneBy"))->buddy(), doneBy);
        doneBy->setText(QStringLiteral("  J. M\u00fcller  "));
        // PUMP-2 defaults to maintenance only with today's date, so one confirmation is asked and
        // answered Yes.
        test.queueAnswer(MsgAnswer::Yes);
        Control<QPushButton>(screen, QStringLiteral("Command1"))->click();
    }
    ASSERT_EQ(session.RunHistory.size(), 1u);
    const HistoryEntry &job = session.RunHistory[0];
    EXPECT_EQ(job.action, HistoryAction::MaintenanceDone);
    // The entry's code is the item's MCode with surrounding spaces removed, and its date is
    // today's, 17 Jul 1998.
    EXPECT_EQ(job.code, item(1, 1, 3).MCode.trimmed());
    EXPECT_EQ(job.dateDone, DateSerial(1998, 7, 17));
    EXPECT_EQ(job.systemUser, "chief");
    EXPECT_EQ(job.doneBy, "J. M\xC3\xBCller");

    // The next update offers the same name; Cancel records nothing.
    frmUpdate again(session, platform);
    // The trimmed name is kept in the session and offered by the next update screen.
    EXPECT_EQ(Control<QLineEdit>(again, QStringLiteral("txtDoneBy"))->text(), QStringLiteral("J. M\u00fcller"));
    Control<QPushButton>(again, QStringLiteral("Command2"))->click();
    EXPECT_EQ(session.RunHistory.size(), 1u);
}

// Each UpdateCase runs ChecksConfirmsAndWrites once, with the update-screen helpers.
class UpdateTable : public UpdateScreen, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateTable, ChecksConfirmsAndWrites)
{
    const UpdateCase &c = GetParam();
    // A postponed, overdue, surveyable item: maintenance due 04 Apr 1998.
    auto &target = item(1, 1, 2);
    // StatusFlag 4 with PostponeMonths 2 marks the item postponed before the screen reads it.
    // before keeps a copy so that refused cases can be shown to change nothing.
    target.StatusFlag = 4;
    target.PostponeMonths = 2;
    const auto before = target;
    openFor(1, 1, 2);

    frmUpdate screen(session, platform);
    screen.show();
    // Answers are queued before the click because each confirmation is answered from the queue as
    // soon as it is asked.
    for (MsgAnswer a : c.answers)
        test.queueAnswer(a);
    // The option is chosen first, since it enables or disables the date and postpone boxes. The
    // texts are then set directly, whether or not the boxes are enabled.
    Option(screen, c.option)->click();
    Control<QLineEdit>(screen, QStringLiteral("Text1"))->setText(QString::fromLatin1(c.day));
    Control<QComboBox>(screen, QStringLiteral("Combo1"))->setCurrentIndex(c.monthIndex);
    Control<QLineEdit>(screen, QStringLiteral("Text2"))->setText(QString::fromLatin1(c.year));
    Control<QLineEdit>(screen, QStringLiteral("Text3"))->setText(QString::fromLatin1(c.postpone));
    // Padding around the remark checks that it is stored trimmed.
    Control<QLineEdit>(screen, QStringLiteral("Text4"))->setText(QStringLiteral("  Done by 2/E  "));
    Control<QPushButton>(screen, QStringLiteral("Command1"))->click();

    ASSERT_EQ(test.messages().size(), c.messages.size());
    for (std::size_t n = 0; n < c.messages.size(); ++n) {
        const auto &m = test.messages()[n];
        EXPECT_EQ(m.icon, c.messages[n].first);
        EXPECT_EQ(m.text, QString::fromLatin1(c.messages[n].second));
        // Questions carry the title "Confirm" with Yes and No buttons, while every other message
        // here is titled "Error" with a single OK.
        EXPECT_EQ(m.title, m.icon == MsgIcon::Question ? QStringLiteral("Confirm") : QStringLiteral("Error"));
        EXPECT_EQ(m.buttons, m.icon == MsgIcon::Question ? MsgButtons::YesNo : MsgButtons::Ok);
    }
    // A completed update hides the screen and marks the database changed; anything else leaves
    // both as they were.
    EXPECT_EQ(screen.isVisible(), !c.closed);
    EXPECT_EQ(session.DatabaseClean, !c.closed);
    if (c.postponeBoxAfter) {
        EXPECT_EQ(Control<QLineEdit>(screen, QStringLiteral("Text3"))->text(), QString::fromLatin1(c.postponeBoxAfter));
    }
    // A refused or unconfirmed update records nothing; a completed one
    // records one entry.
    EXPECT_EQ(session.RunHistory.size(), c.closed ? 1u : 0u);
    if (!c.closed) {
        EXPECT_EQ(target, before);
        return;
    }
    EXPECT_EQ(target.Remarks.trimmed(), "Done by 2/E");
    // The option index is read as kbz::UpdateType to pick what a completed update must have
    // written.
    switch (static_cast<kbz::UpdateType>(c.option)) {
    case kbz::UpdateType::MaintenanceOnly:
        // Maintenance only stores today's date and clears the postponement flag, leaving the
        // survey date.
        EXPECT_EQ(target.LastMaintenance, DateSerial(1998, 7, 17));
        EXPECT_EQ(target.StatusFlag, 0);
        EXPECT_EQ(target.LastSurvey, before.LastSurvey);
        break;
    case kbz::UpdateType::SurveyAndMaintenance:
        // Both dates take the entered 05 Mar 1999 even though it is after 17 Jul 1998; the
        // post-dated refusal seen in maintenanceTomorrow does not arise here.
        EXPECT_EQ(target.LastMaintenance, DateSerial(1999, 3, 5));
        EXPECT_EQ(target.LastSurvey, DateSerial(1999, 3, 5));
        EXPECT_EQ(target.StatusFlag, 0);
        break;
    case kbz::UpdateType::Postpone:
        // Postponing by "-5" keeps the flag and stores 5 months, replacing the earlier 2 rather
        // than adding to them.
        EXPECT_EQ(target.StatusFlag, 4);
        EXPECT_EQ(target.PostponeMonths, 5);
        EXPECT_EQ(target.LastMaintenance, before.LastMaintenance);
        break;
    case kbz::UpdateType::RemarkOnly:
        // Remark only changes the remark alone, so the postponement flag stays 4.
        EXPECT_EQ(target.LastMaintenance, before.LastMaintenance);
        EXPECT_EQ(target.StatusFlag, 4);
        break;
    default:
        break;
    }
}

using MI = MsgIcon;
// Month index 6 is July, 2 March, 3 April and 1 February, so 31 April and 30 February are refused
// as invalid, the second even for a remark-only update. A postpone text of -5 is read as 5 and
// written back to the box. 61 is refused as more than 60 months and left in the box, and text that
// is not a number becomes 0 and is refused. A remark-only update asks nothing and closes. The
// lambda makes each case's name its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateTable,
    testing::Values(
        UpdateCase{"maintenanceToday",
                   0,
                   "17",
                   6,
                   "1998",
                   "",
                   {MsgAnswer::Yes},
                   {{MI::Question, "Update last maintenance date to 17 Jul 1998 ?"}},
                   true,
                   nullptr},
        UpdateCase{"maintenanceNo",
                   0,
                   "17",
                   6,
                   "1998",
                   "",
                   {MsgAnswer::No},
                   {{MI::Question, "Update last maintenance date to 17 Jul 1998 ?"}},
                   false,
                   nullptr},
        UpdateCase{"maintenanceTomorrow",
                   0,
                   "18",
                   6,
                   "1998",
                   "",
                   {},
                   {{MI::Warning, "Date is later than today's date.\rThe program will not accept post-dated "
                                  "maintenance updates"}},
                   false,
                   nullptr},
        UpdateCase{"bothNextYear",
                   4,
                   "5",
                   2,
                   "1999",
                   "",
                   {MsgAnswer::Yes},
                   {{MI::Question, "Update last survey and maintenance date to 05 Mar 1999 ?"}},
                   true,
                   nullptr},
        UpdateCase{"april31", 4, "31", 3, "1998", "", {}, {{MI::Warning, "Invalid date specified"}}, false, nullptr},
        UpdateCase{"postponeMinus5",
                   2,
                   "17",
                   6,
                   "1998",
                   "-5",
                   {MsgAnswer::Yes},
                   {{MI::Question, "Are you sure you want to postpone the maintenance of this item by 5 months ?"}},
                   true,
                   "5"},
        UpdateCase{"postpone61",
                   2,
                   "17",
                   6,
                   "1998",
                   "61",
                   {},
                   {{MI::Warning, "Maintenance cannot be postponed for more than 60 months"}},
                   false,
                   "61"},
        UpdateCase{"postponeText",
                   2,
                   "17",
                   6,
                   "1998",
                   "ab",
                   {},
                   {{MI::Warning, "Maintenance cannot be postponed for 0 months"}},
                   false,
                   "0"},
        UpdateCase{
            "remarkWithBadDate", 3, "30", 1, "1998", "", {}, {{MI::Warning, "Invalid date specified"}}, false, nullptr},
        UpdateCase{"remarkOnly", 3, "17", 6, "1998", "", {}, {}, true, nullptr}),
    [](const auto &tp) { return std::string(tp.param.name); });

TEST_F(BrowseScreens, UpdateFromTheBrowseScreenRefreshesTheDetails)
{
    frmBrowse screen(session, platform);
    open(screen);
    select(QStringLiteral("A01003")); // maintenance overdue
    QTreeWidgetItem *node = tree->currentItem();
    // PUMP-2, done 15 Jan 1998 every 3 months, is overdue before the update.
    EXPECT_EQ(node->data(0, frmBrowse::kImageRole).toInt(), kbz::ImageMaintOverdue);

    // The queued Yes answers the confirmation asked after the modal's Command1 is clicked.
    test.queueAnswer(MsgAnswer::Yes);
    kbz::test::whenModal([](QWidget *modal) {
        // Maintenance only, today's date: just confirm.
        modal->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    });
    // Update opens the screen modally; once it closes, the browse screen redraws the node and the
    // details from the changed item.
    Button(screen, "Command2")->click();

    EXPECT_EQ(item(1, 1, 3).LastMaintenance, DateSerial(1998, 7, 17));
    EXPECT_FALSE(session.DatabaseClean);
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(14)")), QStringLiteral("17 Jul 1998"));
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(16)")), QStringLiteral("OK"));
    EXPECT_EQ(node->data(0, frmBrowse::kImageRole).toInt(), kbz::ImageOK);
    EXPECT_TRUE(screen.findChild<QLabel *>(QStringLiteral("Dtls(16)"))->isVisible());
}

TEST_F(BrowseScreens, FindAndFindNextThroughTheDialog)
{
    frmBrowse screen(session, platform);
    open(screen);
    // Find (Command3) opens frmFind modally, and the handler fills and confirms it: Text1 is the
    // search text, Check1 match case and Check2 whole word.
    auto find = [&](const QString &text, bool matchCase, bool wholeWord) {
        kbz::test::whenModal([=](QWidget *modal) {
            EXPECT_EQ(modal->objectName(), QStringLiteral("frmFind"));
            modal->findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(text);
            modal->findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(matchCase);
            modal->findChild<QCheckBox *>(QStringLiteral("Check2"))->setChecked(wholeWord);
            modal->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        });
        Button(screen, "Command3")->click();
    };
    auto currentKey = [&] {
        // Empty when nothing is selected.
        return tree->currentItem() ? tree->currentItem()->data(0, frmBrowse::kKeyRole).toString() : QString();
    };

    // "pump" as a whole word, ignoring case: Fuel Pump, then PUMP-2, then no more.
    find(QStringLiteral("  pump "), false, true);
    EXPECT_EQ(currentKey(), QStringLiteral("A01001"));
    EXPECT_TRUE(nodeByKey(QStringLiteral("A01"))->isExpanded());
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(0)")), QStringLiteral("Fuel Pump"));
    EXPECT_TRUE(Button(screen, "Command2")->isEnabled());
    EXPECT_TRUE(Button(screen, "Command4")->isEnabled());
    // Find next (Command4) moves to the next match, PUMP-2, without a message.
    Button(screen, "Command4")->click();
    EXPECT_EQ(currentKey(), QStringLiteral("A01003"));
    EXPECT_TRUE(test.messages().empty());
    // With no further match a message is shown, the selection stays and Find next is disabled.
    // Update stays enabled for the still-selected item.
    Button(screen, "Command4")->click();
    ASSERT_EQ(test.messages().size(), 1u);
    EXPECT_EQ(test.messages()[0].text, QStringLiteral("Finished searching - no more matching items found"));
    EXPECT_EQ(test.messages()[0].title, QStringLiteral("Finished Search"));
    EXPECT_EQ(test.messages()[0].icon, MsgIcon::Information);
    EXPECT_EQ(currentKey(), QStringLiteral("A01003")); // the selection stays
    EXPECT_TRUE(Button(screen, "Command2")->isEnabled());
    EXPECT_FALSE(Button(screen, "Command4")->isEnabled());
    // Clearing the recorded messages lets the next check count from zero.
    test.clearMessages();

    // With match case, "pump" is nowhere: the selection and details stay.
    find(QStringLiteral("pump"), true, false);
    // A miss shows a message and disables Find next.
    ASSERT_EQ(test.messages().size(), 1u);
    EXPECT_EQ(test.messages()[0].text, QStringLiteral("Item / text not found."));
    EXPECT_EQ(test.messages()[0].title, QStringLiteral("Finished search"));
    EXPECT_EQ(currentKey(), QStringLiteral("A01003"));
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(0)")), QStringLiteral("PUMP-2"));
    EXPECT_FALSE(Button(screen, "Command4")->isEnabled());
    test.clearMessages();

    // "database" finds the root: details cleared, Update disabled.
    find(QStringLiteral("database"), false, false);
    // Without whole word, "database" matches inside the root's text "MV Test Vessel Database".
    EXPECT_EQ(currentKey(), QStringLiteral("KBZ"));
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(0)")), QString());
    EXPECT_FALSE(Button(screen, "Command2")->isEnabled());
    // Find next is enabled again after a hit.
    EXPECT_TRUE(Button(screen, "Command4")->isEnabled());

    // An empty text is refused in the dialog; Cancel then ends the search.
    kbz::test::whenModal([&](QWidget *modal) {
        modal->findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("   "));
        modal->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        // The blank text is refused: the dialog stays open and its box is emptied.
        EXPECT_TRUE(modal->isVisible());
        EXPECT_EQ(modal->findChild<QLineEdit *>(QStringLiteral("Text1"))->text(), QString());
        modal->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    });
    // After the dialog is cancelled, the browse screen warns that no search string was given. The
    // selection stays on the root and Find next stays off.
    Button(screen, "Command3")->click();
    ASSERT_EQ(test.messages().size(), 1u);
    EXPECT_EQ(test.messages()[0].text, QStringLiteral("No search string specified"));
    EXPECT_EQ(test.messages()[0].title, QStringLiteral("Search Error"));
    EXPECT_EQ(test.messages()[0].icon, MsgIcon::Warning);
    EXPECT_FALSE(Button(screen, "Command4")->isEnabled());
    EXPECT_EQ(currentKey(), QStringLiteral("KBZ"));
}

TEST_F(BrowseScreens, LegendShowsTheSevenPicturesWithTheirCaptions)
{
    frmLegend legend(session, platform);
    // Picture numbers with their captions, top to bottom within each column: 1 to 4 are item
    // states on the left, 5 to 7 node kinds on the right.
    const std::pair<int, const char *> rows[] = {{2, "Maintenance overdue"},
                                                 {4, "Maintenance postponed"},
                                                 {3, "Survey overdue"},
                                                 {1, "Status OK"},
                                                 {7, "Database"},
                                                 {5, "Main group"},
                                                 {6, "Sub group"}};
    legend.show();
    // Starting at -1 lets the first caption of each column pass the ordering check.
    int lastLeftY = -1;
    int lastRightY = -1;
    for (const auto &[image, caption] : rows) {
        auto *picture = legend.findChild<QLabel *>(QStringLiteral("Image%1").arg(image));
        auto *text = legend.findChild<QLabel *>(QStringLiteral("Caption%1").arg(image));
        ASSERT_TRUE(picture && text) << image;
        EXPECT_EQ(text->text(), QString::fromLatin1(caption));
        EXPECT_EQ(picture->pixmap().size(), QSize(16, 16));
        // The left column holds the item states top to bottom, the right one the node kinds.
        const bool left = image <= 4;
        int &lastY = left ? lastLeftY : lastRightY;
        EXPECT_GT(text->y(), lastY) << caption;
        lastY = text->y();
        if (!left) {
            // Right-column captions lie to the right of Caption1, which is in the left column.
            EXPECT_GT(text->x(), legend.findChild<QLabel *>(QStringLiteral("Caption1"))->x()) << caption;
        }
    }
    EXPECT_EQ(legend.windowTitle(), QStringLiteral("Legend"));
}

} // namespace
