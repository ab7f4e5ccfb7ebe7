#pragma once
// What went wrong with a file: the kind, for the program's own message, and
// the system's description or the place in the file, for after it.

#include <string>

namespace kbz {

enum class FileErrorKind {
    NotFound,          // no such file
    OpenFailed,        // the system refused to open it
    Locked,            // another program holds it open
    ReadFailed,        // the system failed a read
    Truncated,         // the file ends before the records its counts describe
    NoMainGroups,      // record 4 holds 0
    NoSubGroups,       // a main group's count record holds 0
    ZeroTotalItems,    // TotalItems is 0 while the file holds items
    TooManyMainGroups, // more than 26: no letter for the code
    TooManySubGroups,  // more than 99: no two digits for the code
    TooManyItems,      // more than 250 in a sub-group
    WriteFailed,       // a write, flush or rename failed; the old file is whole
    NotAFile,          // a named pipe, device, folder or link in a file's place, or a file with other names
    TooLarge,          // larger than any such file can be: refused before it is read
};

struct FileError {
    FileErrorKind kind = FileErrorKind::ReadFailed;
    // The system's own description of the failure, or where the content went
    // wrong ("record 12"), for the message box after the program's own text.
    std::string detail;
};

} // namespace kbz
