// The examples of README.md and the manual pages run as written. Each block
// of examples (the README's block after its "<!-- examples" marker, and each
// .EX/.EE block of man/*.1.in) runs line by line in a directory of its own,
// with a fresh demo vessel demo.kbz there unless the block makes its own.
// Every line must end with status 0 and show something: print to stdout or
// make or change a file. A line the manual marks as opening the program's
// window is started on the offscreen platform and must still be open when it
// is asked to close.

#include "cli/ProcessRun.h"
#include "support/QtScratchDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(KBZ_SOURCE_DIR) && defined(KBZ_PROGRAM_PATH)

namespace {

struct Example {
    QString line;
    bool opensWindow = false;
};

struct Block {
    QString where; // file and line, for the failure messages
    std::vector<Example> examples;
};

QStringList LinesOf(const QString &relativePath)
{
    QFile file(QStringLiteral(KBZ_SOURCE_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// The README's blocks: an indented code block after a marker line.
std::vector<Block> ReadmeBlocks()
{
    std::vector<Block> blocks;
    const QStringList lines = LinesOf(QStringLiteral("README.md"));
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QLatin1String("<!-- examples")))
            continue;
        Block block{QStringLiteral("README.md:%1").arg(i + 1), {}};
        int j = i + 1;
        while (j < lines.size() && lines[j].trimmed().isEmpty())
            ++j;
        for (; j < lines.size() && lines[j].startsWith(QLatin1String("    ")); ++j)
            block.examples.push_back({lines[j].trimmed(), false});
        blocks.push_back(block);
    }
    return blocks;
}

// A manual page's .EX/.EE blocks, with roff's escapes undone. A comment line
// starting with "window:" marks the line after it.
std::vector<Block> ManualBlocks(const QString &page)
{
    std::vector<Block> blocks;
    const QStringList lines = LinesOf(QStringLiteral("man/") + page);
    Block *open = nullptr;
    bool window = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line == QLatin1String(".EX")) {
            blocks.push_back({QStringLiteral("man/%1:%2").arg(page).arg(i + 1), {}});
            open = &blocks.back();
        } else if (line == QLatin1String(".EE")) {
            open = nullptr;
        } else if (open && line.startsWith(QLatin1String(".\\\""))) {
            window = line.mid(3).trimmed().startsWith(QLatin1String("window:"));
        } else if (open && !line.trimmed().isEmpty()) {
            QString text = line;
            text.replace(QLatin1String("\\-"), QLatin1String("-")).replace(QLatin1String("\\e"), QLatin1String("\\"));
            open->examples.push_back({text, window});
            window = false;
        }
    }
    return blocks;
}

// What a directory holds, each entry with its size and time, to see whether
// a line made or changed a file.
QMap<QString, QString> Contents(const QString &dir)
{
    QMap<QString, QString> contents;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        contents[info.filePath()] = info.isDir() ? QStringLiteral("dir")
                                                 : QString::number(info.size()) + QLatin1Char(' ') +
                                                       QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    return contents;
}

// Whether something new shows: a new directory, or a new or changed file
// that holds something.
bool MadeOrChanged(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (before.value(it.key()) == it.value())
            continue;
        if (it.value() == QLatin1String("dir") || QFileInfo(it.key()).size() > 0)
            return true;
    }
    return false;
}

QProcessEnvironment ExampleEnvironment(const QString &runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString programs = QFileInfo(QStringLiteral(KBZ_CLI_PATH)).absolutePath() + QLatin1Char(':') +
                             QFileInfo(QStringLiteral(KBZ_PROGRAM_PATH)).absolutePath();
    env.insert(QStringLiteral("PATH"), programs + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A copy of the program of its own, whatever else runs for this user.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    return env;
}

void RunBlock(const Block &block)
{
    kbz::test::QtScratchDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString work = dir.filePath(QStringLiteral("work"));
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    bool makesDemo = false;
    for (const Example &e : block.examples)
        makesDemo = makesDemo || e.line.contains(QLatin1String("kbz-cli demo "));
    if (!makesDemo) {
        const auto made = kbz::test::RunCli({QStringLiteral("demo"), work + QStringLiteral("/demo.kbz")});
        ASSERT_EQ(made.exit, 0) << made.err.toStdString();
    }

    for (const Example &e : block.examples) {
        SCOPED_TRACE(block.where.toStdString() + ": " + e.line.toStdString());
        const auto before = Contents(work);
        QProcess shell;
        shell.setWorkingDirectory(work);
        shell.setProcessEnvironment(ExampleEnvironment(runtime));
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), e.line});
        ASSERT_TRUE(shell.waitForStarted());
        if (e.opensWindow) {
            // A bad command line or an unusable folder ends the program at
            // once; one that runs waits on its vessel list until closed.
            const bool ended = shell.waitForFinished(3000);
            EXPECT_FALSE(ended) << "ended with " << shell.exitCode() << ": "
                                << shell.readAllStandardError().toStdString();
            shell.terminate();
            if (!shell.waitForFinished(10000)) {
                shell.kill();
                shell.waitForFinished();
            }
            continue;
        }
        if (!shell.waitForFinished(60000)) {
            ADD_FAILURE() << "did not finish";
            shell.kill();
            shell.waitForFinished();
            continue;
        }
        // An M-Code names an item of the vessel, so that what is asked about
        // exists.
        const QStringList words = e.line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const auto code = words.indexOf(QStringLiteral("--code"));
        if (code >= 0 && code + 1 < words.size()) {
            const auto items =
                kbz::test::RunCli({QStringLiteral("export"),
                                   work + QLatin1Char('/') + words[words.indexOf(QStringLiteral("history")) + 1],
                                   QStringLiteral("--csv")});
            EXPECT_TRUE(items.out.contains(("," + words[code + 1] + ",").toUtf8()))
                << words[code + 1].toStdString() << " is no item of the demo vessel";
        }
        const QByteArray out = shell.readAllStandardOutput();
        EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
        EXPECT_TRUE(!out.trimmed().isEmpty() || MadeOrChanged(before, Contents(work)))
            << "printed nothing and made no file";
    }
}

TEST(DocExamples, ReadmeExamplesRun)
{
    const auto blocks = ReadmeBlocks();
    ASSERT_FALSE(blocks.empty()) << "README.md has no marked block of examples";
    for (const Block &block : blocks) {
        EXPECT_GE(block.examples.size(), 3u) << block.where.toStdString();
        RunBlock(block);
    }
}

TEST(DocExamples, ManualPageExamplesRun)
{
    for (const char *page : {"kbz.1.in", "kbz-cli.1.in"}) {
        const auto blocks = ManualBlocks(QString::fromLatin1(page));
        ASSERT_FALSE(blocks.empty()) << page << " has no examples";
        for (const Block &block : blocks) {
            EXPECT_FALSE(block.examples.empty()) << block.where.toStdString();
            RunBlock(block);
        }
    }
}

TEST(DocExamples, TheManualsWindowLineIsMarked)
{
    // The one example that opens a window is started as such, not run to its
    // end, and the kbz-cli page has none.
    int windows = 0;
    for (const char *page : {"kbz.1.in", "kbz-cli.1.in"})
        for (const Block &block : ManualBlocks(QString::fromLatin1(page)))
            for (const Example &e : block.examples) {
                const bool startsProgram = e.line.startsWith(QLatin1String("kbz "));
                EXPECT_EQ(e.opensWindow, startsProgram) << page << ": " << e.line.toStdString();
                windows += e.opensWindow;
            }
    EXPECT_EQ(windows, 1);
}

} // namespace

#endif
