// kbz-cli history: the maintenance history journal beside a database file,
// oldest entry first.

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/DateOption.h"
#include "cli/QueryOutput.h"
#include "store/Companions.h"

#include "exchange/HistoryExport.h"
#include "exchange/HoursImport.h"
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

// The counters the journal names, each by its latest name: those still kept
// and those removed, whose entries stay in the history. Read from the
// entries alone, as the rest of history reads nothing of the database.
struct JournalCounters {
    VesselHours kept;
    VesselHours removed;
};

JournalCounters CountersOf(const std::vector<HistoryEntry> &entries)
{
    std::vector<Counter> all;
    std::vector<std::int64_t> gone;
    for (const HistoryEntry &e : entries) {
        if (e.withdrawn || e.correctedBy != 0 || !IsCounterAction(e.action))
            continue;
        auto at = std::find_if(all.begin(), all.end(), [&](const Counter &c) { return c.id == e.counter; });
        if (e.action == HistoryAction::CounterAdded && at == all.end()) {
            Counter c;
            c.id = e.counter;
            c.meter.name = e.description;
            all.push_back(std::move(c));
        } else if (e.action == HistoryAction::CounterRenamed && at != all.end()) {
            at->meter.name = e.description;
        } else if (e.action == HistoryAction::CounterRemoved) {
            gone.push_back(e.counter);
        }
    }
    JournalCounters out;
    for (Counter &c : all)
        (std::find(gone.begin(), gone.end(), c.id) == gone.end() ? out.kept : out.removed)
            .counters.push_back(std::move(c));
    return out;
}

// The counter a --counter NAME means, as a reading's counter name is
// matched: a kept counter before a removed one of the same name. The
// refusal's message when it names none or more than one.
std::variant<std::int64_t, std::string> CounterOf(const std::vector<HistoryEntry> &entries, const QString &name)
{
    const std::string wanted = name.toStdString();
    const JournalCounters counters = CountersOf(entries);
    auto named = counters.kept.allNamed(wanted);
    if (named.empty())
        named = counters.removed.allNamed(wanted);
    if (named.size() == 1)
        return named.front()->id;
    if (named.empty())
        return "no counter named \"" + wanted + "\"; " + CounterNamesText(counters.kept);
    std::string names;
    for (const Counter *c : named)
        names += (names.empty() ? "\"" : ", \"") + c->meter.name + '"';
    return "more than one counter is named \"" + wanted + "\" (" + names + ")";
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
    if (call.counter && call.code) {
        Complain(QStringLiteral("history takes --code or --counter, not both"));
        return ExitUsage;
    }
    if (call.counter && call.counter->trimmed().isEmpty()) {
        Complain(QStringLiteral("--counter takes a counter's name"));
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
    if (call.counter) {
        // The names come from the whole journal, whatever the days asked.
        auto whole = (from || to) ? journal->ForDates(std::nullopt, std::nullopt) : entries;
        if (!whole) {
            Complain(QString::fromStdString(HistoryErrorText(whole.error())));
            return ExitFile;
        }
        const auto counter = CounterOf(*whole, *call.counter);
        if (const auto *refused = std::get_if<std::string>(&counter)) {
            Complain(QString::fromStdString(Printable(*refused)));
            return ExitUsage;
        }
        std::erase_if(*entries, [&](const HistoryEntry &e) {
            return !IsCounterAction(e.action) || e.counter != std::get<std::int64_t>(counter);
        });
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
