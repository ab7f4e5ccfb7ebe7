// Bad input through the screens: text boxes given over-long text, characters
// the database file cannot hold, markup and control characters; date, period
// and interval boxes at and beyond their bounds; and labels that must show
// user text literally. Nothing may crash, nothing may be stored beyond its
// width or changed on the way, and every refusal must say what is wrong.

#include "StartUpSupport.h"
#include "support/Control.h"

#include "app/frmMain.h"
#include "app/frmSplash.h"
#include "app/frmStatus.h"
#include "app/frmVss.h"
#include "app/qt/ProgramRun.h"
#include "backup/frmFloppy.h"
#include "browse/frmBrowse.h"
#include "browse/frmFind.h"
#include "browse/frmUpdate.h"
#include "edit/frmAdd.h"
#include "edit/frmEdit.h"
#include "edit/frmVName.h"
#include "model/Cp1252.h"
#include "print/frmPrint.h"
#include "query/frmQuery1.h"
#include "query/frmQuery2.h"
#include "store/DatabaseFile.h"
#include "support/Builders.h"
#include "support/TestPlatform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using kbz::test::Control;

using kbz::DateSerial;
using kbz::DateTimeSerial;
using kbz::platform::MsgAnswer;
using kbz::platform::MsgIcon;

namespace {

// A fixed clock later than every date in the fixture.
const kbz::Date kNow = DateTimeSerial(1998, 7, 17, 14, 32, 0);

// Every name begins with the marker, so a stored value starting with "OLD" shows the fixture's
// text was kept. The survey code takes the marker's first six characters, six being the survey
// code width in kBoxes.
kbz::VesselDatabase Fixture(const std::string &marker = "OLD")
{
    using namespace kbz::test;
    auto pump = MakeItem(marker + " PUMP", false, 6, DateSerial(1998, 1, 27));
    pump.Remarks = marker + " REMARK";
    auto winch = MakeItem(marker + " WINCH", true, 12, DateSerial(1998, 2, 1));
    winch.Surveyable = kbz::kTrue;
    winch.SurveyInterval = 12;
    winch.SurveyCode = marker.substr(0, 6);
    winch.LastSurvey = DateSerial(1997, 9, 1);
    return MakeDb(marker + " VESSEL", {MakeMain(marker + " ENGINE", {MakeSub(marker + " PUMPS", {pump, winch})})});
}

// The user types one piece of text: a key event carrying it, as a keyboard
// or an input method delivers it.
void Type(QLineEdit *box, const QString &text)
{
    // Key_unknown carrying text makes the box insert the whole string at once, as an input method
    // would commit it, without matching a shortcut; the release completes the pair.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(box, &release);
}

void Paste(QLineEdit *box, const QString &text)
{
    // Goes through the application clipboard, so paste() inserts in place of any selection, as a
    // user's paste would.
    QApplication::clipboard()->setText(text);
    box->paste();
}

// ---- Text boxes ---------------------------------------------------------------

enum class How { Type, Paste };

struct TextInput {
    const char *name;
    How how;
    // The boxes are selected before input, so the text replaces rather than extends the old one.
    QString text;        // replaces the box's whole text
    const char *refusal; // the message after the box's subject; nullptr when taken
};

// The boxes whose text goes into the file, each with the field it fills.
enum class Field {
    // Two of the fields are filled through the add dialog; the rest through their own screens.
    ProjectName,
    MainGroupName,
    SubGroupName,
    ItemName,
    SurveyCode,
    Remarks,
    AddItemName,
    AddSurveyCode
};

// width is the field's byte width in the file and the most the stored value may hold.
struct TextBox {
    const char *name;
    Field field;
    const char *subject; // begins the refusal
    int width;
};

// Widths: 60 for names and remarks, 50 for the project name, 6 for survey codes.
const TextBox kBoxes[] = {
    {"frmVName_Text1", Field::ProjectName, "Project name", 50},
    {"frmEdit_Text1", Field::MainGroupName, "Main group name", 60},
    {"frmEdit_Text2", Field::SubGroupName, "Sub group name", 60},
    {"frmEdit_Text3", Field::ItemName, "Item name", 60},
    {"frmEdit_Text6", Field::SurveyCode, "Survey code", 6},
    {"frmUpdate_Text4", Field::Remarks, "Remarks", 60},
    {"frmAdd_Text1", Field::AddItemName, "Item name", 60},
    {"frmAdd_Text2", Field::AddSurveyCode, "Survey code", 6},
};

const char *const kCannotStore = " cannot have characters that the database file cannot store: ";

// Six inputs are taken and seven refused. "longest" fills a 60-wide field exactly but is cut in
// the narrower ones; "beyond" has 78 characters and exceeds every width.
const TextInput kInputs[] = {
    {"euro", How::Type, QStringLiteral("€ 5"), nullptr},
    {"accents", How::Paste, QStringLiteral("Çà ß"), nullptr},
    {"ampersand", How::Type, QStringLiteral("A & B"), nullptr},
    {"markup", How::Paste, QStringLiteral("<b>bold</b>"), nullptr},
    {"longest", How::Paste, QString(60, QLatin1Char('W')), nullptr},
    {"beyond", How::Paste, QString(75, QLatin1Char('M')) + QStringLiteral("XYZ"), nullptr},
    {"omega", How::Type, QStringLiteral("Ω"), "characters that the database file cannot store: \"Ω\" (U+03A9)"},
    {"han", How::Paste, QStringLiteral("AB漢字"), "characters that the database file cannot store: \"漢\" (U+6F22)"},
    {"emoji", How::Paste, QStringLiteral("OK 😀"), "characters that the database file cannot store: \"😀\" (U+1F600)"},
    {"tab", How::Paste, QStringLiteral("A\tB"), "control characters: tab (U+0009)"},
    {"soh", How::Paste,
     QStringLiteral("A\x01"
                    "B"),
     "control characters: (U+0001)"},
    {"newline", How::Paste, QStringLiteral("A\nB"), "control characters: line break (U+000A)"},
    {"c1", How::Paste, QString(QChar(0x85)), "control characters: (U+0085)"},
};

// What the file gets for a text that was taken: the Windows-1252 bytes, cut
// at the field's width, trimmed as every stored field is shown.
std::string Expected(const QString &typed, int width)
{
    // Example: "€ 5" becomes three bytes, the euro sign being one byte in Windows-1252, and fits
    // even a survey code; "beyond" in a survey code box is cut to six M bytes.
    std::string bytes = kbz::Utf8ToCp1252(typed.toStdString());
    if (bytes.size() > static_cast<std::size_t>(width))
        bytes.resize(static_cast<std::size_t>(width));
    return std::string(kbz::TrimSpaces(bytes));
}

// Parameterised over every box paired with every input.
class TextBoxes : public ::testing::TestWithParam<std::tuple<TextBox, TextInput>> {
protected:
    TextBoxes()
    {
        test.setNow(kNow);
        session.db = Fixture();
        session.FullAccess = true;
    }

