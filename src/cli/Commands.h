#pragma once
// The commands of kbz-cli. Each command lives in its own Command*.cpp and has
// one row in the table of Commands.cpp, which the argument handling and the
// help text are both built from.

#include "model/Dates.h"

#include <QString>

#include <optional>
#include <span>

namespace kbz::cli {

// Options a command may take; a command refuses the ones it does not list.
enum Option : unsigned {
    OptName = 1u << 0,
    OptPassword = 1u << 1,
    OptNow = 1u << 2,
    OptJson = 1u << 3,
    OptMain = 1u << 4,    // --main I
    OptSub = 1u << 5,     // --sub J
    OptDept = 1u << 6,    // --dept deck,engine
    OptTypes = 1u << 7,   // --types (query-a md,sd,mo,so,pp; query-b lm,ls)
    OptPeriod = 1u << 8,  // --period N with a unit d, m or y
    OptFrom = 1u << 9,    // --from YYYY-MM-DD
    OptTo = 1u << 10,     // --to YYYY-MM-DD
    OptPdf = 1u << 11,    // --pdf OUT
    OptCsv = 1u << 12,    // --csv
    OptCode = 1u << 13,   // --code M-CODE
    OptRaw = 1u << 14,    // --raw: CSV fields byte for byte
    OptItems = 1u << 15,  // --items: hours lists the items by running hours
    OptImport = 1u << 16, // --import READINGS.csv
};

// One call, as the command line gave it.
struct Invocation {
    QString file;
    QString name;
    bool hasName = false;
    QString password;
    bool hasPassword = false;
    Date now = 0.0; // --now, or the computer's clock (local time)
    bool json = false;
    bool csv = false;
    bool raw = false; // CSV without the spreadsheet guards (exchange/Csv.h)
    bool items = false;
    // The values of the options that take one, as typed; the command reads
    // them.
    std::optional<QString> mainGroup;
    std::optional<QString> subGroup;
    std::optional<QString> dept;
    std::optional<QString> types;
    std::optional<QString> period;
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<QString> pdf;
    std::optional<QString> code;
    std::optional<QString> import;
};

struct Command {
    const char *name;
    const char *synopsis; // the arguments after the name, for the help text
    const char *summary;
    unsigned accepts; // Option bits
    unsigned needs;   // Option bits that must be given
    int (*run)(const Invocation &);
    const char *details; // what the command does, for its own help
};

std::span<const Command> Commands();

int RunNew(const Invocation &call);
int RunDemo(const Invocation &call);
int RunCheck(const Invocation &call);
int RunTree(const Invocation &call);
int RunStatus(const Invocation &call);
int RunQueryA(const Invocation &call);
int RunQueryB(const Invocation &call);
int RunListing(const Invocation &call);
int RunFleet(const Invocation &call);
int RunExport(const Invocation &call);
int RunHistory(const Invocation &call);
int RunHours(const Invocation &call);

} // namespace kbz::cli
