// The Qt side of the platform that the tests' doubles stand in for: which
// files count as databases, the settings file, the single-copy lock, the
// file chooser and the question whose default answer is No.

#include "StartUpSupport.h"
#include "platform/QtPlatform.h"
#include "support/QtScratchDir.h"
#include "support/TestPlatform.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kbz;
using namespace kbz::test;

namespace {

TEST(KbzListing, OnlyDatabaseFilesInNameOrder)
{
    QtScratchDir dir;
    for (const char *name : {"zulu.kbz", "Alpha.KBZ", "bravo.Kbz", "charlie.kbz.bak", ".hidden.kbz",
                             ".ship.kbz.tmpAb12Cd", "~lock.kbz", "notes.txt", "kbz", ".kbz", "delta.kbzx"})
        WriteBytes(dir.path(), QString::fromLatin1(name), "x");
    QDir(dir.path()).mkdir(QStringLiteral("folder.kbz"));

    const QStringList expected{QStringLiteral("Alpha.KBZ"), QStringLiteral("bravo.Kbz"), QStringLiteral("zulu.kbz")};
    EXPECT_EQ(platform::ListKbzFiles(dir.path()), expected);
    EXPECT_EQ(platform::QtProgramDirectory(dir.path()).kbzFiles(), expected);
    EXPECT_TRUE(platform::ListKbzFiles(dir.path() + QStringLiteral("/missing")).isEmpty());

    // The test double lists its directory the same way.
    platform::TestPlatform tp;
    for (const char *name : {"b.kbz", "A.KBZ", "c.kbz.bak"})
        WriteBytes(tp.dirPath(), QString::fromLatin1(name), "x");
    EXPECT_EQ(tp.platform().directory->kbzFiles(), (QStringList{QStringLiteral("A.KBZ"), QStringLiteral("b.kbz")}));
}

// The settings outlive the object that wrote them: the next run reads them
// back from the file. A key never written reads as empty.
TEST(QtSettingsTest, AValueWrittenIsReadByTheNextRun)
{
    QtScratchDir dir;
    const QString file = dir.filePath(QStringLiteral("kbz.conf"));
    const QByteArray place("40 60 1100 700");
    {
        platform::QtSettings settings(file);
        EXPECT_TRUE(settings.value(QStringLiteral("windows/chief/frmBrowse")).isEmpty());
        settings.setValue(QStringLiteral("windows/chief/frmBrowse"), place);
    }
    EXPECT_TRUE(QFileInfo::exists(file));
    platform::QtSettings nextRun(file);
    EXPECT_EQ(nextRun.value(QStringLiteral("windows/chief/frmBrowse")), place);
    EXPECT_TRUE(nextRun.value(QStringLiteral("windows/second/frmBrowse")).isEmpty());
}

TEST(SingleInstanceLock, SecondCopyIsRefusedUntilTheFirstEnds)
{
    QtScratchDir dir;
    const QString path = dir.filePath(QStringLiteral("kbz.lock"));
    auto first = std::make_unique<platform::QtSingleInstance>(path);
    ASSERT_TRUE(first->acquire());
    EXPECT_TRUE(first->acquire()); // asking again is harmless

    // A copy that has run for a long time still holds its lock.
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    QFile lockFile(path);
    ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lockFile.setFileTime(hourAgo, QFileDevice::FileModificationTime));
    lockFile.close();

    platform::QtSingleInstance second(path);
    EXPECT_FALSE(second.acquire());
    first.reset();
    EXPECT_TRUE(second.acquire());
}

TEST(SingleInstanceLock, LockOfACrashedCopyIsTakenOver)
{
    QtScratchDir dir;
    const QString path = dir.filePath(QStringLiteral("kbz.lock"));
    // A child takes the lock and dies without releasing it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(path);
        lock.setStaleLockTime(0);
        ::_exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(QFileInfo::exists(path));

    platform::QtSingleInstance next(path);
    EXPECT_TRUE(next.acquire());
}

TEST(SingleInstanceLock, DefaultLockIsPerUser)
{
    const QString path = platform::QtSingleInstance::DefaultLockPath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("kbz-single-instance.lock")));
    EXPECT_TRUE(QFileInfo(QFileInfo(path).path()).isDir());
}

// The chooser offers the database's own folder and name; a name typed
// without an extension becomes a database file name; Cancel gives nothing.
TEST(QtFileChooserTest, ChoosesASaveFileNameOrNothing)
{
    QtScratchDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString start = QDir(dir.path()).filePath(QStringLiteral("ship.kbz"));
    platform::QtFileChooser chooser;
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "chosen");
        Watchdog dog;
        QString offered;
        whenModal([&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            offered = dialog->selectedFiles().value(0);
            if (cancel) {
                dialog->reject();
                return;
            }
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("rescued"));
            static_cast<QDialog *>(dialog)->accept();
        });
        const QString chosen = chooser.saveFileName(nullptr, QStringLiteral("Save Database As"), start,
                                                    QStringLiteral("KBZ database (*.kbz)"));
        EXPECT_FALSE(dog.fired());
        EXPECT_EQ(offered, start);
        EXPECT_EQ(chosen, cancel ? QString() : QDir(dir.path()).filePath(QStringLiteral("rescued.kbz")));
    }
}

// Enter on a question that gives something up for good answers No.
TEST(QtMessageBoxesTest, DefaultNoQuestionAnswersNoOnEnter)
{
    platform::QtMessageBoxes boxes;
    for (auto buttons : {platform::MsgButtons::YesNo, platform::MsgButtons::YesNoDefaultNo}) {
        Watchdog dog;
        whenModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); });
        const auto answer = boxes.show(nullptr, platform::MsgIcon::Warning, QStringLiteral("Exit"),
                                       QStringLiteral("End the program without saving?"), buttons);
        EXPECT_FALSE(dog.fired());
        EXPECT_EQ(answer, buttons == platform::MsgButtons::YesNo ? platform::MsgAnswer::Yes : platform::MsgAnswer::No);
    }
}

} // namespace
