// Faults on every path that writes a file, as the user meets them: the save
// at exit (ProgramRun::SaveDatabase), the backup (frmFloppy) and the PDF output
// of a printout (frmPrn on the PDF printer). Each fault gives the screen's
// own message, and the database file, the previous backup and the PDF
// directory are left whole: no half-written file beside them.
//
// A full disk, a write-protected disk or a failed flush cannot be had on
// demand (and as root chmod does not stop a write), so the file-system calls
// are replaced through IoHooks; the PDF writer's full disk is a file-size
// limit, which fails its writes the same way.

#include "OpenedShipFixture.h"
#include "StartUpSupport.h"
#include "app/qt/ProgramRun.h"
#include "backup/frmFloppy.h"
#include "platform/QtPrinters.h"
#include "print/frmPrint.h"
#include "support/ChildProcess.h"
#include "support/TestPlatform.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace kbz;
using namespace kbz::test;
using kbz::platform::MsgAnswer;
using kbz::platform::MsgIcon;

namespace {

// Which call fails, with which error, for the new file whose temporary name
// contains `target` ("" for whichever file is written first). The calls for
// every other file go to the system.
struct Fault {
    enum Call { Open, Write, ShortWrite, Flush, Rename };
    const char *name;
    Call call;
    int err;
};

const Fault kFaults[] = {
    {"FullDisk", Fault::Write, ENOSPC},         {"ShortWriteThenFull", Fault::ShortWrite, ENOSPC},
    {"ReadOnlyFileSystem", Fault::Open, EROFS}, {"DirectoryNotWritable", Fault::Open, EACCES},
    {"FlushFails", Fault::Flush, EIO},          {"RenameRefused", Fault::Rename, EPERM},
};

class Injector {
public:
    Injector(const Fault &fault, std::string target) : fault_(fault), target_(std::move(target))
    {
        hooks_.open = [this](const char *path, int flags, int mode) {
            const bool mine = temp_.empty() && std::string(path).find(target_) != std::string::npos;
            if (mine)
                temp_ = path;
            if (mine && fault_.call == Fault::Open)
                return fail();
            const int fd = ::open(path, flags, mode);
            if (mine)
                fd_ = fd;
            return fd;
        };
        hooks_.write = [this](int fd, const char *data, std::size_t size) -> long {
            if (fd == fd_ && fault_.call == Fault::Write)
                return fail();
            if (fd == fd_ && fault_.call == Fault::ShortWrite) {
                if (!shortDone_) {
                    shortDone_ = true;
                    return ::write(fd, data, size / 2);
                }
                return fail();
            }
            return ::write(fd, data, size);
        };
        hooks_.fsync = [this](int fd) { return fd == fd_ && fault_.call == Fault::Flush ? fail() : ::fsync(fd); };
        hooks_.rename = [this](const char *from, const char *to) {
            return from == temp_ && fault_.call == Fault::Rename ? fail() : ::rename(from, to);
        };
    }
    Injector(const Injector &) = delete;
    Injector &operator=(const Injector &) = delete;

    const IoHooks *hooks() const { return &hooks_; }
    bool fired() const { return fired_; }

private:
    int fail()
    {
        fired_ = true;
        errno = fault_.err;
        return -1;
    }

    Fault fault_;
    std::string target_;
    IoHooks hooks_;
    std::string temp_; // the new file the fault is aimed at, once made
    int fd_ = -1;
    bool fired_ = false;
    bool shortDone_ = false;
};

QStringList FilesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QString SystemText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

const QString kSaveFailed = QStringLiteral(
    "Unable to save database. The changes are not lost: the program keeps them until they are saved.\r\r");

// --- the save at exit --------------------------------------------------------

// The fault strikes the first file the save writes, or the database file's
// own new file (after any copy of the old file the save keeps first).
struct SaveFault {
    Fault fault;
    bool databaseItself;
};

// A folder that refuses new files is no fault of the save: it writes the
// file in place (below).
bool RefusesNewFiles(const Fault &f)
{
    return f.call == Fault::Open && f.err == EACCES;
}

std::vector<SaveFault> SaveFaults()
{
    std::vector<SaveFault> out;
    for (const Fault &f : kFaults)
        for (bool itself : {false, true})
            if (!RefusesNewFiles(f))
                out.push_back({f, itself});
    return out;
}

class ChangedShip : public OpenedShip {
protected:
    // As after the log-in and the load, with a change made during the run.
    void SetUp() override
    {
        openShip("MV BEFORE");
        session.db = SmallDb("MV BEFORE");
        session.db.MainGroups[0].SubGroups[0].Items[0].Remarks = "RENEWED";
    }

