// The course of a whole run through ProgramRun::RunProgram, screens driven as a
// user would: which runs write the file, and how each failure ends the run.

#include "StartUpSupport.h"
#include "app/qt/ProgramRun.h"
#include "store/AtomicFile.h"
#include "store/Companions.h"
#include "store/HistoryRecovery.h"
#include "store/HistorySave.h"
#include "support/QtScratchDir.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>

using namespace kbz;
using namespace kbz::test;
using kbz::platform::MsgAnswer;
using kbz::platform::MsgIcon;

namespace {

const Date kClockNow = DateTimeSerial(1998, 7, 17, 14, 32, 5); // the test clock's

class StartUp : public ::testing::Test {
protected:
    platform::TestPlatform tp;
    platform::Platform p = tp.platform();
    Session session;
    ScreenScript script;
    QString path;
    std::string before;

    void SetUp() override
    {
        VesselDatabase db = SmallDb("MV FLOW", "Secret");
        path = WriteKbz(tp.dirPath(), QStringLiteral("flow.kbz"), db);
        before = ReadBytes(path);
        chooseFirstVessel();
        splashOk();
    }

    void chooseFirstVessel() { ChooseTheFirstVessel(script); }

    // The first vessel chosen, then "Exit program" when the list comes back.
    void chooseThenExit()
    {
        script.on(QStringLiteral("frmVss"), [times = 0](QWidget *w) mutable {
            QTest::mouseClick(
                w->findChild<QPushButton *>(times++ == 0 ? QStringLiteral("Command1") : QStringLiteral("Command2")),
                Qt::LeftButton);
            return true;
        });
    }

    std::string file() const { return QFile::encodeName(path).toStdString(); }

    // A run killed after its changes were kept: a remark changed and kept,
    // with its history entry, the file never saved.
    VesselDatabase killedRun()
    {
        Session crashed;
        crashed.file = std::move(*DatabaseFile::Open(file()));
        crashed.db = *crashed.file.load(*crashed.file.readHeader());
        crashed.FullAccess = true;
        StartRun(crashed, kClockNow);
        crashed.db.MainGroups[0].SubGroups[0].Items[0].Remarks = "KEPT";
        HistoryEntry entry =
            HistoryEntryFor(crashed.db.MainGroups[0].SubGroups[0].Items[0], HistoryAction::RemarkChanged, kClockNow);
        crashed.RunHistory.push_back(entry);
        EXPECT_EQ(KeepRun(crashed, kClockNow), std::nullopt);
        return crashed.db;
    }

    QStringList filesLike(const QString &pattern) const { return QDir(tp.dirPath()).entryList({pattern}, QDir::Files); }

    void logIn(const QString &password) { LogInWith(script, password); }

    void readOnly()
    {
        script.on(QStringLiteral("frmLogin"), [](QWidget *w) {
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
            return true;
        });
    }

    void splashOk() { PassTheLoadingScreen(script); }

    // In the main menu: do something, then exit with Yes.
    void inMenu(std::function<void()> work = {})
    {
        script.on(QStringLiteral("frmMain"), [this, work](QWidget *w) {
            if (work)
                work();
            tp.queueAnswer(MsgAnswer::Yes);
            QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("Command4")), Qt::LeftButton);
            return true;
        });
    }

    int run(const IoHooks *hooks = nullptr)
    {
        Watchdog dog(20);
        script.start();
        return ProgramRun::RunProgram(session, p, hooks);
    }

    bool fileIsFree()
    {
        auto f = DatabaseFile::Open(QFile::encodeName(path).toStdString());
        return f.ok();
    }
};

TEST_F(StartUp, ReadOnlyRunLeavesTheFileAlone)
{
    readOnly();
    inMenu();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(script.seen(), (std::vector<QString>{QStringLiteral("frmVss"), QStringLiteral("frmLogin"),
                                                   QStringLiteral("frmSplash"), QStringLiteral("frmMain")}));
    EXPECT_FALSE(session.FullAccess);
    EXPECT_TRUE(session.DatabaseClean);
    EXPECT_EQ(session.DatabaseFileName, "flow.kbz");
    EXPECT_EQ(session.db.TotalItems, 4);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_TRUE(fileIsFree());
    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].text, QStringLiteral("Exit KBZ program ?"));
}

