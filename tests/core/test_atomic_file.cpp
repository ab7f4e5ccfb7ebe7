// The atomic write and the whole-file read that every saved file goes
// through: a complete new file under a hidden name, renamed over the old one.

#include "store/AtomicFile.h"
#include "store/DatabaseFile.h"
#include "support/Builders.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <unistd.h>

using namespace kbz;
using namespace kbz::test;
namespace fs = std::filesystem;

namespace {

// A temporary directory per test, removed with everything in it.
class AtomicFile : public kbz::test::TempDirTest {};

} // namespace

// The file is read back two ways, and the directory listing then holds only the one name: the
// temporary file the write went through was renamed over, not left beside it.
TEST_F(AtomicFile, MakesANewFile)
{
    const auto path = PathOf("backup.kbz");
    ASSERT_EQ(WriteFileAtomically(path, "abc"), std::nullopt);
    EXPECT_EQ(ReadFile(path), "abc");
    auto read = ReadWholeFile(path, 3);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, "abc");
    EXPECT_EQ(Entries(), std::set<std::string>{"backup.kbz"});
}

TEST_F(AtomicFile, WriteIntoAMissingDirectoryFails)
{
    // The temporary file cannot be made in a directory that does not exist, so the failure is a
    // WriteFailed whose detail is the system's ENOENT text, not a NotFound.
    const auto error = WriteFileAtomically(PathOf("nowhere/backup.kbz"), "abc");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, FileErrorKind::WriteFailed);
    EXPECT_EQ(error->detail, std::strerror(ENOENT));
}

TEST_F(AtomicFile, ReadOfAMissingFileIsNotFound)
{
    auto read = ReadWholeFile(PathOf("absent.kbz"), 1024);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, FileErrorKind::NotFound);
}

TEST_F(AtomicFile, ShortWritesAreContinued)
{
    const auto path = WriteFile("ship.kbz", "old");
    int calls = 0;
    IoHooks hooks;
    // Each write call takes at most 100 bytes, so the writer must go on from where a short write
    // stopped; more than 30 calls and an exact read-back show it looped over every piece.
    hooks.write = [&calls](int fd, const char *data, std::size_t size) -> long {
        ++calls;
        return ::write(fd, data, std::min<std::size_t>(size, 100));
    };
    const auto bytes = Bytes(MakeLargeDb(20));
    ASSERT_EQ(WriteFileAtomically(path, bytes, &hooks), std::nullopt);
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_GT(calls, 30);
}

TEST_F(AtomicFile, NewFileIsHiddenAndNotAVessel)
{
    const auto path = WriteFile("ship.kbz", "old");
    std::string tempName;
    IoHooks hooks;
    // The rename hook sees the temporary file's name before passing the call through, so the test
    // can check that name without the file being left behind.
    hooks.rename = [&tempName](const char *from, const char *to) {
        tempName = fs::path(from).filename().string();
        return ::rename(from, to);
    };
    ASSERT_EQ(WriteFileAtomically(path, "new", &hooks), std::nullopt);
    ASSERT_FALSE(tempName.empty());
    // A leading dot and an ending other than .kbz keep the unfinished file from being listed as a
    // vessel.
    EXPECT_EQ(tempName[0], '.');
    EXPECT_NE(tempName.substr(tempName.size() - 4), ".kbz");
    EXPECT_EQ(ReadFile(path), "new");
}
