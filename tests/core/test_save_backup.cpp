// The copy of the previous database that each save keeps as NAME.kbz.bak:
// what it holds, that the next save replaces it, and that a save which cannot
// keep it leaves the database file alone.

#include "store/DatabaseFile.h"
#include "support/Builders.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace kbz;
using namespace kbz::test;
namespace fs = std::filesystem;

namespace {

// A file system without hard links.
IoHooks LinksRefused()
{
    IoHooks h;
    h.link = [](const char *, const char *) {
        errno = EPERM;
        return -1;
    };
    return h;
}

class SaveBackup : public kbz::test::TempDirTest {
protected:
    void SetUp() override
    {
        path = (dir / "ship.kbz").string();
        bak = path + ".bak";
        // A record past the end of what the counts describe: the .bak keeps
        // the file's bytes, not a re-serialised model.
        oldBytes = Bytes(MakeItemsDb("MV OLD", 3)) + std::string(kRecordLength, 'x');
        test::WriteFile(path, oldBytes);
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    }

    std::string path;
    std::string bak;
    std::string oldBytes;
};

TEST_F(SaveBackup, SaveKeepsThePreviousBytesBesideTheNewFile)
{
    auto file = DatabaseFile::Open(path);
    ASSERT_TRUE(file.ok());
    auto db = MakeItemsDb("MV NEW", 5);
    ASSERT_EQ(file->save(db), std::nullopt);

    EXPECT_EQ(ReadFile(bak), oldBytes);
    EXPECT_EQ(ReadFile(path), Bytes(db));
    EXPECT_EQ(Entries(), (std::set<std::string>{"ship.kbz", "ship.kbz.bak"}));
    // The password is in it: no wider permissions than the database's.
    struct stat st {};
    ASSERT_EQ(::stat(bak.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The .bak is a database the program can load again.
    auto kept = ParseDatabase(ReadFile(bak));
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept->ProjectName.trimmed(), "MV OLD");
}

// The previous version costs no second write: the old file itself becomes
// the .bak. Where hard links are refused it is copied instead.
TEST_F(SaveBackup, BakIsTheOldFileItselfOrACopyWhereLinksAreRefused)
{
    for (bool linksRefused : {false, true}) {
        SCOPED_TRACE(linksRefused ? "links refused" : "hard link");
        test::WriteFile(path, oldBytes);
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        ::unlink(bak.c_str());
        struct stat old {};
        ASSERT_EQ(::stat(path.c_str(), &old), 0);

        auto file = DatabaseFile::Open(path);
        ASSERT_TRUE(file.ok());
        IoHooks hooks = LinksRefused();
        std::size_t written = 0;
        auto count = [&written](int fd, const char *data, std::size_t size) -> long {
            const long n = static_cast<long>(::write(fd, data, size));
            written += n > 0 ? static_cast<std::size_t>(n) : 0;
            return n;
        };
        hooks.write = count;
        IoHooks counting;
        counting.write = count;
        auto db = MakeItemsDb("MV NEW", 5);
        ASSERT_EQ(file->save(db, {}, linksRefused ? &hooks : &counting), std::nullopt);

        EXPECT_EQ(ReadFile(bak), oldBytes);
        EXPECT_EQ(ReadFile(path), Bytes(db));
        struct stat kept {};
        ASSERT_EQ(::stat(bak.c_str(), &kept), 0);
        EXPECT_EQ(kept.st_mode & 07777, 0600u);
        EXPECT_EQ(kept.st_ino == old.st_ino, !linksRefused);
        EXPECT_EQ(written, Bytes(db).size() + (linksRefused ? oldBytes.size() : 0));
        EXPECT_EQ(Entries(), (std::set<std::string>{"ship.kbz", "ship.kbz.bak"}));
    }
}

TEST_F(SaveBackup, NextSaveReplacesTheOlderBak)
{
    test::WriteFile(bak, "an older copy");
    auto file = DatabaseFile::Open(path);
    ASSERT_TRUE(file.ok());
    auto second = MakeItemsDb("MV SECOND", 2);
    ASSERT_EQ(file->save(second), std::nullopt);
    EXPECT_EQ(ReadFile(bak), oldBytes);

    // The same run saving again (the file stays open on the new content).
    auto third = MakeItemsDb("MV THIRD", 1);
    ASSERT_EQ(file->save(third), std::nullopt);
    EXPECT_EQ(ReadFile(bak), Bytes(second));
    EXPECT_EQ(ReadFile(path), Bytes(third));
    EXPECT_EQ(Entries(), (std::set<std::string>{"ship.kbz", "ship.kbz.bak"}));
}

TEST_F(SaveBackup, BakHoldsTheOpenedFileEvenWhenTheNameWasReplaced)
{
    auto file = DatabaseFile::Open(path);
    ASSERT_TRUE(file.ok());
    // Another file renamed over the name while the run holds the original.
    const std::string other = (dir / "other").string();
    test::WriteFile(other, "someone else's file");
    ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);

    auto db = MakeItemsDb("MV NEW", 1);
    ASSERT_EQ(file->save(db), std::nullopt);
    EXPECT_EQ(ReadFile(bak), oldBytes);
    EXPECT_EQ(ReadFile(path), Bytes(db));
}

// Each hook fails only the keeping of the .bak: its hard link, or where the
// file system refuses hard links, the copy made instead; the database's own
// new file would go through.
struct BakFailure {
    const char *name;
    IoHooks (*make)();
    int err;
};

const BakFailure kBakFailures[] = {
    {"LinkFails",
     [] {
         IoHooks h;
         h.link = [](const char *, const char *) {
             errno = EIO;
             return -1;
         };
         return h;
     },
     EIO},
    {"CopyWriteFails",
     [] {
         IoHooks h = LinksRefused();
         h.write = [n = 0](int fd, const char *data, std::size_t size) mutable -> long {
             // The database's new file is written first, whole.
             if (n++ == 1) {
                 errno = ENOSPC;
                 return -1;
             }
             return ::write(fd, data, size);
         };
         return h;
     },
     ENOSPC},
    {"CopyFlushFails",
     [] {
         IoHooks h = LinksRefused();
         h.fsync = [n = 0](int fd) mutable {
             if (n++ == 1) {
                 errno = EIO;
                 return -1;
             }
             return ::fsync(fd);
         };
         return h;
     },
     EIO},
    {"RenameToBakFails",
     [] {
         IoHooks h;
         h.rename = [](const char *from, const char *to) {
             if (std::string(to).ends_with(".kbz.bak")) {
                 errno = EACCES;
                 return -1;
             }
             return ::rename(from, to);
         };
         return h;
     },
     EACCES},
};

class FailingBak : public SaveBackup, public testing::WithParamInterface<BakFailure> {};

TEST_P(FailingBak, FailsTheSaveAndLeavesEveryFileAsItWas)
{
    const std::string olderBak = "an older copy";
    test::WriteFile(bak, olderBak);
    auto file = DatabaseFile::Open(path);
    ASSERT_TRUE(file.ok());

    auto db = MakeItemsDb("MV NEW", 5);
    const IoHooks hooks = GetParam().make();
    const auto error = file->save(db, {}, &hooks);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, FileErrorKind::WriteFailed);
    EXPECT_EQ(error->detail, std::strerror(GetParam().err));

    EXPECT_EQ(ReadFile(path), oldBytes);
    EXPECT_EQ(ReadFile(bak), olderBak);
    EXPECT_EQ(Entries(), (std::set<std::string>{"ship.kbz", "ship.kbz.bak"}));

    // Still open on the old content: a later save keeps it and goes through.
    ASSERT_EQ(file->save(db), std::nullopt);
    EXPECT_EQ(ReadFile(bak), oldBytes);
    EXPECT_EQ(ReadFile(path), Bytes(db));
}

INSTANTIATE_TEST_SUITE_P(Table, FailingBak, testing::ValuesIn(kBakFailures),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
