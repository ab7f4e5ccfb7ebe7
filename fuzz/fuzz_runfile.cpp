// libFuzzer target: a run file (NAME.kbz-run) holding any bytes, as the
// next log-in reads it, with the running hours it keeps.

#include "FuzzChecks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    if (auto fault = kbz::fuzz::CheckRunFile(bytes)) {
        std::fprintf(stderr, "run file property failed: %s\n", fault->c_str());
        std::abort();
    }
    return 0;
}
