// Every screen as a screen reader and a keyboard user meet it: each screen
// opened on a loaded database and its accessibility tree walked. A window
// has a name; every control that takes the focus has a name that tells it
// apart from the others of its window, and Tab reaches it; every label reads
// what it shows, so a value label says its value and an empty one says
// nothing; no two controls share a mnemonic, and no name reads the mnemonic
// marker; lists and drop-down lists are named after their captions; and Tab
// walks the controls from top left to bottom right. Failures name the screen
// and the control.

#include "ScreenTestSupport.h"
#include "StartUpSupport.h"

#include "app/frmAbout.h"
#include "app/frmLogin.h"
#include "app/frmMain.h"
#include "app/frmPass.h"
#include "app/frmSave.h"
#include "app/frmSplash.h"
#include "app/frmStatus.h"
#include "app/frmVss.h"
#include "backup/frmFloppy.h"
#include "browse/frmBrowse.h"
#include "browse/frmCorrect.h"
#include "browse/frmFind.h"
#include "browse/frmHistory.h"
#include "browse/frmLegend.h"
#include "browse/frmUpdate.h"
#include "edit/frmAdd.h"
#include "edit/frmEdit.h"
#include "edit/frmGroup.h"
#include "edit/frmVName.h"
#include "hours/frmCounter.h"
#include "hours/frmHours.h"
#include "hours/frmMeter.h"
#include "print/frmPrint.h"
#include "print/frmPrn.h"
#include "query/frmQType.h"
#include "query/frmQuery1.h"
#include "query/frmQuery2.h"
#include "support/TestPlatform.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMetaEnum>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

using kbz::DateSerial;
using kbz::DateTimeSerial;

namespace {

// 17 July 1998, 14:32.
const kbz::Date kNow = DateTimeSerial(1998, 7, 17, 14, 32, 0);

// A surveyable item with a survey code and a remark, overdue, so that every
// value of the details panel is filled; an item maintained this month and
// due again within the next, so that both queries find something; an item of
// the other department; an empty sub-group.
kbz::VesselDatabase Fixture()
{
    using namespace kbz::test;
    auto boiler = MakeItem("Boiler & burner", false, 1, DateSerial(1998, 3, 5));
    boiler.Surveyable = kbz::kTrue;
    boiler.SurveyCode = "BX12";
    boiler.SurveyInterval = 12;
    boiler.LastSurvey = DateSerial(1997, 1, 31);
    boiler.Remarks = "Nozzle & filter";
    auto pump = MakeItem("Feed pump", false, 1, DateSerial(1998, 7, 1));
    auto winch = MakeItem("Anchor winch", true, 12, DateSerial(1998, 2, 1));
    return MakeDb("MV Test Vessel",
                  {MakeMain("Engine room", {MakeSub("Boilers", {boiler, pump}), MakeSub("Spare parts")}),
                   MakeMain("Deck", {MakeSub("Mooring", {winch})})});
}

std::string Str(const QString &s)
{
    return s.toStdString();
}

std::string RoleName(QAccessible::Role role)
{
    const char *key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
    return key ? key : std::to_string(static_cast<int>(role));
}

// What a screen reader calls a control. A drop-down list publishes its
// selection as its name on Linux; what it is for, it says through the
// labels related to it: its caption, and the title of its frame.
QString SpokenName(QAccessibleInterface *iface)
{
    if (iface->role() != QAccessible::ComboBox)
        return iface->text(QAccessible::Name).trimmed();
    QStringList labels;
    for (const auto &[label, relation] : iface->relations(QAccessible::Label))
        labels.append(label->text(QAccessible::Name).trimmed());
    return labels.join(QLatin1Char(' '));
}

// How a failure names a control: its object name, its role and what a
// screen reader calls it.
std::string Describe(QAccessibleInterface *iface)
{
    QObject *object = iface->object();
    const QString objectName = object ? object->objectName() : QString();
    return (objectName.isEmpty() ? std::string("(unnamed object)") : Str(objectName)) + " [" + RoleName(iface->role()) +
           " \"" + Str(SpokenName(iface)) + "\"]";
}

// The controls of a window, depth first, as the accessibility tree gives
// them. An item view or a drop-down list counts as one control: its rows
// are its contents, not controls of the window.
void Collect(QAccessibleInterface *iface, std::vector<QAccessibleInterface *> &out)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child || !child->isValid())
            continue;
        out.push_back(child);
        QObject *object = child->object();
        if (qobject_cast<QAbstractItemView *>(object) || qobject_cast<QComboBox *>(object))
            continue;
        Collect(child, out);
    }
}

