// kbz-cli check: does the program's loader accept the file, what is in it,
// and does every record hold values the program writes.

#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "store/RecordCheck.h"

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

    // The loader takes whatever a record holds; a value no copy of the
    // program writes (a damaged stretch of the file) is named here, record
    // and field, before it reaches an export or a save.
    const auto faults = CheckRecords(*db);
    for (const RecordFault &fault : faults)
        Complain(ShownFile(call.file) + QStringLiteral(": ") + QString::fromStdString(RecordFaultText(fault)));
    return faults.empty() ? ExitOk : ExitFile;
}

} // namespace kbz::cli
