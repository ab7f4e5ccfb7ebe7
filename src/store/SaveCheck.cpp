#include "store/SaveCheck.h"

#include "store/CompanionList.h"
#include "store/SafeOpen.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kbz {

namespace {

std::string UserName(uid_t uid)
{
    if (const passwd *pw = ::getpwuid(uid))
        return pw->pw_name;
    return std::to_string(uid);
}

std::string GroupName(gid_t gid)
{
    if (const group *gr = ::getgrgid(gid))
        return gr->gr_name;
    return std::to_string(gid);
}

// The largest file this process may write (a limit set for it, as a shell's
// ulimit does), or nothing when it has none.
std::optional<std::uintmax_t> FileSizeLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return static_cast<std::uintmax_t>(limit.rlim_cur);
}

// Free space for this user on the file system of dir; nothing when the
// system cannot tell (the save is then not held up by a guess).
std::optional<std::uintmax_t> FreeSpace(const std::string &dir, const IoHooks *hooks)
{
    struct statvfs vfs {};
    const int got = hooks && hooks->statvfs ? hooks->statvfs(dir.c_str(), &vfs) : ::statvfs(dir.c_str(), &vfs);
    if (got != 0)
        return std::nullopt;
    return static_cast<std::uintmax_t>(vfs.f_bavail) * static_cast<std::uintmax_t>(vfs.f_frsize);
}

// What the hidden probe found out about new files in a folder.
struct Probe {
    int err = 0; // the system's refusal of a new file, 0 when it was made
    bool hardLinks = false;
    uid_t uid = 0; // the owner and group a new file gets, after any change
    gid_t gid = 0;
};

// Makes a hidden file beside path and removes it again: whether the folder
// takes a new file, whether it holds hard links, and which owner and group a
// new file ends up with once it has been given those of like (where the
// process may).
Probe MakeProbe(const std::string &path, const struct stat *like, const IoHooks *hooks)
{
    Probe probe;
    std::string made;
    const int fd = CreateHiddenFile(path, ".probe", hooks, made);
    if (fd < 0) {
        probe.err = errno;
        return probe;
    }
    const std::string link = made + ".link";
    const int linked =
        hooks && hooks->link ? hooks->link(made.c_str(), link.c_str()) : ::link(made.c_str(), link.c_str());
    probe.hardLinks = linked == 0;
    if (linked == 0)
        ::unlink(link.c_str());

    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        // The same attempts the save makes (AtomicWrite::write).
        if (like && (st.st_uid != like->st_uid || st.st_gid != like->st_gid) &&
            ::fchown(fd, like->st_uid, like->st_gid) != 0 && st.st_gid != like->st_gid)
            (void)::fchown(fd, static_cast<uid_t>(-1), like->st_gid);
        (void)::fstat(fd, &st);
        probe.uid = st.st_uid;
        probe.gid = st.st_gid;
    }
    ::close(fd);
    ::unlink(made.c_str());
    return probe;
}

// A failure to make a file that means the disk is full.
bool NoRoom(int err)
{
    return err == ENOSPC || err == EDQUOT;
}

SaveCheck Refused(int err)
{
    if (NoRoom(err))
        return SaveCheck::Of(SaveRisk::NoSpace, std::strerror(err));
    return SaveCheck::Of(SaveRisk::CannotWrite, std::strerror(err));
}

// A size limit or the free space smaller than needed.
std::optional<SaveCheck> Room(const std::string &dir, std::uintmax_t needed, const IoHooks *hooks)
{
    if (const auto limit = FileSizeLimit(); limit && *limit < needed) {
        auto check = SaveCheck::Of(SaveRisk::TooLarge);
        check.needed = needed;
        check.available = *limit;
        return check;
    }
    if (const auto free = FreeSpace(dir, hooks); free && *free < needed) {
        auto check = SaveCheck::Of(SaveRisk::NoSpace);
        check.needed = needed;
        check.available = *free;
        return check;
    }
    return std::nullopt;
}

// Thousands separated by commas: "10,172".
std::string Grouped(std::uintmax_t n)
{
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}

// Sizes in whole kilobytes, rounded up, so that a save of a few bytes does
// not read as "0 KB".
std::string Kilobytes(std::uintmax_t bytes)
{
    return Grouped((bytes + 1023) / 1024) + " KB";
}

std::string Owners(const std::string &user, const std::string &group)
{
    return "user " + user + " and group " + group;
}

} // namespace