    bool fileIsFree() const { return DatabaseFile::Open(QFile::encodeName(path).toStdString()).ok(); }
};

class SaveAtExit : public ChangedShip, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(SaveAtExit, ReportsTheWriteErrorAndKeepsTheOldFile)
{
    const SaveFault &c = GetParam();
    Injector injector(c.fault, c.databaseItself ? ".ship.kbz.tmp" : "");
    EXPECT_FALSE(ProgramRun::SaveDatabase(session, p, injector.hooks()));
    EXPECT_TRUE(injector.fired());

    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].icon, MsgIcon::Error);
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Write Error"));
    EXPECT_EQ(tp.messages()[0].text, kSaveFailed + SystemText(c.fault.err));

    EXPECT_EQ(ReadBytes(path), before);
    auto kept = ParseDatabase(ReadBytes(path));
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(*kept, SmallDb("MV BEFORE"));
    // Still this run's, locked, for the next attempt.
    EXPECT_TRUE(session.file.isOpen());
    EXPECT_FALSE(fileIsFree());
    // Nothing half-written beside it; a kept copy of the old file is whole.
    for (const QString &name : FilesIn(tp.dirPath())) {
        if (name == QStringLiteral("ship.kbz"))
            continue;
        EXPECT_EQ(name, QStringLiteral("ship.kbz.bak"));
        EXPECT_EQ(ReadBytes(QDir(tp.dirPath()).filePath(name)), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SaveAtExit, testing::ValuesIn(SaveFaults()), [](const auto &param) {
    return std::string(param.param.fault.name) + (param.param.databaseItself ? "OnTheDatabaseFile" : "OnTheFirstFile");
});

TEST_F(ChangedShip, FolderRefusingNewFilesIsWrittenInPlaceWithoutAMessage)
{
    const Fault refused = *std::find_if(std::begin(kFaults), std::end(kFaults), RefusesNewFiles);
    Injector injector(refused, "");
    EXPECT_TRUE(ProgramRun::SaveDatabase(session, p, injector.hooks()));
    EXPECT_TRUE(injector.fired());
    EXPECT_TRUE(tp.messages().empty());
    auto saved = ParseDatabase(ReadBytes(path));
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved->MainGroups[0].SubGroups[0].Items[0].Remarks.trimmed(), "RENEWED");
    EXPECT_EQ(FilesIn(tp.dirPath()), QStringList{QStringLiteral("ship.kbz")});
}

// The database file deleted, or replaced by another file, after the log-in:
// the save at exit writes the database in memory under the file's name and
// says nothing, because nothing was lost.
TEST(SaveAtExitUnderneath, FileRemovedOrReplacedIsWrittenAgain)
{
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        platform::TestPlatform tp;
        const platform::Platform p = tp.platform();
        Session session;
        const QString path = WriteKbz(tp.dirPath(), QStringLiteral("ship.kbz"), SmallDb("MV BEFORE"));
        auto file = DatabaseFile::Open(QFile::encodeName(path).toStdString());
        ASSERT_TRUE(file.ok());
        session.file = std::move(*file);
        session.db = SmallDb("MV AFTER");
        session.DatabaseClean = false;

        ASSERT_TRUE(QFile::remove(path));
        if (replaced)
            WriteKbz(tp.dirPath(), QStringLiteral("ship.kbz"), SmallDb("MV SOMEONE ELSE"));

        EXPECT_TRUE(ProgramRun::SaveDatabase(session, p));
        EXPECT_TRUE(tp.messages().empty());
        auto saved = ParseDatabase(ReadBytes(path));
        ASSERT_TRUE(saved.ok());
        EXPECT_EQ(*saved, SmallDb("MV AFTER"));
        for (const QString &name : FilesIn(tp.dirPath()))
            EXPECT_TRUE(name == QStringLiteral("ship.kbz") || name == QStringLiteral("ship.kbz.bak"))
                << name.toStdString();
    }
}