// The text a label shows, as a screen reader should read it: the mnemonic
// marker of a caption is not read.
QString Shown(const QLabel *label)
{
    QString text = label->text();
    if (label->buddy()) {
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        text.remove(QLatin1Char('&'));
        text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    }
    return text;
}

// The rectangle of a control in its window's coordinates.
QRect InWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// True when `later` stands before `earlier` on the screen: on the same row
// and wholly to its left, or in the same column and wholly above it.
bool StandsBefore(const QRect &later, const QRect &earlier)
{
    const bool sameRow = later.top() <= earlier.bottom() && earlier.top() <= later.bottom();
    const bool sameColumn = later.left() <= earlier.right() && earlier.left() <= later.right();
    return (sameRow && later.right() < earlier.left()) || (sameColumn && later.bottom() < earlier.top());
}

// The controls that Tab reaches, in the order it reaches them.
std::vector<QWidget *> TabChain(QWidget *window)
{
    std::vector<QWidget *> chain;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w->window() != window || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(window))
            continue;
        chain.push_back(w);
    }
    return chain;
}

// Tab goes round in a circle, so the walk may start anywhere in it; some
// starting point must give an order in which no control stands before one
// that Tab reaches earlier.
std::string TabOrderProblem(QWidget *window)
{
    const std::vector<QWidget *> chain = TabChain(window);
    const std::size_t n = chain.size();
    std::string firstProblem;
    for (std::size_t start = 0; start < n; ++start) {
        std::string problem;
        for (std::size_t i = 0; i < n && problem.empty(); ++i) {
            for (std::size_t j = i + 1; j < n && problem.empty(); ++j) {
                QWidget *earlier = chain[(start + i) % n];
                QWidget *later = chain[(start + j) % n];
                if (StandsBefore(InWindow(later), InWindow(earlier)))
                    problem = "Tab reaches " + Str(later->objectName()) + " after " + Str(earlier->objectName()) +
                              ", which stands after it on the screen";
            }
        }
        if (problem.empty())
            return {};
        if (firstProblem.empty())
            firstProblem = problem;
    }
    return firstProblem;
}

struct WindowCheck {
    bool tabOrderByDesign = false; // the screen's tab order is its own design
};

