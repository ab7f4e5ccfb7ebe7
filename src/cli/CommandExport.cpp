// kbz-cli export: every item of a database as CSV for a spreadsheet.

#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "query/ItemExport.h"

namespace kbz::cli {

int RunExport(const Invocation &call)
{
    const auto db = LoadDatabase(call.file);
    if (!db)
        return ExitFile;
    // The CSV goes out byte for byte: its line ends are CR LF and its text
    // is the file's own, converted, control characters included.
    Print(ExportCsv(*db, call.now));
    return ExitOk;
}

} // namespace kbz::cli
