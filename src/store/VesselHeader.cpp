/*
 * Reads only the start of a file under the usual opening checks, and turns a header's project name
 * into the journal's vessel identity.
 */
#include "store/VesselHeader.h"

#include "model/Cp1252.h"
#include "store/AtomicFile.h"
#include "store/JournalFiles.h"
#include "store/SafeOpen.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace kbz {

Result<std::string, FileError> ReadFileStart(const std::string &path, std::size_t maxSize, std::size_t length,
                                             bool followLink)
{
    auto opened = OpenRegularFile(path, {.flags = O_RDONLY, .followLink = followLink, .maxSize = maxSize});
    if (!opened)
        return opened.error();
    const int fd = *opened;
    // Reads at most `length` bytes, never past maxSize; the descriptor is closed before the result
    // is checked, so a failed read still closes it.
    auto bytes = ReadOpenFile(fd, std::min(length, maxSize));
    ::close(fd);
    if (!bytes)
        return bytes.error();
    return std::string(bytes->view());
}

std::string VesselIdentity(const DatabaseHeader &header, const std::string &databasePath)
{
    // The name is trimmed and decoded from Windows-1252 before the path-based overload sees it.
    return VesselIdentity(Cp1252ToUtf8(header.ProjectName.trimmed()), databasePath);
}

} // namespace kbz