// Everything the walk finds wrong with one window, one line each.
std::vector<std::string> Problems(QWidget *window, const WindowCheck &check)
{
    std::vector<std::string> problems;
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);
    if (!root)
        return {"the window has no accessibility interface"};
    if (root->text(QAccessible::Name).trimmed().isEmpty())
        problems.push_back("the window has no name");

    std::vector<QAccessibleInterface *> controls;
    Collect(root, controls);
    std::map<std::pair<QAccessible::Role, QString>, QAccessibleInterface *> byNameAndRole;
    for (QAccessibleInterface *iface : controls) {
        if (auto *label = qobject_cast<QLabel *>(iface->object())) {
            if (label->pixmap().isNull() && iface->text(QAccessible::Name) != Shown(label))
                problems.push_back("the label " + Describe(iface) + " shows \"" + Str(label->text()) + "\"");
        }
        if (!iface->state().focusable)
            continue;
        const QString name = SpokenName(iface);
        if (name.isEmpty()) {
            problems.push_back("the control " + Describe(iface) + " has no name");
            continue;
        }
        if (name.contains(QRegularExpression(QStringLiteral("&\\w"))))
            problems.push_back("the name of " + Describe(iface) + " reads the mnemonic marker");
        // Tab enters a set of option buttons at the chosen one; the arrow keys
        // move among them, so Qt takes the others out of the tab chain.
        auto *widget = qobject_cast<QWidget *>(iface->object());
        auto *option = qobject_cast<QAbstractButton *>(widget);
        const bool arrowed = option && (option->autoExclusive() || option->group());
        if (widget && !arrowed && !(widget->focusPolicy() & Qt::TabFocus))
            problems.push_back("Tab never reaches " + Describe(iface));
        auto [same, fresh] = byNameAndRole.emplace(std::make_pair(iface->role(), name), iface);
        if (!fresh)
            problems.push_back("the controls " + Describe(same->second) + " and " + Describe(iface) +
                               " have the same name and role");
    }

    // Mnemonics: of buttons, check boxes and option buttons, of captions
    // (which hand the focus to their control) and of frames.
    std::map<QString, QWidget *> byMnemonic;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        QString text;
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            text = button->text();
        else if (auto *caption = qobject_cast<QLabel *>(w); caption && caption->buddy())
            text = caption->text();
        else if (auto *frame = qobject_cast<QGroupBox *>(w))
            text = frame->title();
        const QString key = QKeySequence::mnemonic(text).toString();
        if (key.isEmpty())
            continue;
        auto [other, added] = byMnemonic.emplace(key, w);
        if (!added)
            problems.push_back(Str(other->second->objectName()) + " and " + Str(w->objectName()) + " share the key " +
                               Str(key));
    }

    // Lists, drop-down lists and spin boxes are named after their captions.
    for (QLabel *caption : window->findChildren<QLabel *>()) {
        QWidget *buddy = caption->buddy();
        if (!qobject_cast<QAbstractItemView *>(buddy) && !qobject_cast<QComboBox *>(buddy) &&
            !qobject_cast<QAbstractSpinBox *>(buddy))
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(buddy);
        if (!SpokenName(iface).startsWith(Shown(caption)))
            problems.push_back(Describe(iface) + " is not named after its caption \"" + Str(Shown(caption)) + "\"");
    }

    if (!check.tabOrderByDesign) {
        if (std::string problem = TabOrderProblem(window); !problem.empty())
            problems.push_back(problem);
    }
    return problems;
}

// What the screens open on: the database loaded and its file in the program's
// directory, a fixed clock, full access, the first item chosen.
class A11y : public ::testing::Test {
protected:
    A11y()
    {
        tp.setNow(kNow);
        session.db = Fixture();
        session.FullAccess = true;
        session.DatabaseFileName = "ship.kbz";
        kbz::test::WriteKbz(tp.dirPath(), QStringLiteral("ship.kbz"), session.db);
        session.CurMainGroup = 1;
        session.CurSubGroup = 1;
        session.CurItem = 1;
    }

    // Shows the window, so its layout places the controls, and walks it.
    void walk(QWidget &window, const std::string &screen, WindowCheck check = {})
    {
        window.show();
        const std::vector<std::string> problems = Problems(&window, check);
        std::string all;
        for (const std::string &problem : problems)
            all += "\n  " + screen + ": " + problem;
        EXPECT_TRUE(problems.empty()) << all;
    }

    // The labels that must hold a value at this point, so that the walk's
    // check that a label reads what it shows is not met by empty labels.
    void expectValues(const QWidget &window, const std::vector<QString> &names)
    {
        for (const QString &name : names) {
            auto *label = window.findChild<QLabel *>(name);
            ASSERT_NE(label, nullptr) << Str(name);
            EXPECT_FALSE(label->text().isEmpty()) << Str(name) << " holds no value";
        }
    }

