// The edit screen with its position and add-item dialogs: the working copy
// and its commit or discard, the selection cascade, the rename boxes, the
// item panel, the keyboard, and the order in which typed values are stored.
// The rules themselves (codes, limits, defaults) are tabled in the core tests;
// these check that the screens apply them at the right moment.

#include "ScreenTestSupport.h"
#include "support/Control.h"

#include "StartUpSupport.h"
#include "app/frmMain.h"
#include "edit/frmAdd.h"
#include "edit/frmEdit.h"
#include "edit/frmGroup.h"
#include "model/HoursChanges.h"
#include "model/MCode.h"
#include "model/VesselHours.h"
#include "store/DatabaseFile.h"
#include "store/RunFile.h"
#include "support/Builders.h"
#include "support/TestPlatform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

using kbz::test::Control;

using namespace kbz;
using kbz::platform::MsgAnswer;
using kbz::platform::MsgButtons;
using kbz::platform::MsgIcon;
using kbz::test::MakeDb;
using kbz::test::MakeItem;
using kbz::test::MakeMain;
using kbz::test::MakeSub;
using kbz::test::whenModal;

namespace {

// Collects the combo's item texts in index order, so a whole list can be checked with one
// EXPECT_EQ. An empty combo gives an empty list.
QStringList ComboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Collects the list's row texts in row order, in the same way as ComboTexts. item(i) is never null
// for a row below count(), so no null check is needed.
QStringList ListTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Shown and active, so that focus and keys behave as for the user.
void ShowActive(QWidget &w)
{
    // The window is shown before it is activated, because a hidden widget cannot become the active
    // window. An ASSERT inside a void helper returns only from the helper. The calling test goes
    // on, with the failure recorded.
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Gives a box the focus and types into it; the box selects its text on
// focus, so typing replaces it. An empty text empties the box.
void TypeInto(QLineEdit *box, const QString &text)
{
    // Tab focus is the reason for which QLineEdit selects its whole text. Backspace then removes
    // the selection, and the typing goes into an empty box. Example: "ALPHA" is selected,
    // Backspace leaves "", and "AF" gives "AF".
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

// "S7", "PUMP 3": built by appending (GCC 12 misreads a prepend as an
// overlapping copy at -O2 and warns).
std::string Numbered(const char *prefix, int n)
{
    // Example: Numbered("S", 7) gives "S7", and Numbered("PUMP ", 3) gives "PUMP 3". The number is
    // written in plain decimal, with no padding.
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

std::vector<MaintenanceItem> Pumps()
{
    // Five items built the same way. The 6 comes back in the tests as each pump's months interval.
    // The opening test reads it in Text5, and the keyboard test reads item 2's MaintInterval as 6.
    std::vector<MaintenanceItem> items;
    for (int k = 1; k <= 5; ++k)
        items.push_back(MakeItem(Numbered("PUMP ", k), true, 6));
    // Only PUMP 1 starts surveyable. The opening test expects its 12 in Text4 and its SC-1 in
    // Text6, with Text6 enabled.
    items[0].Surveyable = kTrue;
    items[0].SurveyInterval = 12;
    items[0].SurveyCode = "SC-1";
    // No longer surveyable: its interval and code are kept, unseen.
    items[1].SurveyInterval = 24;
    items[1].SurveyCode = "KEEP";
    // Longer than the two characters a user may type.
    items[4].MaintInterval = 120;
    return items;
}

// ALPHA: PUMPS (five Deck items), EMPTY. BRAVO: VALVES (three Engine items),
// FANS (five Deck items, the last D-B02-005). CHARLIE: seven sub-groups S1 to
// S7, only S7 holding an item.
VesselDatabase Fixture()
{
    // The codes the tests expect follow a pattern. They start with D or E for the department. Then
    // comes the main group's letter, a two-digit sub-group number and a three-digit item position.
    // FAN 5, in BRAVO's second sub-group, is D-B02-005.
    std::vector<MaintenanceItem> valves, fans;
    for (int k = 1; k <= 3; ++k)
        valves.push_back(MakeItem(Numbered("VALVE ", k), false));
    for (int k = 1; k <= 5; ++k)
        fans.push_back(MakeItem(Numbered("FAN ", k), true));
    std::vector<SubGroup> charlie;
    // S1 to S6 are left empty, so S7 is the seventh sub-group. Its one Engine item has the code
    // E-C07-001. This becomes E-D07-001 once a main group is inserted before BRAVO.
    for (int j = 1; j <= 6; ++j)
        charlie.push_back(MakeSub(Numbered("S", j)));
    charlie.push_back(MakeSub("S7", {MakeItem("LONE ITEM", false)}));
    // The three main groups are listed in order, so ALPHA, BRAVO and CHARLIE get positions 1, 2
    // and 3. The commit test checks that the committed Password still equals the loaded one.
    return MakeDb("TEST VESSEL",
                  {MakeMain("ALPHA", {MakeSub("PUMPS", Pumps()), MakeSub("EMPTY")}),
                   MakeMain("BRAVO", {MakeSub("VALVES", valves), MakeSub("FANS", fans)}), MakeMain("CHARLIE", charlie)},
                  "pw");
}

// Records every modal widget other than `screen` that opens while it lives,
// and closes it at once, so a dialog that should never have opened cannot
// hang the test.
class ModalSpy {
public:
    // The spy polls instead of waiting for a signal. A QTimer keeps firing inside the nested event
    // loop of a dialog's exec(), so a dialog that blocks the click that opened it is still seen
    // and rejected.
    explicit ModalSpy(QWidget *screen) : screen_(screen)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            // The screen under test is left out, so it is never recorded or rejected itself.
            if (w && w != screen_) {
                // An unnamed dialog adds an empty string here. Even so, `opened` stops being
                // empty, and the check on it still fails.
                opened << w->objectName();
                // Only a QDialog can be rejected. A modal widget of another kind stays open and is
                // added again at every tick.
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
            }
        });
        // The timer fires every 5 ms. The tests wait 20 ms after their click, which gives the
        // timer several ticks. The timer stops when the spy goes out of scope.
        timer_.start(5);
    }
    // The names of the dialogs opened, in the order seen. The tests expect this list to be empty.
    QStringList opened;

private:
    QWidget *screen_;
    QTimer timer_;
};

// The fixture shared by every screen test. Each test gets a fresh session, a test platform and the
// fixture's database.
class EditScreen : public ::testing::Test {
protected:
    // `test` records each message box and serves the answers queued with queueAnswer. It is
    // declared before `platform`, and members are set up in declaration order. So `test` exists
    // when test.platform() is called.
    platform::TestPlatform test;
    platform::Platform platform = test.platform();
    Session session;
    kbz::test::Watchdog watchdog;

