// The program directory of a start from the desktop menu (kbz --documents):
// the user's documents folder, made when missing.

#include "platform/DocumentsFolder.h"
#include "support/QtScratchDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// HOME and XDG_CONFIG_HOME point into a temporary home for one test.
class DocumentsFolderTest : public ::testing::Test {
protected:
    // Points HOME at the scratch directory and unsets XDG_CONFIG_HOME, so the desktop's user-dirs
    // file is looked for under the scratch home's .config. The old values are saved first.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        savedHome = qgetenv("HOME");
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override
    {
        qputenv("HOME", savedHome);
        // XDG_CONFIG_HOME is put back only if it was set before; otherwise it stays unset, as
        // SetUp left it.
        if (hadConfig)
            qputenv("XDG_CONFIG_HOME", savedConfig);
    }

    // Writes one line, newline added, as .config/user-dirs.dirs in the scratch home. The file
    // closes when f goes out of scope, before the test calls DocumentsFolder.
    void userDirs(const QByteArray &line)
    {
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".config")));
        QFile f(home.filePath(QStringLiteral(".config/user-dirs.dirs")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(line + '\n');
    }

    kbz::test::QtScratchDir home;
    QByteArray savedHome;
    QByteArray savedConfig;
    bool hadConfig = false;
};

TEST_F(DocumentsFolderTest, MissingDocumentsFolderIsMade)
{
    const QString expected = home.filePath(QStringLiteral("Documents"));
    ASSERT_FALSE(QFileInfo::exists(expected));
    // With no user-dirs file, the first call makes Documents under HOME and returns its path.
    EXPECT_EQ(kbz::platform::DocumentsFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    // A second start finds it.
    EXPECT_EQ(kbz::platform::DocumentsFolder(), expected);
}

TEST_F(DocumentsFolderTest, TheDesktopsOwnNameIsUsed)
{
    // $HOME in the file's value is replaced by the scratch home, and the named folder is made.
    userDirs("XDG_DOCUMENTS_DIR=\"$HOME/Ship papers\"");
    const QString expected = home.filePath(QStringLiteral("Ship papers"));
    EXPECT_EQ(kbz::platform::DocumentsFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

TEST_F(DocumentsFolderTest, AFileInTheWayGivesNoFolder)
{
    // A plain file named Documents takes the folder's place, so no folder can be made and the
    // result is an empty string.
    QFile blocker(home.filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(kbz::platform::DocumentsFolder().isEmpty());
}

} // namespace
