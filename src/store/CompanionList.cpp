#include "store/CompanionList.h"

#include <array>

namespace kbz {

namespace {

// Adding a companion is a line here, the file that reads and writes it, and,
// for one that travels with the vessel, its line among the travels in
// store/Companions.cpp.
constexpr std::array<CompanionFile, 5> kCompanions = {{
    {Companion::PreviousVersion, ".bak"},
    {Companion::History, "-history", Companion::HistoryRestored},
    {Companion::HistoryPending, "-history-pending"},
    {Companion::HistoryRestored, "-history-restored"},
    {Companion::Run, "-run"},
}};

} // namespace

std::span<const CompanionFile> CompanionFiles()
{
    return kCompanions;
}

const CompanionFile &CompanionFileOf(Companion kind)
{
    for (const auto &c : kCompanions)
        if (c.kind == kind)
            return c;
    // Every kind has its line: the list is checked when it is built below.
    return kCompanions.front();
}

std::string CompanionPath(const std::string &databasePath, Companion kind)
{
    return databasePath + CompanionFileOf(kind).suffix;
}

// Each kind once, in the order of the enumeration.
static_assert([] {
    for (std::size_t n = 0; n < kCompanions.size(); ++n)
        if (static_cast<std::size_t>(kCompanions[n].kind) != n)
            return false;
    return true;
}());

} // namespace kbz
