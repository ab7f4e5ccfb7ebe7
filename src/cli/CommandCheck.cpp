// kbz-cli check: does the program's loader accept the file, and what is in it.

#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include <string>

namespace kbz::cli {

int RunCheck(const Invocation &call)
{
    const auto db = LoadDatabase(call.file);
    if (!db)
        return ExitFile;

    int subGroups = 0;
    for (const auto &mg : db->MainGroups)
        subGroups += mg.SubGroupCount;
    const int counted = CountItems(*db);

    std::string out;
    out += "Project: " + Printable(Shown(db->ProjectName)) + '\n';
    out += "Main groups: " + std::to_string(db->MainGroupCount) + '\n';
    out += "Sub groups: " + std::to_string(subGroups) + '\n';
    out += "Items (as stored): " + std::to_string(db->TotalItems) + '\n';
    out += "Items (counted): " + std::to_string(counted) + '\n';
    // Not an error for the loader: the stored total only scales progress
    // displays, and the next save recounts it.
    if (counted != db->TotalItems)
        out += "Note: the stored item total differs from the items in the file; the next save corrects it.\n";
    Print(out);
    return ExitOk;
}

} // namespace kbz::cli
