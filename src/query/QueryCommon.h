#pragma once
// What query A and query B share: the group choice, the messages of their
// checks, the progress and count captions, and the reading of the numbers
// typed into their boxes.

#include "model/Message.h"
#include "model/QueryState.h"
#include "model/VesselDatabase.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kbz {

// QueryScope of the query screens: "All Items", "All in a main group",
// "All in a sub group".
enum class QueryScope : int { AllItems = 1, MainGroup = 2, SubGroup = 3 };

// The group choice: the scope and the 1-based positions chosen in the two
// lists (CurMainGroup and CurSubGroup).
struct QueryGroup {
    QueryScope Scope = QueryScope::AllItems;
    int MainGroup = 1;
    int SubGroup = 1;
};

// Called after every visited item with the count so far and the base of the
// percentage (see CountScopeItems).
using QueryProgress = std::function<void(int visited, int base)>;

// ScopeItemCount of a group choice, which is also the base of the search's
// percentage: the stored TotalItems for the whole database (not recounted),
// the item total of the main group, or the item count of the sub-group.
// A position outside the database counts 0.
int CountScopeItems(const VesselDatabase &db, const QueryGroup &group);

// For the command-line companion, whose positions are typed rather than
// picked from a list: a main group or sub-group that does not exist.
std::optional<Message> ValidateQueryGroup(const VesselDatabase &db, const QueryGroup &group);

// A number written "with a sign space": " 12", "-3".
std::string WithSignSpace(int n);
// "Query group - 12 Items"
std::string QueryGroupCaption(int scopeItemCount);
// "Total number of items - " with a sign space
std::string TotalItemsCaption(int totalItems);
// "Total number of items matching query : " with a sign space
std::string MatchCountCaption(int matchCount);
// " 37 % done": 100 x visited / base, truncated, with a sign space. A base of
// 0 or less (a stale stored total) reads as 100 rather than dividing by zero.
std::string ProgressText(int visited, int base);
// The number in it, so that a screen renews the text only when it changes.
long long ProgressPercent(int visited, int base);

// The period box's rule on losing the focus: the absolute value of the
// leading number (see model/NumberText.h), rounded to a
// whole number with halves to the even neighbour.
int PeriodFromText(std::string_view text);

// "dd/mm/yyyy" appended to out, without a temporary string.
void AppendDdMmYyyy(std::string &out, Date d);

// The empty row that the list holds when nothing matched.
inline constexpr const char *kNoItemsFound = "                No items found";

} // namespace kbz
