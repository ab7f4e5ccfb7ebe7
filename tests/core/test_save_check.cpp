// The checks at a full-access log-in: for each way a folder, a disk or a file
// can stand in the way of the save at exit, what the check reports, and that
// the save then does what the check foretold (a save the check refuses
// fails with the database file whole; one it lets through writes it).
//
// Each set-up runs in a child process: as uid 65534 where permissions must
// count, under a file-size limit where a disk must be full.

#include "store/DatabaseFile.h"
#include "store/SaveCheck.h"
#include "support/Builders.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace kbz;
using namespace kbz::test;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kOtherUser = 1234;

std::string UserName(uid_t uid)
{
    const passwd *pw = ::getpwuid(uid);
    return pw ? pw->pw_name : std::to_string(uid);
}

std::string GroupName(gid_t gid)
{
    const group *gr = ::getgrgid(gid);
    return gr ? gr->gr_name : std::to_string(gid);
}

// What the save does after the check.
enum class Then { Saves, SavesInPlace, Fails, NotTried };

struct SetUp {
    const char *name;
    // Makes the set-up in the folder, which holds ship.kbz (mode 0666).
    void (*prepare)(const fs::path &dir);
    // Stand-ins for a disk the test cannot make; none when empty.
    IoHooks (*hooks)();
    ChildOptions child;
    bool needsRoot; // makes files of another user
    SaveRisk risk;
    const char *detail; // the check's detail, when it has one
    Then then;
};

IoHooks NoHooks()
{
    return {};
}

// A file system with this much room for the user.
IoHooks FreeSpace(unsigned long blocks)
{
    IoHooks h;
    h.statvfs = [blocks](const char *path, struct statvfs *buf) {
        const int got = ::statvfs(path, buf);
        buf->f_frsize = 4096;
        buf->f_bavail = blocks;
        return got;
    };
    return h;
}

IoHooks NewFilesRefused(int err)
{
    IoHooks h;
    h.open = [err](const char *, int, int) {
        errno = err;
        return -1;
    };
    return h;
}

// The database's size, known before the table is built: 3 items.
constexpr std::size_t kOldItems = 3;

const SetUp kSetUps[] = {
    {"PlainFolder", [](const fs::path &) {}, NoHooks, {}, false, SaveRisk::None, "", Then::Saves},
    {"FolderRefusesNewFiles", [](const fs::path &dir) { fs::permissions(dir, fs::perms(0555)); }, NoHooks,
     ChildOptions{.asNobody = true}, false, SaveRisk::InPlace, "", Then::SavesInPlace},
    {"BakIsAFolder",
     [](const fs::path &dir) {
         fs::create_directory(dir / "ship.kbz.bak");
         WriteFile(dir / "ship.kbz.bak" / "note", "kept");
     },
     NoHooks,
     {},
     false,
     SaveRisk::PreviousBlocked,
     "it is a folder",
     Then::Fails},
    {"BakOfAnotherUserInASharedFolder",
     [](const fs::path &dir) {
         WriteFile(dir / "ship.kbz.bak", "an older copy");
         fs::permissions(dir, fs::perms(01777));
     },
     NoHooks, ChildOptions{.asNobody = true}, true, SaveRisk::PreviousBlocked, "it belongs to root", Then::Fails},
    {"TooLittleFreeSpace",
     [](const fs::path &) {},
     [] { return FreeSpace(0); },
     {},
     false,
     SaveRisk::NoSpace,
     "",
     Then::NotTried},
    {"RoomForTheNewFileButNotForACopy",
     [](const fs::path &) {},
     [] {
         // Three records more than the file: room for one copy of it, not two.
         IoHooks h;
         h.statvfs = [](const char *path, struct statvfs *buf) {
             const int got = ::statvfs(path, buf);
             buf->f_frsize = 1;
             buf->f_bavail = (8 + kOldItems) * kRecordLength * 3 / 2;
             return got;
         };
         h.link = [](const char *, const char *) {
             errno = EPERM;
             return -1;
         };
         return h;
     },
     {},
     false,
     SaveRisk::NoSpace,
     "",
     Then::NotTried},
    {"FileSizeLimit", [](const fs::path &) {}, NoHooks, ChildOptions{.fileLimit = kRecordLength}, false,
     SaveRisk::TooLarge, "", Then::Fails},
    {"ReadOnlyFileSystem",
     [](const fs::path &) {},
     [] { return NewFilesRefused(EROFS); },
     {},
     false,
     SaveRisk::CannotWrite,
     "Read-only file system",
     Then::Fails},
    {"DiskFullForNewFiles",
     [](const fs::path &) {},
     [] { return NewFilesRefused(ENOSPC); },
     {},
     false,
     SaveRisk::NoSpace,
     "No space left on device",
     Then::Fails},
    {"FileOfAnotherUser",
     [](const fs::path &dir) {
         EXPECT_EQ(::chown((dir / "ship.kbz").c_str(), kOtherUser, kOtherUser), 0);
         fs::permissions(dir, fs::perms(0777));
     },
     NoHooks, ChildOptions{.asNobody = true}, true, SaveRisk::OwnerChanges, "", Then::Saves},
    {"FileOfAnotherUserSavedByRoot",
     [](const fs::path &dir) { EXPECT_EQ(::chown((dir / "ship.kbz").c_str(), kOtherUser, kOtherUser), 0); },
     NoHooks,
     {},
     true,
     SaveRisk::None,
     "",
     Then::Saves},
};

