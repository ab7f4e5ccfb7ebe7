// The Running Hours screen: the counters' figures as the list shows them,
// today's readings entered together (all or none), the counters kept (added,
// renamed, attached, replaced, removed), read-only access, and every change
// in the run's history and kept on disk at once.

#include "ScreenTestSupport.h"
#include "StartUpSupport.h"
#include "app/frmMain.h"
#include "app/frmStatus.h"
#include "app/qt/CounterHistory.h"
#include "browse/HistoryList.h"
#include "browse/frmBrowse.h"
#include "browse/frmHistory.h"
#include "hours/frmHours.h"
#include "query/frmQuery1.h"
#include "store/Companions.h"
#include "store/RunFile.h"
#include "support/TestPlatform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace kbz;
using namespace kbz::test;
using kbz::platform::MsgAnswer;
using kbz::platform::MsgButtons;
using kbz::platform::MsgIcon;

namespace {

const Date kToday = DateSerial(2024, 6, 10);
const Date kNow = kToday + 0.375; // 09:00

class HoursScreen : public ::testing::Test {
protected:
    HoursScreen()
    {
        tp.setNow(kNow);
        session.db = SmallDb("MV HOURS");
        session.FullAccess = true;
        session.SystemUser = "chief";
        session.DoneBy = "J. Smith";
        const QString path = WriteKbz(tp.dirPath(), QStringLiteral("ship.kbz"), session.db);
        auto file = DatabaseFile::Open(QFile::encodeName(path).toStdString());
        EXPECT_TRUE(file.ok());
        if (file)
            session.file = std::move(*file);
        session.DatabaseFileName = "ship.kbz";

        // The main engine read every so often at 20 h a day; a generator
        // last read 20 days ago (stale); a compressor with its start only
        // (no rate). Both items of the main engine's sub group go by hours.
        mainEngine = add("MAIN ENGINE", kToday - 40, 1000, {1, 1, 0});
        read(mainEngine, kToday - 20, 1400);
        read(mainEngine, kToday - 2, 1760);
        generator = add("D/G NO. 2", kToday - 60, 500, {2, 0, 0});
        read(generator, kToday - 20, 900);
        compressor = add("COMPRESSOR", kToday - 3, 0, {});
        session.Hours.items[{1, 1, 1}] = ItemHours{4000, 1000.0, 0.0};
        session.Hours.items[{1, 1, 2}] = ItemHours{2000, std::nullopt, 0.0};
        hoursBefore = session.Hours;
    }

    std::int64_t add(const std::string &name, Date start, double value, CounterPlace place)
    {
        auto made = AddCounter(session.Hours, session.db, name, start, value, place, kNow);
        EXPECT_TRUE(std::holds_alternative<HistoryEntry>(made)) << name;
        return session.Hours.counters.back().id;
    }
    void read(std::int64_t id, Date day, double meter)
    {
        EXPECT_TRUE(std::holds_alternative<HistoryEntry>(AddReading(session.Hours, id, day, meter, kNow, kNow)));
    }

    static QTableWidget *Grid(QWidget &screen)
    {
        return screen.findChild<QTableWidget *>(QStringLiteral("grdCounters"));
    }
    static QPushButton *Button(QWidget &screen, const char *name)
    {
        return screen.findChild<QPushButton *>(QLatin1String(name));
    }
    static int RowOf(QWidget &screen, const QString &counter)
    {
        QTableWidget *grid = Grid(screen);
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, frmHours::kName)->text() == counter)
                return row;
        ADD_FAILURE() << "no row for " << counter.toStdString();
        return -1;
    }
    static QString Cell(QWidget &screen, const QString &counter, int column)
    {
        return Grid(screen)->item(RowOf(screen, counter), column)->text();
    }
    static void Type(QWidget &screen, const QString &counter, const QString &text)
    {
        Grid(screen)->item(RowOf(screen, counter), frmHours::kToday)->setText(text);
    }
    static void Choose(QWidget &screen, const QString &counter)
    {
        Grid(screen)->setCurrentCell(RowOf(screen, counter), frmHours::kToday);
    }
    static void PressAlt(QWidget &screen, Qt::Key key)
    {
        QApplication::setActiveWindow(&screen);
        QWidget *focus = screen.focusWidget() ? screen.focusWidget() : &screen;
        QTest::keyClick(focus, key, Qt::AltModifier);
        QTest::qWait(50); // a mnemonic presses its button after a short delay
    }

    // Runs `fill` on the dialog that clicking `button` opens.
    void withDialog(frmHours &screen, const char *button, std::function<void(QDialog &)> fill)
    {
        bool met = false;
        whenModal(
            [&](QWidget *w) {
                met = true;
                fill(*static_cast<QDialog *>(w));
                if (w->isVisible())
                    static_cast<QDialog *>(w)->reject();
            },
            nullptr);
        Button(screen, button)->click();
        EXPECT_TRUE(met) << button;
    }

    // The run as kept on disk beside the database file.
    std::optional<KeptRun> kept()
    {
        auto run = ReadRun(session.file.path());
        EXPECT_TRUE(run.ok());
        return run.ok() ? *run : std::nullopt;
    }

    platform::TestPlatform tp;
    platform::Platform p = tp.platform();
    Session session;
    std::int64_t mainEngine = 0, generator = 0, compressor = 0;
    VesselHours hoursBefore;
    Watchdog dog;
};

