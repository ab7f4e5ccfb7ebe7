/*
 * Maps each code in use to its item's identity and derives identities for journal steps in order:
 * follow reads the map, takes new identities from a counter that only grows, and records each code
 * it assigns or frees for takeChanges to hand over once.
 */
#include "store/ItemIdentity.h"

namespace kbz {

std::optional<std::int64_t> ItemCodes::at(const std::string &code) const
{
    const auto found = items_.find(code);
    if (found == items_.end())
        return std::nullopt;
    return found->second;
}

// Loads a code without recording a change, and raises next_ past the item so fresh never reuses
// it: item 7 with next_ at 3 leaves next_ at 8.
void ItemCodes::set(const std::string &code, std::int64_t item)
{
    items_[code] = item;
    if (item >= next_)
        next_ = item + 1;
}

void ItemCodes::put(const std::string &code, std::optional<std::int64_t> item)
{
    if (item)
        items_[code] = *item;
    else
        items_.erase(code);
    changed_[code] = item;
}

std::vector<std::pair<std::string, std::optional<std::int64_t>>> ItemCodes::takeChanges()
{
    std::vector<std::pair<std::string, std::optional<std::int64_t>>> out(changed_.begin(), changed_.end());
    changed_.clear();
    return out;
}

std::vector<std::int64_t> ItemCodes::follow(const std::vector<IdentityStep> &steps)
{
    // A counter's step that names no item keeps identity 0.
    std::vector<std::int64_t> out(steps.size(), 0);
    for (std::size_t n = 0; n < steps.size();) {
        const IdentityStep &step = steps[n];
        if (step.action == HistoryAction::CodeChanged) {
            // The whole regeneration: every old code is read before any new
            // one is written, so a code given up and taken in the same
            // regeneration is not confused.
            std::size_t end = n;
            while (end < steps.size() && steps[end].action == HistoryAction::CodeChanged &&
                   steps[end].group == step.group)
                ++end;
            for (std::size_t k = n; k < end; ++k) {
                const auto old = steps[k].oldCode ? at(*steps[k].oldCode) : std::nullopt;
                out[k] = old ? *old : fresh();
            }
            // For a swap A→B, B→A the first pass reads both identities, this pass frees A and B,
            // and the next one puts them back crossed.
            for (std::size_t k = n; k < end; ++k)
                if (steps[k].oldCode && at(*steps[k].oldCode) == out[k])
                    put(*steps[k].oldCode, std::nullopt);
            for (std::size_t k = n; k < end; ++k)
                put(steps[k].code, out[k]);
            n = end;
            continue;
        }
        // A counter's entry that names no item is of none.
        if (step.code.empty() && IsCounterAction(step.action)) {
            ++n;
            continue;
        }
        const auto current = at(step.code);
        // An item added takes a fresh identity even when its code is still mapped; any other step
        // at a code the map lacks does too.
        if (step.action == HistoryAction::ItemAdded || !current) {
            out[n] = fresh();
            put(step.code, out[n]);
        } else {
            out[n] = *current;
        }
        if (step.action == HistoryAction::ItemRemoved)
            put(step.code, std::nullopt);
        ++n;
    }
    return out;
}

} // namespace kbz