class SaveCheckTable : public testing::TestWithParam<SetUp> {
protected:
    void SetUp() override
    {
        path = dir / "ship.kbz";
        WriteFile(path, oldBytes);
        fs::permissions(path, fs::perms(0666));
    }
    kbz::test::ScratchDir scratch{"kbz-check"};
    const fs::path dir = scratch.path();
    fs::path path;
    const std::string oldBytes = Bytes(MakeItemsDb("MV OLD", kOldItems));
    const VesselDatabase newDb = MakeItemsDb("MV NEW", 40);
};

// One field a line: the check's risk, detail, figures and names, then "saved"
// or the save's error.
std::string Report(const SaveCheck &c, const std::optional<FileError> &saved)
{
    std::ostringstream out;
    out << static_cast<int>(c.risk) << '\n'
        << c.detail << '\n'
        << c.needed << '\n'
        << c.available << '\n'
        << c.owner << '\n'
        << c.group << '\n'
        << c.newOwner << '\n'
        << c.newGroup << '\n'
        << (saved ? saved->detail : "saved") << '\n';
    return out.str();
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_P(SaveCheckTable, ForetellsWhatTheSaveDoes)
{
    const auto &c = GetParam();
    if (c.needsRoot && !RunningAsRoot())
        GTEST_SKIP() << "needs root to make another user's files";
    c.prepare(dir);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    const auto report = RunInChild(
        [&] {
            const IoHooks hooks = c.hooks();
            auto file = DatabaseFile::Open(path.string());
            if (!file)
                return "open failed: " + file.error().detail;
            const SaveCheck check = file->checkSave(&hooks);
            std::optional<FileError> saved = FileError{FileErrorKind::WriteFailed, "not tried"};
            VesselDatabase db = newDb;
            if (c.then != Then::NotTried)
                saved = file->save(db, {}, &hooks);
            return Report(check, saved);
        },
        c.child);
    ASSERT_TRUE(report);
    const auto lines = Lines(*report);
    ASSERT_EQ(lines.size(), 9u) << *report;
    EXPECT_EQ(lines[0], std::to_string(static_cast<int>(c.risk))) << *report;
    if (*c.detail) {
        EXPECT_EQ(lines[1], c.detail);
    }

    const auto size = static_cast<std::uintmax_t>(oldBytes.size());
    switch (c.risk) {
    case SaveRisk::NoSpace:
        // Measured against the free space (the disk full at the probe has none).
        if (lines[2] != "0") {
            const bool copies = std::string(c.name).find("Copy") != std::string::npos;
            EXPECT_EQ(lines[2], std::to_string(copies ? 2 * size : size));
            EXPECT_LT(std::stoull(lines[3]), std::stoull(lines[2]));
        }
        break;
    case SaveRisk::TooLarge:
        EXPECT_EQ(lines[2], std::to_string(size));
        EXPECT_EQ(lines[3], std::to_string(c.child.fileLimit.value_or(0)));
        break;
    case SaveRisk::OwnerChanges:
        EXPECT_EQ(lines[4], UserName(kOtherUser));
        EXPECT_EQ(lines[5], GroupName(kOtherUser));
        EXPECT_EQ(lines[6], UserName(kNobody));
        EXPECT_EQ(lines[7], GroupName(kNobody));
        break;
    default:
        break;
    }

    // The save did what the check foretold; never a half-written file or a
    // hidden one left behind.
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    switch (c.then) {
    case Then::Saves:
        EXPECT_EQ(lines[8], "saved");
        EXPECT_EQ(ReadFile(path), Bytes(newDb));
        EXPECT_EQ(ReadFile(dir / "ship.kbz.bak"), oldBytes);
        EXPECT_NE(after.st_ino, before.st_ino);
        break;
    case Then::SavesInPlace:
        EXPECT_EQ(lines[8], "saved");
        EXPECT_EQ(ReadFile(path), Bytes(newDb));
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_FALSE(fs::exists(dir / "ship.kbz.bak"));
        break;
    case Then::Fails:
        EXPECT_NE(lines[8], "saved");
        EXPECT_EQ(ReadFile(path), oldBytes);
        break;
    case Then::NotTried:
        EXPECT_EQ(ReadFile(path), oldBytes);
        break;
    }
    if (c.then == Then::Saves) {
        // The owner the check named is the owner the file now has.
        const bool changes = c.risk == SaveRisk::OwnerChanges;
        EXPECT_EQ(after.st_uid, changes ? kNobody : before.st_uid);
        EXPECT_EQ(after.st_gid, changes ? kNobody : before.st_gid);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    }
    for (const auto &e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "ship.kbz" || name == "ship.kbz.bak") << "left beside it: " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SaveCheckTable, testing::ValuesIn(kSetUps),
                         [](const auto &param) { return std::string(param.param.name); });

// The backup's check: a folder that takes a new file and holds it.
TEST(BackupCheck, NeedsAFolderThatTakesTheWholeFile)
{
    const kbz::test::ScratchDir scratch("kbz-check");
    const fs::path dir = scratch.path();
    const std::string path = (dir / "ship.kbz").string();

    EXPECT_TRUE(CheckNewFile(path, 100000).ok());

    const IoHooks small = FreeSpace(2);
    const SaveCheck full = CheckNewFile(path, 100000, &small);
    EXPECT_EQ(full.risk, SaveRisk::NoSpace);
    EXPECT_EQ(full.needed, 100000u);
    EXPECT_EQ(full.available, 8192u);

    const SaveCheck gone = CheckNewFile((dir / "absent" / "ship.kbz").string(), 10);
    EXPECT_EQ(gone.risk, SaveRisk::CannotWrite);
    EXPECT_EQ(gone.detail, std::strerror(ENOENT));

    // The probe leaves nothing behind.
    EXPECT_TRUE(fs::is_empty(dir));
}

// What the log-in and the backup say for each risk.
TEST(SaveCheckText, NamesTheCauseInPlainWords)
{
    struct Case {
        SaveCheck check;
        std::string text;
    };
    auto with = [](SaveRisk risk, std::string detail, std::uintmax_t needed, std::uintmax_t available) {
        auto c = SaveCheck::Of(risk, std::move(detail));
        c.needed = needed;
        c.available = available;
        return c;
    };
    auto owners = SaveCheck::Of(SaveRisk::OwnerChanges);
    owners.owner = "anna";
    owners.group = "crew";
    owners.newOwner = "ben";
    owners.newGroup = "ben";
    const Case cases[] = {
        {SaveCheck{}, ""},
        {SaveCheck::Of(SaveRisk::InPlace),
         "The folder of ship.kbz does not allow new files, so the changes will be written over the file itself. No "
         "previous version (ship.kbz.bak) can be kept there, a save that is cut short may damage the file, and the "
         "maintenance history of the changes cannot be recorded."},
        {owners, "ship.kbz belongs to user anna and group crew. When the changes are saved it will belong to user ben "
                 "and group ben, and other users may then be unable to open it."},
        {with(SaveRisk::NoSpace, "", 5200000, 1024),
         "There is not enough free space on the disk: the file needs 5,079 KB but only 1 KB is free."},
        {with(SaveRisk::NoSpace, "No space left on device", 0, 0),
         "There is no free space left on the disk (No space left on device)."},
        {with(SaveRisk::TooLarge, "", 5200000, 4096),
         "This program may not write files larger than 4 KB, and the file needs 5,079 KB."},
        {SaveCheck::Of(SaveRisk::PreviousBlocked, "it is a folder"),
         "The previous version cannot be kept, because ship.kbz.bak cannot be replaced: it is a folder."},
        {SaveCheck::Of(SaveRisk::CannotWrite, "Read-only file system"),
         "Nothing can be saved in the folder of ship.kbz (Read-only file system)."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SaveCheckText(c.check, "ship.kbz"), c.text);
}

} // namespace