TEST_F(StartUp, FullAccessRunWithoutChangesLeavesTheFileAlone)
{
    logIn(QStringLiteral("Secret"));
    inMenu();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(session.FullAccess);
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(StartUp, ChangedRunSavesAtExit)
{
    logIn(QStringLiteral("Secret"));
    inMenu([this] {
        session.db.MainGroups[0].SubGroups[0].Items[0].Remarks = "RENEWED";
        session.DatabaseClean = false;
    });
    EXPECT_EQ(run(), 0);
    const std::string after = ReadBytes(path);
    EXPECT_NE(after, before);
    auto reread = ParseDatabase(after);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->MainGroups[0].SubGroups[0].Items[0].Remarks.trimmed(), "RENEWED");
    EXPECT_TRUE(fileIsFree());
    EXPECT_EQ(script.seen().back(), QStringLiteral("frmMain"));
}

// A run killed between its save and the journal write left its entries
// waiting: the next log-in adds them and says so; the user's own run then
// records as usual, the two in order.
TEST_F(StartUp, HistoryLeftWaitingIsAddedAtLogInAndTheRunsOwnAtExit)
{
    const std::string file = QFile::encodeName(path).toStdString();
    const std::string identity = VesselIdentity("MV FLOW", file);
    HistoryEntry waiting;
    waiting.code = "E-A01-001";
    waiting.action = HistoryAction::MaintenanceDone;
    waiting.remark = "before the crash";
    ASSERT_TRUE(PrepareHistory(file, {waiting}));
    ASSERT_FALSE(WriteFileAtomically(file, before)); // the save happened, then the kill

    logIn(QStringLiteral("Secret"));
    inMenu([this] {
        auto &item = session.db.MainGroups[0].SubGroups[0].Items[0];
        item.Remarks = "RENEWED";
        session.RunHistory.push_back(HistoryEntryFor(item, HistoryAction::RemarkChanged, tp.platform().clock->now()));
        session.DatabaseClean = false;
    });
    EXPECT_EQ(run(), 0);
    ASSERT_FALSE(tp.messages().empty());
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Maintenance History"));
    EXPECT_TRUE(tp.messages()[0].text.startsWith(QStringLiteral("1 maintenance history entries saved with")))
        << tp.messages()[0].text.toStdString();
    EXPECT_EQ(session.SystemUser, "crew");

    auto journal = HistoryJournal::Open(HistoryPath(file), identity, HistoryOptions{.readOnly = true});
    ASSERT_TRUE(journal);
    auto all = journal->ForDates(std::nullopt, std::nullopt);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ((*all)[0].remark, "before the crash");
    EXPECT_EQ((*all)[1].remark, "RENEWED");
    // The pending file stays as the exit's flushed copy of its entries until
    // the next log-in, which finds nothing more to add.
    EXPECT_EQ(RecoverPendingHistory(file, identity).added, 0);
    EXPECT_FALSE(QFile::exists(QFile::decodeName(QByteArray::fromStdString(PendingHistoryPath(file)))));
}

