// The query screens driven through their controls on a fixed clock, with
// scripted message answers and recording printers. The rule tables (status
// codes, headings, validation, printed layout) live in the core tests; these
// check that the screens wire them up: the check-box rules, the checks in
// their order, a search filling the two result lists in step, and the
// printout with and without a printer.

#include "ScreenTestSupport.h"
#include "support/Control.h"

#include "model/HoursChanges.h"
#include "model/VesselHours.h"
#include "query/frmQType.h"
#include "query/frmQuery1.h"
#include "query/frmQuery2.h"
#include "query/frmResult1.h"
#include "query/qt/QuerySupport.h"
#include "support/Builders.h"
#include "support/TestPlatform.h"

#include "model/VesselHours.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

using kbz::test::Control;

using kbz::DateSerial;
using kbz::DateTimeSerial;
using kbz::platform::MsgIcon;

namespace {

// 17 July 1998, 14:32.
const kbz::Date kNow = DateTimeSerial(1998, 7, 17, 14, 32, 0);

// Engine room: a pump due in nine days, one overdue since yesterday, and an
// empty sub-group. Deck: a winch whose survey falls due next month, and a
// postponed seal whose postponed due date lies within three months.
kbz::VesselDatabase Fixture()
{
    using namespace kbz::test;
    // The query A search by the calendar expects this pump as Md:26/07/1998, nine days after kNow,
    // in the running-hours test further down.
    auto due = MakeItem("Fuel pump", false, 6, DateSerial(1998, 1, 27));
    // Expected as Mo:16/07/1998 in both runs of the running-hours test, the day before kNow. It
    // gets no hours entry, so only its calendar judges it.
    auto overdue = MakeItem("Bilge pump", false, 1, DateSerial(1998, 6, 17));
    // Query B's result expects this winch's row as Lm : 01/02/1998  Ls : 01/09/1997. That is the
    // date given here and the last survey set three lines down.
    auto winch = MakeItem("Anchor winch", true, 12, DateSerial(1998, 2, 1));
    winch.Surveyable = kbz::kTrue;
    winch.SurveyInterval = 12;
    winch.LastSurvey = DateSerial(1997, 9, 1);
    auto seal = MakeItem("Stern seal", true, 6, DateSerial(1998, 1, 1));
    // Together with PostponeMonths, this makes the row that the postponed search lists as
    // Lm:01/01/1998  Pp:3. Those are this item's date and its postponed months.
    seal.StatusFlag = 4;
    seal.PostponeMonths = 3;
    // Four items in all, the total that query A shows. Engine room is main group 1, with Pumps (2
    // items) and Spare (0). Deck is main group 2, with Mooring (2). The group-choice tests depend
    // on this order.
    return MakeDb("MV Test Vessel", {MakeMain("Engine room", {MakeSub("Pumps", {due, overdue}), MakeSub("Spare")}),
                                     MakeMain("Deck", {MakeSub("Mooring", {winch, seal})})});
}

// Counts the rows of the view's model. The result lists hold one row per search row.
int Count(const QAbstractItemView &list)
{
    return list.model()->rowCount();
}
// The tests read column 0 only.
QModelIndex Row(const QAbstractItemView &list, int row)
{
    return list.model()->index(row, 0);
}
QString Text(const QAbstractItemView &list, int row)
{
    // The display-role text of the row, padding included, as the list shows it.
    return Row(list, row).data().toString();
}
int CurrentRow(const QAbstractItemView &list)
{
    // Gives -1 when the view has no current index. So a list that failed to follow shows as -1
    // rather than keeping a stale row.
    return list.currentIndex().row();
}
QPoint Centre(const QAbstractItemView &list, int row)
{
    // visualRect is in viewport coordinates. That is why the mouse events below go to each list's
    // viewport and not to the list itself.
    return list.visualRect(Row(list, row)).center();
}

QStringList Entries(const QAbstractItemView &list)
{
    // All rows in order, for membership checks where a row's position doesn't matter.
    QStringList out;
    for (int i = 0; i < Count(list); ++i)
        out.push_back(Text(list, i));
    return out;
}

// Each TEST_F builds a new instance, so the clock, recorded messages, printers and session start
// fresh for each test. Tests that loop over cases share one session and must reset what they read.
class QueryScreens : public ::testing::Test {
protected:
    QueryScreens()
    {
        // Set before any screen exists. Every date a screen takes from today, such as query B's
        // default of 17 June to 17 July, then follows from kNow.
        test.setNow(kNow);
        // A test that wants other data, like the 600-item one, replaces this before building its
        // screen.
        session.db = Fixture();
    }

    template <typename Screen> void open(Screen &screen)
    {
        // Showing and activating the window lets setFocus and key clicks reach its controls. The
        // focus-out checks, such as the period write-back, depend on this.
        screen.show();
        QApplication::setActiveWindow(&screen);
    }

