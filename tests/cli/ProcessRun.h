#pragma once
// Runs a program to its end and keeps what it printed, for the kbz-cli tests
// (and the tools they read its output with, such as pdftotext). A program
// that does not finish within a minute is a test failure and is killed.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A run whose arguments are bytes, passed as they are: QProcess makes each
// argument UTF-8, and a file name that is not UTF-8 would not reach the
// program. The run is ended (SIGALRM) after a minute.
inline ProcessText RunProgramBytes(const std::string &program, const std::vector<std::string> &args)
{
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return {};
    }
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (int fd : {out[0], out[1], err[0], err[1]})
            ::close(fd);
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::alarm(60); // kept across exec
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ProcessText r;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string *into[2] = {&r.out, &r.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r.exit < 0)
        ADD_FAILURE() << program << " did not finish (status " << status << ")";
    return r;
}

inline ProcessText RunCliBytes(const std::vector<std::string> &args)
{
    return RunProgramBytes(KBZ_CLI_PATH, args);
}

} // namespace kbz::test