// A journal that can never take the run's entries (here not a history file
// at all) is told of at a full-access log-in and moved aside; read-only
// access leaves it as it is. Either way the database opens.
TEST_F(StartUp, AnUnusableJournalIsMovedAsideAtAFullAccessLogIn)
{
    const std::string junk(3000, 'K');
    const QString journal = WriteBytes(tp.dirPath(), QStringLiteral("flow.kbz-history"), junk);
    logIn(QStringLiteral("Secret"));
    inMenu();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(script.seen().back(), QStringLiteral("frmMain"));
    const QStringList aside = QDir(tp.dirPath()).entryList({QStringLiteral("flow.kbz-history.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadBytes(tp.dirPath() + QLatin1Char('/') + aside[0]), junk);
    EXPECT_FALSE(QFile::exists(journal));
    ASSERT_EQ(tp.messages().size(), 2u);
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Maintenance History"));
    EXPECT_TRUE(tp.messages()[0].text.startsWith(
        QStringLiteral("The maintenance history file is damaged or is not a history file")))
        << tp.messages()[0].text.toStdString();
    EXPECT_TRUE(tp.messages()[0].text.contains(aside[0])) << tp.messages()[0].text.toStdString();
}

// The journal is left as it is; the running hours it cannot give are said
// at the log-in, in so many words, before the menu.
TEST_F(StartUp, ReadOnlyAccessLeavesAnUnusableJournalAlone)
{
    const std::string junk(3000, 'K');
    const QString journal = WriteBytes(tp.dirPath(), QStringLiteral("flow.kbz-history"), junk);
    readOnly();
    inMenu();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(script.seen().back(), QStringLiteral("frmMain"));
    EXPECT_EQ(ReadBytes(journal), junk);
    EXPECT_TRUE(QDir(tp.dirPath()).entryList({QStringLiteral("flow.kbz-history.damaged-*")}).isEmpty());
    EXPECT_FALSE(session.HoursUnreadable.empty());
    ASSERT_EQ(tp.messages().size(), 2u);
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Running Hours"));
    EXPECT_EQ(tp.messages()[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(tp.messages()[0].text.startsWith(
        QStringLiteral("The running hours cannot be read from the maintenance history file")))
        << tp.messages()[0].text.toStdString();
    EXPECT_TRUE(tp.messages()[0].text.contains(QString::fromStdString(session.HoursUnreadable)));
    EXPECT_EQ(tp.messages()[1].text, QStringLiteral("Exit KBZ program ?"));
}

TEST_F(StartUp, SecondCopyStopsBeforeOpeningAnything)
{
    tp.setInstanceAnswer(false);
    auto holder = DatabaseFile::Open(QFile::encodeName(path).toStdString()); // nothing may touch it
    ASSERT_TRUE(holder);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(tp.instanceChecks(), 1);
    EXPECT_TRUE(script.seen().empty());
    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("KBZ Load Error"));
    EXPECT_EQ(tp.messages()[0].text, QStringLiteral("KBZ is already running"));
    EXPECT_TRUE(session.DatabaseFileName.empty());
}

TEST_F(StartUp, ExitOnTheVesselListEndsTheRun)
{
    script.on(QStringLiteral("frmVss"), [](QWidget *w) {
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton);
        return true;
    });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(script.seen(), std::vector<QString>{QStringLiteral("frmVss")});
    EXPECT_FALSE(session.file.isOpen());
    EXPECT_TRUE(tp.messages().empty());
}

TEST_F(StartUp, LoadFailureBringsTheVesselListBackWithTheReadError)
{
    std::string bad = before;
    bad.resize(6 * kRecordLength); // cut inside the first main group
    WriteBytes(tp.dirPath(), QStringLiteral("flow.kbz"), bad);
    chooseThenExit();
    readOnly();
    inMenu();
    EXPECT_EQ(run(), 1);
    // The menu never comes up; the list does, again.
    auto seen = [this](const char *screen) {
        return std::count(script.seen().begin(), script.seen().end(), QString::fromLatin1(screen));
    };
    EXPECT_EQ(seen("frmMain"), 0);
    EXPECT_EQ(seen("frmVss"), 2);
    EXPECT_EQ(script.seen().back(), QStringLiteral("frmVss"));
    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Read Error"));
    EXPECT_EQ(tp.messages()[0].text, QStringLiteral("Critical Error : Unable to load database.\r\rflow.kbz is not a "
                                                    "KBZ database or is corrupted."));
    EXPECT_EQ(ReadBytes(path), bad);
    EXPECT_TRUE(fileIsFree());
}

// A save that fails says why and brings the main menu back, the changes
// still held: the user may mend the cause and exit again.
TEST_F(StartUp, SaveFailureReportsAndKeepsTheWorkForTheNextExit)
{
    logIn(QStringLiteral("Secret"));
    int exits = 0;
    script.on(QStringLiteral("frmMain"), [this, &exits](QWidget *w) {
        if (exits++ == 0) {
            session.db.ProjectName = "MV RENAMED";
            session.DatabaseClean = false;
            // Exit, then No to saving elsewhere and No to ending unsaved.
            tp.queueAnswer(MsgAnswer::Yes);
            tp.queueAnswer(MsgAnswer::No);
            tp.queueAnswer(MsgAnswer::No);
        } else {
            // Still unsaved, and the file still this run's.
            EXPECT_FALSE(session.DatabaseClean);
            EXPECT_FALSE(fileIsFree());
            EXPECT_EQ(ReadBytes(path), before);
            tp.queueAnswer(MsgAnswer::Yes);
        }
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("Command4")), Qt::LeftButton);
        return true;
    });
    IoHooks hooks;
    hooks.rename = [n = 0](const char *from, const char *to) mutable {
        if (n++ == 0) {
            errno = EIO;
            return -1;
        }
        return ::rename(from, to);
    };
    EXPECT_EQ(run(&hooks), 0);
    ASSERT_EQ(tp.messages().size(), 5u);
    const auto &m = tp.messages()[1];
    EXPECT_EQ(m.icon, MsgIcon::Error);
    EXPECT_EQ(m.title, QStringLiteral("Write Error"));
    EXPECT_EQ(m.text, QStringLiteral("Unable to save database. The changes are not lost: the program keeps them until "
                                     "they are saved.\r\r") +
                          QString::fromLocal8Bit(std::strerror(EIO)));
    EXPECT_EQ(tp.messages()[2].text, QStringLiteral("Save the database under another name or in another folder?"));
    EXPECT_EQ(tp.messages()[3].buttons, platform::MsgButtons::YesNoDefaultNo);
    EXPECT_EQ(tp.messages()[3].text,
              QStringLiteral("End the program without saving? All changes made since log-in will be lost.\r\rChoose "
                             "No to go back to the main menu, correct the problem and exit again."));
    EXPECT_EQ(tp.messages()[4].text, QStringLiteral("Exit KBZ program ?"));
    EXPECT_EQ(std::count(script.seen().begin(), script.seen().end(), QStringLiteral("frmMain")), 2);

    auto saved = ParseDatabase(ReadBytes(path));
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved->ProjectName.trimmed(), "MV RENAMED");
    EXPECT_EQ(ReadBytes(path + QStringLiteral(".bak")), before);
    EXPECT_TRUE(fileIsFree());
    EXPECT_EQ(QDir(tp.dirPath()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// The way out when the database's folder keeps refusing the save: the
// database under a name the user chooses through the file chooser. Whatever
// the choice, the work is either saved there or the user is asked, with No
// as the default, whether to end without it.
TEST_F(StartUp, SaveElsewhereAfterAFailedSave)
{
    struct Way {
        const char *what;
        QString chosen; // "" cancels; "@" the database's own path
        bool otherInUse;
        std::vector<QString> titles;
        QString fourthText; // the message after the question, when there is one
        int status;
    };
    QtScratchDir elsewhere;
    const QString rescued = QDir(elsewhere.path()).filePath(QStringLiteral("rescued.kbz"));
    const QString absent = QDir(elsewhere.path()).filePath(QStringLiteral("absent/rescued.kbz"));
    const QString other = QDir(elsewhere.path()).filePath(QStringLiteral("other.kbz"));
    const QString exit = QStringLiteral("Exit"), writeError = QStringLiteral("Write Error"),
                  ask = QStringLiteral("Save Database");
    const std::vector<Way> ways = {
        {"cancelled", QString(), false, {exit, writeError, ask, exit}, {}, 1},
        {"a missing folder",
         absent,
         false,
         {exit, writeError, ask, writeError, exit},
         QStringLiteral("Unable to save database as ") + absent + QStringLiteral(".\r\r") +
             QString::fromLocal8Bit(std::strerror(ENOENT)),
         1},
        {"another vessel in use",
         other,
         true,
         {exit, writeError, ask, writeError, exit},
         QStringLiteral("Unable to save database as ") + other +
             QStringLiteral(".\r\rThe file is in use by another program."),
         1},
        {"its own name", QStringLiteral("@"), false, {exit, writeError, ask, writeError, exit}, {}, 1},
        {"another folder",
         rescued,
         false,
         {exit, writeError, ask, QStringLiteral("Database Saved")},
         QStringLiteral("The database has been saved as ") + rescued +
             QStringLiteral(".\r\rflow.kbz itself has not been changed."),
         0},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        tp.clearMessages();
        WriteBytes(tp.dirPath(), QStringLiteral("flow.kbz"), before);
        VesselDatabase otherDb = SmallDb("MV OTHER");
        const std::string otherBytes = SerializeDatabase(otherDb);
        WriteBytes(elsewhere.path(), QStringLiteral("other.kbz"), otherBytes);
        auto holder = way.otherInUse ? DatabaseFile::Open(QFile::encodeName(other).toStdString())
                                     : Result<DatabaseFile, FileError>(FileError{});
        tp.queueFileChoice(way.chosen == QStringLiteral("@") ? path : way.chosen);

        // The database's folder takes no new file once the work has begun.
        bool refuse = false;
        IoHooks hooks;
        const std::string folder = QFile::encodeName(tp.dirPath()).toStdString();
        hooks.open = [&refuse, folder](const char *file, int flags, int mode) {
            if (refuse && std::string(file).starts_with(folder)) {
                errno = EROFS;
                return -1;
            }
            return ::open(file, flags, mode);
        };
        ScreenScript steps;
        ChooseTheFirstVessel(steps);
        LogInWith(steps, QStringLiteral("Secret"));
        PassTheLoadingScreen(steps);
        Session run;
        steps.on(QStringLiteral("frmMain"), [&](QWidget *w) {
            run.db.ProjectName = "MV RESCUED";
            run.DatabaseClean = false;
            refuse = true;
            // Exit, save elsewhere, and end without saving if asked.
            for (int i = 0; i < 3; ++i)
                tp.queueAnswer(MsgAnswer::Yes);
            QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("Command4")), Qt::LeftButton);
            return true;
        });
        int status = -1;
        {
            Watchdog dog(20);
            steps.start();
            status = ProgramRun::RunProgram(run, p, &hooks);
        }
        EXPECT_EQ(status, way.status);
        std::vector<QString> titles;
        for (const auto &m : tp.messages())
            titles.push_back(m.title);
        EXPECT_EQ(titles, way.titles);
        if (!way.fourthText.isEmpty() && tp.messages().size() > 3) {
            EXPECT_EQ(tp.messages()[3].text, way.fourthText);
        }
        if (way.status == 1) {
            EXPECT_EQ(tp.messages().back().buttons, platform::MsgButtons::YesNoDefaultNo);
            EXPECT_FALSE(QFileInfo::exists(rescued));
        } else {
            auto saved = ParseDatabase(ReadBytes(rescued));
            ASSERT_TRUE(saved.ok());
            EXPECT_EQ(saved->ProjectName.trimmed(), "MV RESCUED");
            QFile::remove(rescued);
        }
        // The database file and the other vessel as they were.
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(ReadBytes(other), otherBytes);
        EXPECT_EQ(tp.fileChoicesAsked().back().startPath, path);
        EXPECT_FALSE(run.file.isOpen());
    }
}

} // namespace

