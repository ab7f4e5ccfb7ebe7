#include "query/HistoryExport.h"

#include "query/Csv.h"

namespace kbz {

namespace {

std::string DateText(const std::optional<Date> &d)
{
    return d ? FormatIsoDate(*d) : std::string();
}

} // namespace

HistoryRow HistoryRowOf(const HistoryEntry &e)
{
    return {
        std::to_string(e.id),
        e.code,
        e.description,
        HistoryActionName(e.action),
        DateText(e.dateDone),
        DateText(e.previousDue),
        DateText(e.newDue),
        std::to_string(e.intervalMonths),
        std::to_string(e.postponeMonths),
        e.remark,
        FormatIsoDate(e.enteredAt) + 'T' + FormatHhMmSs(e.enteredAt),
        e.systemUser,
        e.doneBy,
        e.oldCode.value_or(std::string()),
        e.withdrawn ? "yes" : "",
        e.corrects ? std::to_string(e.corrects) : std::string(),
        e.correctedBy ? std::to_string(e.correctedBy) : std::string(),
    };
}

std::string HistoryCsv(const std::vector<HistoryEntry> &entries, CsvMode mode)
{
    std::string out;
    out.reserve(entries.size() * 120 + 200);
    const std::array<std::string, kHistoryColumnCount> header([] {
        std::array<std::string, kHistoryColumnCount> h;
        for (std::size_t n = 0; n < kHistoryColumnCount; ++n)
            h[n] = kHistoryColumns[n];
        return h;
    }());
    AppendCsvRecord(out, header.data(), header.size(), mode);
    for (const auto &e : entries) {
        const HistoryRow row = HistoryRowOf(e);
        AppendCsvRecord(out, row.data(), row.size(), mode);
    }
    return out;
}

} // namespace kbz
