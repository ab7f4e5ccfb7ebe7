// The main menu: access rules, the backup guard, the clock line and the way
// out.

#include "StartUpSupport.h"
#include "app/frmMain.h"
#include "support/TestPlatform.h"

#include <QLabel>
#include <QTest>

#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace kbz;
using namespace kbz::test;
using kbz::platform::MsgAnswer;
using kbz::platform::MsgButtons;
using kbz::platform::MsgIcon;

namespace {

// Fixture sharing one TestPlatform and Session with each frmMain built in a test. Tests set
// FullAccess, DatabaseClean or RestoreDone before or during a click.
class MainMenu : public ::testing::Test {
protected:
    platform::TestPlatform tp;
    platform::Platform p = tp.platform();
    Session session;

    void SetUp() override
    {
        // The project name is padded on both sides so the label can be checked for its trimmed
        // form, "MV MENU".
        session.db = SmallDb("  MV MENU  ");
        // A fixed clock, so the clock line is known: 14:32 on 17 July 1998 reads "1432 hrs, 17
        // July 1998".
        tp.setNow(DateTimeSerial(1998, 7, 17, 14, 32, 0));
    }

    QToolButton *button(frmMain &menu, const char *name)
    {
        auto *b = menu.findChild<QToolButton *>(QLatin1String(name));
        // EXPECT, not ASSERT: a missing button records a failure and returns nullptr, which
        // callers must check before use.
        EXPECT_TRUE(b) << name;
        return b;
    }

    // Clicks the button and returns the objectName of the modal screen it
    // opened, after closing that screen; `inside` runs while it is open.
    QString clickAndClose(frmMain &menu, const char *name, std::function<void()> inside = {})
    {
        Watchdog dog;
        // Shared so the handler, copied into whenModal, and this function see the same string.
        auto opened = std::make_shared<QString>();
        whenModal(
            [opened, inside](QWidget *w) {
                *opened = w->objectName();
                if (inside)
                    inside();
                // The qualified call runs QDialog's own done, bypassing any override in the
                // screen, and closes it as Rejected. Screens that are not dialogs are closed
                // instead.
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->QDialog::done(QDialog::Rejected);
                else
                    w->close();
            },
            nullptr);
        // The screen runs modally inside the click, so opened holds its objectName once the click
        // returns. If no screen opens, opened stays empty.
        QTest::mouseClick(button(menu, name), Qt::LeftButton);
        return *opened;
    }
};

TEST_F(MainMenu, ShowsProjectAndClock)
{
    frmMain menu(session, p);
    EXPECT_EQ(menu.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("KBZ Main Menu"));
    EXPECT_EQ(menu.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("MV MENU"));
    auto *clock = menu.findChild<QLabel *>(QStringLiteral("Label3"));
    EXPECT_EQ(clock->text(), QStringLiteral("1432 hrs, 17 July 1998"));
    auto *timer = menu.findChild<QTimer *>(QStringLiteral("Timer1"));
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    // 5000 ms between refreshes; the test fires the signal itself rather than waiting.
    EXPECT_EQ(timer->interval(), 5000);
    // Hour and minute are zero-padded and seconds are dropped: 00:05:59 on 2 January 1999 reads
    // "0005 hrs, 02 January 1999".
    tp.setNow(DateTimeSerial(1999, 1, 2, 0, 5, 59));
    // Emits timeout directly, so the label is refreshed from the new time at once.
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    EXPECT_EQ(clock->text(), QStringLiteral("0005 hrs, 02 January 1999"));
}

TEST_F(MainMenu, ButtonsHaveTheirCaptions)
{
    frmMain menu(session, p);
    const std::vector<std::pair<const char *, const char *>> captions = {
        {"Command3", "Update / Browse"}, {"Command2", "Queries"},          {"Command1", "Edit"},
        {"Command6", "Print"},           {"Command7", "Backup / Restore"}, {"Command5", "KBZ status report"},
        {"Command4", "Exit program"},
    };
    for (const auto &[name, caption] : captions) {
        QToolButton *b = button(menu, name);
        ASSERT_TRUE(b);
        // The caption as shown; the marked letter is the button's mnemonic.
        EXPECT_EQ(b->text().remove(QLatin1Char('&')), QLatin1String(caption));
        EXPECT_FALSE(b->icon().isNull()) << name;
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
}

TEST_F(MainMenu, ReadOnlyIsDeniedEditAndBackup)
{
    session.FullAccess = false;
    // Access is read from the session at each click, so setting it before construction decides
    // which buttons are denied.
    frmMain menu(session, p);
    menu.show();
    for (const char *name : {"Command1", "Command7"}) {
        SCOPED_TRACE(name);
        tp.clearMessages();
        QTest::mouseClick(button(menu, name), Qt::LeftButton);
        ASSERT_EQ(tp.messages().size(), 1u);
        EXPECT_EQ(tp.messages()[0].icon, MsgIcon::Warning);
        EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Access denied"));
        EXPECT_EQ(tp.messages()[0].text, QStringLiteral("This function is available to authorized users only."));
        EXPECT_TRUE(menu.isVisible());
    }
    // Open to read-only users.
    tp.clearMessages();
    // The screens still open to read-only users, each named by its objectName.
    EXPECT_EQ(clickAndClose(menu, "Command3"), QStringLiteral("frmBrowse"));
    EXPECT_EQ(clickAndClose(menu, "Command2"), QStringLiteral("frmQType"));
    EXPECT_EQ(clickAndClose(menu, "Command6"), QStringLiteral("frmPrint"));
    EXPECT_EQ(clickAndClose(menu, "Command5"), QStringLiteral("frmStatus"));
    EXPECT_TRUE(tp.messages().empty());
    EXPECT_TRUE(menu.isVisible());
}

TEST_F(MainMenu, FullAccessOpensEditAndTakesTheNewProjectName)
{
    session.FullAccess = true;
    frmMain menu(session, p);
    menu.show();
    // The project is renamed while frmEdit is open. The label below shows that the menu rereads
    // the name once the screen closes.
    EXPECT_EQ(clickAndClose(menu, "Command1", [this] { session.db.ProjectName = "MV RENAMED"; }),
              QStringLiteral("frmEdit"));
    EXPECT_EQ(menu.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("MV RENAMED"));
    EXPECT_TRUE(tp.messages().empty());
}

TEST_F(MainMenu, BackupWaitsForTheSaveAfterAChange)
{
    session.FullAccess = true;
    session.DatabaseClean = true;
    frmMain menu(session, p);
    menu.show();
    // A saved database lets Backup open frmFloppy; with unsaved changes the click below only shows
    // the information box.
    EXPECT_EQ(clickAndClose(menu, "Command7"), QStringLiteral("frmFloppy"));
    EXPECT_TRUE(tp.messages().empty());
    EXPECT_TRUE(menu.isVisible());

    session.DatabaseClean = false;
    QTest::mouseClick(button(menu, "Command7"), Qt::LeftButton);
    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].icon, MsgIcon::Information);
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Information"));
    EXPECT_EQ(tp.messages()[0].text, QStringLiteral("Changes have been made to the database. Please exit the program "
                                                    "to save the database and then try again"));
    EXPECT_TRUE(menu.isVisible());
}