TEST_F(HoursScreen, ListsEveryCounterWithItsFigures)
{
    frmHours screen(session, p);
    QTableWidget *grid = Grid(screen);
    ASSERT_EQ(grid->rowCount(), 3);
    struct Row {
        const char *name, *place, *latest, *date, *days, *rate, *estimate, *stale;
    };
    // Main engine: 20 h a day over the 18 days from its reading within 30
    // days; the generator's two latest points are 40 days apart, 10 h a day;
    // the compressor has no second point, so no rate and no estimate.
    const Row rows[] = {
        {"MAIN ENGINE", "Sub group: MAIN ENGINE", "1760", "08 Jun 2024", "2", "20.0", "1800", ""},
        {"D/G NO. 2", "Main group: DECK", "900", "21 May 2024", "20", "10.0", "1100", "STALE"},
        {"COMPRESSOR", "Not attached", "0", "07 Jun 2024", "3", "no rate", "no estimate", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QString name = QString::fromLatin1(r.name);
        EXPECT_EQ(Cell(screen, name, frmHours::kPlace), QLatin1String(r.place));
        EXPECT_EQ(Cell(screen, name, frmHours::kLatest), QLatin1String(r.latest));
        EXPECT_EQ(Cell(screen, name, frmHours::kLatestDate), QLatin1String(r.date));
        EXPECT_EQ(Cell(screen, name, frmHours::kDaysSince), QLatin1String(r.days));
        EXPECT_EQ(Cell(screen, name, frmHours::kRate), QLatin1String(r.rate));
        EXPECT_EQ(Cell(screen, name, frmHours::kEstimate), QLatin1String(r.estimate));
        EXPECT_EQ(Cell(screen, name, frmHours::kStale), QLatin1String(r.stale));
        EXPECT_TRUE(Cell(screen, name, frmHours::kToday).isEmpty());
    }
    // The stale mark is explained in words under the list.
    EXPECT_TRUE(
        screen.findChild<QLabel *>(QStringLiteral("lblNote"))->text().contains(QStringLiteral("more than 7 days")));
    // The readings' date starts at today, and no later day can be chosen.
    auto *date = screen.findChild<QDateEdit *>(QStringLiteral("dtpDate"));
    EXPECT_EQ(date->date(), QDate(2024, 6, 10));
    EXPECT_EQ(date->maximumDate(), QDate(2024, 6, 10));
}

TEST_F(HoursScreen, EntersTheTypedReadingsTogetherSkippingBlanks)
{
    frmHours screen(session, p);
    screen.show();
    QApplication::setActiveWindow(&screen);
    // Typed from the keyboard: the list opens on the first row's reading,
    // Enter goes on to the next row; the compressor is left blank.
    QTableWidget *grid = Grid(screen);
    grid->setFocus();
    ASSERT_EQ(grid->currentColumn(), frmHours::kToday);
    ASSERT_EQ(grid->currentRow(), RowOf(screen, QStringLiteral("MAIN ENGINE")));
    // Each key where the focus is, as the keyboard sends it: the first opens
    // the cell's editor.
    for (const QChar c : QStringLiteral("1781.5"))
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->currentRow() == RowOf(screen, QStringLiteral("D/G NO. 2")); }));
    EXPECT_EQ(Cell(screen, QStringLiteral("MAIN ENGINE"), frmHours::kToday), QStringLiteral("1781.5"));
    EXPECT_TRUE(tp.messages().empty()) << "Enter in the list enters nothing";
    Type(screen, QStringLiteral("D/G NO. 2"), QStringLiteral(" 1100 "));
    // Dated yesterday.
    screen.findChild<QDateEdit *>(QStringLiteral("dtpDate"))->setDate(QDate(2024, 6, 9));
    PressAlt(screen, Qt::Key_E);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !session.RunHistory.empty() || !tp.messages().empty(); }, 3000));

    ASSERT_TRUE(tp.messages().empty()) << tp.messages()[0].text.toStdString();
    ASSERT_EQ(session.RunHistory.size(), 2u);
    const std::pair<std::int64_t, double> read[] = {{mainEngine, 1781.5}, {generator, 1100}};
    for (std::size_t n = 0; n < 2; ++n) {
        const HistoryEntry &e = session.RunHistory[n];
        EXPECT_EQ(e.action, HistoryAction::HoursRead);
        EXPECT_EQ(e.counter, read[n].first);
        EXPECT_EQ(e.hours, read[n].second);
        EXPECT_EQ(e.dateDone, kToday - 1);
        EXPECT_EQ(e.systemUser, "chief");
        EXPECT_EQ(e.doneBy, "J. Smith");
        EXPECT_EQ(session.Hours.find(read[n].first)->meter.readings.back(), (HourReading{kToday - 1, read[n].second}));
    }
    EXPECT_TRUE(session.Hours.find(compressor)->meter.readings.empty());
    EXPECT_FALSE(session.DatabaseClean);
    // Kept against a crash, hours and entries.
    const auto run = kept();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->hours, session.Hours);
    EXPECT_EQ(run->history.size(), 2u);
    // The list shows the new readings, its reading column empty again.
    EXPECT_EQ(Cell(screen, QStringLiteral("MAIN ENGINE"), frmHours::kLatest), QStringLiteral("1781.5"));
    EXPECT_EQ(Cell(screen, QStringLiteral("D/G NO. 2"), frmHours::kStale), QString());
    EXPECT_TRUE(Cell(screen, QStringLiteral("MAIN ENGINE"), frmHours::kToday).isEmpty());

    // Nothing typed: nothing entered, and the user is told.
    Button(screen, "cmdEnter")->click();
    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].icon, MsgIcon::Information);
    EXPECT_EQ(session.RunHistory.size(), 2u);
}

