// F1 opens the user manual at the section of the screen it is pressed in:
// one filter for the whole application (widgets/HelpKey.h), installed by the
// run, asks the platform to open the section named by the screen's form
// name. Every form name has its section in docs/manual.html, and the Qt side
// finds the manual where it is installed or in the source tree.

#include "ScreenTestSupport.h"
#include "StartUpSupport.h"
#include "app/frmMain.h"
#include "app/frmVss.h"
#include "app/qt/ProgramRun.h"
#include "platform/QtPlatform.h"
#include "query/frmQType.h"
#include "support/QtScratchDir.h"
#include "support/TestPlatform.h"
#include "widgets/HelpKey.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

using namespace kbz;
using namespace kbz::test;

namespace {

std::vector<QString> Sections(std::initializer_list<const char *> names)
{
    std::vector<QString> out;
    for (const char *n : names)
        out.push_back(QString::fromLatin1(n));
    return out;
}

// Presses the key where the screen has the focus, or on the screen itself.
void Press(QWidget *screen, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = screen->focusWidget() ? screen->focusWidget() : screen;
    QTest::keyClick(target, key, modifiers);
}

class HelpKeyTest : public ::testing::Test {
protected:
    platform::TestPlatform tp;
    platform::Platform p = tp.platform();
    Session session;
};

TEST_F(HelpKeyTest, F1OpensTheSectionOfTheScreenItIsPressedIn)
{
    const widgets::HelpKey help(p.help);
    WriteKbz(tp.dirPath(), QStringLiteral("a.kbz"), SmallDb("ALPHA"));
    frmVss vss(session, p);
    vss.show();
    Press(&vss, Qt::Key_F1);

    session.db = SmallDb("MV MENU");
    frmQType qtype(session, p);
    qtype.show();
    Press(&qtype, Qt::Key_F1);

    EXPECT_EQ(tp.helpSections(), Sections({"frmVss", "frmQType"}));
}

TEST_F(HelpKeyTest, AScreenOpenedFromAnotherHasItsOwnSection)
{
    // From the main menu, the status screen opens modal; F1 there is the
    // status screen's, and back in the menu the menu's again.
    const widgets::HelpKey help(p.help);
    session.db = SmallDb("MV MENU");
    frmMain menu(session, p);
    menu.show();
    Watchdog dog;
    auto opened = std::make_shared<QString>();
    whenModal(
        [opened](QWidget *w) {
            *opened = w->objectName();
            Press(w, Qt::Key_F1);
            static_cast<QDialog *>(w)->QDialog::done(QDialog::Rejected);
        },
        nullptr);
    QTest::mouseClick(menu.findChild<QToolButton *>(QStringLiteral("Command5")), Qt::LeftButton);
    Press(&menu, Qt::Key_F1);

    EXPECT_EQ(*opened, QStringLiteral("frmStatus"));
    EXPECT_EQ(tp.helpSections(), Sections({"frmStatus", "frmMain"}));
}

TEST_F(HelpKeyTest, AMessageBoxTakesTheSectionOfTheScreenThatOpenedIt)
{
    const widgets::HelpKey help(p.help);
    session.db = SmallDb("MV MENU");
    frmQType qtype(session, p);
    qtype.show();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("text"), QMessageBox::Ok, &qtype);
    box.show();
    Press(&box, Qt::Key_F1);
    EXPECT_EQ(widgets::HelpKey::SectionOf(&box), QStringLiteral("frmQType"));
    EXPECT_EQ(tp.helpSections(), Sections({"frmQType"}));
}

TEST_F(HelpKeyTest, OnlyAPlainF1WhileTheFilterLives)
{
    session.db = SmallDb("MV MENU");
    frmQType qtype(session, p);
    qtype.show();
    {
        const widgets::HelpKey help(p.help);
        Press(&qtype, Qt::Key_F1, Qt::ShiftModifier);
        Press(&qtype, Qt::Key_F2);
        EXPECT_TRUE(tp.helpSections().empty());
        Press(&qtype, Qt::Key_F1);
        EXPECT_EQ(tp.helpSections(), Sections({"frmQType"}));
    }
    // Gone with the filter: no screen has help code of its own.
    Press(&qtype, Qt::Key_F1);
    EXPECT_EQ(tp.helpSections(), Sections({"frmQType"}));
}