    void SetUp() override
    {
        // Tests that need another database overwrite session.db before they build a screen. The
        // screens read the session when they are built.
        session.db = Fixture();
        session.FullAccess = true;
    }
};

// ---- Opening -------------------------------------------------------------------

TEST_F(EditScreen, OpensOnACopyWithTheCascadeDownToTheFirstItem)
{
    // The database is copied before the screen exists. Comparing it with the working copy then
    // shows that opening alone changed nothing.
    const VesselDatabase loaded = session.db;
    frmEdit w(session, platform);
    ShowActive(w);

    EXPECT_EQ(Control<QLabel>(w, "Label12")->text(), "KBZ - Database Edit");
    EXPECT_TRUE(Control<QLabel>(w, "Label12")->font().bold());
    EXPECT_EQ(ComboTexts(Control<QComboBox>(w, "Combo1")), QStringList({"ALPHA", "BRAVO", "CHARLIE"}));
    EXPECT_EQ(Control<QComboBox>(w, "Combo1")->currentIndex(), 0);
    EXPECT_EQ(Control<QLineEdit>(w, "Text1")->text(), "ALPHA");
    EXPECT_EQ(ComboTexts(Control<QComboBox>(w, "Combo2")), QStringList({"PUMPS", "EMPTY"}));
    EXPECT_EQ(Control<QLineEdit>(w, "Text2")->text(), "PUMPS");
    auto *list = Control<QListWidget>(w, "List1");
    EXPECT_EQ(ListTexts(list), QStringList({"PUMP 1", "PUMP 2", "PUMP 3", "PUMP 4", "PUMP 5"}));
    EXPECT_EQ(list->currentRow(), 0);
    // The session's Cur* positions count from 1, while combo and list indices count from 0. Row 0
    // of List1 is CurItem 1.
    EXPECT_EQ(session.CurMainGroup, 1);
    EXPECT_EQ(session.CurSubGroup, 1);
    EXPECT_EQ(session.CurItem, 1);
    EXPECT_EQ(Control<QLineEdit>(w, "Text3")->text(), "PUMP 1");
    // The label is "M-Code : " followed by the selected item's code. With no item selected, it is
    // "M-Code :" alone, as checked below.
    EXPECT_EQ(Control<QLabel>(w, "Label14")->text(), "M-Code : D-A01-001");
    EXPECT_TRUE(Control<QCheckBox>(w, "Check1")->isChecked());
    EXPECT_EQ(Control<QLineEdit>(w, "Text5")->text(), "6");
    EXPECT_EQ(Control<QLineEdit>(w, "Text4")->text(), "12");
    EXPECT_EQ(Control<QLineEdit>(w, "Text6")->text(), "SC-1");
    EXPECT_TRUE(Control<QLineEdit>(w, "Text6")->isEnabled());
    EXPECT_TRUE(Control<QRadioButton>(w, "Option1")->isChecked());
    EXPECT_TRUE(Control<QGroupBox>(w, "Frame1")->isEnabled());
    // The screen opens with the focus on the first group list, so the keyboard test can start from
    // Combo1.
    EXPECT_EQ(QApplication::focusWidget(), Control<QComboBox>(w, "Combo1"));
    // Opening changes nothing: the copy equals the loaded database.
    EXPECT_EQ(w.workingCopy(), MakeWorkingCopy(loaded));

    // The tab order of the description, among the screen's own controls.
    const std::vector<const char *> order = {"Combo1",   "Text1",    "Combo2",   "Text2",    "List1",    "Text3",
                                             "Text5",    "Option1",  "Option2",  "Check1",   "Text4",    "Text6",
                                             "Command3", "Command4", "Command1", "Command2", "Command5", "Command6",
                                             "Command7", "Command8", "Command9"};
    // Only the listed names are kept. Qt's own "qt_" children, unnamed widgets and widgets without
    // tab focus are skipped.
    QStringList chain;
    QWidget *next = Control<QComboBox>(w, "Combo1");
    // The focus chain is circular. The guard of 200 steps ends the walk if fewer of the listed
    // controls are found than expected. Otherwise the walk stops as soon as as many names as
    // `order` are collected.
    for (int guard = 0; guard < 200 && chain.size() < static_cast<int>(order.size()); ++guard) {
        if (next->focusPolicy() & Qt::TabFocus && next->objectName().size() > 0 &&
            !next->objectName().startsWith("qt_"))
            if (std::find_if(order.begin(), order.end(), [&](const char *n) { return next->objectName() == n; }) !=
                order.end())
                chain << next->objectName();
        next = next->nextInFocusChain();
    }
    QStringList expected;
    for (const char *n : order)
        expected << n;
    EXPECT_EQ(chain, expected);

    // An empty sub-group: the panel is disabled and emptied, CurItem is 0.
    Control<QComboBox>(w, "Combo2")->setCurrentIndex(1);
    EXPECT_EQ(session.CurSubGroup, 2);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(session.CurItem, 0);
    EXPECT_FALSE(Control<QGroupBox>(w, "Frame1")->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(w, "Text3")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(w, "Command4")->isEnabled());
    // Adding (Command3) stays possible in an empty sub-group. Removing (Command4) does not, since
    // there is no item to remove.
    EXPECT_TRUE(Control<QPushButton>(w, "Command3")->isEnabled());
    EXPECT_EQ(Control<QLabel>(w, "Label14")->text(), "M-Code :");
    EXPECT_EQ(Control<QLineEdit>(w, "Text3")->text(), "");
    EXPECT_FALSE(Control<QCheckBox>(w, "Check1")->isChecked());
    // The department radio falls back to Option1 when no item is shown.
    EXPECT_TRUE(Control<QRadioButton>(w, "Option1")->isChecked());
    // And back: the panel returns with the first item.
    Control<QComboBox>(w, "Combo2")->setCurrentIndex(0);
    // Switching back to PUMPS selects its first row again. That row is CurItem 1.
    EXPECT_TRUE(Control<QGroupBox>(w, "Frame1")->isEnabled());
    EXPECT_EQ(session.CurItem, 1);
    EXPECT_EQ(Control<QLabel>(w, "Label14")->text(), "M-Code : D-A01-001");
}

// ---- Names ---------------------------------------------------------------------

TEST_F(EditScreen, RenamingMirrorsIntoTheListsAndEmptiedNamesGetDefaults)
{
    // Each name box writes into the working copy and into its list entry as it is typed. A default
    // name is given only when the focus leaves a box that was emptied.
    frmEdit w(session, platform);
    ShowActive(w);
    auto *combo1 = Control<QComboBox>(w, "Combo1");
    auto *combo2 = Control<QComboBox>(w, "Combo2");
    auto *text1 = Control<QLineEdit>(w, "Text1");
    auto *text2 = Control<QLineEdit>(w, "Text2");
    auto *text3 = Control<QLineEdit>(w, "Text3");
    auto *list = Control<QListWidget>(w, "List1");

    // The list follows the typing, letter by letter.
    TypeInto(text1, "AF");
    EXPECT_EQ(combo1->itemText(0), "AF");
    QTest::keyClicks(text1, "T");
    EXPECT_EQ(combo1->itemText(0), "AFT");
    // Stored names can be padded, so the checks compare trimmed text. The rename reached the
    // working copy only. session.db keeps ALPHA.
    EXPECT_EQ(w.workingCopy().mainGroup(1).Name.trimmed(), "AFT");
    EXPECT_EQ(session.db.mainGroup(1).Name.trimmed(), "ALPHA");

    // Third main group emptied: "Main group C".
    combo1->setFocus();
    combo1->setCurrentIndex(2);
    ASSERT_EQ(text1->text(), "CHARLIE");
    TypeInto(text1, "");
    // While the emptied box keeps the focus, the list entry stays empty as well. The default "Main
    // group C" comes only when the focus moves to Combo2. C is the letter for position 3.
    EXPECT_EQ(combo1->itemText(2), "");
    combo2->setFocus();
    EXPECT_EQ(text1->text(), "Main group C");
    EXPECT_EQ(combo1->itemText(2), "Main group C");
    EXPECT_EQ(w.workingCopy().mainGroup(3).Name.trimmed(), "Main group C");

    // Sub-group 7 emptied: "Sub group 7", no leading zero.
    combo2->setCurrentIndex(6);
    ASSERT_EQ(text2->text(), "S7");
    TypeInto(text2, "");
    list->setFocus();
    EXPECT_EQ(text2->text(), "Sub group 7");
    EXPECT_EQ(combo2->itemText(6), "Sub group 7");
    EXPECT_EQ(w.workingCopy().mainGroup(3).subGroup(7).Name.trimmed(), "Sub group 7");

    // An emptied description: "Item No. " and the item's position.
    TypeInto(text3, "");
    list->setFocus();
    EXPECT_EQ(text3->text(), "Item No. 1");
    EXPECT_EQ(ListTexts(list), QStringList({"Item No. 1"}));
    EXPECT_EQ(w.workingCopy().mainGroup(3).subGroup(7).item(1).Description.trimmed(), "Item No. 1");

    // A name typed and left alone stays as typed; Enter returns to its list.
    TypeInto(text2, "AFT PEAK");
    QTest::keyClick(text2, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), combo2);
    EXPECT_EQ(combo2->itemText(6), "AFT PEAK");
    // Nothing of this reached the loaded database.
    EXPECT_EQ(session.db, Fixture());
}

// ---- Groups --------------------------------------------------------------------