// The program's directory itself gone: nothing can be written, and the
// message says so.
TEST(SaveAtExitUnderneath, DirectoryRemovedIsAWriteError)
{
    platform::TestPlatform tp;
    const platform::Platform p = tp.platform();
    Session session;
    const QString sub = QDir(tp.dirPath()).filePath(QStringLiteral("ships"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString path = WriteKbz(sub, QStringLiteral("ship.kbz"), SmallDb());
    auto file = DatabaseFile::Open(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(file.ok());
    session.file = std::move(*file);
    session.db = SmallDb("MV AFTER");
    ASSERT_TRUE(QDir(sub).removeRecursively());

    EXPECT_FALSE(ProgramRun::SaveDatabase(session, p));
    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Write Error"));
    EXPECT_EQ(tp.messages()[0].text, kSaveFailed + SystemText(ENOENT));
    EXPECT_FALSE(QFileInfo::exists(sub));
}

// --- the backup --------------------------------------------------------------

class BackupScreen : public ::testing::Test {
protected:
    platform::TestPlatform tp;
    platform::Platform p = tp.platform();
    Session session;
    QString backup;
    std::string previous;

    void SetUp() override
    {
        session.db = SmallDb("MV CURRENT");
        session.DatabaseFileName = "vessel.kbz";
        session.FullAccess = true;
        backup = WriteBytes(tp.drivePath('A'), QStringLiteral("vessel.kbz"),
                            SerializeDatabaseAsHeld(SmallDb("MV PREVIOUS BACKUP")));
        previous = ReadBytes(backup);
    }

    // Backup to drive A: with Yes to the question; the messages that follow.
    void backUp(frmFloppy &screen)
    {
        screen.show();
        tp.queueAnswer(MsgAnswer::Yes);
        QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("Command1(0)")), Qt::LeftButton);
    }

    void expectBackupError(const frmFloppy &screen, const QString &description)
    {
        ASSERT_EQ(tp.messages().size(), 2u);
        EXPECT_EQ(tp.messages()[1].icon, MsgIcon::Warning);
        EXPECT_EQ(tp.messages()[1].title, QStringLiteral("Backup Error"));
        EXPECT_EQ(tp.messages()[1].text, QStringLiteral("Unable to backup database.\r\r") + description);
        EXPECT_FALSE(screen.succeeded());
        EXPECT_TRUE(screen.isVisible());
        EXPECT_FALSE(session.RestoreDone);
        EXPECT_FALSE(QApplication::overrideCursor());
    }
};

class BackupFault : public BackupScreen, public ::testing::WithParamInterface<Fault> {};

TEST_P(BackupFault, ReportsTheBackupErrorAndKeepsThePreviousBackup)
{
    Injector injector(GetParam(), ".vessel.kbz.tmp");
    frmFloppy screen(session, p, nullptr, injector.hooks());
    backUp(screen);
    EXPECT_TRUE(injector.fired());
    expectBackupError(screen, SystemText(GetParam().err));
    EXPECT_EQ(ReadBytes(backup), previous);
    auto kept = ParseDatabase(ReadBytes(backup));
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(*kept, SmallDb("MV PREVIOUS BACKUP"));
    EXPECT_EQ(FilesIn(tp.drivePath('A')), QStringList{QStringLiteral("vessel.kbz")});
    EXPECT_EQ(session.db, SmallDb("MV CURRENT"));
}

INSTANTIATE_TEST_SUITE_P(Table, BackupFault, testing::ValuesIn(kFaults),
                         [](const auto &param) { return std::string(param.param.name); });

// A disk without room for the backup is found before the progress starts.
TEST_F(BackupScreen, DriveWithoutRoomIsRefusedBeforeTheProgressStarts)
{
    IoHooks hooks;
    hooks.statvfs = [](const char *dir, struct statvfs *buf) {
        const int got = ::statvfs(dir, buf);
        buf->f_bavail = 0;
        return got;
    };
    frmFloppy screen(session, p, nullptr, &hooks);
    backUp(screen);
    expectBackupError(screen, QStringLiteral("There is not enough free space on the disk: the file needs 3 KB but "
                                             "only 0 KB is free."));
    EXPECT_EQ(tp.pumps(), 0) << "the progress was shown";
    EXPECT_EQ(ReadBytes(backup), previous);
    EXPECT_EQ(FilesIn(tp.drivePath('A')), QStringList{QStringLiteral("vessel.kbz")});
}

// The floppy's directory gone (the disk taken out) by the time of the backup.
TEST_F(BackupScreen, DriveRemovedIsABackupError)
{
    frmFloppy screen(session, p);
    ASSERT_TRUE(QDir(tp.drivePath('A')).removeRecursively());
    backUp(screen);
    expectBackupError(screen, SystemText(ENOENT));
    EXPECT_FALSE(QFileInfo::exists(tp.drivePath('A')));
}

// --- the PDF output ----------------------------------------------------------

// A file-size limit for the time of one test: writes past it fail with
// EFBIG, as a full disk fails them with ENOSPC.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

class PdfFault : public ::testing::Test {
protected:
    platform::TestPlatform tp;
    platform::Platform p = tp.platform();
    platform::QtPrinters printers{p.clock};
    Session session;
    QtScratchDir root;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        p.printers = &printers;
        session.db = MakeLargeDb(400);
    }

    // Prints the whole listing from the print screen, answering OK when the
    // progress window says it has finished; the messages shown meanwhile.
    std::vector<platform::ShownMessage> printListing()
    {
        tp.clearMessages();
        frmPrint screen(session, p);
        screen.show();
        Watchdog dog;
        QTimer finished;
        QObject::connect(&finished, &QTimer::timeout, [] {
            QWidget *w = QApplication::activeModalWidget();
            auto *ok = w && w->objectName() == QStringLiteral("frmPrn")
                           ? w->findChild<QPushButton *>(QStringLiteral("Command1"))
                           : nullptr;
            if (ok && ok->isVisible())
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        finished.start(10);
        QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        EXPECT_FALSE(dog.fired());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the progress window has closed";
        return tp.messages();
    }

    // One message, the print error, naming the PDF file of the listing and
    // the system's reason.
    void expectPrintError(const std::vector<platform::ShownMessage> &shown, const QString &directory, int err)
    {
        ASSERT_EQ(shown.size(), 1u);
        expectPrintError(shown[0], directory, err);
    }

    void expectPrintError(const platform::ShownMessage &m, const QString &directory, int err)
    {
        EXPECT_EQ(m.icon, MsgIcon::Error);
        EXPECT_EQ(m.title, QStringLiteral("Print error"));
        const QString start = QStringLiteral("An error occured while printing\r\rCannot write ") +
                              QDir::toNativeSeparators(QDir(directory).filePath(QStringLiteral("Listing 1998-07-17 "
                                                                                               "1432.pdf"))) +
                              QStringLiteral(": ");
        EXPECT_EQ(m.text, start + SystemText(err));
    }
};

TEST_F(PdfFault, MissingDirectoryIsAPrintErrorAndMakesNothing)
{
    const QString dir = QDir(root.path()).filePath(QStringLiteral("absent"));
    printers.setPdfDirectory(dir);
    expectPrintError(printListing(), dir, ENOENT);
    EXPECT_FALSE(QFileInfo::exists(dir));
}

TEST_F(PdfFault, DirectoryThatIsAFileIsAPrintError)
{
    const QString dir = WriteBytes(root.path(), QStringLiteral("not-a-directory"), "x");
    printers.setPdfDirectory(dir);
    expectPrintError(printListing(), dir, ENOTDIR);
    EXPECT_EQ(FilesIn(root.path()), QStringList{QStringLiteral("not-a-directory")});
}

// Permissions stop an ordinary user, not root: the printout runs in a child
// that has dropped to one, and reports the messages it was shown.
TEST_F(PdfFault, ReadOnlyDirectoryIsAPrintError)
{
    const QString dir = QDir(root.path()).filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("read-only")));
    const auto readAndEnter = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                              QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(root.path(), readAndEnter | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(dir, readAndEnter));
    printers.setPdfDirectory(dir);

    // Only the forking thread lives on in the child; the painting's pool
    // threads are finished first, so that the child starts its own.
    QThreadPool::globalInstance()->waitForDone();
    const auto report = RunInChild(
        [&] {
            std::string out;
            for (const auto &m : printListing())
                out += std::to_string(static_cast<int>(m.icon)) + '\n' + m.title.toStdString() + '\n' +
                       m.text.toStdString() + '\n';
            return out;
        },
        ChildOptions{.asNobody = true});
    ASSERT_TRUE(report);
    std::vector<platform::ShownMessage> shown;
    std::istringstream in(*report);
    for (std::string icon, title, text; std::getline(in, icon) && std::getline(in, title) && std::getline(in, text);)
        shown.push_back(
            {static_cast<MsgIcon>(std::stoi(icon)), QString::fromStdString(title), QString::fromStdString(text)});
    expectPrintError(shown, dir, EACCES);
    EXPECT_TRUE(FilesIn(dir).isEmpty()) << FilesIn(dir).join(QLatin1Char(' ')).toStdString();
}

TEST_F(PdfFault, FullDiskIsAPrintErrorAndLeavesNoHalfWrittenFile)
{
    printers.setPdfDirectory(root.path());
    std::vector<platform::ShownMessage> shown;
    {
        const FileSizeLimit limit(4096);
        shown = printListing();
    }
    expectPrintError(shown, root.path(), EFBIG);
    EXPECT_TRUE(FilesIn(root.path()).isEmpty()) << FilesIn(root.path()).join(QLatin1Char(' ')).toStdString();

    // With room to write, the same printout gives the whole file.
    EXPECT_TRUE(printListing().empty());
    const QStringList files = FilesIn(root.path());
    ASSERT_EQ(files, QStringList{QStringLiteral("Listing 1998-07-17 1432.pdf")});
    QFile pdf(QDir(root.path()).filePath(files[0]));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_GT(pdf.size(), 4096);
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

} // namespace