TEST_F(HoursScreen, OneRefusedReadingEntersNone)
{
    // The main engine's reading is good each time; the other rows break a
    // rule, and the one message names each refused counter and its limit.
    struct Case {
        const char *generator, *compressor;
        std::vector<std::string> refusals;
    };
    const Case cases[] = {
        {"850", "", {"D/G NO. 2: the hours are below the previous reading (900 h on 2024-05-21)."}},
        {"1400", "", {"D/G NO. 2: more than 24 h a day since the previous reading (900 h on 2024-05-21)."}},
        {"12,5",
         "80",
         {"D/G NO. 2: Running hours are a number from 0 to 9999999, with at most one decimal place.",
          "COMPRESSOR: more than 24 h a day since the previous reading (0 h on 2024-06-07)."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.generator);
        tp.clearMessages();
        frmHours screen(session, p);
        Type(screen, QStringLiteral("MAIN ENGINE"), QStringLiteral("1800"));
        Type(screen, QStringLiteral("D/G NO. 2"), QString::fromLatin1(c.generator));
        Type(screen, QStringLiteral("COMPRESSOR"), QString::fromLatin1(c.compressor));
        Button(screen, "cmdEnter")->click();
        ASSERT_EQ(tp.messages().size(), 1u);
        EXPECT_EQ(tp.messages()[0].icon, MsgIcon::Warning);
        const QString text = tp.messages()[0].text;
        for (const std::string &refusal : c.refusals)
            EXPECT_TRUE(text.contains(QString::fromStdString(refusal))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("MAIN ENGINE")));
        EXPECT_EQ(session.Hours, hoursBefore);
        EXPECT_TRUE(session.RunHistory.empty());
        EXPECT_TRUE(session.DatabaseClean);
        EXPECT_FALSE(kept());
        // What was typed stays, to be put right.
        EXPECT_EQ(Cell(screen, QStringLiteral("D/G NO. 2"), frmHours::kToday), QString::fromLatin1(c.generator));
    }
}

