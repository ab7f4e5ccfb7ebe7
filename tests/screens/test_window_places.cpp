// The windows that hold lists can grow: the browse screen, the history list
// and the two result screens. Each opens at its usual size, which is also its
// smallest; a larger window gives its list the room; and it opens again where
// and as large as the user left it, kept for each user in the settings (here
// the test double's, never the settings of whoever runs the tests).

#include "ScreenTestSupport.h"
#include "support/Control.h"

#include "browse/frmBrowse.h"
#include "browse/frmHistory.h"
#include "query/frmResult1.h"
#include "query/frmResult2.h"
#include "support/Builders.h"
#include "support/TestPlatform.h"
#include "widgets/WindowPlace.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

using kbz::test::Control;

namespace {

struct Held {
    kbz::Session session;
    kbz::HistoryReader history;
};

struct WindowCase {
    const char *name;
    const char *list; // the list or tree that takes the room
    std::function<std::unique_ptr<QDialog>(Held &, const kbz::platform::Platform &)> make;
};

void PrintTo(const WindowCase &c, std::ostream *os)
{
    *os << c.name;
}

std::unique_ptr<QDialog> MakeHistory(Held &s, const kbz::platform::Platform &p)
{
    s.history.open({}, {}); // no file: the run's entries alone
    return std::make_unique<frmHistory>(s.session, p, s.history, std::vector<std::string>{"E-A01-001"},
                                        "Fuel pump (M-Code E-A01-001)");
}

const WindowCase kWindows[] = {
    {"frmBrowse", "TreeView1",
     [](Held &s, const kbz::platform::Platform &p) { return std::make_unique<frmBrowse>(s.session, p); }},
    {"frmHistory", "grdHistory", &MakeHistory},
    {"frmResult1", "List1",
     [](Held &s, const kbz::platform::Platform &p) { return std::make_unique<frmResult1>(s.session, p); }},
    {"frmResult2", "List2",
     [](Held &s, const kbz::platform::Platform &p) { return std::make_unique<frmResult2>(s.session, p); }},
};

// A ship with items, a query's results and an entry in the run's history,
// for any of the windows to open on.
class ListWindows : public ::testing::Test {
protected:
    ListWindows()
    {
        s.session.db = kbz::test::MakeItemsDb("MV PLACES", 12);
        s.session.SystemUser = "chief";
        for (int n = 0; n < 40; ++n)
            s.session.query.Rows.push_back({"        Item " + std::to_string(n), "Md:01/01/1998"});
        kbz::HistoryEntry e;
        e.code = "E-A01-001";
        e.description = "Fuel pump";
        e.action = kbz::HistoryAction::MaintenanceDone;
        e.dateDone = kbz::DateSerial(1998, 7, 1);
        e.enteredAt = kbz::DateTimeSerial(1998, 7, 1, 10, 0, 0);
        e.doneBy = "J. Smith";
        e.systemUser = "chief";
        s.session.RunHistory.push_back(e);
    }

    std::unique_ptr<QDialog> open(const WindowCase &window)
    {
        auto w = window.make(s, platform);
        w->show();
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QApplication::processEvents();
        return w;
    }

