#pragma once
// The equipment tree of the browse screen as data: every node with its key,
// text, parent and image, in the order the nodes are added. That order is
// depth first (the vessel, main group A, its first sub-group and that
// sub-group's items, ...), and Find and Open all / Close all walk the nodes
// by it, so the index of a node here is its index in the tree view.

#include "model/VesselDatabase.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kbz {

class HourLimits;

enum class NodeLevel { Root = 0, MainGroup = 1, SubGroup = 2, Item = 3 };

struct BrowseNode {
    int index = 0;    // 1 for the root
    std::string key;  // "KBZ", "A", "A01", "A01001"
    std::string text; // file bytes (Windows-1252)
    int parent = 0;   // index of the parent node; 0 for the root
    NodeLevel level = NodeLevel::Root;
    int image = 0; // tree image 1 to 7

    friend bool operator==(const BrowseNode &, const BrowseNode &) = default;
};

// Every node in insertion order; element n-1 is node n. Item images are the
// TreeIcon at `now`, by the item's hour limit where it has one; nothing is
// stored in the items.
std::vector<BrowseNode> BuildBrowseTree(const VesselDatabase &db, Date now, const HourLimits *hours = nullptr);

// The text of the root node: the trimmed project name and " Database".
std::string RootNodeText(const VesselDatabase &db);

// What the length of a node key says about the node.
enum class KeyKind {
    Group, // 1 (main group) or 3 (sub-group, or the root "KBZ")
    Item,  // 6
    Other, // any other length: the screen ignores it
};
KeyKind KindOfKey(std::string_view key);

struct ItemPosition {
    int mainGroup = 0;
    int subGroup = 0;
    int item = 0;
    friend bool operator==(const ItemPosition &, const ItemPosition &) = default;
};

// Decodes an item key (6 characters: letter, two digits, three digits) into
// the 1-based position. Anything else gives nothing.
std::optional<ItemPosition> DecodeItemKey(std::string_view key);

// The item at a position, or nullptr when the position is outside the
// database (a stale key must not reach past an array).
const MaintenanceItem *ItemAt(const VesselDatabase &db, const ItemPosition &pos);
MaintenanceItem *ItemAt(VesselDatabase &db, const ItemPosition &pos);

} // namespace kbz