    // Replaces the box's text as the user would, and notes what it shows.
    void enter(QLineEdit *box, const TextInput &input)
    {
        ASSERT_NE(box, nullptr);
        // Focus and select-all make the new text replace the box's whole content.
        box->setFocus();
        box->selectAll();
        if (input.how == How::Type)
            Type(box, input.text);
        else
            Paste(box, input.text);
        // Read before the screen commits: what the box holds once the input was taken or refused.
        shown = box->text();
    }

    // The stored value of the field after the screen has committed.
    std::string run(const TextBox &b, const TextInput &input)
    {
        switch (b.field) {
        // The proposal "OLD VESSEL" is what a refused input leaves behind. Since refusal happens
        // as the text arrives, Change then commits whatever the box holds, and the result is
        // kNameChanged in every case.
        case Field::ProjectName: {
            frmVName dialog(session, platform);
            dialog.setProposedName(QStringLiteral("OLD VESSEL"));
            dialog.show();
            enter(Control<QLineEdit>(dialog, QStringLiteral("Text1")), input);
            Control<QPushButton>(dialog, QStringLiteral("Command1"))->click();
            EXPECT_EQ(session.DialogResult, frmVName::kNameChanged);
            return session.NewProjectName;
        }
        case Field::MainGroupName:
        case Field::SubGroupName:
        case Field::ItemName:
        case Field::SurveyCode: {
            frmEdit screen(session, platform);
            screen.show();
            QApplication::setActiveWindow(&screen);
            if (b.field == Field::SurveyCode)
                Control<QListWidget>(screen, QStringLiteral("List1"))->setCurrentRow(1); // the surveyable winch
            // Picks the box for the field; any other field value reaching this line is the survey
            // code.
            const char *box = b.field == Field::MainGroupName  ? "Text1"
                              : b.field == Field::SubGroupName ? "Text2"
                              : b.field == Field::ItemName     ? "Text3"
                                                               : "Text6";
            enter(Control<QLineEdit>(screen, QString::fromLatin1(box)), input);
            // Queued before the click, so the update question that the commit raises is answered
            // Yes.
            test.queueAnswer(MsgAnswer::Yes);
            Control<QPushButton>(screen, QStringLiteral("Command1"))->click();
            EXPECT_FALSE(session.DatabaseClean);
            // Items are counted from 1: item 1 is the pump, item 2 the winch.
            const auto &sg = session.db.mainGroup(1).subGroup(1);
            switch (b.field) {
            case Field::MainGroupName:
                return session.db.mainGroup(1).Name.trimmed();
            case Field::SubGroupName:
                return sg.Name.trimmed();
            case Field::ItemName:
                return sg.item(1).Description.trimmed();
            default:
                return sg.item(2).SurveyCode.trimmed();
            }
        }
        case Field::Remarks: {
            // Makes the pump the item the update screen works on.
            session.CurMainGroup = 1;
            session.CurSubGroup = 1;
            session.CurItem = 1;
            frmUpdate screen(session, platform);
            screen.show();
            QApplication::setActiveWindow(&screen);
            Control<QRadioButton>(screen, QStringLiteral("Option1(3)"))->click(); // remark only
            enter(Control<QLineEdit>(screen, QStringLiteral("Text4")), input);
            Control<QPushButton>(screen, QStringLiteral("Command1"))->click();
            return session.db.mainGroup(1).subGroup(1).item(1).Remarks.trimmed();
        }
        case Field::AddItemName:
        case Field::AddSurveyCode: {
            frmEdit screen(session, platform);
            screen.show();
            QApplication::setActiveWindow(&screen);
            // Runs on the add dialog that Command3 opens and confirms it from inside, so the click
            // on Command3 returns only after the dialog is done.
            kbz::test::whenModal([&](QWidget *add) {
                QLineEdit *box = Control<QLineEdit>(*add, QStringLiteral("Text1"));
                box->setText(QStringLiteral("OLD NEW")); // what the dialog keeps when refused
                if (b.field == Field::AddSurveyCode) {
                    // Check1 is clicked before the survey code box is used, as the interval test
                    // does before its survey interval box.
                    Control<QCheckBox>(*add, QStringLiteral("Check1"))->click();
                    box = Control<QLineEdit>(*add, QStringLiteral("Text2"));
                    box->setText(QStringLiteral("OLD"));
                }
                enter(box, input);
                Control<QPushButton>(*add, QStringLiteral("Command1"))->click();
            });
            Control<QPushButton>(screen, QStringLiteral("Command3"))->click();
            // A second Yes answers the question raised by Command1, which commits the added item
            // to the database.
            test.queueAnswer(MsgAnswer::Yes);
            Control<QPushButton>(screen, QStringLiteral("Command1"))->click();
            const auto &item = session.db.mainGroup(1).subGroup(1).item(1); // inserted at the first item
            return b.field == Field::AddItemName ? item.Description.trimmed() : item.SurveyCode.trimmed();
        }
        }
        // Reached only by a field value outside the enum.
        return {};
    }

