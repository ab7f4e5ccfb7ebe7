// kbz-cli hours: a vessel's running-hour counters and its items by running
// hours, and the taking in of readings from a monitoring system's file.

#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "exchange/HoursImport.h"
#include "exchange/HoursReport.h"
#include "store/Companions.h"
#include "store/HistoryError.h"

#include <QFileInfo>

#include <string>

namespace kbz::cli {

namespace {

// Gives the count with its noun, singular only for exactly one: 1 gives "1 reading", while 0 and 2
// give "0 readings" and "2 readings".
std::string Readings(std::size_t n)
{
    return std::to_string(n) + (n == 1 ? " reading" : " readings");
}

// Hands the import to ImportReadings and turns its outcome kind into a message and an exit code.
// Added gives ExitOk, line refusals give ExitUsage, and the kinds about a file, a lock, the vessel
// or the journal give ExitFile.
int Import(const Invocation &call)
{
    // These options shape a listing, and an import prints none, so they are refused rather than
    // ignored.
    if (call.json || call.csv || call.items || call.raw) {
        Complain(QStringLiteral("--import takes no --items, --json, --csv or --raw: it writes readings, it lists "
                                "nothing"));
        return ExitUsage;
    }
    // Reached only when call.import holds a value, since RunHours branches on that. An empty value
    // means the option was given with no file after it.
    const QString readings = *call.import;
    if (readings.isEmpty()) {
        Complain(QStringLiteral("--import takes the readings file, READINGS.csv"));
        return ExitUsage;
    }
    // Both paths go through LocalPath so that names which are not UTF-8 reach the file system byte
    // for byte. The signed-in user is passed so the new history entries can name who added them.
    const ImportOutcome outcome =
        ImportReadings(LocalPath(call.file), LocalPath(readings), call.now, SystemUserName(), call.dryRun);
    using Kind = ImportOutcome::Kind;
    switch (outcome.kind) {
    case Kind::Added: {
        std::string said = call.dryRun ? Readings(outcome.added) + " would be added to the history journal"
                                       : Readings(outcome.added) + " added to the history journal";
        // With 3 added and 1 skipped, this prints "3 readings added to the history journal; 1
        // reading skipped as already held".
        if (outcome.skipped > 0)
            said += "; " + Readings(outcome.skipped) + " skipped as already held";
        if (call.dryRun)
            said += " (dry run: nothing written)";
        Print(said + '\n');
        return ExitOk;
    }
    case Kind::Refused: {
        // Every refused line with its number, so that the file can be
        // mended at once; the file's own text only as a terminal may show it.
        const std::string name = ShownFile(readings).toStdString();
        // A refusal may have a message, a list of lines, or both; a message with no lines is about
        // the file as a whole.
        if (!outcome.message.empty())
            Complain(QString::fromStdString(name + ": " + Printable(outcome.message)));
        std::string lines;
        for (const RefusedReading &r : outcome.refused)
            lines += "kbz-cli: " + name + ", line " + std::to_string(r.line) + ": " + Printable(r.reason) +
                     (r.unknownCounter ? "; " + Printable(outcome.counterNames) : std::string()) + '\n';
        // Only part of the refused lines comes back in outcome.refused. With 25 refused and 20
        // listed, one extra line says "5 more lines refused".
        if (outcome.refusedLines > outcome.refused.size())
            lines += "kbz-cli: " + name + ": " + std::to_string(outcome.refusedLines - outcome.refused.size()) +
                     " more lines refused\n";
        PrintError(lines);
        // The closing count is printed only when lines were refused, so a refusal of the whole
        // file ends with its message alone.
        if (outcome.refusedLines > 0)
            Complain(QStringLiteral("%1 of the lines refused; no reading was added").arg(outcome.refusedLines));
        return ExitUsage;
    }
    case Kind::FileRefused:
    case Kind::InUse:
    case Kind::VesselFailed:
    case Kind::JournalFailed: {
        std::string message = Printable(outcome.message);
        // The loader's final full stop is dropped so the message and "; no reading was added" read
        // as one sentence.
        if (!message.empty() && message.back() == '.')
            message.pop_back();
        Complain(QString::fromStdString(message) + QStringLiteral("; no reading was added"));
        return ExitFile;
    }
    }
    // Reached only for a kind value outside the enumerators handled above.
    return ExitFile;
}

} // namespace

// --import is taken first. The option checks that follow apply only to the listings of counters
// and items.
int RunHours(const Invocation &call)
{
    if (call.import)
        return Import(call);
    // A dry run exists only for an import, so without --import it is refused, not ignored.
    if (call.dryRun) {
        Complain(QStringLiteral("--dry-run goes with --import: it checks a readings file without taking it in"));
        return ExitUsage;
    }
    if (call.json && call.csv) {
        Complain(QStringLiteral("hours takes --json or --csv, not both"));
        return ExitUsage;
    }
    if (call.raw && !call.csv) {
        Complain(QStringLiteral("--raw goes with --csv: it leaves the CSV's fields unchanged"));
        return ExitUsage;
    }
    // Here the hours are what is asked for: a journal that cannot be read
    // is an error, not a fall back to the calendar.
    const auto vessel = LoadVessel(call.file, call.now, HoursRole::Listed);
    if (!vessel)
        return ExitFile;
    const VesselDatabase &db = vessel->db;
    const VesselHours &hours = vessel->hours;
    const CsvMode mode = call.raw ? CsvMode::Raw : CsvMode::Safe;

    // --items lists the items by running hours, using the limits LoadVessel worked out as of
    // call.now. Without it, the counters themselves are listed, and those rows need no limits.
    if (call.items) {
        const auto rows = HourItemRows(db, hours, vessel->limits, call.now);
        if (call.csv)
            Print(HourItemCsv(rows, mode));
        else if (call.json)
            Print(HourItemJson(rows));
        else
            Print(HourItemText(rows));
        return ExitOk;
    }
    const auto rows = CounterRows(db, hours, call.now);
    if (call.csv)
        Print(CounterCsv(rows, mode));
    else if (call.json)
        Print(CounterJson(rows));
    else
        Print(CounterText(rows));
    return ExitOk;
}

} // namespace kbz::cli
