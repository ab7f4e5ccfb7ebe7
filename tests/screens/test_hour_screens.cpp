// Items maintained by running hours on the browse screen, the update screen
// and the history screen, driven through their controls: the details
// panel's hour rows (hidden for an item by the calendar alone), the tree's
// pictures by the whichever-first rule, the hours at completion offered,
// followed to another date, edited and refused, a postponement in hours,
// and a withdrawal that gives the item its hours back. The rule tables live
// in the core tests (test_hour_items.cpp).

#include "ScreenTestSupport.h"
#include "support/Control.h"

#include "browse/frmBrowse.h"
#include "browse/frmUpdate.h"
#include "model/HoursChanges.h"
#include "model/ItemDetails.h"
#include "model/StatusRules.h"
#include "model/VesselHours.h"
#include "support/Builders.h"
#include "support/TestPlatform.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

using kbz::DateSerial;
using kbz::DateTimeSerial;
using kbz::HistoryAction;
using kbz::platform::MsgAnswer;
using kbz::platform::MsgIcon;
using kbz::test::Control;

namespace {

const kbz::Date kNow = DateTimeSerial(2026, 12, 14, 9, 30, 0);

// A pump by the calendar alone, an engine unit by hours only (1000 h,
// next due at 11000 h), a turbocharger by both whose hours are reached.
kbz::VesselDatabase Fixture()
{
    using namespace kbz::test;
    return MakeDb(
        "MV HOURS",
        {MakeMain("ENGINE ROOM", {MakeSub("MACHINERY", {
                                                           MakeItem("FUEL PUMP", false, 6, DateSerial(2026, 9, 1)),
                                                           MakeItem("MAIN ENGINE UNIT", false, kbz::kHoursOnlyMonths,
                                                                    DateSerial(2026, 11, 1)),
                                                           MakeItem("TURBOCHARGER", false, 12, DateSerial(2026, 6, 1)),
                                                       })})});
}

// MAIN ENGINE, on the engine room: 20 h a day, read every ten days up to
// 10800 h on 11 Dec 2026.
kbz::VesselHours Hours(const kbz::VesselDatabase &db)
{
    kbz::VesselHours hours;
    const auto added = kbz::AddCounter(hours, db, "MAIN ENGINE", DateSerial(2026, 11, 1), 10000, {1, 0, 0}, kNow);
    EXPECT_TRUE(std::holds_alternative<kbz::HistoryEntry>(added));
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(std::holds_alternative<kbz::HistoryEntry>(
            kbz::AddReading(hours, 1, DateSerial(2026, 11, 1) + 10 * n, 10000 + 200 * n, kNow, kNow)));
    hours.items[{1, 1, 2}] = {1000, 10000.0, 0.0};
    hours.items[{1, 1, 3}] = {500, 10300.0, 0.0};
    return hours;
}

const char *const kHourLabels[kbz::kHourDetailCount] = {
    "lblHoursCounter",   "lblHoursInterval", "lblHoursAtJob",  "lblHoursDue",
    "lblHoursRemaining", "lblHoursDueDate",  "lblHoursGovern",
};

class HourScreens : public ::testing::Test {
protected:
    HourScreens()
    {
        test.setNow(kNow);
        session.db = Fixture();
        session.Hours = Hours(session.db);
        session.FullAccess = true;
    }

