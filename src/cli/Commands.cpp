#include "cli/Commands.h"

namespace kbz::cli {

std::span<const Command> Commands()
{
    static const Command table[] = {
        {"new", "FILE --name NAME [--password PW]", "a new, empty vessel database", OptName | OptPassword, OptName,
         RunNew},
        {"demo", "FILE [--now T]", "a demo vessel with dates relative to today (or T)", OptNow, 0, RunDemo},
        {"check", "FILE", "load it; print the project name and counts; check every record", 0, 0, RunCheck},
        {"tree", "FILE [--now T] --json", "the whole database as JSON, with each item's status", OptNow | OptJson,
         OptJson, RunTree},
        {"status", "FILE [--now T] [--json]", "the status screen's figures", OptNow | OptJson, 0, RunStatus},
        {"query-a", "FILE [query options] [--json]",
         "query A: maintenance or survey due within the period, overdue, postponed",
         OptMain | OptSub | OptDept | OptTypes | OptPeriod | OptNow | OptJson | OptPdf, 0, RunQueryA},
        {"query-b", "FILE [query options] [--json]", "query B: maintenance or surveys done between two dates",
         OptMain | OptSub | OptDept | OptTypes | OptFrom | OptTo | OptNow | OptJson | OptPdf, 0, RunQueryB},
        {"listing", "FILE [--main I [--sub J]] [--dept LIST] [--now T] --pdf OUT",
         "the database listing of the print screen as a PDF file", OptMain | OptSub | OptDept | OptNow | OptPdf, OptPdf,
         RunListing},
        {"fleet", "DIR [--now T] [--json]",
         "a line per .kbz database in DIR: items, overdue, due in 30 days, postponed", OptNow | OptJson, 0, RunFleet},
        {"export", "FILE --csv [--raw] [--now T]", "every item with its dates and status, as CSV on stdout",
         OptCsv | OptRaw | OptNow, OptCsv, RunExport},
        {"history", "FILE [--code M-CODE] [--from D] [--to D] [--json | --csv [--raw]]",
         "the maintenance history of the database, oldest entry first",
         OptCode | OptFrom | OptTo | OptJson | OptCsv | OptRaw, 0, RunHistory},
    };
    return table;
}

} // namespace kbz::cli
