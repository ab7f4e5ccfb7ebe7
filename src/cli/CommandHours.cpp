// kbz-cli hours: a vessel's running-hour counters and its items by running
// hours, and the taking in of readings from a monitoring system's file.

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "exchange/JsonWriter.h"

#include "exchange/HoursImport.h"
#include "exchange/HoursReport.h"
#include "store/Companions.h"
#include "store/HistoryError.h"

#include <QFileInfo>

#include <array>
#include <string>
#include <vector>

namespace kbz::cli {

namespace {

// For a terminal: the columns separated by tabs, control characters shown
// as '?'.
template <std::size_t N>
std::string Text(const std::array<const char *, N> &columns, const std::vector<std::array<std::string, N>> &rows)
{
    std::string out;
    for (std::size_t n = 0; n < N; ++n)
        out += (n ? "\t" : "") + std::string(columns[n]);
    out += '\n';
    for (const auto &row : rows) {
        for (std::size_t n = 0; n < N; ++n) {
            if (n)
                out += '\t';
            out += Printable(row[n]);
        }
        out += '\n';
    }
    return out;
}

enum class JsonKind { Text, Number, NullableNumber, NullableText, YesNo };

template <std::size_t N>
std::string Json(const char *list, const std::array<const char *, N> &keys, const std::array<JsonKind, N> &kinds,
                 const std::vector<std::array<std::string, N>> &rows)
{
    JsonWriter json;
    json.beginObject();
    json.key(list);
    json.beginArray();
    for (const auto &row : rows) {
        json.beginObject();
        for (std::size_t n = 0; n < N; ++n) {
            json.key(keys[n]);
            switch (kinds[n]) {
            case JsonKind::Text:
                json.string(row[n]);
                break;
            case JsonKind::NullableText:
                if (row[n].empty())
                    json.null();
                else
                    json.string(row[n]);
                break;
            case JsonKind::Number:
            case JsonKind::NullableNumber:
                if (row[n].empty())
                    json.null();
                else
                    json.numberText(row[n]);
                break;
            case JsonKind::YesNo:
                json.boolean(row[n] == "yes");
                break;
            }
        }
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return json.finish();
}

constexpr std::array<JsonKind, kCounterColumnCount> kCounterKinds = {
    JsonKind::Text,   JsonKind::Text,           JsonKind::Number,         JsonKind::Text,
    JsonKind::Number, JsonKind::NullableNumber, JsonKind::NullableNumber, JsonKind::YesNo,
};
constexpr std::array<JsonKind, kHourItemColumnCount> kHourItemKinds = {
    JsonKind::Text,           JsonKind::Text,           JsonKind::NullableText,   JsonKind::Number,
    JsonKind::NullableNumber, JsonKind::NullableNumber, JsonKind::NullableNumber, JsonKind::NullableText,
    JsonKind::YesNo,          JsonKind::Text,           JsonKind::Text,           JsonKind::Text,
};

int Import(const Invocation &call)
{
    if (call.json || call.csv || call.items || call.raw) {
        Complain(QStringLiteral("--import takes no --items, --json, --csv or --raw: it writes readings, it lists "
                                "nothing"));
        return ExitUsage;
    }
    const QString readings = *call.import;
    if (readings.isEmpty()) {
        Complain(QStringLiteral("--import takes the readings file, READINGS.csv"));
        return ExitUsage;
    }
    const ImportOutcome outcome = ImportReadings(LocalPath(call.file), LocalPath(readings), call.now, SystemUserName());
    using Kind = ImportOutcome::Kind;
    switch (outcome.kind) {
    case Kind::Added:
        Print(std::to_string(outcome.added) + (outcome.added == 1 ? " reading" : " readings") +
              " added to the history journal\n");
        return ExitOk;
    case Kind::Refused: {
        // Every refused line with its number, so that the file can be
        // mended at once; the file's own text only as a terminal may show it.
        const std::string name = ShownFile(readings).toStdString();
        if (!outcome.message.empty())
            Complain(QString::fromStdString(name + ": " + Printable(outcome.message)));
        std::string lines;
        for (const RefusedReading &r : outcome.refused)
            lines += "kbz-cli: " + name + ", line " + std::to_string(r.line) + ": " + Printable(r.reason) + '\n';
        if (outcome.refusedLines > outcome.refused.size())
            lines += "kbz-cli: " + name + ": " + std::to_string(outcome.refusedLines - outcome.refused.size()) +
                     " more lines refused\n";
        PrintError(lines);
        if (outcome.refusedLines > 0)
            Complain(QStringLiteral("%1 of the lines refused; no reading was added").arg(outcome.refusedLines));
        return ExitUsage;
    }
    case Kind::FileRefused:
    case Kind::InUse:
    case Kind::VesselFailed:
    case Kind::JournalFailed: {
        std::string message = Printable(outcome.message);
        if (!message.empty() && message.back() == '.')
            message.pop_back();
        Complain(QString::fromStdString(message) + QStringLiteral("; no reading was added"));
        return ExitFile;
    }
    }
    return ExitFile;
}

} // namespace

int RunHours(const Invocation &call)
{
    if (call.import)
        return Import(call);
    if (call.json && call.csv) {
        Complain(QStringLiteral("hours takes --json or --csv, not both"));
        return ExitUsage;
    }
    if (call.raw && !call.csv) {
        Complain(QStringLiteral("--raw goes with --csv: it leaves the CSV's fields unchanged"));
        return ExitUsage;
    }
    const auto db = LoadDatabase(call.file);
    if (!db)
        return ExitFile;
    // Here the hours are what is asked for: a journal that cannot be read
    // is an error, not a fall back to the calendar.
    auto read = ReadHours(LocalPath(call.file), *db);
    if (!read) {
        Complain(ShownFile(call.file) +
                 QStringLiteral(": the running hours cannot be read from the history journal (") +
                 QString::fromStdString(HistoryErrorText(read.error())) + QStringLiteral(")"));
        return ExitFile;
    }
    const VesselHours &hours = *read;
    const CsvMode mode = call.raw ? CsvMode::Raw : CsvMode::Safe;

    if (call.items) {
        const HourLimits limits(*db, hours, call.now);
        const auto rows = HourItemRows(*db, hours, limits, call.now);
        if (call.csv)
            Print(HourItemCsv(rows, mode));
        else if (call.json)
            Print(Json("items", kHourItemJsonKeys, kHourItemKinds, rows));
        else
            Print(Text(kHourItemColumns, rows));
        return ExitOk;
    }
    const auto rows = CounterRows(*db, hours, call.now);
    if (call.csv)
        Print(CounterCsv(rows, mode));
    else if (call.json)
        Print(Json("counters", kCounterJsonKeys, kCounterKinds, rows));
    else
        Print(Text(kCounterColumns, rows));
    return ExitOk;
}

} // namespace kbz::cli
