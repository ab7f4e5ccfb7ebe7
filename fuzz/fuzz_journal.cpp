// libFuzzer target: a history journal (NAME.kbz-history) holding any bytes,
// read as the History screen and kbz-cli read it and then opened for writing
// as a full-access log-in opens it (fuzz/JournalChecks.h). The journal lives
// in a private temporary directory made at the first input and removed at
// exit.

#include "JournalChecks.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

std::string g_dir;

void RemoveDir()
{
    kbz::fuzz::EmptyFolder(g_dir);
    ::rmdir(g_dir.c_str());
}

const std::string &JournalDir()
{
    if (g_dir.empty()) {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kbz-fuzz-journal-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "cannot make a temporary directory: %s\n", std::strerror(errno));
            std::abort();
        }
        g_dir = pattern;
        std::atexit(RemoveDir);
    }
    return g_dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    if (auto fault = kbz::fuzz::CheckJournal(bytes, JournalDir())) {
        std::fprintf(stderr, "journal property failed: %s\n", fault->c_str());
        std::abort();
    }
    return 0;
}