// A damaged file whose previous version loads: the user may open that
// instead, the damaged one kept under a dated name.
TEST_F(StartUp, ADamagedFileOffersItsPreviousVersion)
{
    std::string bad = before;
    bad.resize(6 * kRecordLength);
    WriteBytes(tp.dirPath(), QStringLiteral("flow.kbz"), bad);
    WriteBytes(tp.dirPath(), QStringLiteral("flow.kbz.bak"), before);
    readOnly();
    inMenu();
    tp.queueAnswer(MsgAnswer::Yes); // open the previous version
    EXPECT_EQ(run(), 0);
    // Logged in again, to the previous version.
    EXPECT_EQ(std::count(script.seen().begin(), script.seen().end(), QStringLiteral("frmLogin")), 2);
    EXPECT_EQ(script.seen().back(), QStringLiteral("frmMain"));
    ASSERT_GE(tp.messages().size(), 3u);
    EXPECT_EQ(tp.messages()[1].title, QStringLiteral("Previous Version"));
    EXPECT_EQ(tp.messages()[1].text,
              QStringLiteral("The previous version of flow.kbz, kept as flow.kbz.bak at its last save, can be opened "
                             "instead. The changes of that last save are not in it.\r\rOpen the previous version?"));
    const QStringList aside = filesLike(QStringLiteral("flow.kbz.damaged-*"));
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(aside[0], QStringLiteral("flow.kbz.damaged-19980717-143205"));
    EXPECT_EQ(tp.messages()[2].text,
              QStringLiteral("The damaged file has been kept as flow.kbz.damaged-19980717-143205. "
                             "The previous version will be opened now."));
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(ReadBytes(QDir(tp.dirPath()).filePath(aside[0])), bad);
    EXPECT_EQ(session.db.TotalItems, 4);
}

