// kbz-cli export: every item of a database as CSV for a spreadsheet.

#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "exchange/ItemExport.h"

namespace kbz::cli {

int RunExport(const Invocation &call)
{
    const auto vessel = LoadVessel(call.file, call.now);
    if (!vessel)
        return ExitFile;
    // The CSV goes out byte for byte: its line ends are CR LF and its text
    // is the file's own, converted; unless --raw asks for every byte, a
    // field a spreadsheet would run as a formula is made text and control
    // characters are left out.
    Print(ExportCsv(vessel->db, call.now, call.raw ? CsvMode::Raw : CsvMode::Safe, &vessel->limits));
    return ExitOk;
}

} // namespace kbz::cli
