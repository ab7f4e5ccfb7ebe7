// The course of a whole run through Module1::RunProgram, screens driven as a
// user would: which runs write the file, and how each failure ends the run.

#include "StartUpSupport.h"
#include "app/qt/Module1.h"
#include "support/TestPlatform.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace kbz;
using namespace kbz::test;
using kbz::platform::MsgAnswer;
using kbz::platform::MsgIcon;

namespace {

// Fixture for whole-run tests. SetUp writes a fresh flow.kbz into tp's directory and keeps its
// bytes. Each test then registers script handlers by screen name and calls run(). The checks read
// the session, tp's recorded messages and script.seen(), the order in which screens were handled.
class StartUp : public ::testing::Test {
protected:
    // Declared before p, because p is initialised from tp.platform() and members are built in
    // declaration order.
    platform::TestPlatform tp;
    platform::Platform p = tp.platform();
    Session session;
    ScreenScript script;
    QString path;
    // The file's bytes straight after SetUp; a later equal read shows the run never rewrote the
    // file.
    std::string before;

    // Every test starts with the first vessel chosen and the splash passed; the test then adds the
    // log-in and main-menu steps it needs.
    void SetUp() override
    {
        VesselDatabase db = SmallDb("MV FLOW", "Secret");
        path = WriteKbz(tp.dirPath(), QStringLiteral("flow.kbz"), db);
        before = ReadBytes(path);
        chooseFirstVessel();
        splashOk();
    }

    void chooseFirstVessel()
    {
        script.on(QStringLiteral("frmVss"), [](QWidget *w) {
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
            return true;
        });
    }

    void logIn(const QString &password)
    {
        script.on(QStringLiteral("frmLogin"), [password](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(password);
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            return true;
        });
    }

    void readOnly()
    {
        script.on(QStringLiteral("frmLogin"), [](QWidget *w) {
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
            return true;
        });
    }

    void splashOk()
    {
        script.on(QStringLiteral("frmSplash"), [](QWidget *w) {
            auto *ok = w->findChild<QPushButton *>(QStringLiteral("Command1"));
            // Returns false instead of clicking while OK is still hidden, so the splash is not
            // treated as handled.
            if (ok->isHidden())
                return false;
            QTest::mouseClick(ok, Qt::LeftButton);
            return true;
        });
    }

    // In the main menu: do something, then exit with Yes.
    void inMenu(std::function<void()> work = {})
    {
        // The work runs while the menu is up, so edits land in the live session. Yes is queued
        // before Command4 is clicked, so it answers the exit question that the click raises.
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
        // The script is started before RunProgram so the handlers are armed when the first screen
        // opens.
        script.start();
        return Module1::RunProgram(session, p, hooks);
    }

    bool fileIsFree()
    {
        // A second open succeeding is taken as the sign that nothing still holds the file.
        auto f = DatabaseFile::Open(QFile::encodeName(path).toStdString());
        return f.ok();
    }
};

TEST_F(StartUp, ReadOnlyRunLeavesTheFileAlone)
{
    readOnly();
    inMenu();
    EXPECT_EQ(run(), 0);
    // Cancelling the log-in still goes on through the splash to the menu, in this order.
    EXPECT_EQ(script.seen(), (std::vector<QString>{QStringLiteral("frmVss"), QStringLiteral("frmLogin"),
                                                   QStringLiteral("frmSplash"), QStringLiteral("frmMain")}));
    EXPECT_FALSE(session.FullAccess);
    EXPECT_TRUE(session.DatabaseClean);
    EXPECT_EQ(session.DatabaseFileName, "flow.kbz");
    // Four items is the count the SmallDb fixture database holds once loaded.
    EXPECT_EQ(session.db.TotalItems, 4);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_TRUE(fileIsFree());
    ASSERT_EQ(tp.messages().size(), 1u);
    // The exit question is the only message, so a read-only run raised no error or save notice.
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
        // Clearing DatabaseClean together with the edit is what sets this run apart from the
        // unchanged full-access one, which writes nothing.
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

TEST_F(StartUp, SecondCopyStopsBeforeOpeningAnything)
{
    // With the instance check answering false, the run must stop with status 1 before any screen
    // and leave DatabaseFileName empty.
    tp.setInstanceAnswer(false);
    auto holder = DatabaseFile::Open(QFile::encodeName(path).toStdString()); // nothing may touch it
    ASSERT_TRUE(holder);
    EXPECT_EQ(run(), 1);
    // The single-instance check is made exactly once.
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
    // Leaving at the vessel list opens no file and shows no message.
    EXPECT_FALSE(session.file.isOpen());
    EXPECT_TRUE(tp.messages().empty());
}

TEST_F(StartUp, LoadFailureEndsTheRunWithTheReadError)
{
    std::string bad = before;
    // Six records cut inside the first main group, so the load fails with Read Error. The run then
    // returns 1 before the menu, and the bytes stay exactly as cut.
    bad.resize(6 * kRecordLength); // cut inside the first main group
    WriteBytes(tp.dirPath(), QStringLiteral("flow.kbz"), bad);
    readOnly();
    inMenu();
    EXPECT_EQ(run(), 1);
    // The menu never comes up.
    EXPECT_EQ(std::count(script.seen().begin(), script.seen().end(), QStringLiteral("frmMain")), 0);
    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Read Error"));
    EXPECT_EQ(tp.messages()[0].text, QStringLiteral("Critical Error : Unable to load database.\r\rflow.kbz is not a "
                                                    "KBZ database or is corrupted."));
    EXPECT_EQ(ReadBytes(path), bad);
    EXPECT_TRUE(fileIsFree());
}

TEST_F(StartUp, SaveFailureReportsAndKeepsTheOldFile)
{
    logIn(QStringLiteral("Secret"));
    inMenu([this] {
        session.db.ProjectName = "MV RENAMED";
        session.DatabaseClean = false;
    });
    IoHooks hooks;
    // Only the rename of the finished write fails, with EIO. The expected message text ends with
    // strerror(EIO), so the reason shown is the errno that the hook set.
    hooks.rename = [](const char *, const char *) {
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(run(&hooks), 1);
    // Two messages: the exit question first, then the write error.
    ASSERT_EQ(tp.messages().size(), 2u);
    const auto &m = tp.messages()[1];
    EXPECT_EQ(m.icon, MsgIcon::Error);
    EXPECT_EQ(m.title, QStringLiteral("Write Error"));
    EXPECT_EQ(m.text, QStringLiteral("Critical Error : Unable to save database. All updates may be lost.\r\r") +
                          QString::fromLocal8Bit(std::strerror(EIO)));
    // The old file's bytes survive the failed rename unchanged, and the run still releases it.
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_TRUE(fileIsFree());
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(tp.dirPath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

} // namespace
