// Makes the README's screenshots: kbz_screenshots OUT_DIR
//
// Each screen is the real one, built on the demo vessel with the test
// platform's fixed clock, shown on the display it runs on (xcb under Xvfb),
// and grabbed without window decorations, so the pictures come out the same
// on every run.

#include "app/frmMain.h"
#include "app/frmVss.h"
#include "app/qt/CounterHistory.h"
#include "browse/frmBrowse.h"
#include "edit/frmEdit.h"
#include "hours/frmHours.h"
#include "model/Cp1252.h"
#include "model/DemoVessel.h"
#include "model/EntryCorrection.h"
#include "model/HoursChanges.h"
#include "model/VesselHours.h"
#include "query/frmQuery1.h"
#include "query/frmQuery2.h"
#include "store/DatabaseFile.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "store/Session.h"
#include "support/TestPlatform.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The day the pictures are taken: the demo vessel's dates are relative to it.
const kbz::Date kNow = kbz::DateTimeSerial(2026, 3, 2, 9, 41, 0);

bool failed = false;

void Fail(const char *what)
{
    std::fprintf(stderr, "kbz_screenshots: %s\n", what);
    failed = true;
}

// Lets the screen lay out and paint; waits for a condition when given.
void Settle(const std::function<bool()> &ready = {})
{
    QElapsedTimer clock;
    clock.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QTest::qWait(50);
    } while (ready && !ready() && clock.elapsed() < 20000);
    if (ready && !ready())
        Fail("a screen did not become ready");
    QTest::qWait(200);
    QApplication::processEvents();
}

void Grab(QWidget &screen, const QString &dir, const char *name)
{
    const QString path = QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    if (!screen.grab().save(path, "PNG"))
        Fail("cannot write a screenshot");
    else
        std::printf("%s\n", qPrintable(path));
}

void WriteVessel(const QString &dir, const char *file, kbz::VesselDatabase db)
{
    const std::string bytes = kbz::SerializeDatabase(db);
    QFile out(QDir(dir).filePath(QString::fromLatin1(file)));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        Fail("cannot write a database file");
}

// The item's last three jobs and a postponement in the journal beside the
// database, as earlier runs left them (the last job is the one the item
// shows), and a remark of today's run, not yet saved.
void WriteHistory(kbz::Session &session, const kbz::MaintenanceItem &item)
{
    const int months = std::max<int>(item.MaintInterval, 1);
    const kbz::Date lastDone = item.LastMaintenance;
    const kbz::Date middleDone = kbz::AddMonths(lastDone, -months) - 5;
    const kbz::Date firstDue = middleDone - 20;
    const kbz::Date firstDone = kbz::AddMonths(firstDue, -months);
    auto entry = [&](kbz::HistoryAction action, kbz::Date day, const char *remark, const char *by) {
        kbz::HistoryEntry e = kbz::HistoryEntryFor(item, action, day + 0.45);
        e.remark = remark;
        e.systemUser = "chief";
        e.doneBy = by;
        return e;
    };
    auto done = [&](kbz::Date day, kbz::Date due, const char *remark, const char *by) {
        kbz::HistoryEntry e = entry(kbz::HistoryAction::MaintenanceDone, day, remark, by);
        e.dateDone = day;
        e.previousDue = due;
        e.newDue = kbz::AddMonths(day, months);
        return e;
    };
    kbz::HistoryEntry postponed = entry(kbz::HistoryAction::Postponed, firstDue - 3, "Spares awaited", "K. Lindqvist");
    postponed.previousDue = firstDue;
    postponed.newDue = kbz::AddMonths(firstDue, 1);
    postponed.postponeMonths = 1;
    std::vector<kbz::HistoryEntry> saved = {
        done(firstDone, firstDone + 2, "Filters renewed", "K. Lindqvist"),
        postponed,
        done(middleDone, *postponed.newDue, "Seals renewed, pump overhauled", "K. Lindqvist"),
        done(lastDone, kbz::AddMonths(middleDone, months), "Impeller inspected, no wear", "A. Ferreira"),
    };
    const std::string &path = session.file.path();
    auto journal = kbz::HistoryJournal::Open(
        kbz::HistoryPath(path), kbz::VesselIdentity(kbz::Cp1252ToUtf8(session.db.ProjectName.trimmed()), path));
    if (!journal || journal->Append(saved)) {
        Fail("cannot write the history journal");
        return;
    }
    session.RunHistory.push_back(entry(kbz::HistoryAction::RemarkChanged, kbz::WholeDay(kNow),
                                       "Impeller ordered, 240 \xE2\x82\xAC", "A. Ferreira"));
}