TEST_F(HoursScreen, SaysWhatWasEnteredAndReturnsTheDateToToday)
{
    frmHours screen(session, p);
    screen.show();
    auto *date = screen.findChild<QDateEdit *>(QStringLiteral("dtpDate"));
    auto *entered = screen.findChild<QLabel *>(QStringLiteral("lblEntered"));
    ASSERT_TRUE(entered);
    EXPECT_FALSE(entered->isVisible());
    EXPECT_FALSE(entered->accessibleDescription().isEmpty());
    // The readings, their day and what the screen says after each: the
    // screen stays open past midnight before the last.
    struct Step {
        const char *mainEngine, *generator;
        QDate day;
        Date now;
        const char *said;
        QDate today;
    };
    const Step steps[] = {
        {"1780", "1100", QDate(2024, 6, 9), kNow, "2 readings entered, dated 09 Jun 2024.", QDate(2024, 6, 10)},
        {"1800", "", QDate(2024, 6, 10), kNow, "1 reading entered, dated 10 Jun 2024.", QDate(2024, 6, 10)},
        {"", "1110", QDate(2024, 6, 10), kNow + 1, "1 reading entered, dated 10 Jun 2024.", QDate(2024, 6, 11)},
    };
    std::size_t history = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.said);
        tp.setNow(s.now);
        Type(screen, QStringLiteral("MAIN ENGINE"), QString::fromLatin1(s.mainEngine));
        Type(screen, QStringLiteral("D/G NO. 2"), QString::fromLatin1(s.generator));
        date->setDate(s.day);
        Button(screen, "cmdEnter")->click();
        EXPECT_TRUE(tp.messages().empty()) << "said on the screen, not in a box";
        history += (*s.mainEngine ? 1u : 0u) + (*s.generator ? 1u : 0u);
        EXPECT_EQ(session.RunHistory.size(), history);
        EXPECT_EQ(entered->text(), QLatin1String(s.said));
        EXPECT_TRUE(entered->isVisible());
        EXPECT_EQ(date->date(), s.today);
        EXPECT_EQ(date->maximumDate(), s.today);
    }

    // A refused entry takes back the word of the one before.
    Type(screen, QStringLiteral("MAIN ENGINE"), QStringLiteral("10"));
    Button(screen, "cmdEnter")->click();
    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_TRUE(entered->text().isEmpty());
    EXPECT_FALSE(entered->isVisible());
    EXPECT_EQ(session.RunHistory.size(), history);
}

TEST_F(HoursScreen, AddingACounterKeepsTheListAtItsLeft)
{
    frmHours screen(session, p);
    screen.show();
    // Too narrow for every column.
    screen.resize(320, screen.height());
    QTableWidget *grid = Grid(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->horizontalScrollBar()->maximum() > 0; }));
    grid->horizontalScrollBar()->setValue(0);
    withDialog(screen, "cmdAdd", [&](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("PURIFIER"));
        d.findChild<QLineEdit *>(QStringLiteral("txtStartValue"))->setText(QStringLiteral("250"));
        Button(d, "cmdOK")->click();
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_EQ(grid->rowCount(), 4);
    QApplication::processEvents();
    // The new counter is the one chosen, its name whole in view.
    EXPECT_EQ(grid->currentRow(), RowOf(screen, QStringLiteral("PURIFIER")));
    EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
}

