#include "cli/Commands.h"

namespace kbz::cli {

std::span<const Command> Commands()
{
    static const Command table[] = {
        {"new", "FILE --name NAME [--password PW]", "a new, empty vessel database", OptName | OptPassword, OptName,
         RunNew,
         "Makes a new, empty vessel database. Spaces are trimmed from the name, which takes 1 to 50 characters; the "
         "password takes 1 to 10 characters without spaces, or is left out for none. Both must be characters that "
         "Windows-1252 holds. An existing file is never replaced."},
        {"demo", "FILE [--now T]", "a demo vessel with dates relative to today (or T)", OptNow, 0, RunDemo,
         "Makes the demo vessel, with dates relative to today (or T); its password is demo. Its history journal "
         "(FILE-history) is made beside it, with each item's last maintenance and survey. An existing file is "
         "never replaced, nor an existing history file."},
        {"check", "FILE", "load it; print the project name and counts; check every record", 0, 0, RunCheck,
         "Loads the file as the program does and prints the project name and counts, then checks every record for "
         "values the program never writes; each faulty field goes to stderr and the exit status is 1."},
        {"tree", "FILE [--now T] --json", "the whole database as JSON, with each item's status", OptNow | OptJson,
         OptJson, RunTree,
         "Writes the whole database as JSON: the groups and items, each item with its dates and status as of T."},
        {"status", "FILE [--now T] [--json]", "the status screen's figures", OptNow | OptJson, 0, RunStatus,
         "Prints the status screen's figures as of T: the numbers of items, of survey items, of main and sub "
         "groups, and of items whose maintenance or survey is overdue."},
        {"query-a", "FILE [query options] [--json]",
         "query A: maintenance or survey due within the period, overdue, postponed",
         OptMain | OptSub | OptDept | OptTypes | OptPeriod | OptNow | OptJson | OptPdf, 0, RunQueryA,
         "Runs query A of the query screen, with its checks and messages: the items whose maintenance or survey "
         "falls due within the period, is overdue, or is postponed. One row a line (description, a tab, status), "
         "then the count line. A refused search prints the screen's message and exits with 2."},
        {"query-b", "FILE [query options] [--json]", "query B: maintenance or surveys done between two dates",
         OptMain | OptSub | OptDept | OptTypes | OptFrom | OptTo | OptNow | OptJson | OptPdf, 0, RunQueryB,
         "Runs query B of the query screen, with its checks and messages: the items whose last maintenance or "
         "survey lies between --from and --to. One row a line (description, a tab, status), then the count line. "
         "A refused search prints the screen's message and exits with 2."},
        {"listing", "FILE [--main I [--sub J]] [--dept LIST] [--now T] --pdf OUT",
         "the database listing of the print screen as a PDF file", OptMain | OptSub | OptDept | OptNow | OptPdf, OptPdf,
         RunListing,
         "Writes the print screen's database listing to the PDF file OUT: the whole database, with --main one "
         "main group, or with --main and --sub one sub-group. A group that is not there, or a choice with nothing "
         "to print, exits with 2."},
        {"fleet", "DIR [--now T] [--json]",
         "a line per .kbz database in DIR: items, overdue, due in 30 days, postponed", OptNow | OptJson, 0, RunFleet,
         "Lists the .kbz files of DIR like the vessel list: per file the project name, file name, item count and "
         "the query A counts maintenance overdue, survey overdue, due within 30 days and postponed. A file that "
         "does not load is listed with its message, and the exit status is 1."},
        {"export", "FILE --csv [--raw] [--now T]", "every item with its dates and status, as CSV on stdout",
         OptCsv | OptRaw | OptNow, OptCsv, RunExport,
         "Writes every item as CSV on stdout (RFC 4180, UTF-8, CR LF): its groups, M-Code, description, "
         "department, intervals, dates and the browse screen's due dates and status."},
        {"history", "FILE [--code M-CODE] [--from D] [--to D] [--json | --csv [--raw]]",
         "the maintenance history of the database, oldest entry first",
         OptCode | OptFrom | OptTo | OptJson | OptCsv | OptRaw, 0, RunHistory,
         "Writes the maintenance history journal beside FILE (NAME.kbz-history), oldest entry first: all entries, "
         "those whose day lies within --from and --to, or with --code those of the item now at M-CODE, followed "
         "back through its code changes. Without --json or --csv the columns are separated by tabs."},
    };
    return table;
}

} // namespace kbz::cli