    kbz::platform::TestPlatform test;
    kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    kbz::test::Watchdog watchdog;
    QString shown;
};

TEST_P(TextBoxes, TakeWhatTheFileHoldsAndRefuseTheRestByName)
{
    const auto &[b, input] = GetParam();
    const std::string stored = run(b, input);

    // The question of "Update database" is not a refusal.
    std::vector<kbz::platform::ShownMessage> refusals;
    for (const auto &m : test.messages())
        if (m.icon != MsgIcon::Question)
            refusals.push_back(m);

    if (input.refusal) {
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(refusals[0].icon, MsgIcon::Warning);
        EXPECT_EQ(refusals[0].title, QStringLiteral("Error"));
        // Built from the box's subject; for the survey code box and the tab input this is "Survey
        // code cannot have control characters: tab (U+0009)".
        EXPECT_EQ(refusals[0].text,
                  QString::fromLatin1(b.subject) + QStringLiteral(" cannot have ") + QString::fromUtf8(input.refusal));
        // The box and the field keep what they had.
        EXPECT_TRUE(shown.startsWith(QStringLiteral("OLD"))) << shown.toStdString();
        EXPECT_EQ(stored.substr(0, 3), "OLD");
        EXPECT_EQ(stored.find('?'), std::string::npos);
    } else {
        // Google Test streams the message only when the expectation fails, so refusals[0] exists
        // whenever it is read.
        EXPECT_TRUE(refusals.empty()) << refusals[0].text.toStdString();
        // The box's own length limit keeps what it shows within the field width.
        EXPECT_LE(shown.size(), b.width);
        // Equality with Expected covers the code page conversion, the cut and the trim together.
        EXPECT_EQ(stored, Expected(input.text, b.width));
    }
    // Holds for taken and refused input alike.
    EXPECT_LE(stored.size(), static_cast<std::size_t>(b.width));

    // The saved file holds the model whole: every record in its place, the
    // text at its width, nothing spilled into the next field.
    const std::string bytes = kbz::SerializeDatabase(session.db);
    EXPECT_EQ(bytes.size() % kbz::kRecordLength, 0u);
    const auto reread = kbz::ParseDatabase(bytes);
    ASSERT_TRUE(reread);
    EXPECT_EQ(*reread, session.db);
}

// Eight boxes times thirteen inputs give 104 tests named box_input, such as frmEdit_Text6_tab.
INSTANTIATE_TEST_SUITE_P(Table, TextBoxes, testing::Combine(testing::ValuesIn(kBoxes), testing::ValuesIn(kInputs)),
                         [](const auto &p) {
                             return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
                         });

TEST(TextBoxesFromTheFile, AnUnstorableCharacterAlreadyInTheFileDoesNotBlockEditing)
{
    // A name read from the file with a tab in it: the box shows it, further
    // typing is taken, a second tab is refused.
    kbz::platform::TestPlatform test;
    kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    session.db = Fixture();
    // A tab such as one read from the file, which typing into the box would refuse.
    session.db.mainGroup(1).Name = "TAB\tHERE";
    session.FullAccess = true;
    kbz::test::Watchdog watchdog;
    frmEdit screen(session, platform);
    screen.show();
    QApplication::setActiveWindow(&screen);
    auto *box = Control<QLineEdit>(screen, QStringLiteral("Text1"));
    box->setFocus();
    // Puts the cursor after the existing text without selecting, so the typed "!" is appended
    // rather than replacing the name.
    box->end(false);
    Type(box, QStringLiteral("!"));
    // Only new input is checked: the tab already in the name does not block the typed character.
    EXPECT_TRUE(test.messages().empty());
    Paste(box, QStringLiteral("\t"));
    ASSERT_EQ(test.messages().size(), 1u);
    EXPECT_EQ(test.messages()[0].text, QStringLiteral("Main group name cannot have control characters: tab (U+0009)"));
    // The refused paste leaves the text exactly as it was, old tab included, and that text is what
    // gets stored.
    EXPECT_EQ(box->text(), QStringLiteral("TAB\tHERE!"));
    test.queueAnswer(MsgAnswer::Yes);
    Control<QPushButton>(screen, QStringLiteral("Command1"))->click();
    EXPECT_EQ(session.db.mainGroup(1).Name.trimmed(), "TAB\tHERE!");
}

TEST(TextBoxesFromTheFile, TheFindBoxRefusesWhatNoNameCanHold)
{
    // Searched for as '?', such a character would find the wrong items.
    kbz::platform::TestPlatform test;
    kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    kbz::test::Watchdog watchdog;
    frmFind dialog(session, platform);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto *box = Control<QLineEdit>(dialog, QStringLiteral("Text1"));
    box->setFocus();
    Type(box, QStringLiteral("PUMP"));
    // Typed after valid text; the refusal keeps "PUMP" and adds nothing.
    Type(box, QStringLiteral("Ω"));
    ASSERT_EQ(test.messages().size(), 1u);
    EXPECT_EQ(test.messages()[0].text,
              QStringLiteral("Search text cannot have characters that the database file cannot store: \"Ω\" (U+03A9)"));
    EXPECT_EQ(box->text(), QStringLiteral("PUMP"));
}

// ---- Dates, periods and intervals ------------------------------------------------

struct UpdateDateCase {
    const char *name;
    const char *day;
    // Turned into a Combo1 index by subtracting 1.
    int month; // 1-based
    const char *year;
    const char *message; // the first message shown
    // A value of 0 means the screen must refuse: the database stays equal to before and the screen
    // stays open.
    kbz::Date stored;    // 0: nothing stored
};

class UpdateDates : public ::testing::TestWithParam<UpdateDateCase> {};

TEST_P(UpdateDates, TheDateBoxesAtAndBeyondTheirBounds)
{
    const auto &c = GetParam();
    kbz::platform::TestPlatform test;
    // Today is 1 March 2000 at 9:00, so 29 February 2000 is in the past and 2 March is after
    // today.
    test.setNow(DateTimeSerial(2000, 3, 1, 9, 0, 0));
    kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    session.db = Fixture();
    session.FullAccess = true;
    session.CurMainGroup = session.CurSubGroup = session.CurItem = 1;
    // A copy to compare against when nothing may be stored.
    const auto before = session.db;
    kbz::test::Watchdog watchdog;

    frmUpdate screen(session, platform);
    screen.show();
    QApplication::setActiveWindow(&screen);
    Control<QRadioButton>(screen, QStringLiteral("Option1(0)"))->click(); // maintenance only
    auto *day = Control<QLineEdit>(screen, QStringLiteral("Text1"));
    auto *year = Control<QLineEdit>(screen, QStringLiteral("Text2"));
    day->setFocus();
    // Select-all before each paste, so the pasted text replaces the box content.
    day->selectAll();
    Paste(day, QString::fromLatin1(c.day));
    Control<QComboBox>(screen, QStringLiteral("Combo1"))->setCurrentIndex(c.month - 1);
    year->setFocus();
    year->selectAll();
    Paste(year, QString::fromLatin1(c.year));
    day->setFocus(); // leaving the year box reads it
    // Answers the confirmation question; in the accepted cases its text is the first message.
    test.queueAnswer(MsgAnswer::Yes);
    Control<QPushButton>(screen, QStringLiteral("Command1"))->click();

    ASSERT_FALSE(test.messages().empty());
    EXPECT_EQ(test.messages()[0].text, QString::fromLatin1(c.message));
    if (c.stored) {
        EXPECT_EQ(session.db.mainGroup(1).subGroup(1).item(1).LastMaintenance, c.stored);
    } else {
        EXPECT_EQ(session.db, before);
        EXPECT_TRUE(screen.isVisible());
    }
}

// Every year out of range, below (99, 100) or above (9999, and 10000 which the box cuts to 1000),
// appears in the question as 1990. The \r splits the post-dated refusal into two lines.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdateDates,
    testing::Values(
        UpdateDateCase{"leapDay", "29", 2, "2000", "Update last maintenance date to 29 Feb 2000 ?",
                       DateSerial(2000, 2, 29)},
        UpdateDateCase{"noLeapDay", "29", 2, "1999", "Invalid date specified", 0},
        UpdateDateCase{"year99", "1", 1, "99", "Update last maintenance date to 01 Jan 1990 ?", DateSerial(1990, 1, 1)},
        UpdateDateCase{"year100", "1", 1, "100", "Update last maintenance date to 01 Jan 1990 ?",
                       DateSerial(1990, 1, 1)},
        UpdateDateCase{"year9999", "1", 1, "9999", "Update last maintenance date to 01 Jan 1990 ?",
                       DateSerial(1990, 1, 1)},
        // Five digits do not fit the box: "1000", below the first year.
        UpdateDateCase{"year10000", "1", 1, "10000", "Update last maintenance date to 01 Jan 1990 ?",
                       DateSerial(1990, 1, 1)},
        UpdateDateCase{"tomorrow", "2", 3, "2000",
                       "Date is later than today's date.\rThe program will not accept post-dated maintenance updates",
                       0},
        UpdateDateCase{"day0", "0", 3, "2000", "Invalid date specified", 0},
        UpdateDateCase{"day32", "32", 1, "2000", "Invalid date specified", 0},
        UpdateDateCase{"dayText", "ab", 1, "2000", "Invalid date specified", 0}),
    [](const auto &p) { return std::string(p.param.name); });

