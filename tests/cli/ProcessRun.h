#pragma once
// Runs a program to its end and keeps what it printed, for the kbz-cli tests
// (and the tools they read its output with, such as pdftotext). A program
// that does not finish within a minute is a test failure and is killed.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace kbz::test {

struct ProcessOutput {
    int exit = -1; // -1: crashed or did not finish
    QByteArray out;
    QByteArray err;
};

inline ProcessOutput RunProcess(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    ProcessOutput o;
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish: " << args.join(' ').toStdString();
        process.kill();
        process.waitForFinished();
        return o;
    }
    o.exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    o.out = process.readAllStandardOutput();
    o.err = process.readAllStandardError();
    return o;
}

inline ProcessOutput RunCli(const QStringList &args)
{
    return RunProcess(QStringLiteral(KBZ_CLI_PATH), args);
}

// The same run with its output as bytes in std::string, which most checks
// compare with or search.
struct ProcessText {
    int exit = -1; // -1: crashed or did not finish
    std::string out;
    std::string err;
};

inline ProcessText RunProcessText(const QString &program, const QStringList &args)
{
    const ProcessOutput r = RunProcess(program, args);
    return {r.exit, r.out.toStdString(), r.err.toStdString()};
}

inline ProcessText RunCliText(const QStringList &args)
{
    return RunProcessText(QStringLiteral(KBZ_CLI_PATH), args);
}

} // namespace kbz::test