    // Value labels that stand beside a caption say which value they are: the
    // caption is tied to them as their label, or, where the screen shows no
    // caption, a description says it.
    void expectCaptioned(const QWidget &window, const std::vector<QString> &names)
    {
        for (const QString &name : names) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window.findChild<QLabel *>(name));
            ASSERT_NE(iface, nullptr) << Str(name);
            QStringList captions;
            for (const auto &[label, relation] : iface->relations(QAccessible::Label))
                if (auto *caption = qobject_cast<QLabel *>(label->object()))
                    captions.append(caption->text());
            EXPECT_TRUE(!captions.join(QString()).isEmpty() || !iface->text(QAccessible::Description).isEmpty())
                << Str(name) << " does not say which value it is";
        }
    }

    // Moving through either list of a result, a screen reader hears the
    // whole row: the row of one list, and the other list's row with it.
    void expectRowsReadWhole(const QWidget &result)
    {
        QAccessibleTableInterface *lists[2];
        int i = 0;
        for (const char *name : {"List1", "List2"}) {
            QAccessibleInterface *list =
                QAccessible::queryAccessibleInterface(result.findChild<QWidget *>(QLatin1String(name)));
            ASSERT_NE(list, nullptr) << name;
            lists[i] = list->tableInterface();
            ASSERT_NE(lists[i++], nullptr) << name;
        }
        ASSERT_GT(lists[0]->rowCount(), 1);
        ASSERT_EQ(lists[0]->rowCount(), lists[1]->rowCount());
        for (int row = 0; row < lists[0]->rowCount(); ++row) {
            QAccessibleInterface *description = lists[0]->cellAt(row, 0);
            QAccessibleInterface *status = lists[1]->cellAt(row, 0);
            EXPECT_EQ(description->text(QAccessible::Description), status->text(QAccessible::Name)) << row;
            EXPECT_EQ(status->text(QAccessible::Description), description->text(QAccessible::Name)) << row;
        }
    }

    // Shows the result screen that a search of the query screen opens, walks
    // it and closes it.
    void walkResult(QDialog &queryScreen, const std::string &screen, const std::vector<QString> &values)
    {
        queryScreen.show();
        bool walked = false;
        kbz::test::whenModal([&](QWidget *result) {
            expectValues(*result, values);
            expectRowsReadWhole(*result);
            walk(*result, screen);
            walked = true;
            static_cast<QDialog *>(result)->accept();
        });
        queryScreen.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        EXPECT_TRUE(walked);
    }

    kbz::platform::TestPlatform tp;
    kbz::platform::Platform p = tp.platform();
    kbz::Session session;
    kbz::test::Watchdog watchdog;
};

QTreeWidgetItem *Node(frmBrowse &screen, const QString &key)
{
    auto *tree = screen.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, frmBrowse::kKeyRole).toString() == key)
            return *it;
    return nullptr;
}

const std::vector<QString> kDetailValues = {
    QStringLiteral("Dtls(0)"),         QStringLiteral("Dtls(2)"),  QStringLiteral("Dtls(4)"),
    QStringLiteral("Dtls(6)"),         QStringLiteral("Dtls(12)"), QStringLiteral("Dtls(13)"),
    QStringLiteral("Dtls(14)"),        QStringLiteral("Dtls(15)"), QStringLiteral("Dtls(16)"),
    QStringLiteral("Dtls(17)"),        QStringLiteral("Dtls(18)"), QStringLiteral("Dtls(19)"),
    QStringLiteral("lblHistoryCount"),
};

TEST_F(A11y, StartUpScreens)
{
    {
        frmVss screen(session, p);
        walk(screen, "frmVss");
    }
    frmLogin login(session, p);
    walk(login, "frmLogin");
    ASSERT_TRUE(login.loaded());
    frmSplash splash(session, p);
    ASSERT_TRUE(splash.LoadData());
    walk(splash, "frmSplash");
    frmMain menu(session, p);
    expectValues(menu, {QStringLiteral("Label2"), QStringLiteral("Label3")});
    walk(menu, "frmMain");
    frmSave save(session, p);
    walk(save, "frmSave");
}

TEST_F(A11y, AdministrationScreens)
{
    frmStatus status(session, p);
    std::vector<QString> values = {QStringLiteral("Label3"), QStringLiteral("Label5")};
    for (int i = 0; i < 10; ++i)
        values.push_back(QStringLiteral("Label7(%1)").arg(i));
    expectValues(status, values);
    expectCaptioned(status, values);
    walk(status, "frmStatus");
    frmPass pass(session, p);
    walk(pass, "frmPass");
    frmAbout about(session, p);
    walk(about, "frmAbout");
    frmVName name(session, p);
    name.setCurrentName(QStringLiteral("MV Test Vessel"));
    name.setProposedName(QStringLiteral("MV Test Vessel"));
    expectValues(name, {QStringLiteral("Label1(1)")});
    walk(name, "frmVName");
}