TEST_F(EditScreen, InsertingAMainGroupBeforeBravoThroughTheDialog)
{
    // BRAVO is selected first, because the dialog's insert choice places the new main group at the
    // selected group's position.
    frmEdit w(session, platform);
    ShowActive(w);
    auto *combo1 = Control<QComboBox>(w, "Combo1");
    combo1->setCurrentIndex(1);
    ASSERT_EQ(session.CurMainGroup, 2);

    QString title;
    bool neitherChosen = false;
    // whenModal is registered before the click, because the dialog's exec() blocks the click until
    // the callback closes it.
    whenModal([&](QWidget *dialog) {
        title = dialog->windowTitle();
        // The dialog opens with neither option chosen. In the dialog, Option1 is insert, as the
        // next test shows.
        neitherChosen = !Control<QRadioButton>(*dialog, "Option1")->isChecked() &&
                        !Control<QRadioButton>(*dialog, "Option2")->isChecked();
        QTest::mouseClick(Control<QRadioButton>(*dialog, "Option1"), Qt::LeftButton);
        QTest::mouseClick(Control<QPushButton>(*dialog, "Command1"), Qt::LeftButton);
    });
    QTest::mouseClick(Control<QPushButton>(w, "Command5"), Qt::LeftButton);

    EXPECT_EQ(title, "New Main-group");
    EXPECT_TRUE(neitherChosen);
    // The new group, named "Main group" with no letter, takes BRAVO's place and is selected.
    // CurMainGroup stays 2, because the new group now holds that position.
    EXPECT_EQ(ComboTexts(combo1), QStringList({"ALPHA", "Main group", "BRAVO", "CHARLIE"}));
    EXPECT_EQ(combo1->currentIndex(), 1);
    EXPECT_EQ(session.CurMainGroup, 2);
    EXPECT_EQ(Control<QLineEdit>(w, "Text1")->text(), "Main group");
    // The new main group comes with one sub-group, "Sub group", which has no items.
    EXPECT_EQ(ComboTexts(Control<QComboBox>(w, "Combo2")), QStringList({"Sub group"}));
    EXPECT_EQ(Control<QLineEdit>(w, "Text2")->text(), "Sub group");
    // The new group's empty sub-group: the disabled panel.
    EXPECT_EQ(Control<QListWidget>(w, "List1")->count(), 0);
    EXPECT_FALSE(Control<QGroupBox>(w, "Frame1")->isEnabled());
    EXPECT_EQ(Control<QLabel>(w, "Label14")->text(), "M-Code :");
    EXPECT_EQ(session.CurItem, 0);
    // The former B and C moved on a letter, codes and all.
    const auto &wc = w.workingCopy();
    EXPECT_EQ(wc.mainGroup(3).Name.trimmed(), "BRAVO");
    EXPECT_EQ(wc.mainGroup(3).subGroup(2).item(5).MCode.str(), "D-C02-005");
    EXPECT_EQ(wc.mainGroup(4).subGroup(7).item(1).MCode.str(), "E-D07-001");
    EXPECT_EQ(wc.mainGroup(1).subGroup(1).item(1).MCode.str(), "D-A01-001");
    // The loaded database is untouched.
    EXPECT_EQ(session.db.mainGroup(2).subGroup(2).item(5).MCode.str(), "D-B02-005");
    // The loaded database still has three main groups. The insert exists only in the working copy.
    EXPECT_EQ(session.db.MainGroupCount, 3);
}

TEST_F(EditScreen, PositionDialogAnswersInsertOnlyWhenInsertIsChosen)
{
    // DialogResult is 100 only for Option1 with OK. OK with Option2, or with nothing chosen, gives
    // 200. Cancel or Esc gives 0.
    struct Case {
        const char *choose; // option to click first, or nullptr
        const char *press;  // button, or nullptr for Esc
        int expected;
    };
    const std::vector<Case> cases = {
        {"Option1", "Command1", 100}, {"Option2", "Command1", 200}, {nullptr, "Command1", 200},
        {"Option1", "Command2", 0},   {"Option1", nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.choose ? c.choose : "none") + " then " + (c.press ? c.press : "Esc"));
        // A value of 55 is set first. Reading 0 right after the dialog is built shows that the
        // dialog resets DialogResult itself.
        session.DialogResult = 55; // left over from an earlier dialog
        frmGroup g(session, platform);
        EXPECT_EQ(session.DialogResult, 0);
        // The dialog does not set its own title in this test. The caller sets it, as the edit
        // screen does with "New Main-group".
        g.setWindowTitle("New Sub-group");
        ShowActive(g);
        // The focus starts on Option1 even though Option1 is not checked.
        EXPECT_EQ(QApplication::focusWidget(), Control<QRadioButton>(g, "Option1"));
        EXPECT_EQ(Control<QLabel>(g, "Label1")->text(), "How do you want to add the new group ?");
        if (c.choose)
            QTest::mouseClick(Control<QRadioButton>(g, c.choose), Qt::LeftButton);
        if (c.press)
            QTest::mouseClick(Control<QPushButton>(g, c.press), Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Every case, accepted or not, closes the dialog.
        EXPECT_FALSE(g.isVisible());
        EXPECT_EQ(session.DialogResult, c.expected);
    }
}

// Two main groups: ALPHA with PUMPS (items) and EMPTY; BRAVO with one empty
// sub-group.
VesselDatabase DeleteFixture()
{
    // ALPHA's PUMPS has one item and its EMPTY has none. BRAVO's only sub-group, ONLY, is empty.
    // The refusals below rely on these three states.
    return MakeDb("DEL", {MakeMain("ALPHA", {MakeSub("PUMPS", {MakeItem("PUMP", true)}), MakeSub("EMPTY")}),
                          MakeMain("BRAVO", {MakeSub("ONLY")})});
}