struct PeriodCase {
    const char *name;
    const char *text;
    const char *message; // nullptr: the search runs
};

class QueryAPeriod : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(QueryAPeriod, ThePeriodBoxAtAndBeyondItsBounds)
{
    const auto &c = GetParam();
    kbz::platform::TestPlatform test;
    test.setNow(kNow);
    kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    session.db = Fixture();
    kbz::test::Watchdog watchdog;

    // The query screen with a single period box.
    frmQuery1 screen(session, platform);
    screen.show();
    QApplication::setActiveWindow(&screen);
    auto *period = Control<QLineEdit>(screen, QStringLiteral("Text1"));
    period->setFocus();
    period->selectAll();
    Paste(period, QString::fromUtf8(c.text));
    // The box keeps at most two characters: "100" becomes "10" and the twenty nines become "99",
    // which is why those cases still search.
    EXPECT_LE(period->text().size(), 2);
    bool searched = false;
    // Set up only when a search is expected: the handler notes that the result screen appeared and
    // closes it with its Command1.
    if (!c.message)
        kbz::test::whenModal([&](QWidget *result) {
            searched = true;
            Control<QPushButton>(*result, QStringLiteral("Command1"))->click();
        });
    Control<QPushButton>(screen, QStringLiteral("Command1"))->click();
    if (c.message) {
        ASSERT_EQ(test.messages().size(), 1u);
        EXPECT_EQ(test.messages()[0].text, QString::fromLatin1(c.message));
    } else {
        EXPECT_TRUE(searched);
        EXPECT_TRUE(test.messages().empty());
        // Whatever was pasted, the stored period lies in 1 to 99.
        EXPECT_GE(session.query.QueryPeriod, 1);
        EXPECT_LE(session.query.QueryPeriod, 99);
    }
}