// The details panel read with an item selected, then with a group selected,
// when every value is empty.
TEST_F(A11y, BrowseScreenWithItemAndGroup)
{
    frmBrowse screen(session, p);
    screen.FillTree();
    auto *tree = screen.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    tree->setCurrentItem(Node(screen, QStringLiteral("A01001")));
    expectValues(screen, kDetailValues);
    expectCaptioned(screen, kDetailValues);
    expectCaptioned(screen, {QStringLiteral("lblHistoryLast")});
    walk(screen, "frmBrowse with an item");

    tree->setCurrentItem(Node(screen, QStringLiteral("A01")));
    for (const QString &name : kDetailValues)
        ASSERT_TRUE(screen.findChild<QLabel *>(name)->text().isEmpty()) << Str(name);
    walk(screen, "frmBrowse with a group");
}

// The tree shows an item's status only as its picture; every node says what
// its picture shows, in the words of the legend.
TEST_F(A11y, TreeNodesSayWhatTheirPictureShows)
{
    frmBrowse screen(session, p);
    screen.FillTree();
    frmLegend legend(session, p);
    auto *tree = screen.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    tree->expandAll();
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(tree);
    std::set<int> images;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        tree->setCurrentItem(*it);
        QAccessibleInterface *node = view->focusChild();
        ASSERT_NE(node, nullptr) << Str((*it)->text(0));
        const int image = (*it)->data(0, frmBrowse::kImageRole).toInt();
        images.insert(image);
        auto *caption = legend.findChild<QLabel *>(QStringLiteral("Caption%1").arg(image));
        ASSERT_NE(caption, nullptr) << image;
        EXPECT_EQ(node->text(QAccessible::Name), (*it)->text(0));
        EXPECT_EQ(node->text(QAccessible::Description), caption->text()) << Str((*it)->text(0));
    }
    EXPECT_GE(images.size(), 5u); // the fixture shows statuses as well as groups
}

TEST_F(A11y, BrowseDialogs)
{
    frmLegend legend(session, p);
    walk(legend, "frmLegend");
    frmFind find(session, p);
    walk(find, "frmFind");
    frmUpdate update(session, p);
    expectValues(update, {QStringLiteral("Label1")});
    walk(update, "frmUpdate");
}

// The history list with an entry of the run in it.
TEST_F(A11y, HistoryScreen)
{
    const kbz::MaintenanceItem &item = session.db.mainGroup(1).subGroup(1).item(1);
    session.RunHistory = {kbz::HistoryEntryFor(item, kbz::HistoryAction::MaintenanceDone, kNow)};
    kbz::HistoryReader history;
    frmHistory screen(session, p, history, {session.RunHistory[0].code}, "Fuel Pump", nullptr);
    expectValues(screen, {QStringLiteral("lblSubject"), QStringLiteral("lblCount"), QStringLiteral("lblNote")});
    walk(screen, "frmHistory");
}

// Asked for the reason of a correction from the history list.
TEST_F(A11y, CorrectionReason)
{
    frmCorrect screen(p, "Maintenance done of 10 Mar 2024, item E-A01-001 Fuel Pump");
    walk(screen, "frmCorrect");
}

TEST_F(A11y, EditScreens)
{
    // The edit screen and the add dialog keep the tab order of their design,
    // which takes the item fields before the group buttons.
    frmEdit edit(session, p);
    walk(edit, "frmEdit", {.tabOrderByDesign = true});
    frmAdd add(session, p);
    walk(add, "frmAdd", {.tabOrderByDesign = true});
    frmGroup group(session, p);
    walk(group, "frmGroup");
}