SaveCheck CheckSave(int fd, const std::string &path, const IoHooks *hooks)
{
    struct stat held {};
    if (::fstat(fd, &held) != 0)
        return SaveCheck::Of(SaveRisk::CannotWrite, std::strerror(errno));
    // The save refuses to write through a link or in place of a named pipe
    // beside the database (SaveRun): said now, before the run's work.
    if (auto refused = CheckCompanions(path))
        return SaveCheck::Of(SaveRisk::FileRefused, refused->detail);
    // A link the owner made is saved into the file it points to, in that
    // file's folder; the previous version stays beside the link.
    const auto target = DatabaseWriteTarget(path);
    const std::string written = target ? *target : path;
    const std::string dir = FolderOf(written);
    const auto size = static_cast<std::uintmax_t>(held.st_size > 0 ? held.st_size : 0);

    const Probe probe = MakeProbe(written, &held, hooks);
    if (probe.err == EACCES || probe.err == EPERM) {
        // Rewritten in place: only what grows needs new room, and the file
        // is open for writing, so only a size limit can stand in the way.
        if (auto room = Room(dir, size, nullptr); room && room->risk == SaveRisk::TooLarge)
            return *room;
        // Never written into while other names share it (DatabaseFile::save).
        if (held.st_nlink > 1)
            return Refused(probe.err);
        return SaveCheck::Of(SaveRisk::InPlace);
    }
    if (probe.err)
        return Refused(probe.err);

    // The previous version replaces NAME.bak by a rename, which a folder of
    // that name refuses, and so does a folder that lets only the owners of
    // its files rename them (the sticky bit of a shared folder).
    const std::string previous = CompanionPath(path, Companion::PreviousVersion);
    struct stat bak {};
    if (::lstat(previous.c_str(), &bak) == 0) {
        struct stat folder {};
        const uid_t me = ::geteuid();
        if (S_ISDIR(bak.st_mode))
            return SaveCheck::Of(SaveRisk::PreviousBlocked, "it is a folder");
        if (::stat(FolderOf(previous).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) && me != 0 &&
            bak.st_uid != me && folder.st_uid != me)
            return SaveCheck::Of(SaveRisk::PreviousBlocked, "it belongs to " + UserName(bak.st_uid));
    }

    // The new file, and a copy of the old one where there are no hard links.
    if (auto room = Room(dir, probe.hardLinks ? size : 2 * size, hooks))
        return *room;

    if (probe.uid != held.st_uid || probe.gid != held.st_gid) {
        auto check = SaveCheck::Of(SaveRisk::OwnerChanges);
        check.owner = UserName(held.st_uid);
        check.group = GroupName(held.st_gid);
        check.newOwner = UserName(probe.uid);
        check.newGroup = GroupName(probe.gid);
        return check;
    }
    return {};
}

SaveCheck CheckNewFile(const std::string &path, std::uintmax_t size, const IoHooks *hooks)
{
    const Probe probe = MakeProbe(path, nullptr, hooks);
    if (probe.err)
        return Refused(probe.err);
    if (auto room = Room(FolderOf(path), size, hooks))
        return *room;
    return {};
}

std::string SaveCheckText(const SaveCheck &check, const std::string &fileName)
{
    switch (check.risk) {
    case SaveRisk::None:
        break;
    case SaveRisk::InPlace:
        return "The folder of " + fileName +
               " does not allow new files, so the changes will be written over the file itself. No previous version (" +
               fileName +
               ".bak) can be kept there, a save that is cut short may damage the file, and the maintenance "
               "history of the changes cannot be recorded.";
    case SaveRisk::OwnerChanges:
        return fileName + " belongs to " + Owners(check.owner, check.group) +
               ". When the changes are saved it will belong to " + Owners(check.newOwner, check.newGroup) +
               ", and other users may then be unable to open it.";
    case SaveRisk::NoSpace:
        if (check.needed == 0)
            return "There is no free space left on the disk (" + check.detail + ").";
        return "There is not enough free space on the disk: the file needs " + Kilobytes(check.needed) + " but only " +
               Kilobytes(check.available) + " is free.";
    case SaveRisk::TooLarge:
        return "This program may not write files larger than " + Kilobytes(check.available) + ", and the file needs " +
               Kilobytes(check.needed) + ".";
    case SaveRisk::PreviousBlocked:
        return "The previous version cannot be kept, because " + fileName + ".bak cannot be replaced: " + check.detail +
               ".";
    case SaveRisk::FileRefused:
        return "The database cannot be saved: " + check.detail +
               " Remove it, or put a file of its own in its place, before the end of the run.";
    case SaveRisk::CannotWrite:
        return "Nothing can be saved in the folder of " + fileName + " (" + check.detail + ").";
    }
    return {};
}

} // namespace kbz