// Text and a character outside the code page bring the same message as zero.
INSTANTIATE_TEST_SUITE_P(Table, QueryAPeriod,
                         testing::Values(PeriodCase{"zero", "0", "Query period must be greater that zero"},
                                         PeriodCase{"one", "1", nullptr}, PeriodCase{"ninetyNine", "99", nullptr},
                                         PeriodCase{"hundredIsCut", "100", nullptr},
                                         PeriodCase{"huge", "99999999999999999999", nullptr},
                                         PeriodCase{"text", "ab", "Query period must be greater that zero"},
                                         PeriodCase{"omega", "Ω", "Query period must be greater that zero"}),
                         [](const auto &p) { return std::string(p.param.name); });

struct PeriodBCase {
    const char *name;
    const char *fromDay, *fromYear;
    int fromMonth;
    const char *toDay, *toYear;
    int toMonth;
    const char *message; // nullptr: the search runs
    // The dates the query is expected to store, used only when the search runs.
    kbz::Date from, to;
};

class QueryBDates : public ::testing::TestWithParam<PeriodBCase> {};

TEST_P(QueryBDates, TheFromAndToBoxesAtAndBeyondTheirBounds)
{
    const auto &c = GetParam();
    kbz::platform::TestPlatform test;
    test.setNow(kNow);
    kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    session.db = Fixture();
    kbz::test::Watchdog watchdog;

    frmQuery2 screen(session, platform);
    screen.show();
    QApplication::setActiveWindow(&screen);
    // The boxes as typed, the way Enter in the last one starts the search:
    // without a focus change that would correct the years.
    Control<QLineEdit>(screen, QStringLiteral("lblD(0)"))->setText(QString::fromLatin1(c.fromDay));
    // Month entries are indexed from 0, hence the minus one.
    Control<QComboBox>(screen, QStringLiteral("Mnth(0)"))->setCurrentIndex(c.fromMonth - 1);
    Control<QLineEdit>(screen, QStringLiteral("lblY(0)"))->setText(QString::fromLatin1(c.fromYear));
    Control<QLineEdit>(screen, QStringLiteral("lblD(1)"))->setText(QString::fromLatin1(c.toDay));
    Control<QComboBox>(screen, QStringLiteral("Mnth(1)"))->setCurrentIndex(c.toMonth - 1);
    Control<QLineEdit>(screen, QStringLiteral("lblY(1)"))->setText(QString::fromLatin1(c.toYear));
    bool searched = false;
    if (!c.message)
        kbz::test::whenModal([&](QWidget *result) {
            searched = true;
            Control<QPushButton>(*result, QStringLiteral("Command1"))->click();
        });
    Control<QPushButton>(screen, QStringLiteral("Command1"))->click();
    if (c.message) {
        ASSERT_EQ(test.messages().size(), 1u);
        EXPECT_EQ(test.messages()[0].text, QString::fromLatin1(c.message));
    } else {
        EXPECT_TRUE(searched);
        // The stored range equals the entered dates, both ends included.
        EXPECT_EQ(session.query.QueryFrom, c.from);
        EXPECT_EQ(session.query.QueryTo, c.to);
    }
}