// The changes of a run killed before its save are offered back at the next
// full-access log-in; taken back, they are saved at exit with their entry.
TEST_F(StartUp, AKilledRunsChangesAreRecoveredAndSavedAtExit)
{
    const VesselDatabase kept = killedRun();
    logIn(QStringLiteral("Secret"));
    inMenu();
    tp.queueAnswer(MsgAnswer::Yes); // Recover
    EXPECT_EQ(run(), 0);
    ASSERT_GE(tp.messages().size(), 1u);
    const auto &asked = tp.messages()[0];
    EXPECT_EQ(asked.title, QStringLiteral("Unsaved Changes"));
    EXPECT_EQ(asked.buttons, platform::MsgButtons::RecoverSetAside);
    EXPECT_EQ(asked.text, QStringLiteral("The last session on this vessel ended on 17 Jul 1998 at 14:32:05 with 1 "
                                         "change not saved.\r\rRecover the changes and go on with that session, or "
                                         "set them aside in a separate file?"));
    auto saved = ParseDatabase(ReadBytes(path));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->MainGroups[0].SubGroups[0].Items[0].Remarks.trimmed(), "KEPT");
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-run")));
    auto journal = HistoryJournal::Open(HistoryPath(file()), VesselIdentity("MV FLOW", file()), {.readOnly = true});
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->ForDates({}, {})->size(), 1u);
}

