#pragma once
// The query state that outlives the query screens: what the last search asked
// for and what it found. Query A and query B write it; the result screens and
// their printouts read it. One instance lives in the Session for the whole run.

#include "model/Dates.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kbz {

// QueryFlags, numbered 1 to 7 as the screens number their boxes.
// Query A: 1 maintenance due, 2 survey due, 3 maintenance overdue,
// 4 survey overdue, 5 maintenance postponed, 6 Deck, 7 Engine.
// Query B: 1 maintenance done, 2 surveys done, 3 Deck, 4 Engine (5 to 7 are
// left as query A put them).
class QueryFlagTable {
public:
    static constexpr int Count = 7;

    bool operator[](int n) const { return values_[Index(n)]; }
    bool &operator[](int n) { return values_[Index(n)]; }

    friend bool operator==(const QueryFlagTable &, const QueryFlagTable &) = default;

private:
    static std::size_t Index(int n) { return static_cast<std::size_t>(n - 1); }
    std::array<bool, Count> values_{};
};

// One line of a result list: the description column (List1) and the status
// column (List2). A heading or a blank row has an empty status.
struct ResultRow {
    std::string Description; // database bytes (Windows-1252)
    std::string Status;

    friend bool operator==(const ResultRow &, const ResultRow &) = default;
};

struct QueryState {
    QueryFlagTable QueryFlags;
    std::uint8_t QueryPeriod = 0; // 0 to 99
    std::string QueryPeriodUnit;  // "d", "m" or "yyyy"
    std::int16_t ScopeItemCount = 0;
    std::int16_t MatchCount = 0;
    Date QueryFrom = 0.0; // query B, whole days
    Date QueryTo = 0.0;
    std::vector<ResultRow> Rows; // in list order; never sorted
};

} // namespace kbz