    kbz::platform::TestPlatform test;
    kbz::platform::Platform platform = test.platform();
    Held s;
    kbz::test::Watchdog watchdog;
};

class WindowPlaces : public ListWindows, public ::testing::WithParamInterface<WindowCase> {
protected:
    std::unique_ptr<QDialog> open() { return ListWindows::open(GetParam()); }
    QWidget *list(QDialog &w) const { return Control<QWidget>(w, QLatin1String(GetParam().list)); }
};

TEST_P(WindowPlaces, OpensAtItsUsualSizeWhichIsItsSmallest)
{
    auto w = open();
    const QSize usual = w->size();
    EXPECT_EQ(w->minimumSize(), usual);
    EXPECT_GT(w->maximumSize().width(), usual.width());
    EXPECT_GT(w->maximumSize().height(), usual.height());
    w->resize(usual - QSize(100, 100));
    EXPECT_EQ(w->size(), usual);

    // A place kept smaller than the usual size (by another version, or
    // edited by hand) still opens at the usual size.
    w->reject();
    platform.settings->setValue(kbz::widgets::WindowPlaceKey(w.get(), "chief"),
                                kbz::widgets::WindowPlaceText({QPoint(10, 10), QSize(200, 150)}));
    auto again = open();
    EXPECT_EQ(again->size(), usual);
}

TEST_P(WindowPlaces, ALargerWindowGivesItsListTheRoom)
{
    auto w = open();
    QWidget *view = list(*w);
    const QSize before = view->size();
    w->resize(w->size() + QSize(240, 180));
    QApplication::processEvents();
    EXPECT_GT(view->width(), before.width());
    EXPECT_GT(view->height(), before.height());
}

TEST_P(WindowPlaces, OpensAgainWhereAndAsLargeAsTheUserLeftIt)
{
    QSize left;
    QPoint where;
    {
        auto w = open();
        // Larger, as far as the screen has room: a window is never taken
        // back larger than the screen it opens on (see KeptPlaces).
        const QSize room = (w->screen()->availableGeometry().size() - w->size()).expandedTo(QSize(0, 0));
        w->resize(w->size() + QSize(160, 120).boundedTo(room));
        ASSERT_NE(w->size(), w->minimumSize()) << "the screen has no room to make the window larger";
        w->move(w->pos() + QPoint(-30, 25));
        left = w->size();
        where = w->pos();
        w->reject();
    }
    ASSERT_EQ(test.settings().count(QStringLiteral("windows/chief/") + QLatin1String(GetParam().name)), 1u);
    auto again = open();
    EXPECT_EQ(again->size(), left);
    EXPECT_EQ(again->pos(), where);
    again->reject();

    // Another user signed in to the computer has the window as it was.
    s.session.SystemUser = "second";
    auto theirs = open();
    EXPECT_EQ(theirs->size(), theirs->minimumSize());
    EXPECT_NE(theirs->size(), left);
}

std::string CaseName(const ::testing::TestParamInfo<WindowCase> &c)
{
    return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(, WindowPlaces, ::testing::ValuesIn(kWindows), &CaseName);

// Places kept by hand, by another computer's screens or by a settings file
// gone wrong. Whatever is kept, the window opens with enough of its title bar
// on the screen to take hold of it, no larger than the screen has room for
// unless its usual size is, and never below its usual size.
enum class Opens {
    AsUsual,      // the text is refused: as if nothing were kept
    WhereLeft,    // the place is taken as it was kept
    MovedOnScreen // the size is taken as far as it fits; the place is not
};

struct KeptCase {
    const char *name;
    // The kept text, for the screen's available area and the window's usual
    // size.
    std::function<QByteArray(const QRect &, const QSize &)> text;
    Opens opens;
};

void PrintTo(const KeptCase &c, std::ostream *os)
{
    *os << c.name;
}

QByteArray Place(qint64 x, qint64 y, qint64 width, qint64 height)
{
    return QByteArray::number(x) + ' ' + QByteArray::number(y) + ' ' + QByteArray::number(width) + ' ' +
           QByteArray::number(height);
}

const KeptCase kKept[] = {
    {"FarOffTheScreen", [](const QRect &, const QSize &u) { return Place(-90000, -90000, u.width(), u.height()); },
     Opens::MovedOnScreen},
    {"PastAnyScreen", [](const QRect &, const QSize &u) { return Place(250000, 40, u.width(), u.height()); },
     Opens::AsUsual},
    {"HugeSize", [](const QRect &, const QSize &) { return Place(0, 0, 2000000000, 2000000000); }, Opens::AsUsual},
    {"OverflowingNumbers", [](const QRect &, const QSize &) { return Place(2147483000, 0, 800, 600); }, Opens::AsUsual},
    {"PastAnyInt", [](const QRect &, const QSize &) { return Place(99999999999LL, -99999999999LL, 800, 600); },
     Opens::AsUsual},
    {"GarbageText", [](const QRect &, const QSize &) { return QByteArray("left top wide \xff\xfe"); }, Opens::AsUsual},
    {"UnitsAfterNumbers", [](const QRect &, const QSize &) { return QByteArray("10 20 900px 700px"); }, Opens::AsUsual},
    {"PartlyOffTheRightEdge",
     [](const QRect &a, const QSize &u) {
         return Place(qint64(a.left()) + a.width() - 50, a.top() + 20, u.width(), u.height());
     },
     Opens::MovedOnScreen},
    {"ItsGripOnAtTheRightEdge",
     [](const QRect &a, const QSize &u) {
         return Place(qint64(a.left()) + a.width() - 150, a.top() + 20, u.width(), u.height());
     },
     Opens::WhereLeft},
    {"TitleBarAboveTheScreen",
     [](const QRect &a, const QSize &u) { return Place(a.left() + 10, a.top() - 10, u.width(), u.height()); },
     Opens::MovedOnScreen},
    {"TitleBarBelowTheScreen",
     [](const QRect &a, const QSize &u) {
         return Place(a.left() + 10, qint64(a.top()) + a.height() - 10, u.width(), u.height());
     },
     Opens::MovedOnScreen},
    {"LargerThanTheScreen",
     [](const QRect &a, const QSize &) { return Place(a.left(), a.top(), a.width() + 1134, a.height() + 800); },
     Opens::WhereLeft},
    // Enlarged on a large monitor, then opened on a laptop's.
    {"LargerThanTheScreenAndAboveIt",
     [](const QRect &a, const QSize &) { return Place(a.left() - 300, a.top() - 200, 2500, 1400); },
     Opens::MovedOnScreen},
};

class KeptPlaces : public ListWindows, public ::testing::WithParamInterface<std::tuple<WindowCase, KeptCase>> {};

TEST_P(KeptPlaces, OpenWithTheTitleBarOnTheScreenAndTheSizeWithinIt)
{
    const auto &[window, kept] = GetParam();
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect area = screen->availableGeometry();

    QSize usual;
    QPoint usualPlace;
    QString key;
    {
        auto w = open(window);
        usual = w->size();
        usualPlace = w->pos();
        key = kbz::widgets::WindowPlaceKey(w.get(), "chief");
        w->reject();
    }
    const QByteArray text = kept.text(area, usual);
    platform.settings->setValue(key, text);
    auto w = open(window);
    SCOPED_TRACE("kept \"" + text.toStdString() + "\" on a screen of " + std::to_string(area.width()) + "x" +
                 std::to_string(area.height()));

    const QRect frame = w->frameGeometry();
    const QRect grip(frame.topLeft(), QSize(std::min(100, frame.width()), 24));
    EXPECT_TRUE(area.contains(grip)) << "title bar at " << frame.x() << "," << frame.y();
    EXPECT_GE(w->width(), usual.width());
    EXPECT_GE(w->height(), usual.height());
    EXPECT_LE(w->width(), std::max(area.width(), usual.width()));
    EXPECT_LE(w->height(), std::max(area.height(), usual.height()));

    const auto place = kbz::widgets::ReadWindowPlace(text);
    switch (kept.opens) {
    case Opens::AsUsual:
        EXPECT_FALSE(place);
        EXPECT_EQ(w->size(), usual);
        EXPECT_EQ(w->pos(), usualPlace);
        break;
    case Opens::WhereLeft:
        ASSERT_TRUE(place);
        EXPECT_EQ(w->pos(), place->position);
        break;
    case Opens::MovedOnScreen:
        ASSERT_TRUE(place);
        EXPECT_NE(w->pos(), place->position);
        break;
    }
    // A kept size larger than the screen opens as large as the screen has
    // room for.
    if (place && place->size.width() > area.width() && place->size.height() > area.height()) {
        EXPECT_EQ(w->size(), area.size().expandedTo(usual));
    }
}

std::string KeptCaseName(const ::testing::TestParamInfo<std::tuple<WindowCase, KeptCase>> &c)
{
    return std::string(std::get<0>(c.param).name) + "_" + std::get<1>(c.param).name;
}

INSTANTIATE_TEST_SUITE_P(, KeptPlaces, ::testing::Combine(::testing::ValuesIn(kWindows), ::testing::ValuesIn(kKept)),
                         &KeptCaseName);

TEST(WindowPlace, PlacesNoScreenCouldHaveAreRefused)
{
    using kbz::widgets::ReadWindowPlace;
    for (const char *far :
         {"100001 0 800 600", "0 -100001 800 600", "0 0 100001 600", "0 0 800 100001", "2147483000 0 800 600",
          "0 0 2000000000 2000000000", "-9223372036854775808 0 1 1", "99999999999999999999 0 1 1"})
        EXPECT_FALSE(ReadWindowPlace(QByteArray(far))) << far;
    const auto edge = ReadWindowPlace(QByteArray("-100000 100000 100000 100000"));
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->position, QPoint(-100000, 100000));
    EXPECT_EQ(edge->size, QSize(100000, 100000));
}

TEST(WindowPlace, TextReadsBackAndNonsenseIsRefused)
{
    using kbz::widgets::ReadWindowPlace;
    const auto place = ReadWindowPlace(kbz::widgets::WindowPlaceText({QPoint(-12, 40), QSize(900, 640)}));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->position, QPoint(-12, 40));
    EXPECT_EQ(place->size, QSize(900, 640));
    for (const char *bad : {"", "1 2 3", "1 2 3 4 5", "a 2 3 4", "1 2 0 4", "1 2 3 -4"})
        EXPECT_FALSE(ReadWindowPlace(QByteArray(bad))) << bad;
}