// With running hours the item panel and the add dialog have the hour
// interval and "Hours only": named, captioned, and reached by their keys.
TEST_F(A11y, EditScreensWithRunningHours)
{
    session.Hours.counters.push_back({1, {}, {1, 0, 0}});
    session.Hours.counters.back().meter.name = "MAIN ENGINE";
    session.Hours.nextCounter = 2;
    session.Hours.items[{1, 1, 1}] = kbz::ItemHours{4000, std::nullopt, 0.0};
    frmEdit edit(session, p);
    walk(edit, "frmEdit with hours", {.tabOrderByDesign = true});

    QApplication::setActiveWindow(&edit);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    // Tab from the months box to the hours, then to "Hours only".
    edit.findChild<QWidget *>(QStringLiteral("Text5"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edit.findChild<QWidget *>(QStringLiteral("txtHours")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edit.findChild<QWidget *>(QStringLiteral("chkHoursOnly")));
    edit.findChild<QWidget *>(QStringLiteral("Command1"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), edit.findChild<QWidget *>(QStringLiteral("txtHours")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), edit.findChild<QWidget *>(QStringLiteral("chkHoursOnly")));
    edit.hide();
    frmAdd add(session, p);
    walk(add, "frmAdd with hours", {.tabOrderByDesign = true});
}

// The edit screen sees every key before its controls do; the mnemonics of
// its captions still move the focus to the box or list they name.
TEST_F(A11y, EditScreenCaptionsTakeTheFocusToTheirControls)
{
    frmEdit edit(session, p);
    edit.show();
    QApplication::setActiveWindow(&edit);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    int captions = 0;
    for (QLabel *caption : edit.findChildren<QLabel *>()) {
        const QKeySequence key = QKeySequence::mnemonic(caption->text());
        if (!caption->buddy() || key.isEmpty())
            continue;
        ++captions;
        edit.findChild<QWidget *>(QStringLiteral("Command1"))->setFocus();
        const QKeyCombination combination = key[0];
        QTest::keyClick(QApplication::focusWidget(), combination.key(), combination.keyboardModifiers());
        EXPECT_EQ(QApplication::focusWidget(), caption->buddy()) << Str(caption->objectName());
    }
    EXPECT_GE(captions, 9);
}

TEST_F(A11y, QueryScreensAndResults)
{
    {
        frmQType type(session, p);
        walk(type, "frmQType");
    }
    {
        frmQuery1 query(session, p);
        walk(query, "frmQuery1");
        walkResult(query, "frmResult1", {QStringLiteral("Label4")});
    }
    frmQuery2 query(session, p);
    walk(query, "frmQuery2");
    walkResult(query, "frmResult2", {QStringLiteral("Label4")});
}

TEST_F(A11y, PrintAndBackupScreens)
{
    frmPrint print(session, p);
    expectValues(print, {QStringLiteral("Label3"), QStringLiteral("Label6")});
    walk(print, "frmPrint");
    frmPrn progress(session, p);
    walk(progress, "frmPrn");
    frmFloppy floppy(session, p);
    walk(floppy, "frmFloppy");
}

TEST_F(A11y, RunningHoursScreens)
{
    // A counter with readings, a stale one, one by its start alone.
    kbz::VesselHours &hours = session.Hours;
    ASSERT_TRUE(std::holds_alternative<kbz::HistoryEntry>(
        kbz::AddCounter(hours, session.db, "MAIN ENGINE", kNow - 40, 1000, {1, 1, 0}, kNow)));
    ASSERT_TRUE(std::holds_alternative<kbz::HistoryEntry>(kbz::AddReading(hours, 1, kNow - 2, 1700, kNow, kNow)));
    ASSERT_TRUE(
        std::holds_alternative<kbz::HistoryEntry>(kbz::AddCounter(hours, session.db, "D/G", kNow - 30, 0, {}, kNow)));
    frmHours screen(session, p);
    walk(screen, "frmHours");
    const auto attempt = [](const auto &) { return std::optional<QString>(); };
    frmCounter add(frmCounter::Mode::Add, session.db, nullptr, kNow, p, attempt);
    walk(add, "frmCounter");
    frmCounter attach(frmCounter::Mode::Attach, session.db, &hours.counters[0], kNow, p, attempt);
    walk(attach, "frmCounter (attach)");
    frmMeter meter("MAIN ENGINE", kNow, p, attempt);
    walk(meter, "frmMeter");
}

} // namespace