TEST_F(HelpKeyTest, TheRunInstallsIt)
{
    // A whole run from its start: F1 on the vessel list, then leave.
    Watchdog dog;
    whenModal(
        [](QWidget *w) {
            Press(w, Qt::Key_F1);
            static_cast<QDialog *>(w)->QDialog::done(QDialog::Rejected);
        },
        nullptr);
    EXPECT_EQ(ProgramRun::RunProgram(session, p), 0);
    EXPECT_EQ(tp.helpSections(), Sections({"frmVss"}));
}

// Every form name the screens use, read from their source: the string
// literals "frm..." under src/.
QSet<QString> FormNames()
{
    QSet<QString> names;
    static const QRegularExpression literal(QStringLiteral("\"(frm[A-Za-z0-9]+)\""));
    QDirIterator it(QStringLiteral(KBZ_SOURCE_DIR "/src"), {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const auto &m : literal.globalMatch(text))
            names.insert(m.captured(1));
    }
    return names;
}

TEST(HelpManual, EveryFormNameHasASection)
{
    QFile file(QStringLiteral(KBZ_SOURCE_DIR "/docs/manual.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(file.readAll());
    const QSet<QString> names = FormNames();
    // The screens of every part of the program are among them.
    for (const char *name :
         {"frmVss", "frmLogin", "frmMain", "frmBrowse", "frmUpdate", "frmHistory", "frmEdit", "frmQType", "frmQuery1",
          "frmQuery2", "frmResult1", "frmResult2", "frmStatus", "frmSave", "frmPass", "frmFloppy", "frmPrint"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    for (const QString &name : names) {
        EXPECT_EQ(manual.count(QStringLiteral("id=\"%1\"").arg(name)), 1) << name.toStdString();
        EXPECT_TRUE(manual.contains(QStringLiteral("href=\"#%1\"").arg(name))) << name.toStdString();
    }
}

TEST(HelpManual, TheQtSideFindsTheInstalledManualFirstThenTheSourceTrees)
{
    QtScratchDir root;
    ASSERT_TRUE(root.isValid());
    // PREFIX/bin beside PREFIX/share/kbz; TREE/build/src beside TREE/docs.
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    const QString buildSrc = root.filePath(QStringLiteral("tree/build/src"));
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(buildSrc));
    EXPECT_TRUE(platform::QtHelp::FindManual(bin).isEmpty());

    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("tree/docs"))));
    WriteBytes(root.filePath(QStringLiteral("tree/docs")), QStringLiteral("manual.html"), "<html>");
    EXPECT_EQ(platform::QtHelp::FindManual(buildSrc), root.filePath(QStringLiteral("tree/docs/manual.html")));
    EXPECT_TRUE(platform::QtHelp::FindManual(bin).isEmpty());

    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("usr/share/kbz"))));
    WriteBytes(root.filePath(QStringLiteral("usr/share/kbz")), QStringLiteral("manual.html"), "<html>");
    EXPECT_EQ(platform::QtHelp::FindManual(bin), root.filePath(QStringLiteral("usr/share/kbz/manual.html")));

    // The program as built finds the manual beside it, wherever the build
    // folder stands, and not the source tree's.
    const QString built = platform::QtHelp::FindManual(QStringLiteral(KBZ_PROGRAM_DIR));
    EXPECT_EQ(built, QDir::cleanPath(QStringLiteral(KBZ_PROGRAM_DIR "/../share/kbz/manual.html")));
    QFile copy(built), source(QStringLiteral(KBZ_SOURCE_DIR "/docs/manual.html"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), source.readAll());

    const QUrl url =
        platform::QtHelp::ManualUrl(QStringLiteral("/usr/share/kbz/manual.html"), QStringLiteral("frmBrowse"));
    EXPECT_EQ(url.toString(), QStringLiteral("file:///usr/share/kbz/manual.html#frmBrowse"));
    EXPECT_FALSE(platform::QtHelp::ManualUrl(QStringLiteral("/m.html"), QString()).hasFragment());
}

} // namespace
