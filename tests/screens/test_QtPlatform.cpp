// The Qt side of the platform that the tests' doubles stand in for: which
// files count as databases, the settings file, the single-copy lock, the
// file chooser and the question whose default answer is No.

#include "StartUpSupport.h"
#include "platform/QtPlatform.h"
#include "support/ChildProcess.h"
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

#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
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

    const std::vector<std::string> expected{"Alpha.KBZ", "bravo.Kbz", "zulu.kbz"};
    EXPECT_EQ(platform::ListKbzFiles(dir.path()), expected);
    EXPECT_EQ(platform::QtProgramDirectory(dir.path()).kbzFiles(), expected);
    EXPECT_TRUE(platform::ListKbzFiles(dir.path() + QStringLiteral("/missing")).empty());

    // The test double lists its directory the same way.
    platform::TestPlatform tp;
    for (const char *name : {"b.kbz", "A.KBZ", "c.kbz.bak"})
        WriteBytes(tp.dirPath(), QString::fromLatin1(name), "x");
    EXPECT_EQ(tp.platform().directory->kbzFiles(), (std::vector<std::string>{"A.KBZ", "b.kbz"}));
}

// A file name is bytes and need not be UTF-8. Held in a QString it gives
// its bytes back whole, and it is shown with each byte that is not UTF-8
// (and each control character) written out, a backslash doubled, so that
// no two names are shown alike.
TEST(KbzListing, ANameKeepsItsBytesAndIsShownUnambiguously)
{
    const struct {
        std::string bytes;
        const char *shown; // UTF-8
    } cases[] = {
        {"ship.kbz", "ship.kbz"},
        {"M\xC3\xA5l\xC3\xB8y.kbz", "M\xC3\xA5l\xC3\xB8y.kbz"},   // UTF-8
        {"M\xE5l\xF8y.kbz", "M\\xE5l\\xF8y.kbz"},                 // Latin-1
        {"M\\xE5l.kbz", "M\\\\xE5l.kbz"},                         // the escape typed as a name
        {"tab\there\n.kbz", "tab\\x09here\\x0A.kbz"},             // control characters
        {"cut\xC3.kbz", "cut\\xC3.kbz"},                          // a sequence cut short
        {"long\xC0\xAF.kbz", "long\\xC0\\xAF.kbz"},               // an overlong '/'
        {"half\xED\xA0\x80.kbz", "half\\xED\\xA0\\x80.kbz"},      // a surrogate
        {"ship\xF0\x9F\x9A\xA2.kbz", "ship\xF0\x9F\x9A\xA2.kbz"}, // beyond the BMP
        {"\xEF\xBF\xBD.kbz", "\xEF\xBF\xBD.kbz"},                 // U+FFFD itself
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        const QString held = platform::PathFromBytes(c.bytes);
        EXPECT_EQ(platform::LocalPath(held), c.bytes);
        EXPECT_EQ(platform::ShownPath(c.bytes), QString::fromUtf8(c.shown));
        EXPECT_EQ(platform::ShownPathOf(held), QString::fromUtf8(c.shown));
        // And in a path, through the directory and back.
        EXPECT_EQ(platform::DatabasePathIn(platform::PathFromBytes("/d\xE9p\xF4t"), c.bytes),
                  "/d\xE9p\xF4t/" + c.bytes);
    }

    // Listed by those bytes, in name order whatever their encoding.
    QtScratchDir dir;
    const std::string folder = platform::LocalPath(dir.path());
    for (const std::string &name : {std::string("b.kbz"), std::string("M\xE5l\xF8y.kbz"), std::string("a.KBZ")})
        ASSERT_TRUE(std::ofstream(folder + "/" + name).good());
    EXPECT_EQ(platform::ListKbzFiles(dir.path()), (std::vector<std::string>{"a.KBZ", "b.kbz", "M\xE5l\xF8y.kbz"}));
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

// What stands at a path, as lstat and the bytes of a small file tell it:
// the same before and after a run means the run left it alone.
std::string Describe(const std::string &path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "nothing";
    std::string d = std::to_string(st.st_mode) + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) +
                    " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        d += " -> " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0u) + " " +
             Describe(std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0u));
    } else if (S_ISREG(st.st_mode) && st.st_size < 4096) {
        QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
        if (file.open(QIODevice::ReadOnly))
            d += " " + file.readAll().toStdString();
    }
    return d;
}

// The settings file is read before the first window of a run, so whatever
// stands in its place is met like any other file: nothing waits on it,
// nothing huge is read, and anything but a small plain file is left as it
// is: the run has the usual settings, keeps its own in memory and writes
// nothing there. A plain file is read and kept up to date.
TEST(QtSettingsTest, AnythingButASmallPlainFileIsLeftAloneAndTheDefaultsUsed)
{
    const QString key = QStringLiteral("windows/chief/frmBrowse");
    const QByteArray kept("40 60 1100 700");
    const QByteArray moved("10 20 900 600");
    enum class Thing { Nothing, PlainFile, Pipe, Folder, LinkToFile, LinkToDevice, HugeSparseFile };
    const struct {
        const char *name;
        Thing thing;
        bool read; // the file is read, and the run's settings kept there
    } cases[] = {
        {"no file yet", Thing::Nothing, true},
        {"a plain file", Thing::PlainFile, true},
        {"a named pipe", Thing::Pipe, false},
        {"a folder", Thing::Folder, false},
        {"a link to a settings file", Thing::LinkToFile, false},
        {"a link to a device", Thing::LinkToDevice, false},
        {"a 2 GB sparse file", Thing::HugeSparseFile, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QtScratchDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("config/kbz")));
        const QString file = dir.filePath(QStringLiteral("config/kbz/kbz.conf"));
        const std::string path = platform::LocalPath(file);
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.conf"));
        {
            platform::QtSettings earlier(elsewhere);
            earlier.setValue(key, kept);
        }
        switch (c.thing) {
        case Thing::Nothing:
            break;
        case Thing::PlainFile:
            ASSERT_TRUE(QFile::copy(elsewhere, file));
            break;
        case Thing::Pipe:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Thing::Folder:
            ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("config/kbz/kbz.conf")));
            break;
        case Thing::LinkToFile:
            ASSERT_EQ(::symlink(platform::LocalPath(elsewhere).c_str(), path.c_str()), 0);
            break;
        case Thing::LinkToDevice:
            ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
            break;
        case Thing::HugeSparseFile: {
            QFile huge(file);
            ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
            ASSERT_TRUE(huge.resize(qint64(2) << 30));
            break;
        }
        }
        const std::string before = Describe(path);
        const std::string elsewhereBefore = Describe(platform::LocalPath(elsewhere));

        // In a child that is ended if it waits: a run that hangs fails here.
        const auto report = RunInChild(
            [&] {
                std::string r;
                {
                    platform::QtSettings settings(file);
                    r = settings.value(key).toStdString();
                    settings.setValue(key, moved);
                    r += "|" + settings.value(key).toStdString();
                }
                return r;
            },
            {.killAfterSeconds = 120});
        if (!report)
            continue; // the failure is recorded; the other rows still run
        const std::string was = c.thing == Thing::PlainFile ? kept.toStdString() : std::string();
        EXPECT_EQ(*report, was + "|" + moved.toStdString());
        EXPECT_EQ(Describe(platform::LocalPath(elsewhere)), elsewhereBefore);
        if (c.read) {
            const platform::QtSettings nextRun(file);
            EXPECT_EQ(nextRun.value(key), moved);
        } else {
            EXPECT_EQ(Describe(path), before);
        }
    }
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
