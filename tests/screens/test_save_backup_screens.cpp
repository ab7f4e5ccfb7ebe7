// The save at exit keeps the previous database as NAME.kbz.bak: the vessel
// list never offers it, and a .bak that cannot be written is the usual write
// error with the database file untouched.

#include "OpenedShipFixture.h"
#include "StartUpSupport.h"
#include "app/frmVss.h"
#include "app/qt/ProgramRun.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QListWidget>

#include <cerrno>
#include <cstring>

using namespace kbz;
using namespace kbz::test;
using kbz::platform::MsgIcon;

namespace {

class SaveAtExitBackup : public OpenedShip {
protected:
    // Order matters: the ship is opened from disk first, then the session gets a different
    // database, so a save must replace the file's bytes and the old ones can only survive in the
    // .bak.
    void SetUp() override
    {
        openShip("MV BACKED UP");
        session.db = SmallDb("MV RENAMED");
    }
};

TEST_F(SaveAtExitBackup, VesselListOffersTheDatabaseButNotItsBak)
{
    // The .bak must hold exactly the bytes the database file had before this save.
    ASSERT_TRUE(ProgramRun::SaveDatabase(session, p));
    EXPECT_EQ(ReadBytes(path + QStringLiteral(".bak")), before);
    EXPECT_TRUE(tp.messages().empty());

    frmVss vss(session, p);
    auto *list = vss.findChild<QListWidget *>(QStringLiteral("List1"));
    ASSERT_NE(list, nullptr);
    // The directory now holds both the database and its .bak, yet the list shows one entry, read
    // from the newly saved file.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("MV RENAMED"));
    ASSERT_EQ(vss.fileTable().size(), 1u);
    EXPECT_TRUE(tp.messages().empty());
}

TEST_F(SaveAtExitBackup, BakThatCannotBeWrittenIsTheWriteError)
{
    IoHooks hooks;
    // Only a rename onto a .kbz.bak fails, with ENOSPC; every other rename goes through to the
    // real call.
    hooks.rename = [](const char *from, const char *to) {
        if (QByteArray(to).endsWith(".kbz.bak")) {
            errno = ENOSPC;
            return -1;
        }
        return ::rename(from, to);
    };
    EXPECT_FALSE(ProgramRun::SaveDatabase(session, p, &hooks));
    ASSERT_EQ(tp.messages().size(), 1u);
    EXPECT_EQ(tp.messages()[0].icon, MsgIcon::Error);
    EXPECT_EQ(tp.messages()[0].title, QStringLiteral("Write Error"));
    EXPECT_EQ(tp.messages()[0].text,
              QStringLiteral("Unable to save database. The changes are not lost: the program keeps them until "
                             "they are saved.\r\r") +
                  QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(ReadBytes(path), before);
    // Hidden files are counted too, so no temporary or partial file may remain beside the
    // database.
    EXPECT_EQ(QDir(tp.dirPath()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ship.kbz")});
}

} // namespace