// With read-only access a kept run is told of, and nothing is touched; set
// aside, its changes are kept in a dated file and the database is as it was.
TEST_F(StartUp, AKilledRunsChangesAreOnlyToldOfReadOnly)
{
    killedRun();
    const std::string runBytes = ReadBytes(path + QStringLiteral("-run"));
    readOnly();
    inMenu();
    EXPECT_EQ(run(), 0);
    ASSERT_GE(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].text,
              QStringLiteral("The last session on this vessel ended on 17 Jul 1998 at 14:32:05 with 1 change not "
                             "saved.\r\rLog in with full access to recover them or set them aside."));
    EXPECT_EQ(ReadBytes(path + QStringLiteral("-run")), runBytes);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_TRUE(filesLike(QStringLiteral("flow.kbz-run-*")).isEmpty());
}

TEST_F(StartUp, AKilledRunsChangesCanBeSetAside)
{
    killedRun();
    const std::string runBytes = ReadBytes(path + QStringLiteral("-run"));
    logIn(QStringLiteral("Secret"));
    inMenu();
    tp.queueAnswer(MsgAnswer::No); // Set Aside
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-run")));
    const QStringList aside = filesLike(QStringLiteral("flow.kbz-run-*"));
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadBytes(QDir(tp.dirPath()).filePath(aside[0])), runBytes);
    ASSERT_GE(tp.messages().size(), 2u);
    EXPECT_EQ(tp.messages()[1].text, QStringLiteral("The changes have been set aside as flow.kbz-run-19980717-143205; "
                                                    "the database is as it was last saved."));
}

// A run whose database file was replaced since (a restore, a copy put in
// its place) is never applied.
TEST_F(StartUp, AKilledRunOfAnotherFileIsSetAsideUnapplied)
{
    killedRun();
    WriteBytes(tp.dirPath(), QStringLiteral("flow.kbz.new"), before);
    QFile::remove(path);
    QFile::rename(path + QStringLiteral(".new"), path);
    logIn(QStringLiteral("Secret"));
    inMenu();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(ReadBytes(path), before);
    ASSERT_GE(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(tp.messages()[0].text.startsWith(
        QStringLiteral("A session on this vessel ended on 17 Jul 1998 at 14:32:05 with 1 change not saved, but the "
                       "database file has changed since that session began, so its changes cannot be applied.")));
    EXPECT_EQ(filesLike(QStringLiteral("flow.kbz-run-*")).size(), 1);
}
