#pragma once
// Builders for the maintenance history entries of the tests: an entry for the
// item at a code, a code change, and the remarks of a list of entries, by
// which the tests tell their entries apart.

#include "model/Dates.h"
#include "model/HistoryEntry.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kbz::test {

// When the tests' entries were entered: 2 May 2024, 09:30:15.
inline const Date kEnteredAt = DateTimeSerial(2024, 5, 2, 9, 30, 15);

// Makes entries signed with the names it holds: who was logged in and who did
// the job. The tests that look at the names keep one with names set; the
// others use Entry and CodeChange below, whose entries carry no names.
struct HistoryEntryMaker {
    std::string systemUser;
    std::string doneBy;

    // An entry for the item at `code`, described as "Item <code>", entered at
    // kEnteredAt.
    HistoryEntry operator()(std::string code, HistoryAction action, std::string remark = "",
                            std::optional<Date> done = {}) const
    {
        HistoryEntry e;
        e.code = std::move(code);
        e.description = "Item " + e.code;
        e.action = action;
        e.remark = std::move(remark);
        e.dateDone = done;
        e.enteredAt = kEnteredAt;
        e.systemUser = systemUser;
        e.doneBy = doneBy;
        return e;
    }

    // The item at `from` renumbered to `to` in the run's regeneration of that
    // number.
    HistoryEntry CodeChange(std::string from, std::string to, int regeneration) const
    {
        HistoryEntry e = (*this)(std::move(to), HistoryAction::CodeChanged);
        e.oldCode = std::move(from);
        e.regeneration = regeneration;
        return e;
    }
};

inline HistoryEntry Entry(std::string code, HistoryAction action, std::string remark = "",
                          std::optional<Date> done = {})
{
    return HistoryEntryMaker{}(std::move(code), action, std::move(remark), done);
}

inline HistoryEntry CodeChange(std::string from, std::string to, int regeneration)
{
    return HistoryEntryMaker{}.CodeChange(std::move(from), std::move(to), regeneration);
}

// The remarks of the entries, in their order.
inline std::vector<std::string> Remarks(const std::vector<HistoryEntry> &entries)
{
    std::vector<std::string> out;
    for (const auto &e : entries)
        out.push_back(e.remark);
    return out;
}

} // namespace kbz::test
