// kbz-cli history: the maintenance history journal beside a database file,
// oldest entry first.

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/DateOption.h"
#include "cli/QueryOutput.h"
#include "store/Companions.h"

#include "exchange/HistoryExport.h"
#include "query/QueryB.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "store/VesselHeader.h"

namespace kbz::cli {

namespace {

std::optional<Date> ReadDay(Option option, const std::optional<QString> &text, bool &bad)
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

} // namespace

int RunHistory(const Invocation &call)
{
    if (call.json && call.csv) {
        Complain(QStringLiteral("history takes --json or --csv, not both"));
        return ExitUsage;
    }
    bool bad = false;
    const auto from = ReadDay(OptFrom, call.from, bad);
    const auto to = ReadDay(OptTo, call.to, bad);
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
    // held in the file's header: nothing else of the database is read, so
    // the history of a database damaged past its header can still be read.
    const auto header = LoadHeader(call.file);
    if (!header)
        return ExitFile;
    const std::string path = LocalPath(call.file);
    HistoryOptions options;
    options.readOnly = true;
    auto journal = HistoryJournal::Open(HistoryPath(path), VesselIdentity(*header, path), options);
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
        Print(HistoryJson(*entries));
    else
        Print(HistoryText(*entries));
    return ExitOk;
}

} // namespace kbz::cli
