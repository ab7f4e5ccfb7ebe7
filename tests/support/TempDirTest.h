#pragma once
// The fixture of the tests that work on files: a directory of their own per
// test (see ScratchDir.h), and the few file chores they share.

#include "support/Files.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace kbz::test {

class TempDirTest : public testing::Test {
protected:
    std::string PathOf(const std::string &name) const { return (dir / name).string(); }

    // Writes the bytes to a file of that name and returns its path. (A file
    // is read back with ReadFile, Files.h.)
    std::string WriteFile(const std::string &name, std::string_view bytes) const
    {
        const auto path = PathOf(name);
        test::WriteFile(path, bytes);
        return path;
    }

    // The names in the directory, to see what a save left behind.
    std::set<std::string> Entries() const
    {
        std::set<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(dir))
            names.insert(e.path().filename().string());
        return names;
    }

private:
    ScratchDir scratch_{"kbz-test"};

protected:
    const std::filesystem::path dir = scratch_.path();
};

} // namespace kbz::test
