#pragma once
// A database file's header read alone: records 1 and 2, the project name
// and the password. A reader that needs no more of the vessel than what
// names it (the journal's identity) reads no further, and so still answers
// for a file damaged past its header.

#include "model/Result.h"
#include "store/DatabaseFile.h"

#include <cstddef>
#include <string>

namespace kbz {

// Records 1 and 2.
constexpr std::size_t kDatabaseHeaderSize = 2 * kRecordLength;

// The first `length` bytes of a file (all of a shorter one), opened as
// ReadWholeFile opens it: a file longer than maxSize is still refused from
// its size (TooLarge), though no more than `length` bytes of it are read.
Result<std::string, FileError> ReadFileStart(const std::string &path, std::size_t maxSize, std::size_t length,
                                             bool followLink = false);

// What ties a journal to its database (VesselIdentity in store/Companions.h),
// from the header alone.
std::string VesselIdentity(const DatabaseHeader &header, const std::string &databasePath);

} // namespace kbz
