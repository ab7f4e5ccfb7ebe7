// The kbz program's command line on a console with no display: --help,
// --version and a mistyped option are answered before any window system is
// needed, so none of them may depend on one.

#include "cli/ProcessRun.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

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

} // namespace

#endif
