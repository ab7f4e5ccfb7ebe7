#pragma once
// What escapes a program's run (memory that ran out while a file was read,
// ...) ends it with a message and a failure status, never with an abort.
// Shared by kbz and kbz-cli.

#include <cstdio>
#include <exception>
#include <new>

namespace kbz {

template <typename Run> int GuardedMain(const char *program, Run &&run)
{
    try {
        return run();
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "%s: out of memory\n", program);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: stopped by an unexpected failure\n", program);
    }
    return 1;
}

} // namespace kbz