TEST_F(EditScreen, DeleteRefusalsComeInTheirOrderWithoutAQuestion)
{
    struct Case {
        const char *name;
        std::function<VesselDatabase()> make;
        int mainGroup, subGroup;
        const char *button;
        const char *text;
    };
    // Command6 deletes the selected main group, and Command8 deletes the selected sub-group.
    const std::vector<Case> cases = {
        // The only main group is refused before its items are looked at.
        {"onlyMainGroup", [] { return MakeDb("ONE", {MakeMain("SOLE", {MakeSub("S", {MakeItem("I")})})}); }, 1, 1,
         "Command6", "Database must have at least one main-group"},
        {"mainGroupWithItems", DeleteFixture, 1, 2, "Command6",
         "One or more items were found in sub-group(s).\r\rA main group can be deleted only if all the sub-groups "
         "are empty"},
        // A sub-group with items is refused as not empty even when it is the only one.
        {"onlySubGroupWithItems",
         [] {
             return MakeDb("ONE", {MakeMain("M", {MakeSub("S", {MakeItem("I")})}), MakeMain("N", {MakeSub("T")})});
         },
         1, 1, "Command8", "Sub-group not empty !\r\rTo delete a sub-group, you must remove all items from it."},
        {"onlySubGroupEmpty", DeleteFixture, 2, 1, "Command8",
         "A main-group must have at least one sub-group.\r\rCannot remove this sub-group."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case swaps in its own database before the screen is built, since the screen reads
        // the session when it opens.
        session.db = c.make();
        test.clearMessages();
        frmEdit w(session, platform);
        ShowActive(w);
        Control<QComboBox>(w, "Combo1")->setCurrentIndex(c.mainGroup - 1);
        Control<QComboBox>(w, "Combo2")->setCurrentIndex(c.subGroup - 1);
        const WorkingCopy before = w.workingCopy();
        // If a delete were asked about, the queued Yes would confirm it. Exactly one message is
        // recorded, and it is the error, so no question came before the refusal.
        test.queueAnswer(MsgAnswer::Yes); // would confirm a delete if one were asked
        QTest::mouseClick(Control<QPushButton>(w, c.button), Qt::LeftButton);
        ASSERT_EQ(test.messages().size(), 1u);
        // "\r\r" is part of the expected text. The screen's message holds these characters as they
        // are.
        EXPECT_EQ(test.messages()[0].text, c.text);
        EXPECT_EQ(test.messages()[0].title, "Delete Error");
        EXPECT_EQ(test.messages()[0].icon, MsgIcon::Warning);
        EXPECT_EQ(test.messages()[0].buttons, MsgButtons::Ok);
        // A refusal leaves the working copy equal to the copy taken before the click.
        EXPECT_EQ(w.workingCopy(), before);
        w.hide();
    }
}

// The first answer, No, keeps EMPTY. The second answer, Yes, removes it.
TEST_F(EditScreen, DeletingAnEmptySubGroupAsksAndSelectsTheOneInItsPlace)
{
    session.db = DeleteFixture();
    frmEdit w(session, platform);
    ShowActive(w);
    Control<QComboBox>(w, "Combo2")->setCurrentIndex(1);
    test.queueAnswer(MsgAnswer::No);
    QTest::mouseClick(Control<QPushButton>(w, "Command8"), Qt::LeftButton);
    ASSERT_EQ(test.messages().size(), 1u);
    EXPECT_EQ(test.messages()[0].text, "Are you sure you want to delete 'EMPTY' ?");
    EXPECT_EQ(test.messages()[0].title, "Confirm Delete");
    EXPECT_EQ(test.messages()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ComboTexts(Control<QComboBox>(w, "Combo2")), QStringList({"PUMPS", "EMPTY"}));
    test.queueAnswer(MsgAnswer::Yes);
    QTest::mouseClick(Control<QPushButton>(w, "Command8"), Qt::LeftButton);
    // EMPTY was the second and last sub-group. So the selection lands on PUMPS, sub-group 1, and
    // PUMPS's one item fills the list.
    EXPECT_EQ(ComboTexts(Control<QComboBox>(w, "Combo2")), QStringList({"PUMPS"}));
    EXPECT_EQ(session.CurSubGroup, 1);
    EXPECT_EQ(Control<QLineEdit>(w, "Text2")->text(), "PUMPS");
    EXPECT_EQ(Control<QListWidget>(w, "List1")->count(), 1);
}

// ---- Limits --------------------------------------------------------------------

TEST_F(EditScreen, LimitsRefuseBeforeAnyDialogOpens)
{
    // Twenty-six main groups, named M1 to M26, each with one sub-group. This is the most the
    // screen allows.
    const auto mains26 = [] {
        std::vector<MainGroup> mains;
        for (int i = 1; i <= 26; ++i)
            mains.push_back(MakeMain(Numbered("M", i), {MakeSub("S")}));
        return MakeDb("FULL", mains);
    };
    // Ninety-nine sub-groups, S1 to S99, under one main group. This is the limit for sub-groups in
    // a main group.
    const auto subs99 = [] {
        std::vector<SubGroup> subs;
        for (int j = 1; j <= 99; ++j)
            subs.push_back(MakeSub(Numbered("S", j)));
        return MakeDb("FULL", {MakeMain("M", subs)});
    };
    const auto items250 = [] {
        // A single sub-group filled to the limit with 250 copies of one item.
        std::vector<MaintenanceItem> items(250, MakeItem("I"));
        return MakeDb("FULL", {MakeMain("M", {MakeSub("S", items)})});
    };
    struct Case {
        const char *name;
        std::function<VesselDatabase()> make;
        int mainGroup, subGroup;
        const char *button;
        const char *text;
        const char *title;
        MsgIcon icon;
    };
    const std::vector<Case> cases = {
        {"mainGroups", mains26, 1, 1, "Command5", "Number of Main-groups cannot exceed 26", "Limit error",
         MsgIcon::Information},
        {"subGroups", subs99, 1, 1, "Command7", "Number of Sub-groups in a main group cannot exceed 99", "Limit error",
         MsgIcon::Information},
        {"itemsInSubGroup", items250, 1, 1, "Command3", "Number of items in a subgroup cannot exceed 250", "Error",
         MsgIcon::Warning},
        // The last sub-group of the largest database has room, the database none.
        {"itemsInDatabase", [] { return kbz::test::MakeLargeDb(); }, 2, 33, "Command3",
         "Number of items in the database cannot exceed 32767", "Limit error", MsgIcon::Information},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session.db = c.make();
        test.clearMessages();
        frmEdit w(session, platform);
        ShowActive(w);
        Control<QComboBox>(w, "Combo1")->setCurrentIndex(c.mainGroup - 1);
        Control<QComboBox>(w, "Combo2")->setCurrentIndex(c.subGroup - 1);
        // The selection is asserted first, because a combo with too few entries would leave
        // another sub-group selected and test another refusal.
        ASSERT_EQ(session.CurSubGroup, c.subGroup);
        const WorkingCopy before = w.workingCopy();
        // The spy exists before the click, so a dialog opened by mistake is recorded and closed
        // instead of blocking the test. The 20 ms wait lets its 5 ms timer tick.
        ModalSpy spy(&w);
        QTest::mouseClick(Control<QPushButton>(w, c.button), Qt::LeftButton);
        QTest::qWait(20);
        EXPECT_TRUE(spy.opened.isEmpty()) << spy.opened.join(",").toStdString();
        ASSERT_EQ(test.messages().size(), 1u);
        EXPECT_EQ(test.messages()[0].text, c.text);
        EXPECT_EQ(test.messages()[0].title, c.title);
        // Three limits come as Information under "Limit error". The item limit for a sub-group
        // comes as a Warning under "Error".
        EXPECT_EQ(test.messages()[0].icon, c.icon);
        EXPECT_EQ(w.workingCopy(), before);
    }
}

// ---- Items ---------------------------------------------------------------------

TEST_F(EditScreen, AddingAnItemAtPositionThreeOfFive)
{
    frmEdit w(session, platform);
    ShowActive(w);
    auto *list = Control<QListWidget>(w, "List1");
    // Row 2 is PUMP 3. The new item is inserted at the selected position.
    list->setFocus();
    list->setCurrentRow(2);
    ASSERT_EQ(session.CurItem, 3);

    QStringList seen;
    whenModal([&](QWidget *dialog) {
        // The dialog's defaults are recorded before anything is typed: the title, the focused box,
        // months 12, survey 0 and disabled, Deck, and Insert.
        seen << dialog->windowTitle() << (dialog->focusWidget() ? dialog->focusWidget()->objectName() : "")
             << Control<QLineEdit>(*dialog, "Text5")->text() << Control<QLineEdit>(*dialog, "Text4")->text()
             << (Control<QLineEdit>(*dialog, "Text4")->isEnabled() ? "enabled" : "disabled")
             << (Control<QRadioButton>(*dialog, "Option1")->isChecked() ? "Deck" : "Engine")
             << (Control<QRadioButton>(*dialog, "Option3")->isChecked() ? "Insert" : "Append");
        QTest::keyClicks(Control<QLineEdit>(*dialog, "Text1"), "NEW PUMP");
        QTest::mouseClick(Control<QRadioButton>(*dialog, "Option2"), Qt::LeftButton);
        QTest::mouseClick(Control<QCheckBox>(*dialog, "Check1"), Qt::LeftButton);
        // Ticking survey fills the survey box with 60 and enables it. The value is read here,
        // before Text2 is typed.
        seen << Control<QLineEdit>(*dialog, "Text4")->text();
        // The code is typed with spaces around it. The item stores "AB12", so the spaces do not
        // reach the stored code.
        TypeInto(Control<QLineEdit>(*dialog, "Text2"), " AB12 ");
        QTest::mouseClick(Control<QPushButton>(*dialog, "Command1"), Qt::LeftButton);
    });
    QTest::mouseClick(Control<QPushButton>(w, "Command3"), Qt::LeftButton);

    EXPECT_EQ(seen, QStringList({"Add Item", "Text1", "12", "0", "disabled", "Deck", "Insert", "60"}));
    // The new item takes position 3 and is selected. PUMP 3 to PUMP 5 move down one.
    EXPECT_EQ(ListTexts(list), QStringList({"PUMP 1", "PUMP 2", "NEW PUMP", "PUMP 3", "PUMP 4", "PUMP 5"}));
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(session.CurItem, 3);
    EXPECT_EQ(Control<QLineEdit>(w, "Text3")->text(), "NEW PUMP");
    // Option2 in the dialog is Engine, so the new item's code starts with E: E-A01-003.
    EXPECT_EQ(Control<QLabel>(w, "Label14")->text(), "M-Code : E-A01-003");
    EXPECT_TRUE(Control<QRadioButton>(w, "Option2")->isChecked());

    const auto &wc = w.workingCopy();
    const auto &sg = wc.mainGroup(1).subGroup(1);
    ASSERT_EQ(sg.ItemCount, 6);
    EXPECT_EQ(wc.TotalItems, session.db.TotalItems + 1);
    EXPECT_EQ(sg.item(4).Description.trimmed(), "PUMP 3");
    // The items that moved get new codes from their new positions. PUMP 3 is now D-A01-004, and
    // the last item is D-A01-006.
    EXPECT_EQ(sg.item(4).MCode.str(), "D-A01-004");
    EXPECT_EQ(sg.item(6).MCode.str(), "D-A01-006");
    const auto &added = sg.item(3);
    // A new item starts with fixed values: last maintenance and survey on 1 January 1990, status
    // and postponement 0, and no remarks.
    EXPECT_EQ(added.LastMaintenance, DateSerial(1990, 1, 1));
    EXPECT_EQ(added.LastSurvey, DateSerial(1990, 1, 1));
    EXPECT_EQ(added.StatusFlag, 0);
    EXPECT_EQ(added.PostponeMonths, 0);
    EXPECT_EQ(added.Remarks.trimmed(), "");
    EXPECT_EQ(added.MaintInterval, 12);
    EXPECT_EQ(added.SurveyInterval, 60);
    EXPECT_EQ(added.SurveyCode.trimmed(), "AB12");
    EXPECT_TRUE(IsTrue(added.Surveyable));
    EXPECT_FALSE(IsTrue(added.DeckDept));
    // The loaded sub-group still has five items. The insert exists only in the working copy.
    EXPECT_EQ(session.db.mainGroup(1).subGroup(1).ItemCount, 5);
}

TEST_F(EditScreen, AddDialogKeepsItsEntriesWhenItRefuses)
{
    struct Case {
        const char *name;
        QString description, maint, survey;
        bool surveyable;
        const char *text; // nullptr: accepted
    };
    // The texts are set directly, and Return is pressed inside Text5 with no focus change before
    // it. The checks therefore see "300" and "-7" exactly as written.
    const std::vector<Case> cases = {
        {"noName", "", "12", "0", false, "Item name / description not supplied"},
        // Enter from inside a box: its text is read as typed.
        {"maintTooLong", "PUMP", "300", "0", false, "Maintenance interval must be from 1 to 255 months"},
        {"maintNegative", "PUMP", "-7", "0", false, "Maintenance interval must be from 1 to 255 months"},
        {"surveyZero", "PUMP", "12", "0", true, "Survey interval must be from 1 to 255 months"},
        {"blankName", " ", "255", "1", true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test.clearMessages();
        frmAdd d(session, platform);
        ShowActive(d);
        Control<QLineEdit>(d, "Text1")->setText(c.description);
        Control<QCheckBox>(d, "Check1")->setChecked(c.surveyable);
        Control<QLineEdit>(d, "Text5")->setText(c.maint);
        Control<QLineEdit>(d, "Text4")->setText(c.survey);
        auto *maint = Control<QLineEdit>(d, "Text5");
        maint->setFocus();
        QTest::keyClick(maint, Qt::Key_Return);
        if (c.text) {
            ASSERT_EQ(test.messages().size(), 1u);
            EXPECT_EQ(test.messages()[0].text, c.text);
            EXPECT_EQ(test.messages()[0].title, "Error");
            EXPECT_EQ(test.messages()[0].icon, MsgIcon::Warning);
            EXPECT_TRUE(d.isVisible());
            // After a refusal the dialog stays open, reports no item, and keeps what was entered.
            EXPECT_FALSE(d.AddItem());
            EXPECT_EQ(Control<QLineEdit>(d, "Text1")->text(), c.description);
            EXPECT_EQ(Control<QLineEdit>(d, "Text5")->text(), c.maint);
        } else {
            EXPECT_TRUE(test.messages().empty());
            EXPECT_FALSE(d.isVisible());
            EXPECT_TRUE(d.AddItem());
        }
    }
    // Esc is bound to nothing; Cancel hides without adding.
    frmAdd d(session, platform);
    ShowActive(d);
    // Esc is sent to Text1. It leaves the dialog open with no item added.
    QTest::keyClick(Control<QLineEdit>(d, "Text1"), Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    QTest::mouseClick(Control<QPushButton>(d, "Command2"), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.AddItem());
}

TEST_F(EditScreen, IntervalBoxesFollowTheFocusOutRule)
{
    struct Case {
        QString typed;
        QString shown;
        int stored;
    };
    // Each case gives the typed text, the text shown after focus-out, and the months stored.
    // Example: "0" shows and stores 1. "-7" gives 7. "ab" gives 1. "123" keeps two characters, 12.
    const std::vector<Case> cases = {{"0", "1", 1}, {"-7", "7", 7}, {"ab", "1", 1}, {"123", "12", 12}};
    frmEdit w(session, platform);
    ShowActive(w);
    auto *text5 = Control<QLineEdit>(w, "Text5");
    auto *list = Control<QListWidget>(w, "List1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TypeInto(text5, c.typed);
        // Moving the focus to the list is what applies the rule and stores the value.
        list->setFocus();
        EXPECT_EQ(text5->text(), c.shown);
        EXPECT_EQ(w.workingCopy().mainGroup(1).subGroup(1).item(1).MaintInterval, c.stored);
    }
    // A stored interval longer than the typing limit is shown whole and kept.
    list->setCurrentRow(4);
    EXPECT_EQ(text5->text(), "120");
    text5->setFocus();
    list->setFocus();
    EXPECT_EQ(w.workingCopy().mainGroup(1).subGroup(1).item(5).MaintInterval, 120);
}

TEST_F(EditScreen, SurveyAndDepartmentAreStoredAtOnce)
{
    frmEdit w(session, platform);
    ShowActive(w);
    const auto item = [&](int k) -> const MaintenanceItem & {
        return w.workingCopy().mainGroup(1).subGroup(1).item(k);
    };
    auto *check = Control<QCheckBox>(w, "Check1");
    auto *text4 = Control<QLineEdit>(w, "Text4");
    auto *text6 = Control<QLineEdit>(w, "Text6");

    // Department: the code's prefix and the label follow at once.
    QTest::mouseClick(Control<QRadioButton>(w, "Option2"), Qt::LeftButton);
    EXPECT_FALSE(IsTrue(item(1).DeckDept));
    EXPECT_EQ(item(1).MCode.str(), "E-A01-001");
    EXPECT_EQ(Control<QLabel>(w, "Label14")->text(), "M-Code : E-A01-001");

    // Item 2 is not surveyable but keeps an interval and a code.
    Control<QListWidget>(w, "List1")->setCurrentRow(1);
    // For an item that is not surveyable, the boxes show 0 and nothing. The kept 24 and KEEP are
    // not shown.
    EXPECT_EQ(text4->text(), "0");
    EXPECT_EQ(text6->text(), "");
    EXPECT_FALSE(text4->isEnabled());
    // Ticking stores the change at once. The box shows 60, and 60 is stored, replacing the kept
    // 24.
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(IsTrue(item(2).Surveyable));
    EXPECT_EQ(text4->text(), "60");
    EXPECT_EQ(item(2).SurveyInterval, 60);
    EXPECT_TRUE(text4->isEnabled());
    EXPECT_TRUE(text6->isEnabled());
    EXPECT_TRUE(Control<QLabel>(w, "Label11")->isEnabled());
    // Unticking shows 0 and disables the boxes. The stored 60 and KEEP stay in the item.
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_FALSE(IsTrue(item(2).Surveyable));
    EXPECT_EQ(text4->text(), "0");
    EXPECT_FALSE(text4->isEnabled());
    EXPECT_FALSE(text6->isEnabled());
    EXPECT_EQ(item(2).SurveyInterval, 60);
    EXPECT_EQ(item(2).SurveyCode.trimmed(), "KEEP");
}

// ---- Keyboard and the order of storing -----------------------------------------

TEST_F(EditScreen, ATypedValueNeverLandsInTheNextItem)
{
    // Each arrow or Enter stores the typed value into the item that was shown before the selection
    // moves. Otherwise the value would land in the next item.
    frmEdit w(session, platform);
    ShowActive(w);
    const auto item = [&](int k) -> const MaintenanceItem & {
        return w.workingCopy().mainGroup(1).subGroup(1).item(k);
    };
    auto *list = Control<QListWidget>(w, "List1");
    auto *text3 = Control<QLineEdit>(w, "Text3");
    auto *text5 = Control<QLineEdit>(w, "Text5");
    auto *text6 = Control<QLineEdit>(w, "Text6");
    auto *combo1 = Control<QComboBox>(w, "Combo1");

    // Down from the maintenance interval: 33 belongs to item 1.
    TypeInto(text5, "33");
    // Down in a box moves to the next item and puts the focus in the list. 33 is stored in item 1,
    // and item 2 keeps its 6.
    QTest::keyClick(text5, Qt::Key_Down);
    EXPECT_EQ(session.CurItem, 2);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(item(1).MaintInterval, 33);
    EXPECT_EQ(item(2).MaintInterval, 6);
    EXPECT_EQ(text5->text(), "6");

    // Up from the description: the name belongs to item 2, and its entry
    // followed the typing.
    TypeInto(text3, "SECOND");
    // The screen stores the name into item 2, updates its list entry, and then moves up to item 1.
    QTest::keyClick(text3, Qt::Key_Up);
    EXPECT_EQ(session.CurItem, 1);
    EXPECT_EQ(item(2).Description.trimmed(), "SECOND");
    EXPECT_EQ(list->item(1)->text(), "SECOND");
    EXPECT_EQ(item(1).Description.trimmed(), "PUMP 1");
    EXPECT_EQ(text3->text(), "PUMP 1");

    // Down from the survey code of a surveyable item to one that is not:
    // the code stays with item 1, and item 2 keeps its own.
    TypeInto(text6, "XYZ");
    // XYZ goes to item 1. Item 2 is not surveyable, so its code box is disabled, and its kept KEEP
    // and 24 stay as they were.
    QTest::keyClick(text6, Qt::Key_Down);
    EXPECT_EQ(item(1).SurveyCode.trimmed(), "XYZ");
    EXPECT_EQ(item(2).SurveyCode.trimmed(), "KEEP");
    EXPECT_EQ(item(2).SurveyInterval, 24);
    EXPECT_FALSE(text6->isEnabled());

    // In the item list the arrows are the list's own.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(session.CurItem, 3);

    // From a group list, Down walks the items until the last one, then
    // changes the group.
    combo1->setFocus();
    // Down from Combo1 first moves to the next item, 4, and gives the focus to the list. Combo1
    // itself stays on ALPHA.
    QTest::keyClick(combo1, Qt::Key_Down);
    EXPECT_EQ(session.CurItem, 4);
    EXPECT_EQ(combo1->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), list);
    combo1->setFocus();
    QTest::keyClick(combo1, Qt::Key_Down);
    EXPECT_EQ(session.CurItem, 5);
    combo1->setFocus();
    // From the last item, PUMP 5, Down changes the main group instead. BRAVO is selected, with its
    // first item.
    QTest::keyClick(combo1, Qt::Key_Down);
    EXPECT_EQ(combo1->currentIndex(), 1);
    EXPECT_EQ(session.CurMainGroup, 2);
    EXPECT_EQ(session.CurItem, 1);

    // Enter in an item box goes to the list; Esc does nothing.
    text5->setFocus();
    QTest::keyClick(text5, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());

    // Enter in a group list presses nothing (the screen has no default
    // button); on a focused button it presses that button.
    combo1->setFocus();
    {
        // Enter in Combo1 is watched by the spy. No dialog opens, no message comes, and the
        // selection stays on BRAVO.
        ModalSpy spy(&w);
        QTest::keyClick(combo1, Qt::Key_Return);
        QTest::qWait(20);
        EXPECT_TRUE(spy.opened.isEmpty()) << spy.opened.join(",").toStdString();
    }
    EXPECT_TRUE(test.messages().empty());
    EXPECT_EQ(combo1->currentIndex(), 1);
    auto *cancel = Control<QPushButton>(w, "Command2");
    cancel->setFocus();
    test.queueAnswer(MsgAnswer::No);
    // Enter on a focused button presses it. Here it presses Cancel, which asks its question; the
    // answer No keeps the screen open.
    QTest::keyClick(cancel, Qt::Key_Return);
    ASSERT_EQ(test.messages().size(), 1u);
    EXPECT_EQ(test.messages()[0].text, "Loose all changes made ?");
    EXPECT_TRUE(w.isVisible());
}

// ---- Commit and discard --------------------------------------------------------

TEST_F(EditScreen, UpdateDatabaseWithoutChangesStillMarksTheDatabaseForSaving)
{
    const VesselDatabase loaded = session.db;
    frmEdit w(session, platform);
    ShowActive(w);
    test.queueAnswer(MsgAnswer::No);
    // The first answer, No, keeps the screen open and leaves DatabaseClean set.
    QTest::mouseClick(Control<QPushButton>(w, "Command1"), Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(session.DatabaseClean);

    // The answer Yes closes the screen as accepted and clears DatabaseClean, even though nothing
    // was changed.
    test.queueAnswer(MsgAnswer::Yes);
    QTest::mouseClick(Control<QPushButton>(w, "Command1"), Qt::LeftButton);
    ASSERT_EQ(test.messages().size(), 2u);
    for (const auto &m : test.messages()) {
        EXPECT_EQ(m.text, "Warning : Changes updated cannot be undone.\rUpdate database with all changes made ?");
        EXPECT_EQ(m.title, "Confirm");
        EXPECT_EQ(m.icon, MsgIcon::Question);
        EXPECT_EQ(m.buttons, MsgButtons::YesNo);
    }
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(session.DatabaseClean);
    // With no edits, committing leaves the database equal to the loaded copy.
    EXPECT_EQ(session.db, loaded);
}

TEST_F(EditScreen, CancelAnsweredNoKeepsEveryChangeAndUpdateThenCommitsThem)
{
    const VesselDatabase loaded = session.db;
    frmEdit w(session, platform);
    ShowActive(w);
    TypeInto(Control<QLineEdit>(w, "Text1"), "FORE");
    test.queueAnswer(MsgAnswer::Yes);
    // The screen asks before removing, and the queued Yes confirms. The removal exists only in the
    // working copy until the update.
    QTest::mouseClick(Control<QPushButton>(w, "Command4"), Qt::LeftButton); // remove PUMP 1
    ASSERT_EQ(test.messages().back().text, "Are you sure you want to remove this item?");
    EXPECT_EQ(ListTexts(Control<QListWidget>(w, "List1")), QStringList({"PUMP 2", "PUMP 3", "PUMP 4", "PUMP 5"}));
    EXPECT_EQ(session.db, loaded); // untouched until "Update database"
    // RunHistory stays empty until the commit. No history is written while editing.
    EXPECT_TRUE(session.RunHistory.empty());

    test.clearMessages();
    test.queueAnswer(MsgAnswer::No);
    QTest::mouseClick(Control<QPushButton>(w, "Command2"), Qt::LeftButton);
    ASSERT_EQ(test.messages().size(), 1u);
    EXPECT_EQ(test.messages()[0].text, "Loose all changes made ?");
    EXPECT_EQ(test.messages()[0].title, "Confirm cancel");
    EXPECT_EQ(test.messages()[0].icon, MsgIcon::Question);
    EXPECT_TRUE(w.isVisible());
    // Closing the window asks as well, and No keeps it.
    test.queueAnswer(MsgAnswer::No);
    // close() asks the same question. With No, the window stays visible and a second message is
    // recorded.
    w.close();
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(test.messages().size(), 2u);
    // Neither refused close dropped the rename or the removal.
    EXPECT_EQ(Control<QComboBox>(w, "Combo1")->itemText(0), "FORE");
    EXPECT_EQ(w.workingCopy().mainGroup(1).subGroup(1).ItemCount, 4);

    test.clearMessages();
    test.queueAnswer(MsgAnswer::Yes);
    QTest::mouseClick(Control<QPushButton>(w, "Command1"), Qt::LeftButton);
    ASSERT_EQ(test.messages().size(), 1u); // the update question alone
    EXPECT_EQ(test.messages()[0].title, "Confirm");
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(session.DatabaseClean);
    EXPECT_EQ(session.db.mainGroup(1).Name.trimmed(), "FORE");
    EXPECT_EQ(session.db.mainGroup(1).subGroup(1).ItemCount, 4);
    // After the removal PUMP 2 is first, and its committed code is recomputed as D-A01-001.
    EXPECT_EQ(session.db.mainGroup(1).subGroup(1).item(1).MCode.str(), "D-A01-001");
    EXPECT_EQ(session.db.TotalItems, loaded.TotalItems - 1);
    EXPECT_EQ(session.db.Password, loaded.Password);
    // The history has the removal, under the code the pump had, first.
    ASSERT_FALSE(session.RunHistory.empty());
    // The history entry keeps the code the removed pump had in the loaded database, not one from
    // the renumbered copy.
    EXPECT_EQ(session.RunHistory[0].action, kbz::HistoryAction::ItemRemoved);
    EXPECT_EQ(session.RunHistory[0].code, loaded.mainGroup(1).subGroup(1).item(1).MCode.trimmed());
    EXPECT_EQ(session.RunHistory[0].description, "PUMP 1");
}

TEST_F(EditScreen, CancelAnsweredYesDropsTheCopy)
{
    const VesselDatabase loaded = session.db;
    frmEdit w(session, platform);
    ShowActive(w);
    TypeInto(Control<QLineEdit>(w, "Text1"), "FORE");
    test.queueAnswer(MsgAnswer::Yes);
    // With Yes, Cancel closes the screen as rejected. session.db and DatabaseClean are left as
    // loaded.
    QTest::mouseClick(Control<QPushButton>(w, "Command2"), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(session.db, loaded);
    EXPECT_TRUE(session.DatabaseClean);
}

// ---- Project name --------------------------------------------------------------

TEST_F(EditScreen, ProjectNameRenameThenCancelRestoresTheLoadedName)
{
    // Command9 opens the project-name dialog. Label1(1) shows the loaded name, and Text1 starts
    // with the working copy's name.
    frmEdit w(session, platform);
    ShowActive(w);
    QStringList seen;
    whenModal([&](QWidget *dialog) {
        seen << Control<QLabel>(*dialog, "Label1(1)")->text() << Control<QLineEdit>(*dialog, "Text1")->text();
        // The name is set with spaces around it. The working copy stores it trimmed.
        Control<QLineEdit>(*dialog, "Text1")->setText("  NEW NAME ");
        QTest::mouseClick(Control<QPushButton>(*dialog, "Command1"), Qt::LeftButton);
    });
    QTest::mouseClick(Control<QPushButton>(w, "Command9"), Qt::LeftButton);
    EXPECT_EQ(w.workingCopy().ProjectName.trimmed(), "NEW NAME");
    EXPECT_EQ(session.db.ProjectName.trimmed(), "TEST VESSEL");

    whenModal([&](QWidget *dialog) {
        seen << Control<QLabel>(*dialog, "Label1(1)")->text() << Control<QLineEdit>(*dialog, "Text1")->text();
        // Cancel puts back the loaded name, "TEST VESSEL", not the "NEW NAME" from the earlier OK.
        QTest::mouseClick(Control<QPushButton>(*dialog, "Command2"), Qt::LeftButton);
    });
    QTest::mouseClick(Control<QPushButton>(w, "Command9"), Qt::LeftButton);
    // The order is the first label, the first box, the second label, the second box. The second
    // box shows "NEW NAME", while its label still shows the loaded name.
    EXPECT_EQ(seen, QStringList({"TEST VESSEL", "TEST VESSEL", "TEST VESSEL", "NEW NAME"}));
    EXPECT_EQ(w.workingCopy().ProjectName.trimmed(), "TEST VESSEL");
}

TEST_F(EditScreen, MainMenuEditShowsTheCommittedProjectName)
{
    // The main menu's Command1 opens the edit screen modally. So every step inside the screen is
    // set up in a whenModal callback registered before that click.
    frmMain menu(session, platform);
    ShowActive(menu);
    whenModal([&](QWidget *screen) {
        ASSERT_EQ(screen->objectName(), "frmEdit");
        // The inner callback is registered before the rename click. It is given the screen,
        // because the dialog opens from inside the screen's own modal loop.
        whenModal(
            [&](QWidget *dialog) {
                Control<QLineEdit>(*dialog, "Text1")->setText("MV RENAMED");
                QTest::mouseClick(Control<QPushButton>(*dialog, "Command1"), Qt::LeftButton);
            },
            screen);
        QTest::mouseClick(Control<QPushButton>(*screen, "Command9"), Qt::LeftButton);
        // The answer is queued before Command1 is clicked, because the update question comes while
        // the click is still running.
        test.queueAnswer(MsgAnswer::Yes);
        QTest::mouseClick(Control<QPushButton>(*screen, "Command1"), Qt::LeftButton);
    });
    QTest::mouseClick(Control<QToolButton>(menu, "Command1"), Qt::LeftButton);
    // Once the screen is accepted, the menu shows the committed name.
    EXPECT_EQ(Control<QLabel>(menu, "Label2")->text(), "MV RENAMED");
    EXPECT_EQ(session.db.ProjectName.trimmed(), "MV RENAMED");
    EXPECT_FALSE(session.DatabaseClean);
    menu.hide();
}

// ---- Running hours -------------------------------------------------------------

// Clicks a check box on its box: the middle of a check box laid out wider
// than its caption is not part of it.
void Tick(QCheckBox *box)
{
    // x = 6 at half the height lands on the check box's indicator at its left edge.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// The fixture with running hours: a main-engine counter on ALPHA and a pump
// meter on PUMP 3. PUMP 1 by 4,000 h and 6 months, PUMP 2 by 500 h only,
// PUMP 3 by 2,000 h (last done at 1,500 h), PUMP 4 and 5 by the calendar.
class EditScreenHours : public EditScreen {
protected:
    // The base SetUp runs first, so the hours are attached to the fixture's database. kNow is a
    // member set when the fixture is built, so it is ready before SetUp runs.
    void SetUp() override
    {
        EditScreen::SetUp();
        test.setNow(kNow);
        // PUMP 2 gets the months value the screen treats as hours only. The panel test then shows
        // it with "only" and an empty months box.
        session.db.mainGroup(1).subGroup(1).item(2).MaintInterval = kHoursOnlyMonths;
        auto add = [&](const char *name, CounterPlace place) {
            // AddCounter reports success with the HistoryEntry alternative, and any other
            // alternative fails the set-up. The ASSERT returns only from the lambda.
            ASSERT_TRUE(std::holds_alternative<HistoryEntry>(
                AddCounter(session.Hours, session.db, name, DateSerial(2026, 1, 1), 1000, place, kNow)));
        };
        // The first counter is attached to ALPHA alone, and the second to item 3 of ALPHA's PUMPS.
        // The commit test finds them as 1 and 2, in the order they were added.
        add("MAIN ENGINE", {1, 0, 0});
        add("PUMP METER", {1, 1, 3});
        session.Hours.items[{1, 1, 1}] = ItemHours{4000, std::nullopt, 0.0};
        session.Hours.items[{1, 1, 2}] = ItemHours{500, std::nullopt, 0.0};
        // PUMP 3's second field, 1500.0, is the hour reading at which it was last done. PUMP 1 and
        // PUMP 2 have none.
        session.Hours.items[{1, 1, 3}] = ItemHours{2000, 1500.0, 0.0};
    }

    const Date kNow = DateTimeSerial(2026, 7, 1, 12, 0, 0);
};

TEST_F(EditScreenHours, TheHourBoxAndHoursOnlyFollowTheSelectedItem)
{
    frmEdit w(session, platform);
    ShowActive(w);
    auto *list = Control<QListWidget>(w, "List1");
    auto *hours = Control<QLineEdit>(w, "txtHours");
    auto *only = Control<QCheckBox>(w, "chkHoursOnly");
    auto *months = Control<QLineEdit>(w, "Text5");
    const auto item = [&](int k) -> const MaintenanceItem & {
        return w.workingCopy().mainGroup(1).subGroup(1).item(k);
    };
    const auto interval = [&](int k) { return w.workingCopy().hourInterval(1, 1, k); };
    // What the panel shows: hours, hours only (checked, enabled), months (text, enabled).
    const auto shown = [&] {
        return QStringList{hours->text(), only->isChecked() ? "only" : "-", only->isEnabled() ? "on" : "off",
                           months->text(), months->isEnabled() ? "on" : "off"};
    };
    EXPECT_EQ(Control<QLabel>(w, "lblHours")->text(), "&Hour interval");
    EXPECT_EQ(Control<QLabel>(w, "lblHours")->buddy(), hours);
    EXPECT_EQ(Control<QLabel>(w, "lblHoursUnit")->text(), "hours");

    // PUMP 1 uses both hours and months. PUMP 2 is hours only, so its months box is empty and
    // disabled. PUMP 4 has no hours, so hours only cannot be ticked.
    EXPECT_EQ(shown(), QStringList({"4000", "-", "on", "6", "on"}));
    list->setCurrentRow(1);
    EXPECT_EQ(shown(), QStringList({"500", "only", "on", "", "off"}));
    EXPECT_FALSE(Control<QLabel>(w, "Label9")->isEnabled());
    list->setCurrentRow(3);
    EXPECT_EQ(shown(), QStringList({"", "-", "off", "6", "on"}));

    // Typing an interval makes "Hours only" available at once; ticking it
    // stores the interval first, then the months the file keeps.
    TypeInto(hours, "1500");
    EXPECT_TRUE(only->isEnabled());
    // Ticking stores the typed 1500 first and then sets the item's months to the hours-only value.
    Tick(only);
    EXPECT_EQ(interval(4), 1500);
    EXPECT_EQ(item(4).MaintInterval, kHoursOnlyMonths);
    EXPECT_EQ(shown(), QStringList({"1500", "only", "on", "", "off"}));
    // Unticked, the item gets months again.
    Tick(only);
    // Unticking gives the item the months value for items leaving hours only. The months box then
    // shows 12.
    EXPECT_EQ(item(4).MaintInterval, kMonthsAfterHoursOnly);
    EXPECT_EQ(shown(), QStringList({"1500", "-", "on", "12", "on"}));

    // The box's own rule: digits only, 0 or nothing is none. Emptying the
    // hours of an item by hours only gives it months again.
    struct Case {
        int row;
        QString typed;
        QStringList after;
        int stored;
    };
    // Each case gives the row, the text typed into the hour box, the panel afterwards, and the
    // stored interval. Example: "12ab" keeps 12. "0" clears. "123456" is cut to five characters,
    // 12345.
    const std::vector<Case> cases = {
        {1, "", {"", "-", "off", "12", "on"}, 0},
        {0, "12ab", {"12", "-", "on", "6", "on"}, 12},
        {0, "0", {"", "-", "off", "6", "on"}, 0},
        {0, "99999", {"99999", "-", "on", "6", "on"}, 99999},
        {0, "123456", {"12345", "-", "on", "6", "on"}, 12345},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        list->setCurrentRow(c.row);
        TypeInto(hours, c.typed);
        // The value is stored when the focus leaves the hour box.
        list->setFocus();
        EXPECT_EQ(shown(), c.after);
        EXPECT_EQ(interval(c.row + 1), c.stored);
    }

    // Up from the hour box: the hours belong to the item that was shown.
    list->setCurrentRow(4);
    TypeInto(hours, "777");
    // 777 is stored for PUMP 5, which was shown. The selection then moves to PUMP 4, and the box
    // shows PUMP 4's 1500.
    QTest::keyClick(hours, Qt::Key_Up);
    EXPECT_EQ(session.CurItem, 4);
    EXPECT_EQ(interval(5), 777);
    EXPECT_EQ(hours->text(), "1500");
    // Enter goes to the list, as from every item box.
    hours->setFocus();
    QTest::keyClick(hours, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), list);

    // An empty sub group shows nothing of hours.
    Control<QComboBox>(w, "Combo2")->setCurrentIndex(1);
    EXPECT_EQ(hours->text(), "");
    EXPECT_FALSE(only->isChecked());
    EXPECT_FALSE(hours->isEnabled());
}

TEST_F(EditScreenHours, AddDialogAsksTheHourIntervalAndRefusesOneOutOfRange)
{
    struct Case {
        const char *name;
        QString hours;
        bool hoursOnly;
        const char *text; // nullptr: accepted
    };
    // Each case gives the hour box's text, whether hours only is ticked, and the expected refusal,
    // or nullptr when the entry is accepted. An empty hour box passes unless hours only is ticked.
    const std::vector<Case> cases = {
        {"none", "", false, nullptr},
        {"both", "4000", false, nullptr},
        {"hoursOnly", "250", true, nullptr},
        {"tooMany", "100000", false, "Hour interval must be from 1 to 99999 hours"},
        {"zero", "0", false, "Hour interval must be from 1 to 99999 hours"},
        {"letters", "12h", false, "Hour interval must be from 1 to 99999 hours"},
        {"hoursOnlyWithoutHours", "", true, "Hour interval must be from 1 to 99999 hours"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test.clearMessages();
        frmAdd d(session, platform);
        ShowActive(d);
        auto *months = Control<QLineEdit>(d, "Text5");
        auto *only = Control<QCheckBox>(d, "chkHoursOnly");
        EXPECT_EQ(Control<QLabel>(d, "lblHours")->buddy(), Control<QLineEdit>(d, "txtHours"));
        Control<QLineEdit>(d, "Text1")->setText("PURIFIER");
        Control<QLineEdit>(d, "txtHours")->setText(c.hours);
        if (c.hoursOnly) {
            // Ticking empties the months box and disables it at once.
            Tick(only);
            EXPECT_EQ(months->text(), "");
            EXPECT_FALSE(months->isEnabled());
        }
        QTest::mouseClick(Control<QPushButton>(d, "Command1"), Qt::LeftButton);
        if (c.text) {
            ASSERT_EQ(test.messages().size(), 1u);
            EXPECT_EQ(test.messages()[0].text, c.text);
            EXPECT_EQ(test.messages()[0].icon, MsgIcon::Warning);
            EXPECT_TRUE(d.isVisible());
            // After a refusal the focus goes to the hour box, which still holds the text as
            // entered.
            EXPECT_EQ(QApplication::focusWidget(), Control<QLineEdit>(d, "txtHours"));
            EXPECT_EQ(Control<QLineEdit>(d, "txtHours")->text(), c.hours);
        } else {
            EXPECT_TRUE(test.messages().empty());
            EXPECT_TRUE(d.AddItem());
            // HourInterval keeps the box's text exactly, including the empty text.
            EXPECT_EQ(d.entry().HourInterval, c.hours.toStdString());
            EXPECT_EQ(d.entry().HoursOnly, c.hoursOnly);
        }
    }
    // Unticking gives the months box back with a new item's months.
    frmAdd d(session, platform);
    ShowActive(d);
    auto *only = Control<QCheckBox>(d, "chkHoursOnly");
    Tick(only);
    // Ticking and unticking gives back a new item's 12 months, not an empty box.
    Tick(only);
    EXPECT_EQ(Control<QLineEdit>(d, "Text5")->text(), "12");
    EXPECT_TRUE(Control<QLineEdit>(d, "Text5")->isEnabled());

    // Through the edit screen: the item by hours only, in the panel.
    frmEdit w(session, platform);
    ShowActive(w);
    whenModal([&](QWidget *dialog) {
        Control<QLineEdit>(*dialog, "Text1")->setText("PURIFIER");
        Control<QLineEdit>(*dialog, "txtHours")->setText("250");
        Tick(Control<QCheckBox>(*dialog, "chkHoursOnly"));
        QTest::mouseClick(Control<QPushButton>(*dialog, "Command1"), Qt::LeftButton);
    });
    // The dialog's default is insert, and the first item is selected, so the new item becomes item
    // 1.
    QTest::mouseClick(Control<QPushButton>(w, "Command3"), Qt::LeftButton);
    EXPECT_EQ(session.CurItem, 1);
    EXPECT_EQ(w.workingCopy().hourInterval(1, 1, 1), 250);
    // PUMP 1's 4000 hours moved with it to position 2.
    EXPECT_EQ(w.workingCopy().hourInterval(1, 1, 2), 4000); // PUMP 1, moved on
    EXPECT_EQ(w.workingCopy().mainGroup(1).subGroup(1).item(1).MaintInterval, kHoursOnlyMonths);
    EXPECT_EQ(Control<QLineEdit>(w, "txtHours")->text(), "250");
    EXPECT_TRUE(Control<QCheckBox>(w, "chkHoursOnly")->isChecked());
}

TEST_F(EditScreenHours, OnlyUpdateDatabaseCommitsTheHoursAndTheKeptRunHasThem)
{
    // The database is written to a real file and opened into the session, so committing has a file
    // next to which the run can be kept.
    const QString path = kbz::test::WriteKbz(test.dirPath(), QStringLiteral("ship.kbz"), session.db);
    auto file = DatabaseFile::Open(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(file.ok());
    session.file = std::move(*file);
    session.DatabaseFileName = "ship.kbz";
    const VesselHours loaded = session.Hours;

    // Cancel drops the hours with everything else.
    {
        frmEdit w(session, platform);
        ShowActive(w);
        TypeInto(Control<QLineEdit>(w, "txtHours"), "3000");
        // Moving the focus stores 3000 in the working copy. The Cancel below then has a change in
        // hours to drop.
        Control<QListWidget>(w, "List1")->setFocus();
        ASSERT_EQ(w.workingCopy().hourInterval(1, 1, 1), 3000);
        test.queueAnswer(MsgAnswer::Yes);
        QTest::mouseClick(Control<QPushButton>(w, "Command2"), Qt::LeftButton);
        EXPECT_EQ(test.messages().back().text, "Loose all changes made ?");
    }
    EXPECT_EQ(session.Hours, loaded);
    EXPECT_TRUE(session.RunHistory.empty());

    // PUMP 1 goes; PUMP 3 and its meter move up one; PUMP 4 gets hours.
    frmEdit w(session, platform);
    ShowActive(w);
    test.queueAnswer(MsgAnswer::Yes);
    QTest::mouseClick(Control<QPushButton>(w, "Command4"), Qt::LeftButton);
    // After PUMP 1 is removed, row 2 is PUMP 4.
    Control<QListWidget>(w, "List1")->setCurrentRow(2);
    // Clicking Command1 takes the focus from the hour box, which stores 600 before the update.
    TypeInto(Control<QLineEdit>(w, "txtHours"), "600");
    test.queueAnswer(MsgAnswer::Yes);
    QTest::mouseClick(Control<QPushButton>(w, "Command1"), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());

    // The engine counter stays on ALPHA. The pump meter follows PUMP 3 from item 3 to item 2.
    EXPECT_EQ(session.Hours.find(1)->place, (CounterPlace{1, 0, 0}));
    EXPECT_EQ(session.Hours.find(2)->place, (CounterPlace{1, 1, 2}));
    // PUMP 1's 4000 is gone. PUMP 2's 500 and PUMP 3's 2000, last done at 1500, move up one, and
    // PUMP 4 at position 3 has 600.
    std::map<ItemPos, ItemHours> expected{{{1, 1, 1}, ItemHours{500, std::nullopt, 0.0}},
                                          {{1, 1, 2}, ItemHours{2000, 1500.0, 0.0}},
                                          {{1, 1, 3}, ItemHours{600, std::nullopt, 0.0}}};
    EXPECT_EQ(session.Hours.items, expected);
    ASSERT_FALSE(session.RunHistory.empty());
    const HistoryEntry &last = session.RunHistory.back();
    EXPECT_EQ(last.action, HistoryAction::CounterAttached);
    EXPECT_EQ(last.description, "PUMP METER");
    EXPECT_EQ(last.place, "I");
    // The history records the meter under PUMP 3's code after renumbering, D-A01-002.
    EXPECT_EQ(last.code, "D-A01-002");

    // The run kept against a crash holds the hours as committed.
    auto kept = ReadRun(session.file.path());
    ASSERT_TRUE(kept.ok() && kept->has_value());
    ASSERT_TRUE((*kept)->hours);
    // The run read back from the file equals the committed hours, with as many history entries as
    // the session.
    EXPECT_EQ(*(*kept)->hours, session.Hours);
    EXPECT_EQ((*kept)->history.size(), session.RunHistory.size());
}

TEST_F(EditScreen, AVesselWithoutRunningHoursHasNoHourControls)
{
    // Without running hours, the screen builds no hour controls at all. findChild finds none of
    // the four names.
    frmEdit w(session, platform);
    ShowActive(w);
    for (const char *name : {"lblHours", "txtHours", "lblHoursUnit", "chkHoursOnly"})
        EXPECT_EQ(w.findChild<QWidget *>(name), nullptr) << name;
    frmAdd d(session, platform);
    // The add dialog is checked without being shown. It has no hour controls either.
    for (const char *name : {"lblHours", "txtHours", "lblHoursUnit", "chkHoursOnly"})
        EXPECT_EQ(d.findChild<QWidget *>(name), nullptr) << name;
    // Its entry then has an empty hour interval and is not hours only.
    EXPECT_EQ(d.entry().HourInterval, "");
    EXPECT_FALSE(d.entry().HoursOnly);
}

} // namespace