TEST_F(HoursScreen, ReadOnlyAccessSeesTheFiguresAndEntersNothing)
{
    session.FullAccess = false;
    frmHours screen(session, p);
    screen.show();
    EXPECT_EQ(Grid(screen)->rowCount(), 3);
    EXPECT_EQ(Cell(screen, QStringLiteral("MAIN ENGINE"), frmHours::kEstimate), QStringLiteral("1800"));
    EXPECT_FALSE(Grid(screen)->item(0, frmHours::kToday)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(Grid(screen)->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(screen.findChild<QDateEdit *>(QStringLiteral("dtpDate"))->isEnabled());
    const char *changes[] = {"cmdEnter", "cmdAdd", "cmdRename", "cmdAttach", "cmdReplace", "cmdRemove"};
    for (const char *name : changes)
        EXPECT_FALSE(Button(screen, name)->isEnabled()) << name;
    EXPECT_TRUE(Button(screen, "cmdBack")->isEnabled());

    // Should a button be reached all the same, the screen refuses.
    Type(screen, QStringLiteral("MAIN ENGINE"), QStringLiteral("1800"));
    Choose(screen, QStringLiteral("MAIN ENGINE"));
    tp.queueAnswer(MsgAnswer::Yes);
    for (const char *name : changes) {
        SCOPED_TRACE(name);
        tp.clearMessages();
        Button(screen, name)->setEnabled(true);
        Button(screen, name)->click();
        ASSERT_EQ(tp.messages().size(), 1u);
        EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Access denied"));
    }
    EXPECT_EQ(session.Hours, hoursBefore);
    EXPECT_TRUE(session.RunHistory.empty());
    EXPECT_TRUE(session.DatabaseClean);
}

// Hours that cannot be read are not the vessel's having none: the screen
// says so where it would say there are no counters, offers no change (a
// counter added would take a number the journal has given), and the status
// screen says the overdue count may be short.
TEST_F(HoursScreen, UnreadableHoursAreSaidAndNothingIsOffered)
{
    {
        QFile journal(QString::fromStdString(session.file.path()) + QStringLiteral("-history"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray(8192, 'x'));
    }
    LoadHours(session);
    ASSERT_FALSE(session.HoursUnreadable.empty());
    EXPECT_TRUE(session.Hours.empty());
    frmHours screen(session, p);
    screen.show();
    auto *unreadable = screen.findChild<QLabel *>(QStringLiteral("lblUnreadable"));
    ASSERT_TRUE(unreadable);
    EXPECT_TRUE(unreadable->isVisible());
    EXPECT_TRUE(unreadable->text().startsWith(
        QStringLiteral("The running hours cannot be read from the maintenance history file (")))
        << unreadable->text().toStdString();
    EXPECT_FALSE(screen.findChild<QLabel *>(QStringLiteral("lblNote"))->isVisible());
    const char *changes[] = {"cmdEnter", "cmdAdd", "cmdRename", "cmdAttach", "cmdReplace", "cmdRemove"};
    for (const char *name : changes)
        EXPECT_FALSE(Button(screen, name)->isEnabled()) << name;
    EXPECT_FALSE(screen.findChild<QDateEdit *>(QStringLiteral("dtpDate"))->isEnabled());

    // Should Add counter be reached all the same, the screen refuses.
    Button(screen, "cmdAdd")->setEnabled(true);
    Button(screen, "cmdAdd")->click();
    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Running Hours"));
    EXPECT_TRUE(session.Hours.empty());
    EXPECT_TRUE(session.RunHistory.empty());

    frmStatus status(session, p);
    status.show();
    EXPECT_TRUE(status.findChild<QLabel *>(QStringLiteral("lblHoursUnknown"))->isVisible());
    EXPECT_TRUE(status.findChild<QLabel *>(QStringLiteral("Label7(1)"))->text().endsWith(QStringLiteral(" or more")));
    // The tree and query A, which judge items by the hours too, say what
    // they cannot judge.
    {
        frmBrowse browse(session, p);
        browse.show();
        EXPECT_TRUE(browse.findChild<QLabel *>(QStringLiteral("lblHoursUnknown"))->isVisible());
        frmQuery1 query(session, p);
        query.show();
        EXPECT_TRUE(query.findChild<QLabel *>(QStringLiteral("lblHoursUnknown"))->isVisible());
    }

    // Read again, the hours are the vessel's and the notes go.
    QFile::remove(QString::fromStdString(session.file.path()) + QStringLiteral("-history"));
    LoadHours(session);
    EXPECT_TRUE(session.HoursUnreadable.empty());
    frmStatus readable(session, p);
    readable.show();
    EXPECT_FALSE(readable.findChild<QLabel *>(QStringLiteral("lblHoursUnknown"))->isVisible());
    frmBrowse browse(session, p);
    browse.show();
    EXPECT_FALSE(browse.findChild<QLabel *>(QStringLiteral("lblHoursUnknown"))->isVisible());
}

TEST_F(HoursScreen, AddsRenamesAttachesAndRemovesCounters)
{
    frmHours screen(session, p);
    screen.show();

    // Added: a name already taken is refused and the screen stays open.
    withDialog(screen, "cmdAdd", [&](QDialog &d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("frmCounter"));
        d.findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("MAIN ENGINE"));
        d.findChild<QLineEdit *>(QStringLiteral("txtStartValue"))->setText(QStringLiteral("250"));
        d.findChild<QComboBox *>(QStringLiteral("cboMain"))->setCurrentIndex(1);
        d.findChild<QComboBox *>(QStringLiteral("cboSub"))->setCurrentIndex(1);
        Button(d, "cmdOK")->click();
        ASSERT_EQ(tp.messages().size(), 1u);
        EXPECT_EQ(tp.messages()[0].text, QStringLiteral("Another counter already has that name."));
        EXPECT_TRUE(d.isVisible());
        d.findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("PURIFIER"));
        Button(d, "cmdOK")->click();
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_EQ(Grid(screen)->rowCount(), 4);
    EXPECT_EQ(Cell(screen, QStringLiteral("PURIFIER"), frmHours::kPlace), QStringLiteral("Sub group: MAIN ENGINE"));
    EXPECT_EQ(Cell(screen, QStringLiteral("PURIFIER"), frmHours::kLatest), QStringLiteral("250"));
    const Counter *purifier = session.Hours.findByName("PURIFIER");
    ASSERT_TRUE(purifier);
    EXPECT_EQ(purifier->meter.start, kToday);

    // Renamed.
    Choose(screen, QStringLiteral("D/G NO. 2"));
    withDialog(screen, "cmdRename", [&](QDialog &d) {
        auto *name = d.findChild<QLineEdit *>(QStringLiteral("txtName"));
        EXPECT_EQ(name->text(), QStringLiteral("D/G NO. 2"));
        EXPECT_FALSE(d.findChild<QComboBox *>(QStringLiteral("cboMain")));
        name->setText(QStringLiteral("D/G NO. 2 (PORT)"));
        Button(d, "cmdOK")->click();
    });
    EXPECT_EQ(session.Hours.find(generator)->meter.name, "D/G NO. 2 (PORT)");

    // Attached to an item: the lists offer the database's groups and items.
    Choose(screen, QStringLiteral("COMPRESSOR"));
    withDialog(screen, "cmdAttach", [&](QDialog &d) {
        EXPECT_FALSE(d.findChild<QLineEdit *>(QStringLiteral("txtName")));
        auto *main = d.findChild<QComboBox *>(QStringLiteral("cboMain"));
        auto *sub = d.findChild<QComboBox *>(QStringLiteral("cboSub"));
        auto *item = d.findChild<QComboBox *>(QStringLiteral("cboItem"));
        EXPECT_EQ(main->currentIndex(), 0) << "not attached yet";
        EXPECT_FALSE(sub->isEnabled());
        main->setCurrentIndex(2);
        EXPECT_EQ(main->currentText(), QStringLiteral("DECK"));
        sub->setCurrentIndex(1);
        EXPECT_EQ(sub->currentText(), QStringLiteral("WINCHES"));
        ASSERT_EQ(item->count(), 3);
        item->setCurrentIndex(2);
        EXPECT_TRUE(item->currentText().endsWith(QStringLiteral("CAPSTAN")));
        Button(d, "cmdOK")->click();
    });
    EXPECT_EQ(session.Hours.find(compressor)->place, (CounterPlace{2, 1, 2}));
    EXPECT_TRUE(Cell(screen, QStringLiteral("COMPRESSOR"), frmHours::kPlace).startsWith(QStringLiteral("Item: ")));

    // Removed, after a question that says how many items use it: No keeps it.
    Choose(screen, QStringLiteral("MAIN ENGINE"));
    tp.clearMessages();
    tp.queueAnswer(MsgAnswer::No);
    Button(screen, "cmdRemove")->click();
    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].buttons, MsgButtons::YesNoDefaultNo);
    EXPECT_TRUE(tp.messages()[0].text.contains(QStringLiteral("MAIN ENGINE")));
    EXPECT_TRUE(tp.messages()[0].text.contains(QStringLiteral("2 items by hours use it")));
    EXPECT_TRUE(session.Hours.find(mainEngine));
    tp.queueAnswer(MsgAnswer::Yes);
    Button(screen, "cmdRemove")->click();
    EXPECT_FALSE(session.Hours.find(mainEngine));
    EXPECT_EQ(Grid(screen)->rowCount(), 3);

    // Each change in the run's history, signed, and the run kept.
    std::vector<HistoryAction> actions;
    for (const HistoryEntry &e : session.RunHistory) {
        actions.push_back(e.action);
        EXPECT_EQ(e.systemUser, "chief");
    }
    EXPECT_EQ(actions, (std::vector<HistoryAction>{HistoryAction::CounterAdded, HistoryAction::CounterRenamed,
                                                   HistoryAction::CounterAttached, HistoryAction::CounterRemoved}));
    const auto run = kept();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->hours, session.Hours);
    EXPECT_EQ(run->history.size(), 4u);
}

