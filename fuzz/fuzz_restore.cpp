// libFuzzer target: a restore from a backup file holding any bytes. The file
// lives in a private temporary directory made at the first input and removed
// at exit.

#include "FuzzChecks.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

std::string g_dir;
std::string g_file;

void RemoveDir()
{
    ::unlink(g_file.c_str());
    ::rmdir(g_dir.c_str());
}

const std::string &BackupFile()
{
    if (g_file.empty()) {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kbz-fuzz-restore-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "cannot make a temporary directory: %s\n", std::strerror(errno));
            std::abort();
        }
        g_dir = pattern;
        g_file = g_dir + "/vessel.kbz";
        std::atexit(RemoveDir);
    }
    return g_file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    if (auto fault = kbz::fuzz::CheckRestore(bytes, BackupFile())) {
        std::fprintf(stderr, "restore property failed: %s\n", fault->c_str());
        std::abort();
    }
    return 0;
}
