// Log-in: opening the chosen file for the run, and the password check.

#include "StartUpSupport.h"
#include "app/frmLogin.h"
#include "support/TestPlatform.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cerrno>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace kbz;
using namespace kbz::test;
using kbz::platform::MsgAnswer;
using kbz::platform::MsgIcon;

namespace {

// Fixture giving each test a fresh TestPlatform and an empty Session. frmLogin takes the bare file
// name from session.DatabaseFileName and leaves the opened file and its header in session.file and
// session.db.
class Login : public ::testing::Test {
protected:
    platform::TestPlatform tp;
    // Built from tp, so tp must be declared above it: members are initialised in declaration
    // order.
    platform::Platform p = tp.platform();
    Session session;

    // Stores only the bare name in the session and writes the vessel into tp's directory, which is
    // where frmLogin looks for it. Each call overwrites the same vessel.kbz, so a loop can rewrite
    // it with a new password for every case. Returns the full path for the tests that need it.
    QString writeVessel(const std::string &password)
    {
        session.DatabaseFileName = "vessel.kbz";
        return WriteKbz(tp.dirPath(), QStringLiteral("vessel.kbz"), SmallDb("MV LOGIN", password));
    }
};

struct LoginCase {
    const char *what;
    // The raw header password as SmallDb writes it, spaces and code-page bytes included.
    std::string stored;
    std::vector<QString> attempts; // typed, each followed by "Full access"
    bool granted;                  // after the last attempt
};

TEST_F(Login, PasswordCheck)
{
    // The cases show how the two passwords are compared. The stored password is trimmed: "  Pass
    // " accepts "Pass", and ten spaces accept an empty entry. The typed one is not trimmed, so " "
    // and "Secret " are refused. The accented case pairs a stored code-page byte with the typed
    // letter as the same character. A typed letter with no code-page form does not match a stored
    // '?'.
    const std::vector<LoginCase> cases = {
        {"ten spaces, empty entry", std::string(10, ' '), {QString()}, true},
        {"ten spaces, a space typed", std::string(10, ' '), {QStringLiteral(" ")}, false},
        {"ten spaces, text typed", std::string(10, ' '), {QStringLiteral("x")}, false},
        {"exact", "Secret", {QStringLiteral("Secret")}, true},
        {"case differs", "Secret", {QStringLiteral("secret")}, false},
        {"trailing space typed", "Secret", {QStringLiteral("Secret ")}, false},
        {"leading space typed", "Secret", {QStringLiteral(" Secret")}, false},
        {"stored with spaces around", "  Pass  ", {QStringLiteral("Pass")}, true},
        {"more than 10 characters", "ABCDEFGHIJ", {QStringLiteral("ABCDEFGHIJK")}, false},
        {"10 characters", "ABCDEFGHIJ", {QStringLiteral("ABCDEFGHIJ")}, true},
        {"accented letter", "Caf\xe9", {QStringLiteral("Caf\u00e9")}, true},
        {"no code-page character", "Caf?", {QStringLiteral("Caf\u0142")}, false},
        {"wrong then right", "Secret", {QStringLiteral("Secre"), QStringLiteral("Secret")}, true},
        {"wrong twice", "Secret", {QStringLiteral("a"), QStringLiteral("b")}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // tp is shared by every case, so earlier warnings are dropped before counting this case's
        // refusals.
        tp.clearMessages();
        writeVessel(c.stored);
        // The constructor opens the file and reads its header. loaded() reports whether that
        // worked, before anything is typed.
        frmLogin login(session, p);
        ASSERT_TRUE(login.loaded());
        login.show();
        auto *box = login.findChild<QLineEdit *>(QStringLiteral("txtPassword"));
        auto *ok = login.findChild<QPushButton *>(QStringLiteral("cmdOK"));
        ASSERT_TRUE(box && ok);
        // Each attempt is a separate click on OK. A refused attempt leaves the dialog open for the
        // next one.
        for (const QString &typed : c.attempts) {
            box->setText(typed);
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        EXPECT_EQ(login.OK(), c.granted);
        // A granted password closes the dialog; a refused one keeps it shown.
        EXPECT_EQ(login.isVisible(), !c.granted);
        // Only the last attempt of a granted case succeeds. "wrong then right" has 2 attempts - 1
        // = 1 warning; "wrong twice" has 2 - 0 = 2.
        const std::size_t refusals = c.attempts.size() - (c.granted ? 1 : 0);
        ASSERT_EQ(tp.messages().size(), refusals);
        for (const auto &m : tp.messages()) {
            EXPECT_EQ(m.icon, MsgIcon::Warning);
            EXPECT_EQ(m.title, QStringLiteral("Error"));
            EXPECT_EQ(m.text, QStringLiteral("Invalid Password, try again!"));
        }
        if (!c.granted) {
            // The text is selected again so the next attempt replaces it.
            EXPECT_EQ(box->selectedText(), box->text());
        }
        // The file stays open and locked for the run. Without closing it, the next case's frmLogin
        // would find vessel.kbz in use.
        session.file.close();
    }
}

TEST_F(Login, PasswordBoxIsMaskedAndLimited)
{
    writeVessel("Secret");
    frmLogin login(session, p);
    auto *box = login.findChild<QLineEdit *>(QStringLiteral("txtPassword"));
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    // The limit is 20 although stored passwords are 10 characters. An 11-character entry therefore
    // reaches the check and is refused, as in "more than 10 characters", rather than being cut
    // short.
    EXPECT_EQ(box->maxLength(), 20);
    EXPECT_FALSE(box->accessibleName().isEmpty());
    EXPECT_EQ(login.windowTitle(), QStringLiteral("KBZ - Access Control"));
}

// Esc and Cancel both close the dialog with OK() false and show no box; read-only is the way past
// the log-in without a password.
TEST_F(Login, ReadOnlyByButtonOrEsc)
{
    writeVessel("Secret");
    frmLogin login(session, p);
    login.show();
    login.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("Secret"));
    QTest::keyClick(&login, Qt::Key_Escape);
    EXPECT_FALSE(login.OK());
    EXPECT_FALSE(login.isVisible());
    // Released before the second dialog, which opens the same file with the same session.
    session.file.close();

    frmLogin again(session, p);
    again.show();
    QTest::mouseClick(again.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    EXPECT_FALSE(again.OK());
    EXPECT_FALSE(again.isVisible());
    EXPECT_TRUE(tp.messages().empty());
}

// The header is read as soon as the dialog is built, before any password is typed.
TEST_F(Login, OpensTheFileForTheRunAndReadsTheHeader)
{
    const QString path = writeVessel("Secret");
    frmLogin login(session, p);
    ASSERT_TRUE(login.loaded());
    EXPECT_TRUE(session.file.isOpen());
    EXPECT_EQ(session.db.ProjectName.trimmed(), "MV LOGIN");
    EXPECT_EQ(session.db.Password.trimmed(), "Secret");
    // Locked for the whole run.
    auto second = DatabaseFile::Open(QFile::encodeName(path).toStdString());
    // Open returns a result that is false on failure and carries error().kind. The lock taken by
    // frmLogin refuses this second handle.
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, FileErrorKind::Locked);
}

// Nothing is written, so the directory holds no gone.kbz. That case is a plain "Error" box, not
// the "Critical Error" of a file that is there but cannot be opened.
TEST_F(Login, MissingFile)
{
    session.DatabaseFileName = "gone.kbz";
    frmLogin login(session, p);
    EXPECT_FALSE(login.loaded());
    EXPECT_FALSE(session.file.isOpen());
    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].icon, MsgIcon::Error);
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Error"));
    EXPECT_EQ(tp.messages()[0].text, QStringLiteral("gone.kbz not found in application directory"));
}

