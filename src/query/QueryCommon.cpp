/*
 * Holds helpers shared by the query screens: counting the items in a group choice, checking
 * 1-based group positions, building captions and progress text, reading the period box, and
 * writing dd/mm/yyyy dates. The counts come from the stored TotalItems and per-sub-group ItemCount
 * values, not from walking the items. Positions are checked with ValidMain and ValidSub before
 * mainGroup or subGroup is called.
 */
#include "query/QueryCommon.h"

#include "model/NumberText.h"

#include <cmath>
#include <limits>

namespace kbz {

namespace {

// Group positions are 1-based, so valid values run from 1 to the group count.
bool ValidMain(const VesselDatabase &db, int i)
{
    return i >= 1 && i <= static_cast<int>(db.MainGroups.size());
}

bool ValidSub(const MainGroup &mg, int j)
{
    return j >= 1 && j <= static_cast<int>(mg.SubGroups.size());
}

} // namespace

int CountScopeItems(const VesselDatabase &db, const QueryGroup &group)
{
    switch (group.Scope) {
    case QueryScope::AllItems:
        // Uses the stored total instead of summing the groups.
        return db.TotalItems;
    case QueryScope::MainGroup: {
        // A main group that does not exist counts as 0 items; ValidateQueryGroup is what reports
        // it.
        if (!ValidMain(db, group.MainGroup))
            return 0;
        int total = 0;
        for (const auto &sg : db.mainGroup(group.MainGroup).SubGroups)
            total += sg.ItemCount;
        return total;
    }
    case QueryScope::SubGroup: {
        if (!ValidMain(db, group.MainGroup))
            return 0;
        const auto &mg = db.mainGroup(group.MainGroup);
        return ValidSub(mg, group.SubGroup) ? mg.subGroup(group.SubGroup).ItemCount : 0;
    }
    }
    return 0;
}

std::optional<Message> ValidateQueryGroup(const VesselDatabase &db, const QueryGroup &group)
{
    // All items needs no positions, so it always passes.
    if (group.Scope == QueryScope::AllItems)
        return std::nullopt;
    if (!ValidMain(db, group.MainGroup))
        return Message{"Main group " + std::to_string(group.MainGroup) + " does not exist. The database has " +
                           std::to_string(db.MainGroups.size()) + " main group(s).",
                       "Query Error", MessageIcon::Warning};
    const auto &mg = db.mainGroup(group.MainGroup);
    if (group.Scope == QueryScope::SubGroup && !ValidSub(mg, group.SubGroup))
        return Message{"Sub group " + std::to_string(group.SubGroup) + " does not exist. Main group " +
                           std::to_string(group.MainGroup) + " has " + std::to_string(mg.SubGroups.size()) +
                           " sub group(s).",
                       "Query Error", MessageIcon::Warning};
    return std::nullopt;
}

std::string WithSignSpace(int n)
{
    // A non-negative number gets a leading space where a minus sign would go: 5 gives " 5" and -3
    // gives "-3".
    std::string out(n < 0 ? "" : " ");
    out += std::to_string(n);
    return out;
}

std::string QueryGroupCaption(int scopeItemCount)
{
    return "Query group - " + std::to_string(scopeItemCount) + " Items";
}

std::string TotalItemsCaption(int totalItems)
{
    return "Total number of items - " + WithSignSpace(totalItems);
}

std::string MatchCountCaption(int matchCount)
{
    return "Total number of items matching query : " + WithSignSpace(matchCount);
}

long long ProgressPercent(int visited, int base)
{
    // A base of 0 or less reports 100. Integer division truncates, so 1 of 3 gives 33. The 100LL
    // keeps the product from overflowing int.
    return base > 0 ? 100LL * visited / base : 100;
}

std::string ProgressText(int visited, int base)
{
    return WithSignSpace(static_cast<int>(ProgressPercent(visited, base))) + " % done";
}

int PeriodFromText(std::string_view text)
{
    // The box holds two characters; the cap only keeps a long text from
    // overflowing the conversion.
    const double rounded = RoundHalfEven(std::fabs(LeadingNumber(text)));
    // The sign is dropped before rounding, so a leading minus still gives a positive period.
    // Anything above a million is capped at 1000000.
    return rounded > 1e6 ? 1000000 : static_cast<int>(rounded);
}

void AppendDdMmYyyy(std::string &out, Date d)
{
    const CivilDate c = ToCivil(d);
    // Fixed width: two digits each for day and month, and the last four digits of the year. For
    // example, 5 March 2024 gives "05/03/2024".
    char buf[10] = {static_cast<char>('0' + c.day / 10),
                    static_cast<char>('0' + c.day % 10),
                    '/',
                    static_cast<char>('0' + c.month / 10),
                    static_cast<char>('0' + c.month % 10),
                    '/',
                    static_cast<char>('0' + c.year / 1000 % 10),
                    static_cast<char>('0' + c.year / 100 % 10),
                    static_cast<char>('0' + c.year / 10 % 10),
                    static_cast<char>('0' + c.year % 10)};
    // Appends exactly 10 characters; the buffer has no terminator and none is needed.
    out.append(buf, sizeof buf);
}

} // namespace kbz
