// The kbz program's command line on a console with no display: --help,
// --version and a mistyped option are answered before any window system is
// needed, so none of them may depend on one.

#include "cli/ProcessRun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#ifdef KBZ_PROGRAM_PATH

namespace {

struct Outcome {
    int exit = -1; // -1: crashed (an abort for want of a display) or hung
    std::string out;
    std::string err;
};

Outcome RunWithoutDisplay(const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KBZ_PROGRAM_PATH), args);
    Outcome r;
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "kbz did not finish: " << args.join(' ').toStdString();
        process.kill();
        process.waitForFinished();
        return r;
    }
    r.exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput().toStdString();
    r.err = process.readAllStandardError().toStdString();
    return r;
}

TEST(KbzOptions, HelpIsPrintedWithoutADisplay)
{
    const Outcome r = RunWithoutDisplay({QStringLiteral("--help")});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Usage: kbz [options]\n", 0), 0u) << r.out;
    for (const char *option : {"--dir <DIR>", "--documents", "--drive-a <DIR>", "--drive-b <DIR>",
                               "--print-to-pdf <DIR>", "--help", "--version"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option << "\n" << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(KbzOptions, HelpAllIsTheSameHelp)
{
    const Outcome help = RunWithoutDisplay({QStringLiteral("--help")});
    const Outcome all = RunWithoutDisplay({QStringLiteral("--help-all")});
    ASSERT_EQ(all.exit, 0) << all.err;
    EXPECT_EQ(all.out, help.out);
}

TEST(KbzOptions, VersionIsPrintedWithoutADisplay)
{
    const Outcome r = RunWithoutDisplay({QStringLiteral("--version")});
    ASSERT_EQ(r.exit, 0) << r.err;
    // "kbz MAJOR.MINOR", as the manual page's header names the version.
    ASSERT_EQ(r.out.rfind("kbz ", 0), 0u) << r.out;
    const std::string version = r.out.substr(4);
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(version.back(), '\n');
    EXPECT_NE(version.find('.'), std::string::npos) << version;
    EXPECT_EQ(version.find_first_not_of("0123456789.\n"), std::string::npos) << version;
}

TEST(KbzOptions, BadUsageEndsWithTheManualsStatusWithoutADisplay)
{
    // The manual's EXIT STATUS gives 2 for bad usage; the message names what
    // was wrong, on stderr, and nothing goes to stdout.
    const struct {
        QStringList args;
        const char *says;
    } cases[] = {
        {{QStringLiteral("--no-such-option")}, "no-such-option"},
        {{QStringLiteral("-x")}, "x"},
        {{QStringLiteral("--dir")}, "dir"},
        {{QStringLiteral("surplus")}, "unexpected argument: surplus"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome r = RunWithoutDisplay(c.args);
        EXPECT_EQ(r.exit, 2) << r.err;
        EXPECT_EQ(r.err.rfind("kbz: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// Qt's own options are the application object's, not mistakes: with them
// the program goes on to its own checks (here, a folder that is not there).
TEST(KbzOptions, QtsOwnOptionsAreNotMistakes)
{
    const Outcome version = RunWithoutDisplay(
        {QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("-reverse"), QStringLiteral("--version")});
    EXPECT_EQ(version.exit, 0) << version.err;
    EXPECT_EQ(version.out.rfind("kbz ", 0), 0u) << version.out;
    const Outcome run =
        RunWithoutDisplay({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-session"),
                           QStringLiteral("abc123"), QStringLiteral("--dir"), QStringLiteral("/no/such/folder")});
    EXPECT_EQ(run.exit, 2) << run.err;
    EXPECT_NE(run.err.find("not a directory: /no/such/folder"), std::string::npos) << run.err;
}

// The settings file is read before the first window: a named pipe in its
// place must not hold the run up. The run is watched from outside, in a
// folder of vessels that is empty so that it stops at the vessel list: it
// takes the single-copy lock, which comes after the settings, and says on
// stderr that it left the file alone. Then it is ended. The time allowed is
// a guard for a run that hangs, not a measure.
TEST(KbzOptions, ASettingsFileThatIsANamedPipeDoesNotHoldTheRunUp)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QDir top(scratch.path());
    for (const char *folder : {"config/kbz", "vessels", "runtime"})
        ASSERT_TRUE(top.mkpath(QString::fromLatin1(folder)));
    ASSERT_TRUE(QFile::setPermissions(top.filePath(QStringLiteral("runtime")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QByteArray settings = QFile::encodeName(top.filePath(QStringLiteral("config/kbz/kbz.conf")));
    ASSERT_EQ(::mkfifo(settings.constData(), 0600), 0);
    const QString lock = top.filePath(QStringLiteral("runtime/kbz-single-instance.lock"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), top.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), top.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KBZ_PROGRAM_PATH), {QStringLiteral("--dir"), top.filePath(QStringLiteral("vessels"))});
    ASSERT_TRUE(process.waitForStarted());
    const QDeadlineTimer guard(120000);
    while (!QFileInfo::exists(lock) && process.state() == QProcess::Running && !guard.hasExpired())
        process.waitForFinished(50);
    const bool reachedTheList = QFileInfo::exists(lock) && process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished();
    const std::string err = process.readAllStandardError().toStdString();
    EXPECT_TRUE(reachedTheList) << err;
    EXPECT_NE(err.find("the settings file is left alone"), std::string::npos) << err;
    EXPECT_NE(err.find("named pipe"), std::string::npos) << err;
    struct stat st {};
    ASSERT_EQ(::lstat(settings.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace

#endif
