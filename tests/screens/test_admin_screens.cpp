// The administration screens: status summary, password, about box and
// project name.

#include "ScreenTestSupport.h"

#include "app/frmAbout.h"
#include "app/frmPass.h"
#include "app/frmStatus.h"
#include "edit/frmVName.h"
#include "model/Cp1252.h"
#include "model/HoursChanges.h"
#include "model/VesselHours.h"
#include "support/Builders.h"
#include "support/TestPlatform.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

using kbz::DateSerial;
using kbz::DateTimeSerial;
using kbz::platform::MsgIcon;
using kbz::platform::ShownMessage;

namespace {

// Looks a label up by object name; when none exists it returns a "<no name>" text instead of
// failing, so a mistyped or absent label shows up as a readable mismatch in the expectation.
QString LabelText(const QWidget &w, const char *name)
{
    auto *label = w.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// Returns nullptr when the screen has no push button of that name; the tests dereference the
// result directly, so every name they pass must exist.
QPushButton *Button(const QWidget &w, const char *name)
{
    return w.findChild<QPushButton *>(QString::fromLatin1(name));
}

QLineEdit *Box(const QWidget &w, const char *name)
{
    return w.findChild<QLineEdit *>(QString::fromLatin1(name));
}

// Shown and active, so that focus and key handling behave as for the user.
void ShowActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Members are built in declaration order, so test must come before platform, which is initialised
// from test.platform(); each test gets a fresh fixture and so a fresh session and clock.
class AdminScreens : public ::testing::Test {
protected:
    kbz::platform::TestPlatform test;
    kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    kbz::test::Watchdog watchdog;
};

// --- Status screen -----------------------------------------------------------

// Two main groups, three sub-groups; the stored TotalItems is deliberately
// stale so that the screen is seen to show it rather than a recount.
kbz::VesselDatabase StatusFixture()
{
    using namespace kbz::test;
    // Due 14 July 1998; postponed by two months, 14 September 1998.
    auto postponed = MakeItem("POSTPONED PUMP", false, 6, DateSerial(1998, 1, 15));
    // Status code 4 makes PostponeMonths count: the cases below find this pump overdue two months
    // after the plain pump, which has the same interval and last date.
    postponed.StatusFlag = 4;
    postponed.PostponeMonths = 2;
    auto plain = MakeItem("PLAIN PUMP", false, 6, DateSerial(1998, 1, 15));
    // A stored code below 4 is not a postponement, whatever PostponeMonths holds.
    plain.StatusFlag = 3;
    // Same interval, date and PostponeMonths as the postponed pump, so the status code alone
    // separates them; this pump is the first maintenance item to go overdue in the cases.
    plain.PostponeMonths = 2;
    // Survey falls due on 1 March 1998 on this screen.
    auto surveyed = MakeItem("SURVEYED BOILER", true, 120, DateSerial(1998, 1, 1));
    // Surveyable with a twelve-month interval; from its last survey the due point is one year on,
    // and the copy below shifts that point by three months.
    surveyed.Surveyable = kbz::kTrue;
    surveyed.SurveyInterval = 12;
    surveyed.LastSurvey = DateSerial(1997, 3, 1);
    auto surveyedLater = surveyed;
    // Only the final case, a year after this survey, lifts the survey count to 2.
    surveyedLater.LastSurvey = DateSerial(1998, 6, 1);
    // Old survey dates on an item that is not surveyable count for nothing.
    auto notSurveyable = MakeItem("HATCH", true, 120, DateSerial(1998, 1, 1));
    // With a one-month interval and an old date this item would be overdue on every case date if
    // counted; the survey count never exceeds 2, which shows it is skipped.
    notSurveyable.SurveyInterval = 1;
    notSurveyable.LastSurvey = DateSerial(1990, 1, 1);

    // Five items in all, none under EMPTY. The three deck items have 120-month maintenance
    // intervals, so their maintenance stays due long after every case date and only the two pumps
    // move the maintenance count.
    auto db = MakeDb("MV TEST", {MakeMain("ENGINE", {MakeSub("PUMPS", {postponed, plain}), MakeSub("EMPTY")}),
                                 MakeMain("DECK", {MakeSub("HULL", {surveyed, surveyedLater, notSurveyable})})});
    // Seven against five real items is what lets the Label7(0) check tell the stored total from a
    // recount.
    db.TotalItems = 7;
    return db;
}

TEST_F(AdminScreens, StatusCountsFollowTheScreensOwnRules)
{
    struct Case {
        kbz::Date now;
        int maintOverdue;
        int surveyOverdue;
    };
    // Each due point is bracketed by one second before midnight and the day itself. For the first
    // survey: at the last second of 28 February the count is 0, on 1 March it is 1.
    const std::vector<Case> cases = {
        // The browse screen's rule would already call the survey overdue.
        {DateTimeSerial(1998, 2, 28, 23, 59, 59), 0, 0},
        {DateSerial(1998, 3, 1), 0, 1},
        {DateTimeSerial(1998, 7, 13, 23, 59, 59), 0, 1},
        {DateSerial(1998, 7, 14), 1, 1},
        // The postponed item: 14 July plus two months.
        {DateTimeSerial(1998, 9, 13, 23, 59, 59), 1, 1},
        {DateSerial(1998, 9, 14), 2, 1},
        {DateSerial(1999, 6, 1), 2, 2},
    };
    session.db = StatusFixture();
    // A new screen is built after each clock change; the counts are read straight after
    // construction, with no timer tick in between.
    for (const Case &c : cases) {
        SCOPED_TRACE(kbz::FormatIsoDate(c.now) + " " + kbz::FormatHhMmSs(c.now));
        test.setNow(c.now);
        frmStatus w(session, platform);
        // Labels 0, 2, 4 and 5 hold the same values on every date; only 1 and 3, the overdue
        // counts, follow the clock.
        EXPECT_EQ(LabelText(w, "Label7(0)"), "7");
        EXPECT_EQ(LabelText(w, "Label7(1)"), QString::number(c.maintOverdue));
        EXPECT_EQ(LabelText(w, "Label7(2)"), "2");
        EXPECT_EQ(LabelText(w, "Label7(3)"), QString::number(c.surveyOverdue));
        EXPECT_EQ(LabelText(w, "Label7(4)"), "2");
        EXPECT_EQ(LabelText(w, "Label7(5)"), "3");
    }
}

// The run's running hours count: the plain pump, by hours too (every 800 h
// from 0 h), reached them on 24 February by its counter's readings while its
// calendar says OK until July. Without the hours, as before.
TEST_F(AdminScreens, StatusCountsAnItemOverdueByItsHours)
{
    session.db = StatusFixture();
    const kbz::Date start = DateSerial(1998, 1, 15);
    const kbz::Date now = DateSerial(1998, 3, 1);
    // AddCounter yields a variant in which a HistoryEntry marks success; the counter starts at 0 h
    // on the pumps' last-maintenance day.
    auto added = kbz::AddCounter(session.Hours, session.db, "PUMP MOTOR", start, 0, {1, 0, 0}, start);
    ASSERT_TRUE(std::holds_alternative<kbz::HistoryEntry>(added));
    // 800 h lies two thirds of the way from the 600 h reading to the 900 h one; two thirds of the
    // fifteen days between them is ten days, which gives the 24 February of the comment above.
    for (const auto &[day, meter] : {std::pair{DateSerial(1998, 2, 14), 600.0}, std::pair{now, 900.0}})
        ASSERT_TRUE(std::holds_alternative<kbz::HistoryEntry>(kbz::AddReading(session.Hours, 1, day, meter, now, now)));
    // The key {1, 1, 2} matches the plain pump's place in the fixture: first main group, first
    // sub-group, second item.
    session.Hours.items[{1, 1, 2}] = kbz::ItemHours{800, 0.0, 0.0};
    test.setNow(now);
    {
        frmStatus w(session, platform);
        EXPECT_EQ(LabelText(w, "Label7(1)"), "1");
        // The survey count is 1 with or without hours, since 1 March is the first day the boiler
        // survey counts as overdue.
        EXPECT_EQ(LabelText(w, "Label7(3)"), "1");
    }
    // With the hours removed the same date gives 0, so the 1 above came from the hours alone.
    session.Hours = {};
    frmStatus w(session, platform);
    EXPECT_EQ(LabelText(w, "Label7(1)"), "0");
}

TEST_F(AdminScreens, StatusShowsClockFileAndDirectory)
{
    session.db = StatusFixture();
    session.DatabaseFileName = "Ship One.KBZ";
    // A 318-byte file lets the size label be checked exactly.
    QFile file(QDir(test.dirPath()).filePath(QStringLiteral("Ship One.KBZ")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(318, ' ')), 318);
    file.close();
    // The time is set on a second open, after close has flushed the written bytes, so the write
    // cannot move the modification time past the value set here.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(1998, 7, 17), QTime(10, 0)), QFileDevice::FileModificationTime));
    file.close();
    test.setNow(DateTimeSerial(1998, 7, 17, 14, 32, 5));

    frmStatus w(session, platform);
    EXPECT_EQ(w.windowTitle(), "KBZ - Status");
    EXPECT_EQ(LabelText(w, "Label1"), "KBZ System Status");
    EXPECT_EQ(LabelText(w, "Label3"), "Friday, 17 July 1998");
    EXPECT_EQ(LabelText(w, "Label5"), "14:32:05");
    // The file name and the directory are shown lowercased; the file date appears in short form,
    // while Label3 carries the long weekday form of the clock.
    EXPECT_EQ(LabelText(w, "Label7(6)"), "ship one.kbz");
    EXPECT_EQ(LabelText(w, "Label7(7)"), "318 Bytes");
    EXPECT_EQ(LabelText(w, "Label7(9)"), "17 Jul 1998");
    EXPECT_EQ(LabelText(w, "Label7(8)"), QDir::toNativeSeparators(test.dirPath()).toLower());
    auto *timer = w.findChild<QTimer *>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    // The clock runs from construction with a 100 ms tick.
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(Button(w, "Command1")->isDefault());
}

TEST_F(AdminScreens, StatusMissingFileLeavesItsFactsBlank)
{
    // No file of this name exists: the name is still shown, while size and date stay empty.
    session.DatabaseFileName = "gone.kbz";
    frmStatus w(session, platform);
    EXPECT_EQ(LabelText(w, "Label7(6)"), "gone.kbz");
    EXPECT_EQ(LabelText(w, "Label7(7)"), "");
    EXPECT_EQ(LabelText(w, "Label7(9)"), "");
}

TEST_F(AdminScreens, StatusChangePasswordNeedsFullAccess)
{
    // Command2 is enabled exactly when FullAccess is set.
    for (bool full : {true, false}) {
        session.FullAccess = full;
        frmStatus w(session, platform);
        EXPECT_EQ(Button(w, "Command2")->isEnabled(), full) << "FullAccess " << full;
    }
}

// Timer1Timer is called directly rather than waited for. The date label changes only on a tick
// that falls on a whole hour: at 00:00:01 and 00:01:00 only the time moves, at 13:00:00 the date
// follows.
TEST_F(AdminScreens, StatusClockChangesTheDateOnlyOnTheHour)
{
    test.setNow(DateTimeSerial(1998, 7, 17, 23, 59, 59));
    frmStatus w(session, platform);
    ASSERT_EQ(LabelText(w, "Label3"), "Friday, 17 July 1998");

    test.setNow(DateTimeSerial(1998, 7, 18, 0, 0, 0));
    w.Timer1Timer();
    EXPECT_EQ(LabelText(w, "Label5"), "00:00:00");
    EXPECT_EQ(LabelText(w, "Label3"), "Saturday, 18 July 1998");

    // Between the hours only the time moves.
    for (kbz::Date between : {DateTimeSerial(1998, 7, 19, 0, 0, 1), DateTimeSerial(1998, 7, 19, 0, 1, 0)}) {
        test.setNow(between);
        w.Timer1Timer();
        EXPECT_EQ(LabelText(w, "Label5"), QString::fromStdString(kbz::FormatHhMmSs(between)));
        EXPECT_EQ(LabelText(w, "Label3"), "Saturday, 18 July 1998");
    }

    test.setNow(DateTimeSerial(1998, 7, 19, 13, 0, 0));
    w.Timer1Timer();
    EXPECT_EQ(LabelText(w, "Label3"), "Sunday, 19 July 1998");
}

TEST_F(AdminScreens, StatusOpensPasswordAndAboutThenFocusesOk)
{
    session.FullAccess = true;
    frmStatus w(session, platform);
    ShowActive(w);
    QPushButton *ok = Button(w, "Command1");

    struct Case {
        const char *button;
        const char *dialog;
        const char *closeWith;
    };
    // Each case gives the button that opens the dialog, the dialog's expected object name and the
    // button that closes it.
    for (const Case c : {Case{"Command2", "frmPass", "Command2"}, Case{"Command3", "frmAbout", "Command1"}}) {
        SCOPED_TRACE(c.dialog);
        // Focus is put on the opening button first, so the check after closing shows that focus
        // was moved back to OK rather than left where it was.
        Button(w, c.button)->setFocus();
        QString opened;
        // The callback runs once the dialog is modal; it records the name and closes the dialog,
        // so the click below returns only after the dialog has ended.
        kbz::test::whenModal([&](QWidget *modal) {
            opened = modal->objectName();
            if (QPushButton *close = Button(*modal, c.closeWith))
                close->click();
        });
        Button(w, c.button)->click();
        EXPECT_EQ(opened, c.dialog);
        EXPECT_EQ(w.focusWidget(), ok);
    }
    // Opening and closing either dialog leaves the database unchanged.
    EXPECT_TRUE(session.DatabaseClean);
}

// --- Password dialog ---------------------------------------------------------

TEST_F(AdminScreens, PasswordRulesAndMessages)
{
    struct Case {
        const char *text1;
        const char *text2;
        bool okEnabled;
        std::optional<ShownMessage> message; // after pressing OK, when enabled
        std::string storedPassword;          // all ten bytes
    };
    // The stored form is always ten bytes: "old" padded with seven spaces.
    const std::string old = "old       ";
    auto error = [](const char *text) { return ShownMessage{MsgIcon::Warning, "Error", text}; };
    const std::vector<Case> cases = {
        {"", "", false, std::nullopt, old},
        {"abc", "", false, std::nullopt, old},
        {"", "abc", false, std::nullopt, old},
        {"abc", "abd", true, error("Passwords do not match"), old},
        {"abc", "ABC", true, error("Passwords do not match"), old},
        {"ab c", "ab c", true, error("Password cannot have spaces"), old},
        // A character the file's code page cannot hold would lock the user out.
        {"ab\u0142", "ab\u0142", true, error("Password cannot have characters that the database file cannot store"),
         old},
        {"\u00e9\u20ac", "\u00e9\u20ac", true, ShownMessage{MsgIcon::Information, "Info", "Password changed"},
         "\xe9\x80        "},
        // The match is tested before the spaces.
        {"a b", "a c", true, error("Passwords do not match"), old},
        {"abc", "abc", true, ShownMessage{MsgIcon::Information, "Info", "Password changed"}, "abc       "},
        // The boxes take ten characters.
        {"abcdefghijkl", "abcdefghij", true, ShownMessage{MsgIcon::Information, "Info", "Password changed"},
         "abcdefghij"},
    };
    // Each case starts from the same stored password, a clean database and no messages, so its
    // results depend on its own input alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("'") + c.text1 + "' / '" + c.text2 + "'");
        session.db.Password = "old";
        session.DatabaseClean = true;
        test.clearMessages();
        frmPass dialog(session, platform);
        ShowActive(dialog);
        // The test keyboard types ASCII only; other characters are entered
        // as a keyboard layout would deliver them, through insert().
        for (const auto &[box, text] : {std::pair{"Text1", c.text1}, std::pair{"Text2", c.text2}}) {
            // Checks every character: one non-ASCII character sends the whole entry through
            // insert().
            const QString entry = QString::fromUtf8(text);
            bool ascii = true;
            for (const QChar ch : entry)
                ascii = ascii && ch.unicode() < 0x80;
            if (ascii)
                QTest::keyClicks(Box(dialog, box), entry);
            else
                Box(dialog, box)->insert(entry);
        }
        QPushButton *ok = Button(dialog, "Command1");
        EXPECT_EQ(ok->isEnabled(), c.okEnabled);
        // A disabled button ignores click(), so the cases with OK disabled expect no message and
        // no change.
        ok->click();

        // Only a successful change leaves a value other than the old one, so the expectations can
        // be derived from it.
        const bool changed = c.storedPassword != old;
        if (c.message) {
            ASSERT_EQ(test.messages().size(), 1u);
            const ShownMessage &m = test.messages().front();
            EXPECT_EQ(m.icon, c.message->icon);
            EXPECT_EQ(m.title, c.message->title);
            EXPECT_EQ(m.text, c.message->text);
        } else {
            EXPECT_TRUE(test.messages().empty());
        }
        // raw() yields all ten bytes with the padding; "abc" accepted is stored as "abc" plus
        // seven spaces.
        EXPECT_EQ(std::string(session.db.Password.raw()), c.storedPassword);
        // On a change the database is marked dirty and the dialog closes; on any refusal it stays
        // clean and open.
        EXPECT_EQ(session.DatabaseClean, !changed);
        EXPECT_EQ(dialog.isVisible(), !changed);
    }
}

TEST_F(AdminScreens, PasswordDialogLooksAsDescribed)
{
    frmPass dialog(session, platform);
    EXPECT_EQ(dialog.windowTitle(), "Set Password");
    for (const char *name : {"Text1", "Text2"}) {
        EXPECT_EQ(Box(dialog, name)->echoMode(), QLineEdit::Password) << name;
        EXPECT_EQ(Box(dialog, name)->maxLength(), 10) << name;
    }
    EXPECT_EQ(Box(dialog, "Text1")->accessibleName(), "Enter new password");
    EXPECT_EQ(Box(dialog, "Text2")->accessibleName(), "Confirm");
    EXPECT_TRUE(Button(dialog, "Command1")->isDefault());
    // With both boxes empty OK starts disabled.
    EXPECT_FALSE(Button(dialog, "Command1")->isEnabled());
}

TEST_F(AdminScreens, PasswordEnterLeadsFromFirstBoxToConfirmation)
{
    session.db.Password = "old";
    frmPass dialog(session, platform);
    ShowActive(dialog);
    QLineEdit *text1 = Box(dialog, "Text1");
    QLineEdit *text2 = Box(dialog, "Text2");
    text1->setFocus();
    QTest::keyClicks(text1, "xyz");
    // Enter in the first box while the second is empty moves focus on, shows no message and keeps
    // the dialog open.
    QTest::keyClick(text1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), text2);
    EXPECT_TRUE(text2->text().isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(test.messages().empty());

    // Back in the first box with both filled, Enter presses OK.
    QTest::keyClicks(text2, "xyz");
    // Focus entering the box selects its whole text.
    text1->setFocus();
    EXPECT_EQ(text1->selectedText(), "xyz");
    QTest::keyClick(text1, Qt::Key_Return);
    // Enter from the first box with both filled commits: three letters padded to ten bytes, dialog
    // closed.
    EXPECT_EQ(std::string(session.db.Password.raw()), "xyz       ");
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AdminScreens, PasswordEscapeCancels)
{
    session.db.Password = "old";
    frmPass dialog(session, platform);
    ShowActive(dialog);
    QTest::keyClicks(Box(dialog, "Text1"), "new");
    QTest::keyClicks(Box(dialog, "Text2"), "new");
    QTest::keyClick(Box(dialog, "Text2"), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    // Escape rejects the dialog; the stored password and the clean flag are untouched.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(session.db.Password.trimmed(), "old");
    EXPECT_TRUE(session.DatabaseClean);
}

// --- About box ---------------------------------------------------------------

TEST_F(AdminScreens, AboutShowsNameVersionAndClosesOnlyWithOk)
{
    frmAbout dialog(session, platform);
    ShowActive(dialog);
    // The about box has an empty window title.
    EXPECT_EQ(dialog.windowTitle(), "");
    EXPECT_EQ(LabelText(dialog, "Label1"), "Quellmark");
    EXPECT_EQ(LabelText(dialog, "Label3"), "Version 1.5 ( June 1998 )");
    EXPECT_TRUE(Button(dialog, "Command1")->isDefault());
    // Escape does not close the about box; only Return, which presses the default OK, does, with
    // an Accepted result.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// --- Project-name dialog -----------------------------------------------------

TEST_F(AdminScreens, ProjectNameAnswers)
{
    enum class Press { Change, Cancel, Escape };
    struct Case {
        QString typed;
        Press press;
        // 100 marks a change, 0 a cancel; -1 is set before each case, so it stays -1 only when the
        // dialog refuses.
        std::int16_t result;
        std::string newName;
        bool message;
    };
    // Names are stored trimmed and in Windows-1252, one byte per character; cancelling by button
    // or by Escape leaves the name empty.
    const std::vector<Case> cases = {
        {QStringLiteral("  NEW VESSEL  "), Press::Change, 100, "NEW VESSEL", false},
        {QStringLiteral("MV \u00C4GIR \u20AC"), Press::Change, 100, "MV \xC4GIR \x80", false},
        {QStringLiteral("NEW VESSEL"), Press::Cancel, 0, "", false},
        {QStringLiteral("NEW VESSEL"), Press::Escape, 0, "", false},
        // Refused: the answer is left as it was and the dialog stays.
        {QStringLiteral("     "), Press::Change, -1, "", true},
        {QString(), Press::Change, -1, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        session.DialogResult = -1;
        session.NewProjectName.clear();
        test.clearMessages();
        frmVName dialog(session, platform);
        // Both names are set before the dialog is shown.
        dialog.setCurrentName(QStringLiteral("OLD VESSEL"));
        dialog.setProposedName(c.typed);
        ShowActive(dialog);
        switch (c.press) {
        case Press::Change:
            Button(dialog, "Command1")->click();
            break;
        case Press::Cancel:
            Button(dialog, "Command2")->click();
            break;
        case Press::Escape:
            // Escape is sent to the name box, as the user would press it while typing.
            QTest::keyClick(Box(dialog, "Text1"), Qt::Key_Escape);
            break;
        }
        EXPECT_EQ(session.DialogResult, c.result);
        EXPECT_EQ(session.NewProjectName, c.newName);
        // The dialog stays open exactly when it refused and showed its message.
        EXPECT_EQ(dialog.isVisible(), c.message);
        if (c.message) {
            ASSERT_EQ(test.messages().size(), 1u);
            EXPECT_EQ(test.messages().front().icon, MsgIcon::Warning);
            EXPECT_EQ(test.messages().front().title, "Error");
            EXPECT_EQ(test.messages().front().text, "Please specify a new name");
            // After the refusal focus is back in the name box.
            EXPECT_EQ(QApplication::focusWidget(), Box(dialog, "Text1"));
        } else {
            EXPECT_TRUE(test.messages().empty());
        }
    }
}

TEST_F(AdminScreens, ProjectNameBoxTrimsOnLeavingAndShowsNamesAsText)
{
    frmVName dialog(session, platform);
    EXPECT_EQ(dialog.windowTitle(), "Project Name");
    dialog.setCurrentName(QStringLiteral("<b>MV</b> & CO"));
    dialog.setProposedName(QStringLiteral("  MV NEW  "));
    ShowActive(dialog);
    auto *current = dialog.findChild<QLabel *>(QStringLiteral("Label1(1)"));
    // Plain text format makes the tags in the name appear as typed instead of being rendered.
    EXPECT_EQ(current->textFormat(), Qt::PlainText);
    EXPECT_EQ(current->text(), "<b>MV</b> & CO");
    QLineEdit *text1 = Box(dialog, "Text1");
    // 50 is also the project-name width in the bad-input table.
    EXPECT_EQ(text1->maxLength(), 50);
    EXPECT_EQ(text1->accessibleName(), "Enter project's new name");

    text1->setFocus();
    // Focus entering the box selects the untrimmed proposal; moving focus to Command2 trims it.
    EXPECT_EQ(text1->selectedText(), "  MV NEW  ");
    Button(dialog, "Command2")->setFocus();
    EXPECT_EQ(text1->text(), "MV NEW");
}

} // namespace
