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
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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

class WindowPlaces : public ::testing::TestWithParam<WindowCase> {
protected:
    WindowPlaces()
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

    std::unique_ptr<QDialog> open()
    {
        auto w = GetParam().make(s, platform);
        w->show();
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QApplication::processEvents();
        return w;
    }

    QWidget *list(QDialog &w) const { return Control<QWidget>(w, QLatin1String(GetParam().list)); }

    kbz::platform::TestPlatform test;
    kbz::platform::Platform platform = test.platform();
    Held s;
    kbz::test::Watchdog watchdog;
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
        w->resize(w->size() + QSize(160, 120));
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