TEST_F(HoursScreen, ReplacesAMeterAndTakesTheNewMetersReadings)
{
    frmHours screen(session, p);
    screen.show();
    Choose(screen, QStringLiteral("MAIN ENGINE"));
    withDialog(screen, "cmdReplace", [&](QDialog &d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("frmMeter"));
        auto *date = d.findChild<QDateEdit *>(QStringLiteral("dtpDate"));
        d.findChild<QLineEdit *>(QStringLiteral("txtOldLast"))->setText(QStringLiteral("1780"));
        d.findChild<QLineEdit *>(QStringLiteral("txtNewFirst"))->setText(QStringLiteral("0"));
        // Before the latest reading: refused, and the screen stays open.
        date->setDate(QDate(2024, 6, 5));
        Button(d, "cmdOK")->click();
        ASSERT_EQ(tp.messages().size(), 1u);
        EXPECT_EQ(tp.messages()[0].text, QStringLiteral("MAIN ENGINE: a meter can be replaced only after the latest "
                                                        "reading (1760 h on 2024-06-08)."));
        EXPECT_TRUE(d.isVisible());
        date->setDate(QDate(2024, 6, 9));
        Button(d, "cmdOK")->click();
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_EQ(session.RunHistory.size(), 1u);
    EXPECT_EQ(session.RunHistory[0].action, HistoryAction::MeterReplaced);
    EXPECT_EQ(session.RunHistory[0].hours, 1780.0);
    EXPECT_EQ(session.RunHistory[0].hoursNew, 0.0);
    EXPECT_EQ(session.RunHistory[0].doneBy, "J. Smith");

    // Today's reading is the new meter's: 20 h on it, 1800 h in all.
    Type(screen, QStringLiteral("MAIN ENGINE"), QStringLiteral("20"));
    Button(screen, "cmdEnter")->click();
    EXPECT_EQ(tp.messages().size(), 1u);
    EXPECT_EQ(Cell(screen, QStringLiteral("MAIN ENGINE"), frmHours::kLatest), QStringLiteral("1800"));
    ASSERT_EQ(session.RunHistory.size(), 2u);
    const auto run = kept();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->hours, session.Hours);
}

