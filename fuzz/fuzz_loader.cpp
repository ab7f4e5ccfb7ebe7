// libFuzzer target: the database loader on any bytes. See FuzzChecks.h for
// what is held to; a crash, a hang, an unbounded allocation or undefined
// behaviour is caught by the fuzzer and the sanitizers.

#include "FuzzChecks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    if (auto fault = kbz::fuzz::CheckLoader(bytes)) {
        std::fprintf(stderr, "loader property failed: %s\n", fault->c_str());
        std::abort();
    }
    return 0;
}
