#pragma once
// Whether a save can happen, asked before the work that it would save: at a
// full-access log-in for the save at exit, and before a backup starts. A
// save that fails only at the end would cost the user every change of the
// run, so what can be known beforehand is found out then: whether the
// folder takes a new file (a hidden probe is made and removed), whether the
// previous version can be kept, whether the space covers what the save
// writes, and whether the new file would keep the database's owner.

#include "store/AtomicFile.h"

#include <cstdint>
#include <string>
#include <utility>

namespace kbz {

enum class SaveRisk {
    None,
    // The folder refuses new files: the save rewrites the database file in
    // place, keeps no previous version, and a save cut short damages it.
    InPlace,
    // The new file would belong to this user or group, not the database's.
    OwnerChanges,
    // The save cannot happen: --------------------------------------------
    NoSpace,         // less free space than the save writes
    TooLarge,        // the process may not write a file of that size
    PreviousBlocked, // NAME.bak cannot be replaced (detail says why)
    FileRefused,     // a file beside the database is not one of its own (detail names it)
    CannotWrite,     // the folder takes nothing (detail: the system's text)
};

struct SaveCheck {
    SaveRisk risk = SaveRisk::None;
    // The system's description, or for PreviousBlocked what stands in the way.
    std::string detail;
    std::uintmax_t needed = 0;    // NoSpace, TooLarge: bytes the save writes
    std::uintmax_t available = 0; // NoSpace: bytes free; TooLarge: the limit
    // OwnerChanges: who holds the file now, and who would after the save
    // (user and group names, or numbers where the system has no name).
    std::string owner, group, newOwner, newGroup;

    static SaveCheck Of(SaveRisk risk, std::string detail = {})
    {
        SaveCheck check;
        check.risk = risk;
        check.detail = std::move(detail);
        return check;
    }

    bool ok() const { return risk == SaveRisk::None; }
    // The save would fail; the other risks leave it possible.
    bool blocking() const { return risk >= SaveRisk::NoSpace; }
};

// The save of the database file at path, held open as fd (for writing): the
// checks of the save at exit, in order of weight; the first risk found is
// reported. The probe and the free space go through hooks (open, link,
// statvfs), so tests can stand in for a folder or a disk they cannot make.
SaveCheck CheckSave(int fd, const std::string &path, const IoHooks *hooks = nullptr);

// A complete new file of size bytes at path, as the backup writes it: the
// folder must take a new file and hold it.
SaveCheck CheckNewFile(const std::string &path, std::uintmax_t size, const IoHooks *hooks = nullptr);

// The risk in plain words for a message box, naming the file by fileName;
// lines separated by "\r" as the program's messages are.
std::string SaveCheckText(const SaveCheck &check, const std::string &fileName);

} // namespace kbz