TEST_F(HoursScreen, TheMainMenuOpensItForEveryAccess)
{
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full);
        session.FullAccess = full;
        frmMain menu(session, p);
        menu.show();
        QApplication::setActiveWindow(&menu);
        auto *button = menu.findChild<QToolButton *>(QStringLiteral("Command8"));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), QStringLiteral("Running &Hours"));
        QString opened;
        bool enterable = false;
        whenModal(
            [&](QWidget *w) {
                opened = w->objectName();
                enterable = Button(*w, "cmdEnter")->isEnabled();
                static_cast<QDialog *>(w)->reject();
            },
            nullptr);
        QTest::keyClick(&menu, Qt::Key_H, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 3000));
        EXPECT_EQ(opened, QStringLiteral("frmHours"));
        EXPECT_EQ(enterable, full);
        EXPECT_TRUE(tp.messages().empty());
    }
}

} // namespace

// A counter's history, from the list: its readings and changes, the run's
// not yet saved; a reading typed wrong is withdrawn there before its save,
// and the figures go back.
TEST_F(HoursScreen, ACountersHistoryListsItsReadingsAndWithdrawsOneNotYetSaved)
{
    frmHours screen(session, p, kbz::app::CounterHistory(session, p));
    Type(screen, QStringLiteral("MAIN ENGINE"), QStringLiteral("1799"));
    Button(screen, "cmdEnter")->click();
    ASSERT_EQ(session.RunHistory.size(), 1u);
    ASSERT_EQ(session.Hours.find(mainEngine)->meter.readings.size(), 3u);
    EXPECT_EQ(Cell(screen, QStringLiteral("MAIN ENGINE"), frmHours::kLatest), QStringLiteral("1799"));

    Choose(screen, QStringLiteral("MAIN ENGINE"));
    withDialog(screen, "cmdHistory", [&](QDialog &history) {
        EXPECT_EQ(history.objectName(), QStringLiteral("frmHistory"));
        auto *form = static_cast<frmHistory *>(&history);
        // Only the run's reading: the earlier ones were never saved here.
        ASSERT_EQ(form->rows().size(), 1u);
        EXPECT_TRUE(form->rows()[0].unsaved);
        EXPECT_EQ(HistoryActionText(form->rows()[0].entry), "Hours read: 1799 h");
        auto *grid = history.findChild<QTableView *>(QStringLiteral("grdHistory"));
        grid->selectionModel()->setCurrentIndex(grid->model()->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        tp.queueAnswer(MsgAnswer::Yes);
        Button(history, "cmdWithdraw")->click();
        EXPECT_TRUE(form->changedItems());
        // The question named the counter and the reading, and an entry
        // withdrawn cannot be withdrawn again.
        const QString asked = tp.messages().back().text;
        EXPECT_TRUE(asked.startsWith(QStringLiteral("Withdraw the "))) << asked.toStdString();
        EXPECT_TRUE(
            asked.contains(QStringLiteral(" for counter MAIN ENGINE (1799 h) ?\r\rThe counter's figures go back")))
            << asked.toStdString();
        EXPECT_FALSE(Button(history, "cmdWithdraw")->isEnabled());
    });
    EXPECT_TRUE(session.RunHistory[0].withdrawn);
    EXPECT_EQ(session.Hours, hoursBefore);
    EXPECT_EQ(Cell(screen, QStringLiteral("MAIN ENGINE"), frmHours::kLatest), QStringLiteral("1760"));
    // The withdrawal is kept against a crash, and the kept hours agree.
    const auto run = kept();
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->history[0].withdrawn);
    ASSERT_TRUE(run->hours);
    EXPECT_EQ(*run->hours, hoursBefore);
}