    void open(frmBrowse &screen)
    {
        screen.show();
        QApplication::setActiveWindow(&screen);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.TreeReady(); }, 5000));
        tree = screen.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
        ASSERT_NE(tree, nullptr);
    }
    QTreeWidgetItem *node(const QString &key) const
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, frmBrowse::kKeyRole).toString() == key)
                return *it;
        return nullptr;
    }
    void select(const QString &key)
    {
        QTreeWidgetItem *n = node(key);
        ASSERT_NE(n, nullptr) << key.toStdString();
        tree->setCurrentItem(n);
    }
    int image(const QString &key) const { return node(key)->data(0, frmBrowse::kImageRole).toInt(); }
    static QString Text(const QWidget &w, const QString &name) { return Control<QLabel>(w, name)->text(); }

    void forItem(int k)
    {
        session.CurMainGroup = 1;
        session.CurSubGroup = 1;
        session.CurItem = static_cast<std::uint8_t>(k);
    }
    kbz::MaintenanceItem &item(int k) { return session.db.mainGroup(1).subGroup(1).item(k); }

    kbz::platform::TestPlatform test;
    kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    kbz::test::Watchdog watchdog;
    QTreeWidget *tree = nullptr;
};

} // namespace

TEST_F(HourScreens, DetailsPanelShowsTheHourSideOfAnItemByHoursOnly)
{
    frmBrowse screen(session, platform);
    open(screen);
    // The turbocharger's hours are reached: overdue, though its calendar
    // runs to May 2027.
    EXPECT_EQ(image(QStringLiteral("A01003")), kbz::ImageMaintOverdue);
    EXPECT_EQ(image(QStringLiteral("A01002")), kbz::ImageOK);
    EXPECT_EQ(image(QStringLiteral("A01001")), kbz::ImageOK);

    select(QStringLiteral("A01002"));
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(15)")), QStringLiteral("21 Dec 2026"));
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(16)")), QStringLiteral("OK"));
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(17)")), QStringLiteral("By running hours only"));
    const char *const shown[] = {"MAIN ENGINE", "1000 h",      "10000 h",      "11000 h",
                                 "140 h",       "21 Dec 2026", "Running hours"};
    for (int n = 0; n < kbz::kHourDetailCount; ++n) {
        const QString name = QLatin1String(kHourLabels[n]);
        auto *value = Control<QLabel>(screen, name);
        auto *caption = Control<QLabel>(screen, name + QStringLiteral("Caption"));
        EXPECT_EQ(value->text(), QString::fromLatin1(shown[n])) << kHourLabels[n];
        EXPECT_TRUE(value->isVisible()) << kHourLabels[n];
        EXPECT_TRUE(caption->isVisible()) << kHourLabels[n];
        EXPECT_EQ(caption->text(), QString::fromLatin1(kbz::kHourDetailCaptions[static_cast<std::size_t>(n)]));
        // A value label reads its value, captioned by its caption.
        EXPECT_EQ(caption->buddy(), value) << kHourLabels[n];
        EXPECT_TRUE(value->accessibleName().isEmpty()) << kHourLabels[n];
        EXPECT_EQ(value->textFormat(), Qt::PlainText);
    }

    select(QStringLiteral("A01003"));
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(15)")), QStringLiteral("11 Dec 2026"));
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(16)")), QStringLiteral("Maintenance overdue"));
    EXPECT_EQ(Text(screen, QStringLiteral("lblHoursRemaining")), QStringLiteral("None: 60 h over"));
    EXPECT_EQ(item(3).StatusFlag, kbz::StatusMaintOverdue); // stored by the same rule

    // An item by the calendar alone, and a group: the hour rows hidden and empty.
    for (const char *key : {"A01001", "A01"}) {
        select(QLatin1String(key));
        for (const char *name : kHourLabels) {
            EXPECT_FALSE(Control<QLabel>(screen, QLatin1String(name))->isVisible()) << key << name;
            EXPECT_FALSE(Control<QLabel>(screen, QLatin1String(name) + QStringLiteral("Caption"))->isVisible())
                << key << name;
            EXPECT_TRUE(Text(screen, QLatin1String(name)).isEmpty()) << key << name;
        }
    }
    EXPECT_EQ(Text(screen, QStringLiteral("Dtls(0)")), QString());
}