TEST_F(Login, FileThatCannotBeOpened)
{
    const QString path = writeVessel("Secret");
    // holder keeps its own handle for the rest of the test, so frmLogin's open below finds the
    // file in use.
    auto holder = DatabaseFile::Open(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(holder);
    frmLogin login(session, p);
    EXPECT_FALSE(login.loaded());
    EXPECT_FALSE(session.file.isOpen());
    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].icon, MsgIcon::Error);
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Critical Error"));
    EXPECT_EQ(tp.messages()[0].text,
              QStringLiteral("Unable to open database. Program aborting\r\rThe file is in use by another program."));
}

// Something else in the file's place is refused at once, and the message
// names it.
TEST_F(Login, ANamedPipeFolderOrHugeFileIsNamedInTheMessage)
{
    // make takes a plain function pointer, which the captureless lambdas below convert to.
    struct Case {
        const char *what;
        void (*make)(const std::string &path);
        QString said;
    };
    // The huge case grows the file to off_t{2} << 30 = 2147483648 bytes, the figure the message
    // quotes.
    const Case cases[] = {
        {"named pipe", [](const std::string &path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         QStringLiteral("vessel.kbz is a named pipe (FIFO), not a file: KBZ does not open it.")},
        {"folder", [](const std::string &path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); },
         QStringLiteral("vessel.kbz is a folder, not a file.")},
        {"huge", [](const std::string &path) { ASSERT_EQ(::truncate(path.c_str(), off_t{2} << 30), 0); },
         QStringLiteral("vessel.kbz is 2147483648 bytes long, more than the 6037389 bytes such a file can have: "
                        "KBZ does not read it.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Called each time so DatabaseFileName is set and the path is known. The leftover from the
        // previous case was removed at the end of that loop.
        const std::string path = QFile::encodeName(writeVessel("Secret")).toStdString();
        // mkfifo and mkdir fail on an existing path, so the file is removed first. truncate
        // instead extends the file already there.
        if (std::string(c.what) != "huge") {
            ASSERT_EQ(::unlink(path.c_str()), 0);
        }
        c.make(path);
        tp.clearMessages();
        frmLogin login(session, p);
        EXPECT_FALSE(login.loaded());
        EXPECT_FALSE(session.file.isOpen());
        ASSERT_EQ(tp.messages().size(), 1u);
        EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Critical Error"));
        EXPECT_EQ(tp.messages()[0].text, QStringLiteral("Unable to open database. Program aborting\r\r") + c.said);
        ::rmdir(path.c_str());
        ::unlink(path.c_str());
    }
}

// --- the checks before full access ------------------------------------------

// What stands in the way of the save at exit, faked through the checks'
// hooks: the probe file refused (the folder takes no new files) or the
// disk's free space.
enum class Obstacle { None, FolderRefusesNewFiles, DiskFull, JournalIsANamedPipe };

// One way through the save checks: the obstacle to fake, the answers given to the boxes in order,
// and the outcome.
struct CheckCase {
    const char *what;
    Obstacle obstacle;
    // Queued before the dialog is built and consumed one per box, in order.
    std::vector<MsgAnswer> answers;
    bool fullAccess;
    // Set when the user turns down read-only as well and goes back to the vessel list.
    bool backToList;
    std::vector<QString> texts; // the boxes shown, in order
};

// The in-place explanation, shared by the three folder cases, which append their own question.
const QString kInPlace = QStringLiteral(
    "The folder of vessel.kbz does not allow new files, so the changes will be written over the file itself. No "
    "previous version (vessel.kbz.bak) can be kept there, a save that is cut short may damage the file, and the "
    "maintenance history of the changes cannot be recorded.");
const QString kReadOnlyQuestion =
    QStringLiteral("Continue with read-only access?\r\rChoose No to go back to the vessel list.");

// With the folder refusing, the user is first offered full access anyway; No leads to the
// read-only question. A full disk or a piped journal offers only read-only or back to the list.
TEST_F(Login, FullAccessIsGrantedOnlyOnceTheSaveCanHappen)
{
    // The free figure is 0 KB because the statvfs hook zeroes f_bavail.
    const QString full =
        QStringLiteral("There is not enough free space on the disk: the file needs 3 KB but only 0 KB is free.");
    const std::vector<CheckCase> cases = {
        {"nothing in the way", Obstacle::None, {}, true, false, {}},
        {"folder refuses, full access anyway",
         Obstacle::FolderRefusesNewFiles,
         {MsgAnswer::Yes},
         true,
         false,
         {kInPlace + QStringLiteral("\r\rContinue with full access?")}},
        {"folder refuses, read-only",
         Obstacle::FolderRefusesNewFiles,
         {MsgAnswer::No, MsgAnswer::Yes},
         false,
         false,
         {kInPlace + QStringLiteral("\r\rContinue with full access?"), kReadOnlyQuestion}},
        {"folder refuses, back to the list",
         Obstacle::FolderRefusesNewFiles,
         {MsgAnswer::No, MsgAnswer::No},
         false,
         true,
         {kInPlace + QStringLiteral("\r\rContinue with full access?"), kReadOnlyQuestion}},
        {"disk full, read-only",
         Obstacle::DiskFull,
         {MsgAnswer::Yes},
         false,
         false,
         {full + QStringLiteral("\r\rChanges could not be saved. ") + kReadOnlyQuestion}},
        {"disk full, back to the list",
         Obstacle::DiskFull,
         {MsgAnswer::No},
         false,
         true,
         {full + QStringLiteral("\r\rChanges could not be saved. ") + kReadOnlyQuestion}},
        {"a named pipe for the journal, read-only",
         Obstacle::JournalIsANamedPipe,
         {MsgAnswer::Yes},
         false,
         false,
         {QStringLiteral("The database cannot be saved: vessel.kbz-history is a named pipe (FIFO), not a file: KBZ "
                         "does not open it. Remove it, or put a file of its own in its place, before the end of the "
                         "run.\r\rChanges could not be saved. ") +
          kReadOnlyQuestion}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        tp.clearMessages();
        // The journal lives beside the vessel under its name plus "-history". That is the path the
        // pipe case occupies and the cleanup removes.
        const std::string journal = QFile::encodeName(writeVessel("Secret")).toStdString() + "-history";
        if (c.obstacle == Obstacle::JournalIsANamedPipe) {
            ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
        }
        // Left as constructed for the None case, under which the checks find nothing in the way
        // and full access is granted without a box.
        IoHooks hooks;
        if (c.obstacle == Obstacle::FolderRefusesNewFiles)
            hooks.open = [](const char *, int, int) {
                errno = EACCES;
                return -1;
            };
        if (c.obstacle == Obstacle::DiskFull)
            hooks.statvfs = [](const char *path, struct statvfs *buf) {
                // The real call fills buf and supplies the return code. Only the space available
                // to the user is then forced to zero.
                const int got = ::statvfs(path, buf);
                buf->f_bavail = 0;
                return got;
            };
        for (MsgAnswer a : c.answers)
            tp.queueAnswer(a);

        // hooks is a local that outlives login, which keeps a pointer to it.
        frmLogin login(session, p, nullptr, &hooks);
        login.show();
        login.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("Secret"));
        // The right password is entered, so every box that follows comes from the save checks, not
        // from a refusal.
        QTest::mouseClick(login.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);

        EXPECT_EQ(login.OK(), c.fullAccess);
        EXPECT_EQ(login.backToList(), c.backToList);
        // The dialog closes in every case, whichever access was settled on.
        EXPECT_FALSE(login.isVisible());
        ASSERT_EQ(tp.messages().size(), c.texts.size());
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(tp.messages()[i].title, QStringLiteral("Save Warning"));
            EXPECT_EQ(tp.messages()[i].text, c.texts[i]);
            EXPECT_EQ(tp.messages()[i].buttons, platform::MsgButtons::YesNo);
        }
        // Nothing of the probe is left behind.
        EXPECT_EQ(QDir(tp.dirPath()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("vessel.kbz")});
        // Released so the next case can rewrite and reopen vessel.kbz.
        session.file.close();
        ::unlink(journal.c_str());
    }
}

TEST_F(Login, ReadOnlyChecksNothing)
{
    writeVessel("Secret");
    int probes = 0;
    IoHooks hooks;
    // Captures a counter by reference, so hooks.open accepts capturing callables, not only
    // function pointers. Any probe made would raise probes.
    hooks.open = [&probes](const char *, int, int) {
        ++probes;
        errno = EACCES;
        return -1;
    };
    frmLogin login(session, p, nullptr, &hooks);
    login.show();
    QTest::mouseClick(login.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    EXPECT_FALSE(login.OK());
    EXPECT_FALSE(login.backToList());
    // Cancel leads to read-only, and no probe is made for it.
    EXPECT_EQ(probes, 0);
    EXPECT_TRUE(tp.messages().empty());
}

} // namespace
