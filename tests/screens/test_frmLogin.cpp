// Log-in: opening the chosen file for the run, and the password check.

#include "StartUpSupport.h"
#include "app/frmLogin.h"
#include "support/TestPlatform.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kbz;
using namespace kbz::test;
using kbz::platform::MsgIcon;

namespace {

class Login : public ::testing::Test {
protected:
    platform::TestPlatform tp;
    platform::Platform p = tp.platform();
    Session session;

    QString writeVessel(const std::string &password)
    {
        session.DatabaseFileName = "vessel.kbz";
        return WriteKbz(tp.dirPath(), QStringLiteral("vessel.kbz"), SmallDb("MV LOGIN", password));
    }
};

struct LoginCase {
    const char *what;
    std::string stored;
    std::vector<QString> attempts; // typed, each followed by "Full access"
    bool granted;                  // after the last attempt
};

TEST_F(Login, PasswordCheck)
{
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
        tp.clearMessages();
        writeVessel(c.stored);
        frmLogin login(session, p);
        ASSERT_TRUE(login.loaded());
        login.show();
        auto *box = login.findChild<QLineEdit *>(QStringLiteral("txtPassword"));
        auto *ok = login.findChild<QPushButton *>(QStringLiteral("cmdOK"));
        ASSERT_TRUE(box && ok);
        for (const QString &typed : c.attempts) {
            box->setText(typed);
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        EXPECT_EQ(login.OK(), c.granted);
        EXPECT_EQ(login.isVisible(), !c.granted);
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
        session.file.close();
    }
}

TEST_F(Login, PasswordBoxIsMaskedAndLimited)
{
    writeVessel("Secret");
    frmLogin login(session, p);
    auto *box = login.findChild<QLineEdit *>(QStringLiteral("txtPassword"));
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    EXPECT_EQ(box->maxLength(), 20);
    EXPECT_FALSE(box->accessibleName().isEmpty());
    EXPECT_EQ(login.windowTitle(), QStringLiteral("KBZ - Access Control"));
}

TEST_F(Login, ReadOnlyByButtonOrEsc)
{
    writeVessel("Secret");
    frmLogin login(session, p);
    login.show();
    login.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("Secret"));
    QTest::keyClick(&login, Qt::Key_Escape);
    EXPECT_FALSE(login.OK());
    EXPECT_FALSE(login.isVisible());
    session.file.close();

    frmLogin again(session, p);
    again.show();
    QTest::mouseClick(again.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    EXPECT_FALSE(again.OK());
    EXPECT_FALSE(again.isVisible());
    EXPECT_TRUE(tp.messages().empty());
}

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
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, FileErrorKind::Locked);
}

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

} // namespace
