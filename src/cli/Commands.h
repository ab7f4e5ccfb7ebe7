#pragma once
// The commands of kbz-cli and their options. Each command lives in its own
// Command*.cpp and has one row in the command table of Commands.cpp, each
// option one row in its option table; the argument handling and the help
// texts are both built from those rows (CommandLine.h).

#include "model/Dates.h"

#include <QString>

#include <optional>
#include <span>
#include <variant>

namespace kbz::cli {

// The options, each a bit: a command's row says which it takes and which it
// needs, and refuses the others.
enum Option : unsigned {
    OptName = 1u << 0,
    OptPassword = 1u << 1,
    OptNow = 1u << 2,
    OptJson = 1u << 3,
    OptMain = 1u << 4,
    OptSub = 1u << 5,
    OptDept = 1u << 6,
    OptTypes = 1u << 7,
    OptPeriod = 1u << 8,
    OptFrom = 1u << 9,
    OptTo = 1u << 10,
    OptPdf = 1u << 11,
    OptCsv = 1u << 12,
    OptCode = 1u << 13,
    OptRaw = 1u << 14,
    OptItems = 1u << 15,
    OptImport = 1u << 16,
    OptDryRun = 1u << 17,
    OptCounter = 1u << 18,
};

// One call, as the command line gave it.
struct Invocation {
    QString file;
    Date now = 0.0; // --now, or the computer's clock (local time)
    bool json = false;
    bool csv = false;
    bool raw = false; // CSV without the spreadsheet guards (exchange/Csv.h)
    bool items = false;
    bool dryRun = false; // hours --import: check and report, write nothing
    // The values of the options that take one, as typed; the command reads
    // them.
    std::optional<QString> name;
    std::optional<QString> password;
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
    std::optional<QString> counter;
};

// Where a given option goes in the Invocation: a switch sets its flag, a
// value is kept as typed, and a moment (--now) is read as a date and time
// at once, so that every command judges by the same one.
using OptionTarget = std::variant<bool Invocation::*, std::optional<QString> Invocation::*, Date Invocation::*>;

// One option of the command line. The parser, the whole help, each
// command's own help and the refusal of an option a command does not take
// (or lacks) are all made from these rows.
struct OptionRow {
    Option bit;
    const char *name;        // without the leading "--"
    const char *placeholder; // of its value in the help; nullptr for a switch
    const char *help;        // which commands use it, and how
    OptionTarget target;
};

// In the order the helps list them.
std::span<const OptionRow> Options();
const OptionRow &OptionOf(Option bit);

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