// The history screen is the browse room's, which the hours screen does not
// reach: it opens a counter's history by the way the menu hands in, with
// the chosen counter, and without one its button stays off. What the way
// says (a reading withdrawn or not) decides whether the figures are read
// again.
TEST_F(HoursScreen, OpensACountersHistoryOnlyByTheWayHandedIn)
{
    frmHours alone(session, p);
    EXPECT_FALSE(Button(alone, "cmdHistory")->isEnabled());

    std::vector<std::pair<std::int64_t, std::string>> opened;
    QWidget *over = nullptr;
    bool withdrawn = false;
    frmHours screen(session, p, [&](std::int64_t counter, std::string name, QWidget *parent) {
        opened.emplace_back(counter, std::move(name));
        over = parent;
        return withdrawn;
    });
    ASSERT_TRUE(Button(screen, "cmdHistory")->isEnabled());
    Choose(screen, QStringLiteral("D/G NO. 2"));
    Button(screen, "cmdHistory")->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::make_pair(generator, std::string("D/G NO. 2")));
    EXPECT_EQ(over, &screen);

    // The figures changed elsewhere show only when the history says
    // something was withdrawn there.
    ASSERT_TRUE(
        std::holds_alternative<HistoryEntry>(AddReading(session.Hours, generator, kToday - 1, 950, kNow, kNow)));
    Button(screen, "cmdHistory")->click();
    EXPECT_EQ(Cell(screen, QStringLiteral("D/G NO. 2"), frmHours::kLatest), QStringLiteral("900"));
    withdrawn = true;
    Button(screen, "cmdHistory")->click();
    EXPECT_EQ(Cell(screen, QStringLiteral("D/G NO. 2"), frmHours::kLatest), QStringLiteral("950"));
    EXPECT_EQ(opened.size(), 3u);
}