    // Presses Search and hands the result screen that opens to `inspect`,
    // then closes it with its OK button.
    void searchAndInspect(QWidget &screen, std::function<void(QWidget &)> inspect)
    {
        // Stays false when the search stops at a validation message. The expectation below then
        // catches a search that never reached a result screen.
        bool opened = false;
        // Registered before the click, because Search blocks in the result screen's modal loop and
        // only this callback can act inside it.
        kbz::test::whenModal([&](QWidget *result) {
            opened = true;
            inspect(*result);
            // Pressing OK ends the modal loop, so the Search click below returns.
            if (auto *ok = result->findChild<QPushButton *>(QStringLiteral("Command1")))
                ok->click();
        });
        Control<QPushButton>(screen, QStringLiteral("Command1"))->click();
        EXPECT_TRUE(opened);
    }

    // Joins title and text as "title | text", the form the case tables' expected strings use.
    std::vector<std::string> messageTexts() const
    {
        std::vector<std::string> out;
        for (const auto &m : test.messages())
            out.push_back(m.title.toStdString() + " | " + m.text.toStdString());
        return out;
    }

    // Must stay declared before platform: members are initialised in declaration order, and
    // platform is taken from test.
    kbz::platform::TestPlatform test;
    // The handle given to every screen. Messages, printing and event pumping go through it and are
    // recorded in test.
    kbz::platform::Platform platform = test.platform();
    // Shared by every screen built in a test. What one screen writes, such as CurMainGroup or
    // query.Rows, is what the next screen and the assertions see.
    kbz::Session session;
    // Read through fired() by the no-printer test.
    kbz::test::Watchdog watchdog;
};

// --- query type --------------------------------------------------------------

TEST_F(QueryScreens, QueryTypeLabelsChooseTheirOptionAndOkOpensThatQuery)
{
    frmQType screen(session, platform);
    open(screen);
    auto *option1 = Control<QRadioButton>(screen, QStringLiteral("Option1"));
    auto *option2 = Control<QRadioButton>(screen, QStringLiteral("Option2"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Query Type"));
    // Option1, query A, is the default choice.
    EXPECT_TRUE(option1->isChecked());

    // Clicking a label picks its radio button and moves focus to it. Label3 belongs to Option2,
    // and Label2 to Option1.
    QTest::mouseClick(Control<QLabel>(screen, QStringLiteral("Label3")), Qt::LeftButton);
    EXPECT_TRUE(option2->isChecked());
    EXPECT_TRUE(option2->hasFocus());
    QTest::mouseClick(Control<QLabel>(screen, QStringLiteral("Label2")), Qt::LeftButton);
    EXPECT_TRUE(option1->isChecked());
    // Query B is chosen, so OK should open frmQuery2.
    option2->click();

    QString opened;
    // Records the opened query screen by object name and leaves it at once through its Back
    // button.
    kbz::test::whenModal([&](QWidget *w) {
        opened = w->objectName();
        w->findChild<QPushButton *>(QStringLiteral("Command2"))->click(); // Back to main menu
    });
    Control<QPushButton>(screen, QStringLiteral("Command1"))->click();
    EXPECT_EQ(opened, QStringLiteral("frmQuery2"));
    // The query screen has closed, and the query type screen with it.
    EXPECT_FALSE(screen.isVisible());
    // The result is accepted, even though the user came back through the query screen's Back
    // button.
    EXPECT_EQ(screen.result(), QDialog::Accepted);
}

// --- query A -----------------------------------------------------------------

TEST_F(QueryScreens, QueryAOpensWithItsDefaultsAndFollowsTheGroupChoice)
{
    frmQuery1 screen(session, platform);
    open(screen);
    auto *frame = Control<QGroupBox>(screen, QStringLiteral("Frame1"));
    auto *combo1 = Control<QComboBox>(screen, QStringLiteral("Combo1"));
    auto *combo2 = Control<QComboBox>(screen, QStringLiteral("Combo2"));
    auto *total = Control<QLabel>(screen, QStringLiteral("Label3"));
    // Option1, all items, is the default scope: 2 + 0 + 2 fixture items give 4.
    EXPECT_EQ(frame->title(), QStringLiteral("Query group - 4 Items"));
    EXPECT_EQ(total->text(), QStringLiteral("Total number of items -  4"));
    EXPECT_TRUE(total->isEnabled());
    // The main group combo stays disabled until a scope that needs a group is picked.
    EXPECT_FALSE(combo1->isEnabled());
    // The names as stored, all 60 characters.
    EXPECT_EQ(combo1->itemText(1), QStringLiteral("Deck").leftJustified(60));
    // Pumps and Spare, the sub-groups of the first main group.
    EXPECT_EQ(combo2->count(), 2);
    // Default period of 3 months. The postponed printout later reads this as "within 3 months".
    EXPECT_EQ(Control<QLineEdit>(screen, QStringLiteral("Text1"))->text(), QStringLiteral("3"));
    EXPECT_EQ(Control<QComboBox>(screen, QStringLiteral("Combo3"))->currentText(), QStringLiteral("Months"));
    EXPECT_FALSE(Control<QLabel>(screen, QStringLiteral("Label5"))->isVisible());
    // Group numbers are 1-based: the first combo entry is group 1.
    EXPECT_EQ(session.CurMainGroup, 1);
    EXPECT_EQ(session.CurSubGroup, 1);

    // Option3 scopes the query to one sub-group. Pumps holds two items, and the overall total
    // greys out.
    Control<QRadioButton>(screen, QStringLiteral("Option3"))->click();
    EXPECT_EQ(frame->title(), QStringLiteral("Query group - 2 Items"));
    EXPECT_TRUE(combo2->isEnabled());
    EXPECT_FALSE(total->isEnabled());
    // Index 1 is Spare, so CurSubGroup becomes 2, one more than the combo index.
    combo2->setCurrentIndex(1); // the empty sub-group
    EXPECT_EQ(frame->title(), QStringLiteral("Query group - 0 Items"));
    EXPECT_EQ(session.CurSubGroup, 2);
    // A main group chosen under "All in a sub group" shows its first
    // sub-group's count.
    combo1->setCurrentIndex(1);
    // Deck's first sub-group, Mooring, holds the winch and the seal, so 2 items. The sub-group
    // choice resets to 1.
    EXPECT_EQ(frame->title(), QStringLiteral("Query group - 2 Items"));
    EXPECT_EQ(session.CurMainGroup, 2);
    EXPECT_EQ(session.CurSubGroup, 1);
    EXPECT_EQ(combo2->itemText(0).trimmed(), QStringLiteral("Mooring"));
    // Option2 scopes the query to the whole main group. Deck has only Mooring, so the count is
    // still 2, and the sub-group combo greys out.
    Control<QRadioButton>(screen, QStringLiteral("Option2"))->click();
    EXPECT_EQ(frame->title(), QStringLiteral("Query group - 2 Items"));
    EXPECT_FALSE(combo2->isEnabled());
    // ScopeItemCount holds the same count that the frame title shows.
    EXPECT_EQ(session.query.ScopeItemCount, 2);
    // Going back to all items restores the fixture's total of 4.
    Control<QRadioButton>(screen, QStringLiteral("Option1"))->click();
    EXPECT_EQ(frame->title(), QStringLiteral("Query group - 4 Items"));
    EXPECT_EQ(total->text(), QStringLiteral("Total number of items -  4"));
}

TEST_F(QueryScreens, QueryACheckBoxRules)
{
    frmQuery1 screen(session, platform);
    open(screen);
    // Index 0 is unused, so check[n] is the box named CheckN.
    QCheckBox *check[8] = {};
    for (int n = 1; n <= 7; ++n)
        check[n] = Control<QCheckBox>(screen, QStringLiteral("Check%1").arg(n));
    auto *period = Control<QGroupBox>(screen, QStringLiteral("Frame3"));
    auto *text1 = Control<QLineEdit>(screen, QStringLiteral("Text1"));

    struct Step {
        const char *what;
        int click;
        // Check1 to Check5 ticked and enabled after the click, and the period.
        const char *ticked;
        const char *enabled;
        bool periodEnabled;
    };
    // The steps run in order on one screen, each starting from the state the step before left.
    // Reordering or removing one changes every expectation after it. The screen opens with Check1
    // and Check2 ticked. The first click on Check5 gives "01001": Check1 is cleared and Check2
    // stays ticked, while Check1 and Check3 grey out. In every step here, the period is enabled
    // exactly when Check1 or Check2 is ticked.
    const Step steps[] = {
        {"postponed clears and greys due and overdue maintenance", 5, "01001", "01011", true},
        {"clearing survey due as well greys the period", 2, "00001", "01011", false},
        {"clearing postponed gives both back, still cleared", 5, "00000", "11111", false},
        {"maintenance due brings the period back", 1, "10000", "11111", true},
        {"survey due alone keeps it", 2, "11000", "11111", true},
        {"clearing one of the two keeps it", 1, "01000", "11111", true},
        {"clearing the other greys it", 2, "00000", "11111", false},
        {"overdue types leave the period alone", 3, "00100", "11111", false},
    };
    for (const Step &s : steps) {
        // click() toggles, so a box clicked twice in the table is ticked and then cleared.
        check[s.click]->click();
        std::string ticked;
        std::string enabled;
        // Only Check1 to Check5 are compared. Check6 and Check7 are the boxes whose clearing gives
        // the no-department message in the next test.
        for (int n = 1; n <= 5; ++n) {
            ticked += check[n]->isChecked() ? '1' : '0';
            enabled += check[n]->isEnabled() ? '1' : '0';
        }
        EXPECT_EQ(ticked, s.ticked) << s.what;
        EXPECT_EQ(enabled, s.enabled) << s.what;
        EXPECT_EQ(period->isEnabled(), s.periodEnabled) << s.what;
        // The period box follows its frame's enabled state in every step.
        EXPECT_EQ(text1->isEnabled(), s.periodEnabled) << s.what;
    }
}

TEST_F(QueryScreens, QueryAChecksInTheScreensOrder)
{
    struct Case {
        const char *name;
        std::function<void(frmQuery1 &)> set;
        const char *expected; // title | text
    };
    // Clicks each box, toggling it. From the default ticks this clears Check1 and Check2, but it
    // ticks Check4 in the fourth case.
    auto clear = [](frmQuery1 &s, std::initializer_list<int> boxes) {
        for (int n : boxes)
            Control<QCheckBox>(s, QStringLiteral("Check%1").arg(n))->click();
    };
    auto period = [](frmQuery1 &s, const char *text) {
        Control<QLineEdit>(s, QStringLiteral("Text1"))->setText(QString::fromLatin1(text));
    };
    // Cases with two faults show which check runs first: type, then department, then period.
    const Case cases[] = {
        {"no type",
         [&](frmQuery1 &s) {
             clear(s, {1, 2});
         },
         "Search error | No Query type selected"},
        {"no type before no department",
         [&](frmQuery1 &s) {
             clear(s, {1, 2, 6, 7});
             period(s, "0");
         },
         "Search error | No Query type selected"},
        {"no department before the period",
         [&](frmQuery1 &s) {
             clear(s, {6, 7});
             period(s, "0");
         },
         "Search error | No Query department selected"},
        {"period of 0 with only survey overdue, the period greyed",
         [&](frmQuery1 &s) {
             // Leaves only Check4 ticked. With Check1 and Check2 cleared the period is greyed, yet
             // its zero is still rejected.
             clear(s, {1, 2, 4});
             period(s, "0");
         },
         "Query Error | Query period must be greater that zero"},
        {"an empty period", [&](frmQuery1 &s) { period(s, ""); },
         "Query Error | Query period must be greater that zero"},
        {"a period that is no number", [&](frmQuery1 &s) { period(s, "x5"); },
         "Query Error | Query period must be greater that zero"},
    };
    // A fresh screen per case, starting from the defaults, with the message log cleared, so each
    // case sees exactly one message.
    for (const Case &c : cases) {
        test.clearMessages();
        frmQuery1 screen(session, platform);
        open(screen);
        c.set(screen);
        // No whenModal callback is set, since a failed check must not open a result screen.
        Control<QPushButton>(screen, QStringLiteral("Command1"))->click(); // no result screen may open
        EXPECT_EQ(messageTexts(), std::vector<std::string>{c.expected}) << c.name;
        // Guards the index below when no message came.
        ASSERT_FALSE(test.messages().empty());
        EXPECT_EQ(test.messages()[0].icon, MsgIcon::Warning) << c.name;
        // The session is shared across cases. It stays empty only because no case's search ran.
        EXPECT_TRUE(session.query.Rows.empty()) << c.name;
        // Search is still shown, so the screen stayed in its input state after the warning.
        EXPECT_TRUE(Control<QPushButton>(screen, QStringLiteral("Command1"))->isVisible()) << c.name;
    }
}

TEST_F(QueryScreens, QueryAPeriodBoxTakesTheAbsoluteNumberAlsoWhenEnterStartsTheSearch)
{
    frmQuery1 screen(session, platform);
    open(screen);
    auto *text1 = Control<QLineEdit>(screen, QStringLiteral("Text1"));
    // Focus in the box makes Return act on it.
    text1->setFocus();
    text1->setText(QStringLiteral("-5"));
    // Stays -1 if the result screen never opens.
    int period = -1;
    kbz::test::whenModal([&](QWidget *result) {
        // Read while the result screen is up, so this is the value the search ran with.
        period = session.query.QueryPeriod;
        result->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    });
    // Return in the period box starts the search, as Search would. The -5 runs as 5.
    QTest::keyClick(text1, Qt::Key_Return);
    EXPECT_EQ(period, 5);
    EXPECT_TRUE(test.messages().empty());

    // Leaving the box writes back the number it was read as.
    QApplication::setActiveWindow(&screen); // the result screen had it
    text1->setFocus();
    text1->setText(QStringLiteral("-7"));
    // Moving focus away triggers the write-back: -7 is read as 7.
    Control<QComboBox>(screen, QStringLiteral("Combo3"))->setFocus();
    EXPECT_EQ(text1->text(), QStringLiteral("7"));
    text1->setFocus();
    // Text that is not a number is read as 0, and 0 is written back.
    text1->setText(QStringLiteral("x"));
    Control<QComboBox>(screen, QStringLiteral("Combo3"))->setFocus();
    EXPECT_EQ(text1->text(), QStringLiteral("0"));
}

TEST_F(QueryScreens, QueryASearchFillsBothListsInStepAndKeepsThemInStep)
{
    // Enough rows to scroll.
    session.db = kbz::test::MakeLargeDb(600);
    frmQuery1 screen(session, platform);
    open(screen);
    Control<QCheckBox>(screen, QStringLiteral("Check3"))->click(); // maintenance overdue too

    // Everything in the lambda runs inside the result screen's modal loop, before OK closes it.
    searchAndInspect(screen, [&](QWidget &result) {
        EXPECT_EQ(result.objectName(), QStringLiteral("frmResult1"));
        auto *list1 = Control<QAbstractItemView>(result, QStringLiteral("List1"));
        auto *list2 = Control<QAbstractItemView>(result, QStringLiteral("List2"));
        // An ASSERT here returns only from the lambda; searchAndInspect still presses OK
        // afterwards.
        ASSERT_NE(list1, nullptr);
        ASSERT_NE(list2, nullptr);
        // The rows of the search, row i in both lists.
        ASSERT_EQ(Count(*list1), static_cast<int>(session.query.Rows.size()));
        ASSERT_EQ(Count(*list2), Count(*list1));
        // Over 100 rows, so the lists scroll and the scroll checks below have room to work.
        ASSERT_GT(Count(*list1), 100);
        for (int i = 0; i < Count(*list1); ++i) {
            ASSERT_EQ(Text(*list1, i).toStdString(), session.query.Rows[static_cast<std::size_t>(i)].Description);
            ASSERT_EQ(Text(*list2, i).toStdString(), session.query.Rows[static_cast<std::size_t>(i)].Status);
        }
        // Row 0 is the first main group's heading padded to 60 characters. Row 2 is the first
        // sub-group, indented by four spaces.
        EXPECT_EQ(Text(*list1, 0), QStringLiteral("MAIN GROUP 1").leftJustified(60));
        EXPECT_TRUE(Text(*list1, 2).startsWith(QStringLiteral("    SUB GROUP 1 ")));
        EXPECT_EQ(Control<QLabel>(result, QStringLiteral("Label4"))->text(),
                  QStringLiteral("Total number of items matching query :  %1").arg(session.query.MatchCount));
        EXPECT_EQ(Control<QLabel>(result, QStringLiteral("Label6(0)"))->text(), QStringLiteral("Md - Maintenance due"));
        EXPECT_EQ(Control<QLabel>(result, QStringLiteral("Label6(2)"))->text(),
                  QStringLiteral("Mo - Maintenance overdue"));

        // A click in one list chooses the same row in the other, both ways.
        QTest::mouseClick(list2->viewport(), Qt::LeftButton, {}, Centre(*list2, 10));
        EXPECT_EQ(CurrentRow(*list2), 10);
        EXPECT_EQ(CurrentRow(*list1), 10);
        // The following list selects the row too, not only makes it current.
        EXPECT_TRUE(list1->selectionModel()->isSelected(Row(*list1, 10)));
        // A press alone, before any release, already moves the other list.
        QTest::mousePress(list1->viewport(), Qt::LeftButton, {}, Centre(*list1, 4));
        EXPECT_EQ(CurrentRow(*list2), 4);
        // Dragging with the button held.
        QTest::mouseMove(list1->viewport(), Centre(*list1, 7));
        // Releasing at row 7 after the move leaves both lists there.
        QTest::mouseRelease(list1->viewport(), Qt::LeftButton, {}, Centre(*list1, 7));
        EXPECT_EQ(CurrentRow(*list1), 7);
        EXPECT_EQ(CurrentRow(*list2), 7);
        // The keys move both as well.
        list2->setFocus();
        // Down from row 7 in list2, and list1 follows to row 8.
        QTest::keyClick(list2, Qt::Key_Down);
        EXPECT_EQ(CurrentRow(*list1), 8);

        // A scroll of one scrolls the other to the same first row.
        list1->verticalScrollBar()->setValue(40);
        EXPECT_EQ(list2->verticalScrollBar()->value(), 40);
        // A point just inside the viewport's top-left hits the first visible row. Equal rows here
        // mean both lists show the same top row, row 40.
        EXPECT_EQ(list2->indexAt(QPoint(4, 2)).row(), list1->indexAt(QPoint(4, 2)).row());
        EXPECT_EQ(list1->indexAt(QPoint(4, 2)).row(), 40);
        // A page step on list2 checks the reverse direction: list1 follows list2.
        list2->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_GT(list2->verticalScrollBar()->value(), 40);
        EXPECT_EQ(list1->verticalScrollBar()->value(), list2->verticalScrollBar()->value());
        // Choosing a row far below brings both to it.
        list1->setCurrentIndex(Row(*list1, Count(*list1) - 1));
        // Making the last row current scrolls both lists to the bottom, each scroll bar at its
        // maximum.
        EXPECT_EQ(CurrentRow(*list2), Count(*list2) - 1);
        EXPECT_EQ(list1->verticalScrollBar()->value(), list2->verticalScrollBar()->value());
        EXPECT_EQ(list1->verticalScrollBar()->value(), list1->verticalScrollBar()->maximum());
    });
    // Pending events ran during the search, and the buttons are back.
    EXPECT_GE(test.pumpIfDueCalls(), 600 / kbz::query::SearchProgress::kItemsPerPumpCheck);
    // Command2 comes back and Label6 hides again once the search is over.
    EXPECT_TRUE(Control<QPushButton>(screen, QStringLiteral("Command2"))->isVisible());
    EXPECT_FALSE(Control<QLabel>(screen, QStringLiteral("Label6"))->isVisible());
}

// The run's running hours count: the fuel pump, by hours too (every
// 1,000 h from 0 h), reached them on 6 July by its counter's readings, nine
// days before its calendar due date. The same search without hours lists it
// as due.
TEST_F(QueryScreens, QueryASearchJudgesItemsByRunningHoursWhicheverFirst)
{
    // Finds a row by description prefix; rfind at position 0 tests "starts with". An unlisted item
    // gives "<not listed>", so a missing row fails with a readable value.
    const auto rowOf = [](const kbz::QueryState &state, const std::string &description) {
        for (const auto &row : state.Rows)
            if (row.Description.rfind(description, 0) == 0)
                return row.Status;
        return std::string("<not listed>");
    };
    const kbz::Date start = DateSerial(1998, 1, 1);
    // Both runs use the same session, so Hours is reset at the top of each.
    for (const bool byHours : {false, true}) {
        SCOPED_TRACE(byHours ? "by hours" : "by the calendar");
        session.Hours = {};
        if (byHours) {
            // AddCounter returns a HistoryEntry on success. The counter starts on 1 January 1998
            // at 0 h.
            ASSERT_TRUE(std::holds_alternative<kbz::HistoryEntry>(
                kbz::AddCounter(session.Hours, session.db, "MAIN ENGINE", start, 0, {1, 0, 0}, start)));
            // Two readings: 900 h on 1 July and 1,220 h on 17 July, which is 320 h over 16 days,
            // or 20 h a day. The 1,000 h mark lies 100 h past the first reading, five days later.
            // That is 6 July, the date expected below.
            for (const auto &[day, meter] :
                 {std::pair{DateSerial(1998, 7, 1), 900.0}, std::pair{DateSerial(1998, 7, 17), 1220.0}})
                ASSERT_TRUE(std::holds_alternative<kbz::HistoryEntry>(
                    kbz::AddReading(session.Hours, 1, day, meter, kNow, kNow)));
            // Main group 1, sub-group 1, item 1 is the fuel pump. It is given a 1,000 h interval.
            session.Hours.items[{1, 1, 1}] = kbz::ItemHours{1000, 0.0, 0.0};
        }
        frmQuery1 screen(session, platform);
        open(screen);
        // Overdue must be ticked for the fuel pump to be listed at an hours date earlier than
        // today.
        Control<QCheckBox>(screen, QStringLiteral("Check3"))->click(); // maintenance overdue too
        // Nothing is checked on the screen itself; the rows are read from session.query
        // afterwards.
        searchAndInspect(screen, [](QWidget &) {});
        // By the calendar the pump is due on 26 July. By hours the earlier date wins, and because
        // it lies before kNow the pump is overdue.
        EXPECT_EQ(rowOf(session.query, "        Fuel pump"), byHours ? "Mo:06/07/1998" : "Md:26/07/1998");
        // The bilge pump has no hours entry, so it is judged by the calendar alone in both runs.
        EXPECT_EQ(rowOf(session.query, "        Bilge pump"), "Mo:16/07/1998");
    }
}

TEST_F(QueryScreens, QueryAResultPrintsThroughThePrinterAndAgain)
{
    frmQuery1 screen(session, platform);
    open(screen);
    Control<QCheckBox>(screen, QStringLiteral("Check5"))->click(); // postponed; due maintenance cleared

    searchAndInspect(screen, [&](QWidget &result) {
        // The legend explains the postponed rows.
        EXPECT_EQ(Control<QLabel>(result, QStringLiteral("Label6(0)"))->text(),
                  QStringLiteral("Lm - Last maintenance done"));
        EXPECT_EQ(Control<QLabel>(result, QStringLiteral("Label6(2)"))->text(),
                  QStringLiteral("Pp - Postponed period (months)"));
        auto *list2 = Control<QAbstractItemView>(result, QStringLiteral("List2"));
        // The seal: last maintenance on 1 January 1998 and three months' postponement, taken from
        // the fixture.
        EXPECT_TRUE(Entries(*list2).contains(QStringLiteral("Lm:01/01/1998  Pp:3")));

        auto *print = Control<QPushButton>(result, QStringLiteral("Command2"));
        // Printing twice shows that one print leaves the screen ready for another.
        print->click();
        print->click();
        EXPECT_TRUE(test.messages().empty());
        // One printer is opened per print.
        ASSERT_EQ(test.printersOpened().size(), 2u);
        EXPECT_EQ(test.printedDocuments()[0], QStringLiteral("Query A"));
        for (const auto &printer : test.printersOpened()) {
            // ended() shows each print job was closed.
            EXPECT_TRUE(printer->ended());
            std::vector<std::string> texts;
            for (const auto &t : printer->texts())
                texts.push_back(t.text);
            auto has = [&](const std::string &s) { return std::find(texts.begin(), texts.end(), s) != texts.end(); };
            EXPECT_TRUE(has("Query Results (A)"));
            EXPECT_TRUE(has("MV Test Vessel"));
            // Section headings are indented by five spaces. The survey heading uses the default
            // 3-month period, with Check2 still ticked.
            EXPECT_TRUE(has("     Postponed maintenance"));
            EXPECT_TRUE(has("     Surveys due within 3 months"));
            // The printed status line has one more leading space than the list entry.
            EXPECT_TRUE(has(" Lm:01/01/1998  Pp:3"));
            // The printout ends with this border line.
            EXPECT_EQ(texts.back(), "X----------------------------------------X");
        }
        // The screen is as before.
        auto *bar = Control<QProgressBar>(result, QStringLiteral("ProgressBar1"));
        // The bar was driven one step per list row and hidden again after the print.
        EXPECT_FALSE(bar->isVisible());
        EXPECT_EQ(bar->maximum(), Count(*list2));
        EXPECT_EQ(bar->value(), Count(*list2));
        EXPECT_TRUE(print->isVisible());
        EXPECT_TRUE(Control<QLabel>(result, QStringLiteral("Label4"))->isVisible());
        EXPECT_FALSE(Control<QLabel>(result, QStringLiteral("Label5"))->isVisible());
    });
}

TEST_F(QueryScreens, PrintingWithNoPrinterReportsThePrintErrorAndTheScreenIsUsableAgain)
{
    // Every attempt to open a printer fails with this reason.
    test.setNoPrinter("No printer is installed.");
    frmQuery1 screen(session, platform);
    open(screen);
    searchAndInspect(screen, [&](QWidget &result) {
        Control<QPushButton>(result, QStringLiteral("Command2"))->click();
        ASSERT_EQ(test.messages().size(), 1u);
        EXPECT_EQ(test.messages()[0].title, QStringLiteral("Print error"));
        // The reason follows the fixed text after two carriage returns.
        EXPECT_EQ(test.messages()[0].text,
                  QStringLiteral("An error occurred while printing\r\rNo printer is installed."));
        EXPECT_EQ(test.messages()[0].icon, MsgIcon::Error);
        // After the failure, the buttons, the four legend labels and the total are shown again,
        // the progress bar is hidden and no busy cursor is left.
        for (const char *name : {"Command1", "Command2"})
            EXPECT_TRUE(Control<QPushButton>(result, QLatin1String(name))->isVisible()) << name;
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Control<QLabel>(result, QStringLiteral("Label6(%1)").arg(i))->isVisible()) << i;
        EXPECT_TRUE(Control<QLabel>(result, QStringLiteral("Label4"))->isVisible());
        EXPECT_FALSE(Control<QProgressBar>(result, QStringLiteral("ProgressBar1"))->isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    });
    // OK closed it: the result screen was usable again.
    EXPECT_FALSE(watchdog.fired());
}

// --- query B -----------------------------------------------------------------

TEST_F(QueryScreens, QueryBOpensOnTheMonthUpToTodayAndItsYearBoxesKeepToTheirRange)
{
    frmQuery2 screen(session, platform);
    open(screen);
    EXPECT_EQ(Control<QLabel>(screen, QStringLiteral("heading"))->text(),
              QStringLiteral("KBZ - Survey / Maintenance Queries (B)"));
    EXPECT_EQ(Control<QLabel>(screen, QStringLiteral("Label1"))->text(), QStringLiteral("Total number of items -  4"));
    // One month back from kNow, up to kNow: From is 17 June and To is 17 July 1998.
    const char *shown[2][3] = {{"17", "June", "1998"}, {"17", "July", "1998"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Control<QLineEdit>(screen, QStringLiteral("lblD(%1)").arg(i))->text(), QLatin1String(shown[i][0]));
        EXPECT_EQ(Control<QComboBox>(screen, QStringLiteral("Mnth(%1)").arg(i))->currentText(),
                  QLatin1String(shown[i][1]));
        EXPECT_EQ(Control<QLineEdit>(screen, QStringLiteral("lblY(%1)").arg(i))->text(), QLatin1String(shown[i][2]));
        // Each year spinner holds the same year as its box.
        EXPECT_EQ(screen.spinnerYear(i), 1998);
    }
    EXPECT_EQ(session.query.QueryFrom, DateSerial(1998, 6, 17));
    EXPECT_EQ(session.query.QueryTo, DateSerial(1998, 7, 17));

    // Leaving a year box with a year before 1990 sets it to 1990.
    auto *year = Control<QLineEdit>(screen, QStringLiteral("lblY(0)"));
    year->setFocus();
    year->setText(QStringLiteral("1985"));
    // Moving focus to the day box checks the year on leaving.
    Control<QLineEdit>(screen, QStringLiteral("lblD(0)"))->setFocus();
    EXPECT_EQ(year->text(), QStringLiteral("1990"));
    EXPECT_EQ(screen.spinnerYear(0), 1990);
    // The lower arrow at 1990 keeps 1990; the upper arrow adds a year.
    auto *spinner = Control<QScrollBar>(screen, QStringLiteral("VScroll1(0)"));
    // The arrows run opposite to the scroll bar. The add step moves down and is held at 1990; the
    // sub step adds a year.
    spinner->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(year->text(), QStringLiteral("1990"));
    EXPECT_EQ(screen.spinnerYear(0), 1990);
    spinner->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(year->text(), QStringLiteral("1991"));
}

TEST_F(QueryScreens, QueryBChecksInTheScreensOrder)
{
    struct Case {
        const char *name;
        std::function<void(frmQuery2 &)> set;
        const char *expected; // title | text
    };
    // Sets a box's text directly, with no focus change, so leave-checks such as the 1990 floor
    // don't run.
    auto box = [](frmQuery2 &s, const char *name, const char *text) {
        Control<QLineEdit>(s, QLatin1String(name))->setText(QString::fromLatin1(text));
    };
    auto click = [](frmQuery2 &s, std::initializer_list<int> boxes) {
        for (int n : boxes)
            Control<QCheckBox>(s, QStringLiteral("Check%1").arg(n))->click();
    };
    const Case cases[] = {
        {"no type",
         [&](frmQuery2 &s) {
             click(s, {1, 2, 3, 4});
         },
         "Search error | No Query type selected"},
        {"no department before the years",
         [&](frmQuery2 &s) {
             // The year 1850 would fail too, but the department check runs first.
             click(s, {3, 4});
             box(s, "lblY(0)", "1850");
         },
         "Search error | No Query department selected"},
        {"a year before 1900 typed and Enter pressed",
         [&](frmQuery2 &s) {
             // Focus stays in the box and Return starts the search. The year is then checked by
             // the search's 1900 rule, not by the 1990 floor applied on leaving.
             auto *year = Control<QLineEdit>(s, QStringLiteral("lblY(1)"));
             year->setFocus();
             year->setText(QStringLiteral("1850"));
             QTest::keyClick(year, Qt::Key_Return);
         },
         "Error | Invalid year entered\rYear must be later than 1900"},
        {"a year of 3000", [&](frmQuery2 &s) { box(s, "lblY(0)", "3000"); },
         "Error | Invalid year entered\rYear must be less than 3000"},
        {"31 April in the From row",
         [&](frmQuery2 &s) {
             // Month index 3 is April, with January at index 0 as in the last test. 31 April 1998
             // does not exist.
             box(s, "lblD(0)", "31");
             Control<QComboBox>(s, QStringLiteral("Mnth(0)"))->setCurrentIndex(3);
         },
         "Error | 'From' date is invalid"},
        {"an empty day in the To row", [&](frmQuery2 &s) { box(s, "lblD(1)", ""); }, "Error | 'To' date is invalid"},
        {"To before From", [&](frmQuery2 &s) { box(s, "lblY(0)", "1999"); },
         "Error | 'From' date is later than 'To' date"},
    };
    for (const Case &c : cases) {
        test.clearMessages();
        // Cleared for each case, so the emptiness check below sees only this case's search.
        session.query.Rows.clear();
        frmQuery2 screen(session, platform);
        open(screen);
        c.set(screen);
        if (test.messages().empty()) // Enter has already started the search
            Control<QPushButton>(screen, QStringLiteral("Command1"))->click();
        // Exactly one message: pressing Search after Enter had already reported an error would add
        // a second.
        EXPECT_EQ(messageTexts(), std::vector<std::string>{c.expected}) << c.name;
        EXPECT_TRUE(session.query.Rows.empty()) << c.name;
    }
}

TEST_F(QueryScreens, QueryBSearchListsTheWorkDoneAndPrintsIt)
{
    // From 2 January 1997: the winch's survey (1 September 1997) and every
    // maintenance fall in the period.
    frmQuery2 screen(session, platform);
    open(screen);
    // Day 2, January (index 0), 1997 makes the From date 2 January 1997; To stays at today.
    Control<QLineEdit>(screen, QStringLiteral("lblD(0)"))->setText(QStringLiteral("2"));
    Control<QComboBox>(screen, QStringLiteral("Mnth(0)"))->setCurrentIndex(0);
    Control<QLineEdit>(screen, QStringLiteral("lblY(0)"))->setText(QStringLiteral("1997"));

    searchAndInspect(screen, [&](QWidget &result) {
        EXPECT_EQ(result.objectName(), QStringLiteral("frmResult2"));
        EXPECT_EQ(Control<QLabel>(result, QStringLiteral("Label3"))->text(),
                  QStringLiteral("Surveys / Maintenance done"));
        EXPECT_EQ(Control<QLabel>(result, QStringLiteral("Label6(1)"))->text(),
                  QStringLiteral("Ls - Last survey done"));
        // Query B's legend has no third label.
        EXPECT_EQ(result.findChild<QLabel *>(QStringLiteral("Label6(2)")), nullptr);
        const QStringList statuses = Entries(*Control<QAbstractItemView>(result, QStringLiteral("List2")));
        const QStringList descriptions = Entries(*Control<QAbstractItemView>(result, QStringLiteral("List1")));
        ASSERT_EQ(statuses.size(), descriptions.size());
        // Query B's descriptions are padded to 68 characters, not 60 as in query A's list.
        const int pump = static_cast<int>(descriptions.indexOf(QStringLiteral("        Fuel pump").leftJustified(68)));
        ASSERT_GE(pump, 0);
        // The last maintenance date as stored in the fixture, written in this result with spaces
        // around the colon.
        EXPECT_EQ(statuses[pump], QStringLiteral("Lm : 27/01/1998"));
        const int winch =
            static_cast<int>(descriptions.indexOf(QStringLiteral("        Anchor winch").leftJustified(68)));
        ASSERT_GE(winch, 0);
        EXPECT_EQ(statuses[winch], QStringLiteral("Lm : 01/02/1998  Ls : 01/09/1997"));
        EXPECT_EQ(Control<QLabel>(result, QStringLiteral("Label4"))->text(),
                  QStringLiteral("Total number of items matching query :  %1").arg(session.query.MatchCount));

        Control<QPushButton>(result, QStringLiteral("Command2"))->click();
        ASSERT_EQ(test.printersOpened().size(), 1u);
        EXPECT_EQ(test.printedDocuments()[0], QStringLiteral("Query B"));
        bool period = false;
        // The period line shows both dates as day, short month name and year.
        for (const auto &t : test.printersOpened()[0]->texts())
            period = period || t.text == "     From    02 Jan 1997    to    17 Jul 1998";
        EXPECT_TRUE(period);
    });
    // The search stored the typed From date, and To kept today's default.
    EXPECT_EQ(session.query.QueryFrom, DateSerial(1997, 1, 2));
    EXPECT_EQ(session.query.QueryTo, DateSerial(1998, 7, 17));
}

} // namespace