TEST_F(HourScreens, AVesselWithoutHoursLaysTheScreensOutAsBefore)
{
    // The same vessel with and without hours: a calendar item's panel and
    // update screen are the same size, and the hour controls never show.
    QSize withHours, without;
    QSize updateWith, updateWithout;
    for (bool hours : {true, false}) {
        if (!hours)
            session.Hours = {};
        frmBrowse screen(session, platform);
        open(screen);
        select(QStringLiteral("A01001"));
        (hours ? withHours : without) = screen.findChild<QGroupBox *>(QStringLiteral("Frame1"))->sizeHint();
        forItem(1);
        frmUpdate update(session, platform);
        (hours ? updateWith : updateWithout) = update.size();
        EXPECT_TRUE(Control<QGroupBox>(update, QStringLiteral("frameHours"))->isHidden());
        EXPECT_TRUE(Control<QLabel>(update, QStringLiteral("lblPostponeHours"))->isHidden());
    }
    EXPECT_EQ(withHours, without);
    EXPECT_EQ(updateWith, updateWithout);
}

namespace {

QRadioButton *Option(QWidget &w, int i)
{
    return Control<QRadioButton>(w, QStringLiteral("Option1(%1)").arg(i));
}

} // namespace

TEST_F(HourScreens, UpdateOffersFollowsAndChecksTheHoursAtCompletion)
{
    forItem(2);
    frmUpdate screen(session, platform);
    screen.show();
    auto *box = Control<QLineEdit>(screen, QStringLiteral("txtHoursAtCompletion"));
    EXPECT_TRUE(Control<QGroupBox>(screen, QStringLiteral("frameHours"))->isVisible());
    EXPECT_EQ(Control<QLabel>(screen, QStringLiteral("lblHoursAtCompletion"))->buddy(), box);
    EXPECT_EQ(Text(screen, QStringLiteral("lblHoursCounter")), QStringLiteral("Counter: MAIN ENGINE"));
    // Today: the latest reading carried on at the average rate.
    EXPECT_EQ(box->text(), QStringLiteral("10860"));
    EXPECT_EQ(Text(screen, QStringLiteral("lblHoursNote")),
              QStringLiteral("Estimated from the latest reading (11 Dec 2026) at 20 h a day"));
    EXPECT_TRUE(box->isEnabled());

    // Another date done: the box follows it.
    Control<QLineEdit>(screen, QStringLiteral("Text1"))->setText(QStringLiteral("6"));
    EXPECT_EQ(box->text(), QStringLiteral("10700"));
    EXPECT_EQ(Text(screen, QStringLiteral("lblHoursNote")),
              QStringLiteral("Between the readings of 01 Dec 2026 and 11 Dec 2026"));
    // Only a maintenance job has hours at completion.
    Option(screen, 2)->click();
    EXPECT_FALSE(box->isEnabled());
    Option(screen, 0)->click();
    EXPECT_TRUE(box->isEnabled());

    // Below the reading before that day: refused, naming the counter and the limit.
    box->setText(QStringLiteral("10599"));
    Control<QPushButton>(screen, QStringLiteral("Command1"))->click();
    ASSERT_EQ(test.messages().size(), 1u);
    EXPECT_EQ(test.messages()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(test.messages()[0].text,
              QStringLiteral("MAIN ENGINE: the hours are below the previous reading (10600 h on 2026-12-01)."));
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(session.RunHistory.empty());
    EXPECT_EQ(session.Hours.itemAt({1, 1, 2})->hoursAtJob, 10000.0);

    // Edited within the readings: recorded.
    box->setText(QStringLiteral("10705.5"));
    test.queueAnswer(MsgAnswer::Yes);
    Control<QPushButton>(screen, QStringLiteral("Command1"))->click();
    EXPECT_FALSE(screen.isVisible());
    ASSERT_EQ(session.RunHistory.size(), 1u);
    const kbz::HistoryEntry &job = session.RunHistory[0];
    EXPECT_EQ(job.action, HistoryAction::MaintenanceDone);
    EXPECT_EQ(job.dateDone, DateSerial(2026, 12, 6));
    EXPECT_EQ(job.hours, 10705.5);
    EXPECT_EQ(job.counter, 1);
    ASSERT_TRUE(job.before);
    EXPECT_EQ(job.before->hoursAtJob, 10000.0);
    EXPECT_EQ(session.Hours.itemAt({1, 1, 2})->hoursAtJob, 10705.5);
    EXPECT_FALSE(session.DatabaseClean);
}

TEST_F(HourScreens, APostponementSaysAndRecordsItsHours)
{
    forItem(3);
    frmUpdate screen(session, platform);
    screen.show();
    Option(screen, 2)->click();
    Control<QLineEdit>(screen, QStringLiteral("Text3"))->setText(QStringLiteral("3"));
    EXPECT_EQ(Text(screen, QStringLiteral("lblPostponeHours")), QStringLiteral("The hour due moves on by 1800 h"));
    test.queueAnswer(MsgAnswer::Yes);
    Control<QPushButton>(screen, QStringLiteral("Command1"))->click();
    ASSERT_EQ(test.messages().size(), 1u);
    EXPECT_EQ(test.messages()[0].text,
              QStringLiteral("Are you sure you want to postpone the maintenance of this item by 3 months (and its "
                             "hour due by 1800 h) ?"));
    ASSERT_EQ(session.RunHistory.size(), 1u);
    EXPECT_EQ(session.RunHistory[0].postponeHours, 1800.0);
    EXPECT_EQ(session.Hours.itemAt({1, 1, 3})->postponeHours, 1800.0);
    EXPECT_EQ(item(3).StatusFlag, 4);
}

TEST_F(HourScreens, WithdrawingAJobInTheHistoryGivesTheHoursBack)
{
    frmBrowse browse(session, platform);
    open(browse);
    select(QStringLiteral("A01003"));
    ASSERT_EQ(image(QStringLiteral("A01003")), kbz::ImageMaintOverdue);

    // The job, through the update screen: today, hours as offered.
    test.queueAnswer(MsgAnswer::Yes);
    kbz::test::whenModal([](QWidget *modal) {
        EXPECT_EQ(modal->findChild<QLineEdit *>(QStringLiteral("txtHoursAtCompletion"))->text(),
                  QStringLiteral("10860"));
        modal->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    });
    Control<QPushButton>(browse, QStringLiteral("Command2"))->click();
    EXPECT_EQ(session.Hours.itemAt({1, 1, 3})->hoursAtJob, 10860.0);
    EXPECT_EQ(image(QStringLiteral("A01003")), kbz::ImageOK);
    EXPECT_EQ(Text(browse, QStringLiteral("lblHoursAtJob")), QStringLiteral("10860 h"));

    // Withdrawn from the history: the hours and the picture as before.
    test.queueAnswer(MsgAnswer::Yes);
    kbz::test::whenModal([](QWidget *modal) {
        auto *grid = modal->findChild<QTableView *>(QStringLiteral("grdHistory"));
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("Maintenance done at 10860 h"));
        grid->setCurrentIndex(grid->model()->index(0, 0));
        modal->findChild<QPushButton *>(QStringLiteral("cmdWithdraw"))->click();
        static_cast<QDialog *>(modal)->reject();
    });
    Control<QPushButton>(browse, QStringLiteral("cmdHistory"))->click();
    ASSERT_EQ(session.RunHistory.size(), 1u);
    EXPECT_TRUE(session.RunHistory[0].withdrawn);
    EXPECT_EQ(session.Hours.itemAt({1, 1, 3})->hoursAtJob, 10300.0);
    EXPECT_EQ(image(QStringLiteral("A01003")), kbz::ImageMaintOverdue);
    EXPECT_EQ(Text(browse, QStringLiteral("lblHoursAtJob")), QStringLiteral("10300 h"));
}
