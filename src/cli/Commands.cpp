/*
 * Holds the two tables the command line is read and explained by: one row per option and one row
 * per command. Each option row ties an Option bit to its long name, its placeholder, its help text
 * and the Invocation member it fills. A compile-time check makes sure the option rows agree with
 * their bits. Each command row gives a name, a synopsis, a one-line summary, a mask of the options
 * it accepts, a second mask, a handler such as RunNew or RunTree, and a longer help text. In every
 * row, the second mask names exactly the options that the synopsis shows without brackets.
 * Options() and Commands() return spans over these static arrays, so callers can keep them for the
 * whole run.
 */
#include "cli/Commands.h"

#include <algorithm>

namespace kbz::cli {

namespace {

// The table is constexpr so that WellFormed can walk it at compile time. Each target is a member
// pointer held in a variant. A pointer to a bool member marks a switch such as --json or --raw.
// Any other member type takes a value, written after the placeholder shown in the help.
constexpr OptionRow kOptions[] = {
    {OptName, "name", "NAME", "new: the project (vessel) name, 1 to 50 characters after trimming spaces.",
     &Invocation::name},
    {OptPassword, "password", "PW",
     "new: the full-access password, 1 to 10 characters without spaces; left out, the database has none.",
     &Invocation::password},
    {OptNow, "now", "T",
     "The date and time to judge the status by (demo: the day the dates are relative to): YYYY-MM-DD or "
     "YYYY-MM-DDTHH:MM[:SS]. Default: the computer's clock.",
     &Invocation::now},
    {OptJson, "json", nullptr, "Output JSON (UTF-8).", &Invocation::json},
    {OptMain, "main", "I", "query-a, query-b, listing: only main group I (from 1).", &Invocation::mainGroup},
    {OptSub, "sub", "J", "query-a, query-b, listing: only sub group J (from 1) of main group I.",
     &Invocation::subGroup},
    {OptDept, "dept", "LIST", "query-a, query-b, listing: the departments, deck,engine (the default).",
     &Invocation::dept},
    {OptTypes, "types", "LIST",
     "query-a: md,sd,mo,so,pp (maintenance or survey due, overdue; postponed maintenance, not with md or mo); "
     "default md,sd. query-b: lm,ls (last maintenance, last survey); default both.",
     &Invocation::types},
    {OptPeriod, "period", "N", "query-a: due within N days, months or years from now: 10d, 3m, 1y; default 3m.",
     &Invocation::period},
    {OptFrom, "from", "D",
     "query-b: the first day, YYYY-MM-DD; default a month before --to. history: the first day; default none.",
     &Invocation::from},
    {OptTo, "to", "D", "query-b: the last day, YYYY-MM-DD; default today. history: the last day; default none.",
     &Invocation::to},
    {OptPdf, "pdf", "OUT",
     "query-a, query-b: also write the printout of the result to the PDF file OUT (replaced if it exists). "
     "listing: the PDF file to write.",
     &Invocation::pdf},
    {OptCsv, "csv", nullptr,
     "export, history, hours: output CSV (RFC 4180, UTF-8, CR LF line ends); for export the only format, so it "
     "must be given.",
     &Invocation::csv},
    {OptCode, "code", "M-CODE", "history: only the item now at this M-Code.", &Invocation::code},
    {OptRaw, "raw", nullptr,
     "export, history --csv, hours --csv: every field byte for byte. Without it a field beginning with =, +, -, @, "
     "a tab or a carriage return is written with a leading ' (so that a spreadsheet does not run it as a "
     "formula), and control characters other than the line breaks inside quoted fields are left out.",
     &Invocation::raw},
    {OptItems, "items", nullptr, "hours: list the items maintained by running hours instead of the counters.",
     &Invocation::items},
    {OptImport, "import", "CSV",
     "hours: take in the readings of this CSV file (counter name,date,value a line), all or none.",
     &Invocation::import},
    {OptDryRun, "dry-run", nullptr,
     "hours --import: check every reading and say what would be added and skipped, writing nothing.",
     &Invocation::dryRun},
    {OptCounter, "counter", "NAME",
     "history: only the entries of the running-hour counter NAME (letter case and spaces around it aside).",
     &Invocation::counter},
};

// A switch has no placeholder and only a switch sets a flag; every bit has
// one row.
constexpr bool WellFormed()
{
    // seen collects the bit of every row visited so far, so a bit that two rows share is caught on
    // the second of them.
    unsigned seen = 0;
    for (const OptionRow &row : kOptions) {
        const bool isSwitch = std::holds_alternative<bool Invocation::*>(row.target);
        // A switch must have a null placeholder, and an option with a value must have one. For
        // example, json has nullptr and a bool target, while name has "NAME" and a non-bool
        // target. Any mismatch, or a repeated bit, fails the check.
        if (isSwitch != (row.placeholder == nullptr) || (seen & row.bit))
            return false;
        seen |= row.bit;
    }
    // (OptCounter << 1) - 1 sets OptCounter's bit and every bit below it. This assumes OptCounter
    // is the highest single bit. Since seen must equal that mask exactly, no row may use a higher
    // bit, and no lower bit may be left without a row.
    return seen == (OptCounter << 1) - 1;
}
// A table that breaks these rules stops the build, so nothing depends on catching it at run time.
static_assert(WellFormed());

} // namespace

std::span<const OptionRow> Options()
{
    // The span refers to the constexpr array at namespace scope, so it stays valid for the whole
    // program.
    return kOptions;
}

const OptionRow &OptionOf(Option bit)
{
    // The result of find_if is dereferenced without checking for the end. The search relies on
    // WellFormed, which gives every bit up to OptCounter exactly one row. The argument must
    // therefore be one such single bit, never a combination such as OptJson | OptCsv.
    return *std::find_if(std::begin(kOptions), std::end(kOptions),
                         [bit](const OptionRow &row) { return row.bit == bit; });
}

std::span<const Command> Commands()
{
    // Built once, on the first call, and kept as a function-local static. In each row, the first
    // mask lists the options the command accepts, and the second lists those that must appear. For
    // example, "new" accepts OptName | OptPassword and needs OptName, while "tree" and "export"
    // need OptJson and OptCsv respectively. A 0 there means every option in that synopsis is
    // bracketed.
    static const Command table[] = {
        {"new", "FILE --name NAME [--password PW]", "a new, empty vessel database", OptName | OptPassword, OptName,
         RunNew,
         "Makes a new, empty vessel database. Spaces are trimmed from the name, which takes 1 to 50 characters; the "
         "password takes 1 to 10 characters without spaces, or is left out for none. Both must be characters that "
         "Windows-1252 holds. An existing file is never replaced."},
        {"demo", "FILE [--now T]", "a demo vessel with dates relative to today (or T)", OptNow, 0, RunDemo,
         "Makes the demo vessel, with dates relative to today (or T); its password is demo. Its history journal "
         "(FILE-history) is made beside it, with each item's last maintenance and survey, and the running hours "
         "of its main engine and three generators: a year of daily readings and the items maintained by them. An "
         "existing file is never replaced, nor an existing history file."},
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
         OptCode | OptCounter | OptFrom | OptTo | OptJson | OptCsv | OptRaw, 0, RunHistory,
         "Writes the maintenance history journal beside FILE (NAME.kbz-history), oldest entry first: all entries, "
         "those whose day lies within --from and --to, or with --code those of the item now at M-CODE, followed "
         "back through its code changes, or with --counter those of the running-hour counter NAME (named letter case "
         "and spaces around it aside; a name no counter has is refused with the names there are, exit status 2). "
         "Without --json or --csv the columns are separated by tabs."},
        {"hours", "FILE [--items] [--now T] [--json | --csv [--raw]] [--import CSV]",
         "the running-hour counters, the items by running hours, or readings taken in",
         OptItems | OptImport | OptDryRun | OptNow | OptJson | OptCsv | OptRaw, 0, RunHours,
         "Lists the vessel's running-hour counters as the history journal (FILE-history) has them: name, place, "
         "the latest reading (running total and date), days since it, the average hours per day, the estimated "
         "value today and whether the counter is stale (no reading for more than 7 days). With --items, the items "
         "maintained by running hours instead: M-Code, description, counter, hour interval, hours at the last job, "
         "next due hours, hours remaining, the estimated due date and whether it is an estimate on a stale "
         "counter, which limit governs (hours or calendar), the maintenance due date by whichever comes first and "
         "the status. Without --json or --csv the columns are separated by tabs. With --import, takes in the "
         "readings of the file CSV (one a line: counter name,date,value; the date YYYY-MM-DD, the value with at "
         "most one decimal place; the counter named letter case and spaces around it aside, a name two counters share "
         "refused, a name no counter has refused with the names there are; a first line that names the columns in "
         "words, such as counter,date,hours, is a header, and when it is separated by semicolons so is every line): "
         "a reading the counter already holds, the same value on the same day, is skipped and counted; every other "
         "reading is held against the rules of a reading by day, whatever the order of the file, and they join the "
         "journal all together, or, when any line is refused, none of them (each refused line is reported on stderr "
         "with its number, exit status 2). With --dry-run the whole file is checked and what would be added and "
         "skipped is said, but nothing is written. A vessel that KBZ has open, or whose last run left unsaved work "
         "(FILE-run, "
         "FILE-history-pending), is refused with exit status 1. The database file itself is never written."},
    };
    // The span refers to the static array, so it outlives the call like the option table does.
    return table;
}

} // namespace kbz::cli
