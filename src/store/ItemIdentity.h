#pragma once
// An item's identity: a number that stays with one item for its whole life,
// whatever code regeneration does to its M-Code, so that what is kept about
// an item (its history, and next its running hours) follows it.
//
// The identities are kept by the journal beside the database: each entry
// names its item, and a table maps each code in use to the item now there.
// They follow from the entries themselves, in journal order, by one rule:
//
//   - "item added" under a code: a new item, whatever the code was before
//     (a code that a removed item had is taken by a new identity);
//   - "code changed": the code changes of one regeneration happen at once,
//     each item taking its new code from its old one;
//   - "item removed": the entry is the item's last; its code is free;
//   - anything else: the item now at the code, or a new one for a code the
//     journal has not met (an item older than the journal).
//
// Each edit commit ("Update database") records its removals, then its code
// changes, then its additions, so the rule sees them in that order.

#include "model/HistoryEntry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kbz {

// What the rule needs of an entry: group tells the code changes of one
// regeneration apart from those of the next (equal within one).
struct IdentityStep {
    HistoryAction action = HistoryAction::MaintenanceDone;
    std::string code;
    std::optional<std::string> oldCode;
    std::int64_t group = 0;
};

// The items now at each code, and the next identity to give.
class ItemCodes {
public:
    std::optional<std::int64_t> at(const std::string &code) const;
    // Codes changed since the last call, with their item or nothing (freed).
    std::vector<std::pair<std::string, std::optional<std::int64_t>>> takeChanges();

    // The identities of steps, in order; the map follows them.
    std::vector<std::int64_t> follow(const std::vector<IdentityStep> &steps);

    void set(const std::string &code, std::int64_t item);
    void setNext(std::int64_t next) { next_ = next; }
    std::int64_t next() const { return next_; }

private:
    std::int64_t fresh() { return next_++; }
    void put(const std::string &code, std::optional<std::int64_t> item);

    std::unordered_map<std::string, std::int64_t> items_;
    std::unordered_map<std::string, std::optional<std::int64_t>> changed_;
    std::int64_t next_ = 1;
};

} // namespace kbz