// Years below the range (99, 100) and above it (9999) are refused, 2999 is taken. 2100 is not a
// leap year, being a century not divisible by 400, while 1996 and 2000 are. Equal dates are
// accepted; a From one day after To is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, QueryBDates,
    testing::Values(
        PeriodBCase{"leapDays", "29", "1996", 2, "29", "2000", 2, nullptr, DateSerial(1996, 2, 29),
                    DateSerial(2000, 2, 29)},
        PeriodBCase{"noLeapDay", "29", "1997", 2, "1", "1998", 1, "'From' date is invalid", 0, 0},
        PeriodBCase{"centuryNoLeapDay", "1", "1990", 1, "29", "2100", 2, "'To' date is invalid", 0, 0},
        PeriodBCase{"year99", "1", "99", 1, "1", "1998", 1, "Invalid year entered\rYear must be later than 1900", 0, 0},
        PeriodBCase{"year100", "1", "100", 1, "1", "1998", 1, "Invalid year entered\rYear must be later than 1900", 0,
                    0},
        PeriodBCase{"year9999", "1", "1990", 1, "1", "9999", 1, "Invalid year entered\rYear must be less than 3000", 0,
                    0},
        PeriodBCase{"lastYear", "1", "1990", 1, "31", "2999", 12, nullptr, DateSerial(1990, 1, 1),
                    DateSerial(2999, 12, 31)},
        PeriodBCase{"fromAfterTo", "2", "1998", 1, "1", "1998", 1, "'From' date is later than 'To' date", 0, 0},
        PeriodBCase{"sameDay", "27", "1998", 1, "27", "1998", 1, nullptr, DateSerial(1998, 1, 27),
                    DateSerial(1998, 1, 27)}),
    [](const auto &p) { return std::string(p.param.name); });

struct IntervalCase {
    const char *name;
    const char *text;
    const char *refusal; // nullptr: the item is added
    // The interval stored when the item is added.
    int months;
};

class AddIntervals : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(AddIntervals, TheAddDialogsIntervalBoxesAtAndBeyondTheirBounds)
{
    const auto &c = GetParam();
    kbz::platform::TestPlatform test;
    kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    session.db = Fixture();
    session.FullAccess = true;
    kbz::test::Watchdog watchdog;

    frmEdit screen(session, platform);
    screen.show();
    QApplication::setActiveWindow(&screen);
    // Text5 is the maintenance interval and Text4 the survey interval, matching the name put into
    // the refusal; each pass adds one item or is refused.
    for (const char *box : {"Text5", "Text4"}) {
        SCOPED_TRACE(box);
        test.clearMessages();
        bool added = false;
        kbz::test::whenModal([&](QWidget *add) {
            Control<QLineEdit>(*add, QStringLiteral("Text1"))->setText(QStringLiteral("NEW ITEM"));
            // Check1 is clicked so that the survey interval box takes part in the check.
            Control<QCheckBox>(*add, QStringLiteral("Check1"))->click();
            auto *interval = Control<QLineEdit>(*add, QString::fromLatin1(box));
            interval->setFocus();
            interval->selectAll();
            Paste(interval, QString::fromLatin1(c.text));
            Control<QPushButton>(*add, QStringLiteral("Command1"))->click();
            // A refused dialog stays open and is cancelled with Command2, so the click that opened
            // it can return.
            if (add->isVisible())
                Control<QPushButton>(*add, QStringLiteral("Command2"))->click();
            else
                added = true;
        });
        Control<QPushButton>(screen, QStringLiteral("Command3"))->click();
        if (c.refusal) {
            EXPECT_FALSE(added);
            ASSERT_EQ(test.messages().size(), 1u);
            // %1 becomes "Maintenance" or "Survey" according to the box.
            EXPECT_EQ(test.messages()[0].text, QString::fromLatin1(c.refusal).arg(QLatin1String(
                                                   box == std::string("Text5") ? "Maintenance" : "Survey")));
        } else {
            EXPECT_TRUE(added);
        }
    }
    test.queueAnswer(MsgAnswer::Yes);
    Control<QPushButton>(screen, QStringLiteral("Command1"))->click();
    const auto &sg = session.db.mainGroup(1).subGroup(1);
    if (c.refusal) {
        // Refused twice: still only the fixture's two items.
        EXPECT_EQ(sg.Items.size(), 2u);
    } else {
        // Two fixture items plus the two added.
        ASSERT_EQ(sg.Items.size(), 4u);
        // Inserted at the current position, so the second one added is first.
        EXPECT_EQ(sg.item(1).SurveyInterval, c.months);
        EXPECT_EQ(sg.item(2).MaintInterval, c.months);
    }
}