TEST_F(MainMenu, ExitAsksAndNoKeepsTheMenu)
{
    frmMain menu(session, p);
    menu.show();
    // No answer queued: the box answers No.
    QTest::mouseClick(button(menu, "Command4"), Qt::LeftButton);
    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].icon, MsgIcon::Question);
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Exit"));
    EXPECT_EQ(tp.messages()[0].text, QStringLiteral("Exit KBZ program ?"));
    EXPECT_EQ(tp.messages()[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(menu.isVisible());

    // Closing the window (Alt+F4) asks too.
    menu.close();
    // Closing the window asks the same question, and the default No keeps it open.
    EXPECT_EQ(tp.messages().size(), 2u);
    EXPECT_TRUE(menu.isVisible());

    // Esc is no way out: there is no cancel button.
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_EQ(tp.messages().size(), 2u);
    EXPECT_TRUE(menu.isVisible());

    // With Yes queued, the third question is answered Yes and the menu hides.
    tp.queueAnswer(MsgAnswer::Yes);
    QTest::mouseClick(button(menu, "Command4"), Qt::LeftButton);
    EXPECT_EQ(tp.messages().size(), 3u);
    EXPECT_FALSE(menu.isVisible());
}

// Setting RestoreDone inside frmFloppy makes the menu close without the exit question.
// DatabaseClean is false afterwards, while FullAccess keeps its value.
TEST_F(MainMenu, AfterARestoreTheMenuClosesWithoutAsking)
{
    session.FullAccess = true;
    session.DatabaseClean = true;
    frmMain menu(session, p);
    menu.show();
    // A restore inside the backup screen replaces the database and says so.
    EXPECT_EQ(clickAndClose(menu, "Command7", [this] { session.RestoreDone = true; }), QStringLiteral("frmFloppy"));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(session.FullAccess);
    EXPECT_FALSE(session.DatabaseClean);
    EXPECT_TRUE(tp.messages().empty());
}

} // namespace
