// The vessel list: which files get a row, which file a row stands for, and
// what the user hears about a file that cannot be opened.

#include "StartUpSupport.h"
#include "app/frmLogin.h"
#include "app/frmVss.h"
#include "store/DatabaseFile.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <string>

using namespace kbz;
using namespace kbz::test;
using kbz::platform::MsgIcon;

namespace {

std::string Str(const QString &s)
{
    return s.toStdString();
}

class VesselList : public ::testing::Test {
protected:
    platform::TestPlatform tp;
    platform::Platform p = tp.platform();
    Session session;

    QStringList rows(frmVss &vss)
    {
        QStringList out;
        auto *list = vss.findChild<QListWidget *>(QStringLiteral("List1"));
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
};

TEST_F(VesselList, NoDatabaseFileShowsNoVesselsFound)
{
    WriteBytes(tp.dirPath(), QStringLiteral("notes.txt"), "not a database");
    frmVss vss(session, p);
    auto *list = vss.findChild<QListWidget *>(QStringLiteral("List1"));
    auto *load = vss.findChild<QPushButton *>(QStringLiteral("Command1"));
    ASSERT_TRUE(list && load);
    EXPECT_EQ(rows(vss), QStringList{QStringLiteral("No vessels found")});
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(load->isEnabled());
    EXPECT_TRUE(vss.findChild<QPushButton *>(QStringLiteral("Command2"))->isEnabled());
    EXPECT_TRUE(tp.messages().empty());
    // Enter on the default button does nothing while it is disabled.
    QTest::mouseClick(load, Qt::LeftButton);
    EXPECT_TRUE(session.DatabaseFileName.empty());
}

// An empty folder: besides "No vessels found", the screen names the folder
// it looked in and the two ways a vessel gets there.
TEST_F(VesselList, AnEmptyFolderIsNamedWithTheWaysToMakeAVessel)
{
    frmVss vss(session, p);
    vss.show();
    EXPECT_EQ(rows(vss), QStringList{QStringLiteral("No vessels found")});
    auto *hint = vss.findChild<QLabel *>(QStringLiteral("lblHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains(QDir::toNativeSeparators(QDir(tp.dirPath()).absolutePath())))
        << Str(hint->text());
    EXPECT_TRUE(hint->text().contains(QStringLiteral("kbz-cli new"))) << Str(hint->text());
    EXPECT_TRUE(hint->text().contains(QStringLiteral("copy a .kbz file"))) << Str(hint->text());
    EXPECT_EQ(hint->textFormat(), Qt::PlainText);

    // A file that is there but cannot be read is not called missing.
    WriteBytes(tp.dirPath(), QStringLiteral("broken.kbz"), "SHORT");
    {
        frmVss broken(session, p);
        broken.show();
        const QString text = broken.findChild<QLabel *>(QStringLiteral("lblHint"))->text();
        EXPECT_TRUE(text.contains(QStringLiteral("could be listed"))) << Str(text);
        EXPECT_FALSE(text.startsWith(QStringLiteral("No .kbz file in ") + QDir::toNativeSeparators(tp.dirPath()) +
                                     QLatin1Char('\n')))
            << Str(text);
    }
    QFile::remove(QDir(tp.dirPath()).filePath(QStringLiteral("broken.kbz")));

    // With a vessel there the line is not shown.
    WriteKbz(tp.dirPath(), QStringLiteral("a.kbz"), SmallDb("ALPHA"));
    frmVss found(session, p);
    found.show();
    EXPECT_FALSE(found.findChild<QLabel *>(QStringLiteral("lblHint"))->isVisible());
}

// Two files of one project name: each of their rows names its file, and
// each row loads its own file; a name of its own stays as it is.
TEST_F(VesselList, FilesOfOneProjectNameAreToldApartByTheirFileNames)
{
    WriteKbz(tp.dirPath(), QStringLiteral("a.kbz"), SmallDb("MV ALPHA"));
    WriteKbz(tp.dirPath(), QStringLiteral("b.kbz"), SmallDb("BRAVO"));
    WriteKbz(tp.dirPath(), QStringLiteral("c copy.kbz"), SmallDb("MV ALPHA  "));
    frmVss vss(session, p);
    const QStringList listed = rows(vss);
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0], QStringLiteral("MV ALPHA  (a.kbz)"));
    EXPECT_EQ(listed[1], QStringLiteral("BRAVO"));
    EXPECT_EQ(listed[2], QStringLiteral("MV ALPHA  (c copy.kbz)"));

    auto *list = vss.findChild<QListWidget *>(QStringLiteral("List1"));
    list->setCurrentRow(2);
    QTest::mouseClick(vss.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_EQ(session.DatabaseFileName, "c copy.kbz");
}

TEST_F(VesselList, UnusableNamesGetNoRowAndRowsKeepTheirFiles)
{
    // Listed in name order: the blank and control-character names sit
    // between the usable ones.
    WriteKbz(tp.dirPath(), QStringLiteral("a.kbz"), SmallDb("ALPHA"));
    WriteKbz(tp.dirPath(), QStringLiteral("b.kbz"), SmallDb(std::string(50, ' ')));
    WriteKbz(tp.dirPath(), QStringLiteral("c.kbz"), SmallDb(std::string(50, '\0')));
    WriteKbz(tp.dirPath(), QStringLiteral("d.kbz"),
             SmallDb("\x07"
                     "BELL"));
    WriteKbz(tp.dirPath(), QStringLiteral("e.KBZ"), SmallDb("  ECHO  "));

    frmVss vss(session, p);
    EXPECT_EQ(rows(vss), (QStringList{QStringLiteral("ALPHA"), QStringLiteral("ECHO")}));
    EXPECT_EQ(vss.fileTable().size(), 5u);
    EXPECT_TRUE(tp.messages().empty());

    auto *list = vss.findChild<QListWidget *>(QStringLiteral("List1"));
    EXPECT_EQ(list->currentRow(), 0);
    list->setCurrentRow(1);
    QTest::mouseClick(vss.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_EQ(session.DatabaseFileName, "e.KBZ");
    EXPECT_EQ(vss.result(), QDialog::Accepted);
}

TEST_F(VesselList, LockedFileIsReportedAndTheScanGoesOn)
{
    WriteKbz(tp.dirPath(), QStringLiteral("a.kbz"), SmallDb("ALPHA"));
    const QString locked = WriteKbz(tp.dirPath(), QStringLiteral("b.kbz"), SmallDb("BRAVO"));
    WriteKbz(tp.dirPath(), QStringLiteral("c.kbz"), SmallDb("CHARLIE"));
    auto holder = DatabaseFile::Open(QFile::encodeName(locked).toStdString());
    ASSERT_TRUE(holder);

    frmVss vss(session, p);
    EXPECT_EQ(rows(vss), (QStringList{QStringLiteral("ALPHA"), QStringLiteral("CHARLIE")}));
    ASSERT_EQ(tp.messages().size(), 1u);
    const auto &m = tp.messages()[0];
    EXPECT_EQ(m.icon, MsgIcon::Error);
    EXPECT_EQ(m.title, QStringLiteral("Error"));
    EXPECT_EQ(m.text,
              QStringLiteral("Cannot open ") + locked + QStringLiteral("\r\rThe file is in use by another program."));

    // "CHARLIE" is the second row but the third file.
    vss.findChild<QListWidget *>(QStringLiteral("List1"))->setCurrentRow(1);
    QTest::mouseClick(vss.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_EQ(session.DatabaseFileName, "c.kbz");
}

TEST_F(VesselList, ShortFileIsReportedNotListed)
{
    const QString bad = WriteBytes(tp.dirPath(), QStringLiteral("a.kbz"), "SHORT");
    WriteKbz(tp.dirPath(), QStringLiteral("b.kbz"), SmallDb("BRAVO"));
    frmVss vss(session, p);
    EXPECT_EQ(rows(vss), QStringList{QStringLiteral("BRAVO")});
    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_TRUE(tp.messages()[0].text.startsWith(QStringLiteral("Cannot open ") + bad + QStringLiteral("\r\r")));
}

// A file named in bytes that are not UTF-8 ("Måløy.kbz" in Latin-1, as a
// file copied from an older system is named) is listed by its project name,
// with its name written out where another file has the same project name;
// its row gives the session the file's own bytes, and the log-in opens it.
TEST_F(VesselList, AFileNameThatIsNotUtf8IsListedAndOpened)
{
    const std::string latin1 = "M\xE5l\xF8y.kbz";
    {
        VesselDatabase db = SmallDb("MALOY");
        std::ofstream out(QFile::encodeName(tp.dirPath()).toStdString() + "/" + latin1, std::ios::binary);
        out << SerializeDatabase(db);
    }
    WriteKbz(tp.dirPath(), QStringLiteral("a.kbz"), SmallDb("MALOY"));
    WriteKbz(tp.dirPath(), QStringLiteral("b.kbz"), SmallDb("BRAVO"));

    frmVss vss(session, p);
    EXPECT_EQ(rows(vss), (QStringList{QStringLiteral("MALOY  (a.kbz)"), QStringLiteral("BRAVO"),
                                      QStringLiteral("MALOY  (M\\xE5l\\xF8y.kbz)")}));
    EXPECT_TRUE(tp.messages().empty());
    vss.findChild<QListWidget *>(QStringLiteral("List1"))->setCurrentRow(2);
    QTest::mouseClick(vss.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_EQ(session.DatabaseFileName, latin1);

    frmLogin login(session, p);
    ASSERT_TRUE(login.loaded());
    EXPECT_TRUE(tp.messages().empty());
    login.show();
    login.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("Secret"));
    QTest::mouseClick(login.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    EXPECT_TRUE(login.OK());
    EXPECT_EQ(session.file.path(), QFile::encodeName(tp.dirPath()).toStdString() + "/" + latin1);
    session.file.close();
}

TEST_F(VesselList, DoubleClickLoadsAndExitRejects)
{
    WriteKbz(tp.dirPath(), QStringLiteral("only.kbz"), SmallDb("ONLY"));
    {
        frmVss vss(session, p);
        auto *list = vss.findChild<QListWidget *>(QStringLiteral("List1"));
        emit list->itemDoubleClicked(list->item(0));
        EXPECT_EQ(session.DatabaseFileName, "only.kbz");
        EXPECT_EQ(vss.result(), QDialog::Accepted);
    }
    session.DatabaseFileName.clear();
    frmVss vss(session, p);
    vss.show();
    QTest::keyClick(&vss, Qt::Key_Escape);
    EXPECT_EQ(vss.result(), QDialog::Rejected);
    EXPECT_TRUE(session.DatabaseFileName.empty());
}

} // namespace