// The range is 1 to 255: 0, 256, 9999, negative and non-numeric inputs are all refused.
INSTANTIATE_TEST_SUITE_P(Table, AddIntervals,
                         testing::Values(IntervalCase{"zero", "0", "%1 interval must be from 1 to 255 months", 0},
                                         IntervalCase{"one", "1", nullptr, 1}, IntervalCase{"max", "255", nullptr, 255},
                                         IntervalCase{"byteOverflow", "256", "%1 interval must be from 1 to 255 months",
                                                      0},
                                         IntervalCase{"cut", "9999", "%1 interval must be from 1 to 255 months", 0},
                                         IntervalCase{"negative", "-5", "%1 interval must be from 1 to 255 months", 0},
                                         IntervalCase{"text", "ab", "%1 interval must be from 1 to 255 months", 0}),
                         [](const auto &p) { return std::string(p.param.name); });

struct PanelIntervalCase {
    const char *name;
    const char *text;
    int months;
};

class PanelIntervals : public ::testing::TestWithParam<PanelIntervalCase> {};

TEST_P(PanelIntervals, TheEditScreensIntervalBoxesKeepToOneTo99)
{
    const auto &c = GetParam();
    kbz::platform::TestPlatform test;
    kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    session.db = Fixture();
    session.FullAccess = true;
    kbz::test::Watchdog watchdog;

    frmEdit screen(session, platform);
    screen.show();
    QApplication::setActiveWindow(&screen);
    Control<QListWidget>(screen, QStringLiteral("List1"))->setCurrentRow(1); // the surveyable winch
    for (const char *name : {"Text5", "Text4"}) {
        auto *box = Control<QLineEdit>(screen, QString::fromLatin1(name));
        box->setFocus();
        box->selectAll();
        // Typed key by key: the box takes two typed characters.
        for (const QChar ch : QString::fromLatin1(c.text))
            Type(box, QString(ch));
        // Leaving the box corrects its value: "0" and "xy" both become 1.
        Control<QListWidget>(screen, QStringLiteral("List1"))->setFocus();
        EXPECT_EQ(box->text(), QString::number(c.months)) << name;
    }
    test.queueAnswer(MsgAnswer::Yes);
    Control<QPushButton>(screen, QStringLiteral("Command1"))->click();
    const auto &winch = session.db.mainGroup(1).subGroup(1).item(2);
    // Both boxes were given the same text, so both intervals carry the same value.
    EXPECT_EQ(winch.MaintInterval, c.months);
    EXPECT_EQ(winch.SurveyInterval, c.months);
}

INSTANTIATE_TEST_SUITE_P(Table, PanelIntervals,
                         testing::Values(PanelIntervalCase{"zeroBecomesOne", "0", 1}, PanelIntervalCase{"one", "1", 1},
                                         PanelIntervalCase{"ninetyNine", "99", 99},
                                         PanelIntervalCase{"twoFiftySixIsCut", "256", 25},
                                         PanelIntervalCase{"negative", "-7", 7}, PanelIntervalCase{"text", "xy", 1}),
                         [](const auto &p) { return std::string(p.param.name); });

// ---- User text in labels, lists and trees -------------------------------------

const QString kMarkup = QStringLiteral("<b>x</b>");

// What a screen shows of the user's text: every label that holds the markup
// must show it as plain text, and so must every list, tree and drop-down
// entry. Returns how many places showed it.
int ExpectLiteral(QWidget *screen)
{
    // Counts labels and view entries together; a label counts only if its text contains the
    // markup.
    int places = 0;
    for (QLabel *label : screen->findChildren<QLabel *>()) {
        if (!label->text().contains(kMarkup))
            continue;
        ++places;
        EXPECT_EQ(label->textFormat(), Qt::PlainText)
            << screen->objectName().toStdString() << " " << label->objectName().toStdString();
    }
    for (QAbstractItemView *view : screen->findChildren<QAbstractItemView *>()) {
        const auto *model = view->model();
        if (!model)
            continue;
        // A std::function so the lambda can call itself for each row's children; only column 0 of
        // each level is read.
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int r = 0; r < model->rowCount(parent); ++r) {
                const QModelIndex index = model->index(r, 0, parent);
                const QString text = index.data().toString();
                if (text.contains(kMarkup))
                    ++places;
                // A rich-text role would be the only way a view renders tags.
                EXPECT_FALSE(text.contains(QStringLiteral("<b>x")) && !text.contains(kMarkup)) << text.toStdString();
                walk(index);
            }
        };
        walk(QModelIndex());
    }
    // Zero means the screen showed the user's text nowhere, not that it was skipped.
    return places;
}