QTreeWidgetItem *Child(QTreeWidgetItem *parent, const QString &key)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->data(0, frmBrowse::kKeyRole).toString() == key)
            return parent->child(i);
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kbz_screenshots OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "kbz_screenshots: cannot make %s\n", argv[1]);
        return 1;
    }

    kbz::platform::TestPlatform tp;
    tp.setNow(kNow);
    const kbz::platform::Platform p = tp.platform();
    kbz::Session session;

    // A program directory with the demo vessel and two sister ships.
    kbz::VesselDatabase demo = kbz::MakeDemoVessel(kNow);
    kbz::SetDemoHourItems(demo);
    WriteVessel(tp.dirPath(), "demo.kbz", demo);
    kbz::VesselDatabase sister = demo;
    sister.ProjectName = "MV BALTIC TRADER";
    WriteVessel(tp.dirPath(), "baltic.kbz", sister);
    sister.ProjectName = "MV CAPE MERIDIAN";
    WriteVessel(tp.dirPath(), "cape.kbz", sister);

    {
        frmVss vss(session, p);
        vss.show();
        Settle();
        Grab(vss, out, "vessel-list");
    }

    // Logged in with full access, the database loaded, as the start-up does.
    auto file = kbz::DatabaseFile::Open(
        QFile::encodeName(QDir(tp.dirPath()).filePath(QStringLiteral("demo.kbz"))).toStdString());
    if (!file) {
        Fail("cannot open the demo vessel");
        return 1;
    }
    session.file = std::move(*file);
    session.DatabaseFileName = "demo.kbz";
    auto header = session.file.readHeader();
    if (!header) {
        Fail("cannot read the demo vessel");
        return 1;
    }
    auto db = session.file.load(*header);
    if (!db) {
        Fail("cannot load the demo vessel");
        return 1;
    }
    session.db = std::move(*db);
    session.FullAccess = true;
    session.DatabaseClean = true;
    // The demo's running hours, as its journal would give them.
    {
        std::vector<kbz::HistoryEntry> hours;
        kbz::AddDemoHours(session.db, hours, kNow);
        for (const auto &e : hours)
            kbz::ApplyHourEntry(session.Hours, e,
                                e.code.empty() ? std::nullopt : kbz::ItemPlaceOfCode(session.db, e.code));
    }

    {
        frmMain menu(session, p);
        menu.show();
        Settle();
        Grab(menu, out, "main-menu");
    }

    {
        frmBrowse browse(session, p);
        browse.show();
        Settle([&] { return browse.TreeReady(); });
        auto *tree = browse.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
        QTreeWidgetItem *root = tree ? tree->topLevelItem(0) : nullptr;
        // The first main group open to its sub-groups, the second one open
        // down to the items of its first sub-group.
        QTreeWidgetItem *first = Child(root, QStringLiteral("A"));
        QTreeWidgetItem *second = Child(root, QStringLiteral("B"));
        QTreeWidgetItem *sub = Child(second, QStringLiteral("B01"));
        if (!root || !first || !sub) {
            Fail("the browse tree has not the expected groups");
        } else {
            root->setExpanded(true);
            first->setExpanded(true);
            sub->parent()->setExpanded(true);
            sub->setExpanded(true);
            // The first item whose picture differs from the first one's (a
            // status worth showing), else the first.
            QTreeWidgetItem *pick = sub->childCount() > 0 ? sub->child(0) : sub;
            for (int i = 0; i < sub->childCount(); ++i) {
                const QVariant image = sub->child(i)->data(0, frmBrowse::kImageRole);
                if (image != sub->child(0)->data(0, frmBrowse::kImageRole)) {
                    pick = sub->child(i);
                    break;
                }
            }
            // The item has a history before the screen first reads it.
            const auto pos = kbz::DecodeItemKey(pick->data(0, frmBrowse::kKeyRole).toString().toStdString());
            if (const kbz::MaintenanceItem *item = pos ? kbz::ItemAt(session.db, *pos) : nullptr)
                WriteHistory(session, *item);
            else
                Fail("the browse tree has no item to show the history of");
            tree->setCurrentItem(pick);
            tree->scrollToItem(pick);
        }
        Settle();
        Grab(browse, out, "browse");

        // The picked item's history list, grabbed while it is open.
        auto *history = browse.findChild<QPushButton *>(QStringLiteral("cmdHistory"));
        QTimer poll;
        int ticks = 0;
        bool grabbed = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *list = QApplication::activeModalWidget();
            if (++ticks < 400 && (!list || list->objectName() != QStringLiteral("frmHistory") || ticks % 10 != 0))
                return;
            poll.stop();
            if (list && list->objectName() == QStringLiteral("frmHistory")) {
                Grab(*list, out, "history");
                grabbed = true;
                list->close();
            }
        });
        poll.start(50);
        if (history)
            history->click();
        if (!grabbed)
            Fail("the history list did not come up");
    }

    {
        frmEdit edit(session, p);
        edit.show();
        Settle();
        Grab(edit, out, "edit");
    }

    {
        // Query A as a user runs it: due within the default three months, and
        // overdue; the result screen comes up modally and is grabbed there.
        frmQuery1 query(session, p);
        query.show();
        Settle();
        auto *overdueMaintenance = query.findChild<QCheckBox *>(QStringLiteral("Check3"));
        auto *overdueSurvey = query.findChild<QCheckBox *>(QStringLiteral("Check4"));
        auto *search = query.findChild<QPushButton *>(QStringLiteral("Command1"));
        if (!overdueMaintenance || !overdueSurvey || !search) {
            Fail("the query screen has not the expected controls");
        } else {
            overdueMaintenance->click();
            overdueSurvey->click();
            Settle();
            Grab(query, out, "query-a");
            QTimer poll;
            int ticks = 0;
            bool grabbed = false;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                QWidget *result = QApplication::activeModalWidget();
                // A few ticks of the result screen's own event loop to paint.
                if (++ticks < 400 &&
                    (!result || result->objectName() != QStringLiteral("frmResult1") || ticks % 10 != 0))
                    return;
                poll.stop();
                if (result && result->objectName() == QStringLiteral("frmResult1")) {
                    Grab(*result, out, "query-result");
                    grabbed = true;
                    result->close();
                }
            });
            poll.start(50);
            search->click();
            if (!grabbed)
                Fail("the query result did not come up");
        }
    }

    {
        frmQuery2 query(session, p);
        query.show();
        Settle();
        Grab(query, out, "query-b");
    }

    {
        // As the menu opens it: with the way to a counter's history.
        frmHours hours(session, p, kbz::app::CounterHistory(session, p));
        hours.show();
        Settle();
        Grab(hours, out, "running-hours");
    }

    session.file.close();
    return failed ? 1 : 0;
}
