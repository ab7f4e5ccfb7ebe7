#pragma once
// Runs a piece of a test in a forked child, as an ordinary user or under a
// file-size limit, and hands back what it reported. Tests run as root, where
// file permissions are not enforced: a child that drops to uid and gid 65534
// ("nobody") meets them as a user would. A file-size limit makes writes past
// it fail with EFBIG, as a full disk fails them with ENOSPC.
//
// The child must not touch gtest (its failures would be lost): it returns a
// report as text, which the parent checks. It ends with _exit, so nothing of
// the parent's state is torn down twice.

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kbz::test {

constexpr uid_t kNobody = 65534;

struct ChildOptions {
    bool asNobody = false;             // drop to uid and gid 65534 (when running as root)
    std::optional<rlim_t> fileLimit{}; // RLIMIT_FSIZE for the child, SIGXFSZ ignored
    // A guard for a body that might wait for ever: the child is ended by
    // SIGALRM after so many seconds, which fails the test. Not a timing: set
    // it far beyond what the body needs.
    unsigned killAfterSeconds = 0;
};

// Whether the test may make files of other users and drop to one.
inline bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

// The report, or nothing when the child could not set itself up or did not
// end normally (a failure is recorded then).
inline std::optional<std::string> RunInChild(const std::function<std::string()> &body, ChildOptions options = {})
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return std::nullopt;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (options.asNobody && RunningAsRoot() &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0))
            ::_exit(90);
        if (options.fileLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = *options.fileLimit;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(91);
        }
        if (options.killAfterSeconds)
            ::alarm(options.killAfterSeconds);
        const std::string report = body();
        std::size_t done = 0;
        while (done < report.size()) {
            const ssize_t n = ::write(pipeFds[1], report.data() + done, report.size() - done);
            if (n <= 0)
                ::_exit(92);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the child process ended with status " << status;
        return std::nullopt;
    }
    return report;
}

// A copy of a program that an ordinary user may run, in the given directory,
// which is opened to everyone. The build folder may sit where only root can
// enter (a clone in root's home), so a child that drops to "nobody" runs this
// copy, never the program where it was built. The directory stays the
// caller's: it goes with the test.
inline std::string ProgramForAnyone(const std::string &program, const std::filesystem::path &directory)
{
    namespace fs = std::filesystem;
    const fs::path copy = directory / fs::path(program).filename();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec;
    fs::permissions(copy, open);
    fs::permissions(directory, open);
    return copy.string();
}

// Runs a program as an ordinary user, from a copy that user may run, through
// the shell: rest follows the program's quoted path on the command line
// (its arguments and any redirection). What it wrote to the pipe, or nothing
// when the child could not be set up.
inline std::optional<std::string> RunAsOrdinaryUser(const std::string &program, const std::string &rest)
{
    const ScratchDir bin("kbz-program");
    const std::string command = "'" + ProgramForAnyone(program, bin.path()) + "'" + rest;
    return RunInChild(
        [&command] {
            std::string out;
            FILE *p = ::popen(command.c_str(), "r");
            if (!p)
                return std::string("popen failed");
            char buf[4096];
            std::size_t n = 0;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            ::pclose(p);
            return out;
        },
        {.asNobody = true});
}

} // namespace kbz::test