TEST(UserTextShownLiterally, EveryScreenShowsMarkupInNamesAsTyped)
{
    kbz::platform::TestPlatform test;
    test.setNow(kNow);
    kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    // Every group, item and vessel name starts with the markup and " &&"; the survey code takes
    // its first six characters.
    const std::string m = kMarkup.toStdString();
    auto db = Fixture(m + " &&");
    const QString path = kbz::test::WriteKbz(test.dirPath(), QStringLiteral("markup.kbz"), db);
    kbz::test::Watchdog watchdog(30);

    // Keyed by screen object name; a key being present shows the screen was looked at, even with a
    // count of 0.
    std::map<QString, int> places;
    kbz::test::ScreenScript script;
    // Each handler records its screen, moves the run on with a mouse click and returns true.
    script.on(QStringLiteral("frmVss"), [&](QWidget *w) {
        places[w->objectName()] = ExpectLiteral(w);
        QTest::mouseClick(Control<QPushButton>(*w, QStringLiteral("Command1")), Qt::LeftButton);
        return true;
    });
    script.on(QStringLiteral("frmLogin"), [&](QWidget *w) {
        places[w->objectName()] = ExpectLiteral(w);
        QTest::mouseClick(Control<QPushButton>(*w, QStringLiteral("cmdOK")), Qt::LeftButton);
        return true;
    });
    // Before its OK button is shown the handler returns false without recording or clicking.
    script.on(QStringLiteral("frmSplash"), [&](QWidget *w) {
        auto *ok = Control<QPushButton>(*w, QStringLiteral("Command1"));
        if (ok->isHidden())
            return false;
        places[w->objectName()] = ExpectLiteral(w);
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    });
    script.on(QStringLiteral("frmMain"), [&](QWidget *menu) {
        places[menu->objectName()] = ExpectLiteral(menu);
        // Every screen the menu leads to, looked at and closed.
        const auto visit = [&](const char *button, std::function<void(QWidget *)> look) {
            kbz::test::whenModal([&, look](QWidget *w) {
                look(w);
                // Keeps the higher count if this screen was already recorded.
                places[w->objectName()] = std::max(places[w->objectName()], ExpectLiteral(w));
                // Closed here only if still the active modal widget, since look may already have
                // closed it; a dialog ends with done(0), any other widget with close().
                if (QApplication::activeModalWidget() == w)
                    qobject_cast<QDialog *>(w) ? qobject_cast<QDialog *>(w)->done(0) : void(w->close());
            });
            QTest::mouseClick(Control<QToolButton>(*menu, QString::fromLatin1(button)), Qt::LeftButton);
        };
        visit("Command3", [&](QWidget *browse) {
            auto *tree = browse->findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
            // Waits up to 5000 ms for the tree to be filled before searching it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return static_cast<frmBrowse *>(browse)->TreeReady(); }, 5000));
            // Selects the tree entry whose key role holds that value.
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->data(0, frmBrowse::kKeyRole).toString() == QStringLiteral("A01002"))
                    tree->setCurrentItem(*it);
            // The update screen for the item shows its description.
            kbz::test::whenModal([&](QWidget *update) {
                places[update->objectName()] = ExpectLiteral(update);
                Control<QPushButton>(*update, QStringLiteral("Command2"))->click();
            });
            // Command2 opens the update screen, which the handler above records and cancels.
            Control<QPushButton>(*browse, QStringLiteral("Command2"))->click();
        });
        visit("Command1", [&](QWidget *edit) {
            kbz::test::whenModal([&](QWidget *name) {
                places[name->objectName()] = ExpectLiteral(name);
                Control<QPushButton>(*name, QStringLiteral("Command2"))->click();
            });
            // Command9 opens the name dialog, which the handler above records and cancels with
            // Command2.
            Control<QPushButton>(*edit, QStringLiteral("Command9"))->click();
            // Leaving asks nothing when the screen is closed by the test.
        });
        visit("Command6", [](QWidget *) {});
        visit("Command7", [](QWidget *) {});
        visit("Command5", [](QWidget *) {});
        // Three levels: this screen's Command1 opens the query, whose Command1 runs the search
        // that brings the result screen, then its Command2 closes the query.
        visit("Command2", [&](QWidget *type) {
            kbz::test::whenModal([&](QWidget *query) {
                places[query->objectName()] = ExpectLiteral(query);
                kbz::test::whenModal([&](QWidget *result) {
                    places[result->objectName()] = ExpectLiteral(result);
                    Control<QPushButton>(*result, QStringLiteral("Command1"))->click();
                });
                Control<QPushButton>(*query, QStringLiteral("Command1"))->click();
                Control<QPushButton>(*query, QStringLiteral("Command2"))->click();
            });
            Control<QPushButton>(*type, QStringLiteral("Command1"))->click();
        });
        // Queued so that a question raised by Command4 is answered Yes.
        test.queueAnswer(MsgAnswer::Yes);
        QTest::mouseClick(Control<QToolButton>(*menu, QStringLiteral("Command4")), Qt::LeftButton);
        return true;
    });
    script.start();
    // The run starts from the first screen and must end with 0 once the menu has been left.
    EXPECT_EQ(ProgramRun::RunProgram(session, platform), 0);

    // Each screen showed the user's text somewhere, literally.
    for (const char *screen :
         {"frmVss", "frmSplash", "frmMain", "frmBrowse", "frmUpdate", "frmEdit", "frmVName", "frmPrint", "frmResult1"})
        EXPECT_GT(places[QString::fromLatin1(screen)], 0) << screen;
    // The other screens show no names; they were still looked at.
    for (const char *screen : {"frmLogin", "frmStatus", "frmFloppy", "frmQType", "frmQuery1"})
        EXPECT_TRUE(places.count(QString::fromLatin1(screen))) << screen;
}

} // namespace
