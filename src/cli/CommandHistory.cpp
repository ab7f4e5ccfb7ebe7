// kbz-cli history: the maintenance history journal beside a database file,
// oldest entry first.

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/DateOption.h"
#include "cli/QueryOutput.h"
#include "exchange/JsonWriter.h"
#include "store/Companions.h"

#include "exchange/HistoryExport.h"
#include "query/QueryB.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"

namespace kbz::cli {

namespace {

std::optional<Date> ReadDay(const char *option, const std::optional<QString> &text, bool &bad)
{
    if (!text)
        return std::nullopt;
    const auto day = ReadDateOption(option, *text, DateForm::Day);
    if (const auto *message = std::get_if<QString>(&day)) {
        Complain(*message);
        bad = true;
        return std::nullopt;
    }
    return std::get<Date>(day);
}

// The columns whose values are numbers in JSON; every other one is text,
// or null when the CSV leaves it empty (a date, the old M-Code).
bool IsNumberColumn(std::size_t n)
{
    return n == 0 || n == 7 || n == 8 || n == 15 || n == 16;
}
bool IsNullableColumn(std::size_t n)
{
    return (n >= 4 && n <= 6) || n == 13 || n == 15 || n == 16;
}
constexpr std::size_t kWithdrawnColumn = 14;

std::string Json(const std::vector<HistoryEntry> &entries)
{
    JsonWriter json;
    json.beginObject();
    json.key("entries");
    json.beginArray();
    const bool withHours = AnyHours(entries);
    for (const auto &e : entries) {
        const HistoryRow row = HistoryRowOf(e);
        json.beginObject();
        for (std::size_t n = 0; n < kHistoryColumnCount; ++n) {
            json.key(kHistoryJsonKeys[n]);
            if (n == kWithdrawnColumn)
                json.boolean(!row[n].empty());
            else if (IsNullableColumn(n) && row[n].empty())
                json.null();
            else if (IsNumberColumn(n))
                json.number(std::stoll(row[n]));
            else
                json.string(row[n]);
        }
        if (withHours) {
            const HistoryHourRow hours = HistoryHourRowOf(e);
            for (std::size_t n = 0; n < kHistoryHourColumnCount; ++n) {
                json.key(kHistoryHourJsonKeys[n]);
                if (hours[n].empty())
                    json.null();
                else
                    json.numberText(hours[n]);
            }
        }
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return json.finish();
}

// For a terminal: the CSV's columns separated by tabs, control characters
// shown as '?'.
std::string Text(const std::vector<HistoryEntry> &entries)
{
    std::string out;
    const bool withHours = AnyHours(entries);
    auto line = [&out, withHours](const auto &fields, const auto &hours) {
        for (std::size_t n = 0; n < kHistoryColumnCount; ++n) {
            if (n)
                out += '\t';
            out += Printable(fields[n]);
        }
        if (withHours)
            for (const auto &h : hours)
                out += '\t' + Printable(h);
        out += '\n';
    };
    std::array<std::string, kHistoryColumnCount> header;
    for (std::size_t n = 0; n < kHistoryColumnCount; ++n)
        header[n] = kHistoryColumns[n];
    HistoryHourRow hourHeader;
    for (std::size_t n = 0; n < kHistoryHourColumnCount; ++n)
        hourHeader[n] = kHistoryHourColumns[n];
    line(header, hourHeader);
    for (const auto &e : entries)
        line(HistoryRowOf(e), HistoryHourRowOf(e));
    return out;
}

} // namespace

int RunHistory(const Invocation &call)
{
    if (call.json && call.csv) {
        Complain(QStringLiteral("history takes --json or --csv, not both"));
        return ExitUsage;
    }
    bool bad = false;
    const auto from = ReadDay("from", call.from, bad);
    const auto to = ReadDay("to", call.to, bad);
    if (bad)
        return ExitUsage;
    // Refused in query B's words: an empty period is a mistake, not a
    // history without entries.
    if (from && to && *from > *to)
        return RefuseSearch(FromLaterThanToMessage());
    if (call.raw && !call.csv) {
        Complain(QStringLiteral("--raw goes with --csv: it leaves the CSV's fields unchanged"));
        return ExitUsage;
    }
    if (call.code && call.code->trimmed().isEmpty()) {
        Complain(QStringLiteral("--code takes an M-Code"));
        return ExitUsage;
    }

    // The journal answers only to its own database, by the project name
    // held in the file.
    const auto db = LoadDatabase(call.file);
    if (!db)
        return ExitFile;
    const std::string path = LocalPath(call.file);
    HistoryOptions options;
    options.readOnly = true;
    auto journal = HistoryJournal::Open(HistoryPath(path), VesselIdentity(*db, path), options);
    if (!journal) {
        Complain(QString::fromStdString(HistoryErrorText(journal.error())));
        return ExitFile;
    }
    auto entries =
        call.code ? journal->ForItem(call.code->trimmed().toUpper().toStdString()) : journal->ForDates(from, to);
    if (!entries) {
        Complain(QString::fromStdString(HistoryErrorText(entries.error())));
        return ExitFile;
    }
    if (call.code && (from || to))
        std::erase_if(*entries, [&](const HistoryEntry &e) {
            const Date day = e.dateDone ? *e.dateDone : WholeDay(e.enteredAt);
            return (from && day < *from) || (to && day > *to);
        });

    if (call.csv)
        Print(HistoryCsv(*entries, call.raw ? CsvMode::Raw : CsvMode::Safe));
    else if (call.json)
        Print(Json(*entries));
    else
        Print(Text(*entries));
    return ExitOk;
}

} // namespace kbz::cli
