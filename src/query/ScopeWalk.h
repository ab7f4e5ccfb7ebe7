#pragma once
// The walk that query A and query B share: visit the items of the group
// choice in order, and for each item that matches add the headings that are
// due before it and then its row. Only the test of an item and its status
// text differ between the two queries.

#include "model/TextCase.h"
#include "model/VesselHours.h"
#include "query/QueryCommon.h"

#include <algorithm>
#include <limits>
#include <string>

namespace kbz::detail {

inline std::string Indented(std::size_t spaces, std::string_view text)
{
    std::string out;
    out.reserve(spaces + text.size());
    out.append(spaces, ' ');
    out.append(text);
    return out;
}

// match(item, pos, status) returns whether the item at pos (1-based) is
// listed and, when it is, has written its status text into status (which
// arrives empty).
template <typename Match>
void CollectRows(const VesselDatabase &db, const QueryGroup &group, QueryState &state, const QueryProgress &progress,
                 Match &&match)
{
    state.Rows.clear();
    const int base = CountScopeItems(db, group);
    int visited = 0;
    int matches = 0;
    int lastHeadedMain = 0; // the last main group that received a heading
    std::string status;

    auto mainHeading = [&](const MainGroup &mg) { state.Rows.push_back({UpperCp1252(mg.Name.raw()), {}}); };
    auto subHeading = [&](const SubGroup &sg) {
        state.Rows.emplace_back();
        state.Rows.push_back({Indented(4, sg.Name.raw()), {}});
    };

    auto walkSub = [&](int i, int j, const MainGroup &mg, const SubGroup &sg, bool subHeaded) {
        int k = 0;
        for (const auto &item : sg.Items) {
            ++visited;
            ++k;
            if (progress)
                progress(visited, base);
            status.clear();
            if (!match(item, ItemPos{i, j, k}, status))
                continue;
            if (!subHeaded) {
                if (i > lastHeadedMain) {
                    if (matches > 0) {
                        state.Rows.emplace_back();
                        state.Rows.emplace_back();
                    }
                    mainHeading(mg);
                    lastHeadedMain = i;
                }
                subHeading(sg);
                subHeaded = true;
            }
            state.Rows.push_back({Indented(8, item.Description.raw()), std::move(status)});
            ++matches;
        }
    };

    const int mainCount = static_cast<int>(db.MainGroups.size());
    switch (group.Scope) {
    case QueryScope::AllItems:
        for (int i = 1; i <= mainCount; ++i) {
            int j = 0;
            for (const auto &sg : db.mainGroup(i).SubGroups)
                walkSub(i, ++j, db.mainGroup(i), sg, false);
        }
        break;
    case QueryScope::MainGroup:
        if (group.MainGroup >= 1 && group.MainGroup <= mainCount) {
            const auto &mg = db.mainGroup(group.MainGroup);
            mainHeading(mg);
            lastHeadedMain = group.MainGroup;
            int j = 0;
            for (const auto &sg : mg.SubGroups)
                walkSub(group.MainGroup, ++j, mg, sg, false);
        }
        break;
    case QueryScope::SubGroup:
        if (group.MainGroup >= 1 && group.MainGroup <= mainCount) {
            const auto &mg = db.mainGroup(group.MainGroup);
            if (group.SubGroup >= 1 && group.SubGroup <= static_cast<int>(mg.SubGroups.size())) {
                const auto &sg = mg.subGroup(group.SubGroup);
                mainHeading(mg);
                subHeading(sg);
                lastHeadedMain = group.MainGroup;
                walkSub(group.MainGroup, group.SubGroup, mg, sg, true);
            }
        }
        break;
    }

    if (matches == 0)
        state.Rows.push_back({kNoItemsFound, {}});
    // MatchCount is 16 bits wide, like TotalItems; a database beyond 32,767
    // items is not made by this program, but a count must not wrap negative.
    state.MatchCount = static_cast<std::int16_t>(std::min(matches, int{std::numeric_limits<std::int16_t>::max()}));
}

} // namespace kbz::detail
