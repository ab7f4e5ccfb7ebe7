// kbz-cli: the headless companion of KBZ. Argument handling only; every
// command and every option is a row of a table in Commands.cpp.

#include "cli/CliSupport.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "model/GuardedMain.h"
#include "platform/VesselFiles.h"

#include "model/Dates.h"

#include "Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>

using namespace kbz;
using namespace kbz::cli;

namespace {

// Builds the description that the whole help prints: a fixed opening, then one aligned row per
// entry of the command table, then fixed paragraphs on particular commands, CSV and the exit
// status.
QString Description()
{
    QString text = QStringLiteral("The headless companion of KBZ: makes, checks and reads vessel database files.\n\n"
                                  "Commands:\n");
    // width is the longest "name synopsis" of any command, and each usage is padded to width + 2.
    // For example, a name of 7 letters with a synopsis of 4 gives 12, so every usage is padded to
    // 14 and all summaries start in one column, at least two spaces after the longest usage.
    int width = 0;
    for (const auto &c : Commands())
        width = std::max(width, static_cast<int>(qstrlen(c.name) + 1 + qstrlen(c.synopsis)));
    for (const auto &c : Commands()) {
        const QString usage = QString::fromLatin1(c.name) + QLatin1Char(' ') + QString::fromLatin1(c.synopsis);
        text += QStringLiteral("  ") + usage.leftJustified(width + 2) + QString::fromLatin1(c.summary) + '\n';
    }
    text += QStringLiteral("\nkbz-cli COMMAND --help (or kbz-cli help COMMAND) shows one command's own help.\n");
    // Nothing below is built from the tables. Column lists, JSON keys and exit codes are written
    // out by hand, so a change to one of these commands' output needs a matching change here.
    text += QStringLiteral(
        "\nfleet DIR lists the files in DIR whose names end in .kbz (any letter case; not .kbz.bak\n"
        "or hidden files), sorted by name like the vessel list: a header line, then one line per\n"
        "file with tab-separated columns Project, File, Items, Maintenance overdue, Survey overdue,\n"
        "Due within 30 days, Postponed. Items is the number of items in the file. Each other figure\n"
        "is the match count of one query A search over the whole database, both departments:\n"
        "mo; so; md,sd with --period 30d; pp. An item counts in every figure it matches (a\n"
        "postponed item past its postponed due date is both overdue and postponed), and once in\n"
        "Due within 30 days even when both its maintenance and its survey fall due. A file that\n"
        "does not load, cannot be read, or that a running KBZ holds open, is listed with the\n"
        "message check prints, on one line, and the others are still reported. --json gives {\"vessels\": [{\"file\", "
        "\"project_name\", \"items\",\n"
        "\"maintenance_overdue\", \"survey_overdue\", \"due_30_days\", \"postponed\"} or\n"
        "{\"file\", \"error\"}, ...]}.\n"
        "\nexport FILE --csv writes one row per item after a header row: Main group, Sub group,\n"
        "M-Code, Description, Department, Maintenance interval (months), Survey interval (months),\n"
        "Last maintenance, Last survey, Maintenance due, Survey due, Status. CSV as RFC 4180 has it\n"
        "(commas, quotes doubled inside quoted fields, CR LF line ends), in UTF-8. Dates are\n"
        "YYYY-MM-DD; the survey columns are empty for an item without survey. Due dates and status\n"
        "are those of the browse screen's details (\"OK\", \"Maintenance overdue\", ...).\n"
        "\nCSV (export, history --csv): a field beginning with =, +, -, @, a tab or a carriage\n"
        "return is written with a leading ' so that a spreadsheet takes it as text, not as a\n"
        "formula, and control characters other than the line breaks inside quoted fields (LF,\n"
        "CR LF) are left out. --raw writes every field byte for byte instead.\n"
        "\ncheck FILE loads FILE as the program does and prints the project name and counts, then\n"
        "checks every record: no text holds a control character other than NUL, tab, CR and LF;\n"
        "an item's M-Code is blank or the code of its position (D- or E-), the flags Surveyable\n"
        "and DeckDept -1 or 0, StatusFlag 0, 1, 2, 3, 4 or 6, and both dates numbers within the\n"
        "years 100 to 9999. Each faulty field is reported on stderr as \"FILE: record N (main\n"
        "group I, sub-group J, item K), FIELD: what it holds\", and the exit status is 1.\n"
        "\nhistory FILE reads the maintenance history journal beside FILE (NAME.kbz-history for\n"
        "NAME.kbz) and writes its entries oldest first: all of them, those whose day (the date\n"
        "done, or else the day of entry) is within --from and --to, or with --code the entries of\n"
        "the item now at M-CODE, followed back through the code changes of regeneration (--from\n"
        "later than --to is refused). A\n"
        "database without a journal has no entries. --csv columns: Entry, M-Code, Description,\n"
        "Action, Date done, Previous due, New due, Interval (months), Postponed (months), Remark,\n"
        "Entered at, System user, Done by, Old M-Code, Withdrawn, Corrects entry, Corrected by\n"
        "entry; without --csv or --json the same columns separated by tabs. --json gives\n"
        "{\"entries\": [{\"id\", \"code\", \"description\", \"action\", \"date_done\",\n"
        "\"previous_due\", \"new_due\", \"interval_months\", \"postpone_months\", \"remark\",\n"
        "\"entered_at\", \"system_user\", \"done_by\", \"old_code\", \"withdrawn\", \"corrects\",\n"
        "\"corrected_by\"}, ...]}. Action is one of:\n"
        "maintenance, survey, maintenance and survey, postponed, remark changed, item added,\n"
        "item removed, renamed, intervals changed, department changed, survey code changed,\n"
        "code changed, correction. An entry withdrawn before it was saved is kept, marked\n"
        "withdrawn; a correction (its remark is the reason given) names the entry it takes back,\n"
        "and that entry names its correction. Dates are YYYY-MM-DD (empty or null when there is none), Entered at is "
        "the\n"
        "computer's local time YYYY-MM-DDTHH:MM:SS.\n"
        "\nhours FILE lists the running-hour counters that the history journal beside FILE holds\n"
        "(none without one), a line each after a header line: Counter, Place, Latest hours (the\n"
        "running total of the latest reading, or the start), Latest date, Days since, Hours per\n"
        "day (the average over the readings of the 30 days up to the latest; empty without two\n"
        "readings), Estimated today, Stale (yes when the latest reading is more than 7 days old).\n"
        "--items lists the items maintained by running hours: M-Code, Description, Counter,\n"
        "Interval (h), Hours at last job, Next due (h), Hours remaining, Estimated date (when the\n"
        "counter reaches the due hours at its average rate), Estimate (yes on a stale counter),\n"
        "Governs (hours or calendar), Maintenance due and Status by whichever comes first. --json\n"
        "gives {\"counters\": [{\"name\", \"place\", \"latest_hours\", \"latest_date\",\n"
        "\"days_since\", \"rate\", \"estimated_today\", \"stale\"}, ...]} or {\"items\": [{\"code\",\n"
        "\"description\", \"counter\", \"interval_hours\", \"hours_at_job\", \"due_hours\",\n"
        "\"hours_remaining\", \"estimated_date\", \"estimate\", \"governs\", \"maintenance_due\",\n"
        "\"status\"}, ...]}. --import READINGS.csv takes in readings, one a line: counter name,\n"
        "date (YYYY-MM-DD), value (at most one decimal place); quoted fields as in RFC 4180, not\n"
        "across lines; blank lines skipped; a first line naming the columns in words (such as\n"
        "counter,date,hours) is a header; a counter is named letter case aside, and a name two\n"
        "counters share is refused. Every reading is checked by the rules of the Running Hours\n"
        "screen by day, whatever the order of the file; they join the journal together, or none\n"
        "of them when a line is refused (each refused line on stderr with its number; exit\n"
        "status 2). A vessel that KBZ has open, or whose last run left work not saved (FILE-run,\n"
        "FILE-history-pending), is refused (exit status 1). At most 16 MiB and 500,000 readings\n"
        "a file.\n"
        "\nItems maintained by running hours fall due whichever comes first, the calendar or the\n"
        "hours, in tree, status, query-a, export and fleet alike; fleet adds a last column Stale\n"
        "counters (JSON: counters, stale_counters) when a vessel in DIR has counters.\n"
        "\nNew files are never written over an existing file. The password is never printed.\n"
        "Exit status: 0 done, 1 a file could not be opened, loaded or written, or (check) a\n"
        "record holds a value the program never writes (fleet: DIR could not be read, or any file\n"
        "in it could not be read or did not load; the others are still listed),\n"
        "2 bad usage or a refused value.");
    return text;
}

// The computer's clock, local time, to the second.
Date ClockNow()
{
    return LocalNow();
}

int Usage(const QString &message)
{
    // The hint is appended to every usage message. The function returns ExitUsage, so callers can
    // write "return Usage(...)" and exit with status 2.
    Complain(message + QStringLiteral("\n(kbz-cli --help lists the commands and options)"));
    return ExitUsage;
}

// A PDF printout measures and draws text, which needs the fonts of a GUI
// application; with no display it runs on the offscreen platform.
std::unique_ptr<QCoreApplication> MakeApplication(int &argc, char *argv[])
{
    // The choice is made from the raw argv before any parsing, because the kind of application
    // object has to be settled before that object exists.
    if (AsksForPdf(argc, argv)) {
        // A QT_QPA_PLATFORM set in the environment is kept. Only an unset or empty one is forced
        // to offscreen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // argc goes in by reference, which Qt requires to stay valid while the application object
        // lives. Main's own argc does, since the object lives in Main.
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

static int Main(int argc, char *argv[])
{
    // app is made first and held to the end of Main, so that command->run, including a PDF
    // printout, runs while the application object exists.
    const auto app = MakeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kbz-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KBZ_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(Description());
    // The help and version options are kept because parse, not process, is used below. Qt
    // therefore neither prints nor exits for them, and the branches below answer them.
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    // Every option of every command is registered with the parser here. Whether the chosen command
    // may take a given one is judged later by RefusedOption.
    parser.addOptions(ParserOptions());
    // The two positional arguments only shape the usage text of the help; the count of positionals
    // is checked by hand below.
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("One of the commands above."),
                                 QStringLiteral("COMMAND"));
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("The database file (.kbz); for fleet, the directory DIR."),
                                 QStringLiteral("FILE"));

    // The arguments as they came, not as the application object decodes them:
    // a file name that is not UTF-8 keeps its bytes (platform/VesselFiles.h).
    // The application object has taken its own options out of argv by now.
    QStringList arguments;
    // The loop starts at 0 because QCommandLineParser::parse takes the program name as its first
    // element and skips it.
    for (int i = 0; i < argc; ++i)
        arguments << platform::PathFromBytes(argv[i]);
    // parse fails on an option it does not know or one missing its value; Qt's own error text is
    // shown with the hint and exit 2.
    if (!parser.parse(arguments))
        return Usage(parser.errorText());
    const auto commands = Commands();
    // The lookup is by exact, case-sensitive name, and gives commands.end() when no command has
    // it.
    const auto commandNamed = [&commands](const QString &name) {
        return std::find_if(commands.begin(), commands.end(),
                            [&](const Command &c) { return name == QLatin1String(c.name); });
    };
    // "COMMAND --help" and "help COMMAND" give that command's own help;
    // "--help" alone, or "help", the whole text.
    QStringList helpFor = parser.positionalArguments();
    // "help" counts only as the first positional word, so in "tree help" the word "help" is still
    // the FILE.
    const bool helpWord = !helpFor.isEmpty() && helpFor.first() == QLatin1String("help");
    if (helpWord)
        helpFor.removeFirst();
    // Either help form followed by a name gives that command's own help. Words after the name are
    // ignored, so "help tree x" shows tree's help.
    if ((parser.isSet(helpOption) || helpWord) && !helpFor.isEmpty()) {
        const auto command = commandNamed(helpFor.first());
        // An unknown name after help is bad usage, exit 2, like an unknown command.
        if (command == commands.end())
            return Usage(QStringLiteral("unknown command \"%1\"").arg(helpFor.first()));
        Print(CommandHelp(*command).toStdString());
        return ExitOk;
    }
    if (parser.isSet(helpOption) || helpWord) {
        // Qt names the program by the path it was started with; the usage
        // line reads better with the bare name.
        QString help = parser.helpText();
        // Only Qt's first line, the usage line, is replaced; everything from its first line break
        // on is kept as Qt wrote it.
        help = QStringLiteral("Usage: kbz-cli [options] COMMAND FILE") + help.mid(help.indexOf(QLatin1Char('\n')));
        Print(help.toStdString());
        return ExitOk;
    }
    // Help is checked before version, so "--help --version" prints the help only.
    if (parser.isSet(versionOption)) {
        Print("kbz-cli " KBZ_VERSION "\n");
        return ExitOk;
    }

    // Past the help and version checks, exactly two positionals are needed: the command name and
    // its FILE or DIR.
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return Usage(QStringLiteral("no command given"));
    const auto command = commandNamed(args[0]);
    if (command == commands.end())
        return Usage(QStringLiteral("unknown command \"%1\"").arg(args[0]));
    const QString usageLine = UsageLine(*command);
    // An empty FILE argument ("") is refused just like a missing one.
    if (args.size() < 2 || args[1].isEmpty()) {
        // FILE, or DIR for fleet: the first word of the synopsis.
        const QString what = QString::fromLatin1(command->synopsis).section(QLatin1Char(' '), 0, 0);
        return Usage(QStringLiteral("%1 needs a %2; %3").arg(QString::fromLatin1(command->name), what, usageLine));
    }
    // A third positional is refused and quoted, together with the command's usage line.
    if (args.size() > 2)
        return Usage(QStringLiteral("unexpected argument \"%1\"; %2").arg(args[2], usageLine));

    // Options the command does not accept, or needs and lacks, are refused before any value is
    // read. A command therefore never reports a bad value for an option it would refuse anyway.
    if (const auto refused = RefusedOption(parser, *command))
        return Usage(*refused);

    Invocation call;
    call.file = args[1];
    // The clock is read once, before TakeOptions, so a --now given on the command line replaces
    // it, and every step of the command judges by that one moment.
    call.now = ClockNow();
    // A refused value, such as a mistyped date, goes to stderr as its own message without the
    // --help hint, with exit 2.
    if (const auto refused = TakeOptions(parser, call)) {
        Complain(*refused);
        return ExitUsage;
    }
    // The command's own return value becomes the process's exit status.
    return command->run(call);
}

int main(int argc, char **argv)
{
    return kbz::GuardedMain("kbz-cli", [&] { return Main(argc, argv); });
}