// The history list: its columns as wide as their texts, where the window
// has room for them.
TEST(HistoryColumns, FitTheirTexts)
{
    kbz::platform::TestPlatform test;
    const kbz::platform::Platform platform = test.platform();
    Held s;
    kbz::HistoryEntry e;
    e.code = "E-A01-001";
    e.description = "Fuel pump with a description long enough to need the room it takes";
    e.remark = "A remark that runs on well past the share of the list it had before";
    e.action = kbz::HistoryAction::MaintenanceDone;
    e.dateDone = kbz::DateSerial(1998, 7, 1);
    e.enteredAt = kbz::DateTimeSerial(1998, 7, 1, 10, 0, 0);
    e.doneBy = "Jonathan Smith-Worthington";
    e.systemUser = "chief.engineer";
    s.session.RunHistory.push_back(e);
    auto w = MakeHistory(s, platform);
    w->show();
    auto *grid = Control<QTableView>(*w, QStringLiteral("grdHistory"));
    const QFontMetrics metrics = grid->fontMetrics();
    for (int c = 0; c < grid->model()->columnCount() - 1; ++c) {
        const QString text = grid->model()->index(0, c).data().toString();
        EXPECT_GE(grid->columnWidth(c), metrics.horizontalAdvance(text)) << c << " " << text.toStdString();
    }
}

} // namespace
