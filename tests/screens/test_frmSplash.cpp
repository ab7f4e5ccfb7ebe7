// The loading screen: LoadData reads the rest of the open file, draws the
// progress and hands over to the OK button; a damaged file ends the run.

#include "StartUpSupport.h"
#include "app/frmLogin.h"
#include "app/frmSplash.h"
#include "app/qt/ProgressPicture.h"
#include "support/TestPlatform.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstring>

using namespace kbz;
using namespace kbz::test;
using kbz::platform::MsgIcon;

namespace {

class Splash : public ::testing::Test {
protected:
    platform::TestPlatform tp;
    platform::Platform p = tp.platform();
    Session session;

    // Writes the bytes and opens them as the log-in would.
    void openVessel(const std::string &bytes)
    {
        session.DatabaseFileName = "ship.kbz";
        WriteBytes(tp.dirPath(), QStringLiteral("ship.kbz"), bytes);
        frmLogin login(session, p);
        ASSERT_TRUE(login.loaded());
    }
};

TEST_F(Splash, LoadsTheDatabaseAndShowsOk)
{
    VesselDatabase expected = SmallDb("  MV SPLASH  ");
    openVessel(SerializeDatabase(expected));
    frmSplash splash(session, p);
    ASSERT_TRUE(splash.LoadData());
    EXPECT_EQ(session.db, expected);
    EXPECT_FALSE(splash.loadFailed());
    EXPECT_TRUE(session.file.isOpen());
    EXPECT_EQ(splash.findChild<QLabel *>(QStringLiteral("lblProject"))->text(), QStringLiteral("Project : MV SPLASH"));
    EXPECT_TRUE(splash.findChild<QLabel *>(QStringLiteral("Label1"))->isHidden());
    auto *picture = splash.findChild<ProgressPicture *>(QStringLiteral("Picture1"));
    EXPECT_TRUE(picture->isHidden());
    EXPECT_EQ(picture->slices(), 4);
    EXPECT_EQ(picture->filledWidth(), picture->width());
    EXPECT_FALSE(splash.findChild<QPushButton *>(QStringLiteral("Command1"))->isHidden());
    // The repaint is throttled: asked after every item, not forced.
    EXPECT_EQ(tp.pumpIfDueCalls(), 4);
    EXPECT_TRUE(tp.messages().empty());
}

TEST_F(Splash, RunsByItselfWhenShownAndOkCloses)
{
    VesselDatabase db = SmallDb();
    openVessel(SerializeDatabase(db));
    frmSplash splash(session, p);
    Watchdog dog;
    ScreenScript script;
    script.on(QStringLiteral("frmSplash"), [](QWidget *w) {
        auto *ok = w->findChild<QPushButton *>(QStringLiteral("Command1"));
        if (!ok || ok->isHidden())
            return false;                   // still loading
        QTest::keyClick(w, Qt::Key_Escape); // no cancel button: nothing happens
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(w, Qt::Key_Return);
        return true;
    });
    script.start();
    splash.exec();
    EXPECT_EQ(session.db.TotalItems, 4);
    EXPECT_FALSE(splash.loadFailed());
}

TEST_F(Splash, DamagedFileGivesTheReadError)
{
    VesselDatabase db = SmallDb();
    std::string bytes = SerializeDatabase(db);
    bytes[3 * kRecordLength] = 0; // record 4: no main groups
    openVessel(bytes);
    frmSplash splash(session, p);
    EXPECT_FALSE(splash.LoadData());
    EXPECT_TRUE(splash.loadFailed());
    EXPECT_FALSE(session.file.isOpen());
    ASSERT_EQ(tp.messages().size(), 1u);
    const auto &m = tp.messages()[0];
    EXPECT_EQ(m.icon, MsgIcon::Error);
    EXPECT_EQ(m.title, QStringLiteral("Read Error"));
    EXPECT_EQ(m.text, QStringLiteral("Critical Error : Unable to load database.\r\rship.kbz is not a KBZ database or "
                                     "is corrupted."));
}

TEST(ProgressPictureSlices, ClampedToTheBox)
{
    ProgressPicture picture;
    picture.resize(200, 10);
    picture.drawSlice(1, 4);
    EXPECT_EQ(picture.filledWidth(), 50);
    picture.drawSlice(3, 4);
    EXPECT_EQ(picture.filledWidth(), 150);
    picture.drawSlice(9, 4); // a stored total short of the real count
    EXPECT_EQ(picture.filledWidth(), 200);
    picture.drawSlice(2, -5); // a damaged, negative total draws nothing
    EXPECT_EQ(picture.filledWidth(), 0);
}

} // namespace
