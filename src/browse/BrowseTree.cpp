/*
 * Builds the browse tree as a flat vector of nodes in depth-first order, each with a 1-based index
 * and its parent's index, and maps node keys back to item positions. Keys nest: the main group's
 * letter, then two digits for the sub-group, then three for the item, so an item key has six
 * characters. DecodeItemKey and ItemAt turn such a key into a position and the item it names.
 */
#include "browse/BrowseTree.h"

#include "model/HourLimits.h"
#include "model/MCode.h"
#include "model/StatusRules.h"
#include "model/TextCase.h"

#include <cstdio>

namespace kbz {

namespace {

std::string Digits(int value, int width)
{
    char buf[16];
    // Zero-padded to width, but longer numbers are not cut: Digits(7, 3) is "007", Digits(123, 2)
    // is "123".
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

bool ReadDigits(std::string_view s, int &out)
{
    // An empty string passes with the value 0; any non-digit character fails it.
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

} // namespace

std::string RootNodeText(const VesselDatabase &db)
{
    return db.ProjectName.trimmed() + " Database";
}

std::vector<BrowseNode> BuildBrowseTree(const VesselDatabase &db, Date now, const HourLimits *hours)
{
    std::vector<BrowseNode> nodes;
    nodes.reserve(static_cast<std::size_t>(1 + CountItems(db)) + db.MainGroups.size() * 4);
    auto add = [&nodes](std::string key, std::string text, int parent, NodeLevel level, int image) {
        // Indices start at 1, so 0 is free to mean "no parent" for the root.
        const int index = static_cast<int>(nodes.size()) + 1;
        nodes.push_back({index, std::move(key), std::move(text), parent, level, image});
        return index;
    };

    const int root = add("KBZ", RootNodeText(db), 0, NodeLevel::Root, ImageDatabase);
    int i = 0;
    for (const auto &mg : db.MainGroups) {
        ++i;
        const std::string mainKey(1, MainGroupLetter(i));
        const int mainIndex = add(mainKey, UpperCp1252(mg.Name.trimmed()), root, NodeLevel::MainGroup, ImageMainGroup);
        int j = 0;
        for (const auto &sg : mg.SubGroups) {
            ++j;
            const std::string subKey = mainKey + Digits(j, 2);
            const int subIndex = add(subKey, sg.Name.trimmed(), mainIndex, NodeLevel::SubGroup, ImageSubGroup);
            int k = 0;
            for (const auto &item : sg.Items) {
                ++k;
                // Without hour limits each item gets its icon with a null limit.
                const HourLimit *limit = hours ? hours->at(i, j, k) : nullptr;
                add(subKey + Digits(k, 3), item.Description.trimmed(), subIndex, NodeLevel::Item,
                    TreeIcon(item, now, limit));
            }
        }
    }
    return nodes;
}

KeyKind KindOfKey(std::string_view key)
{
    // Classification is by length alone; the characters are not looked at.
    switch (key.size()) {
    case 1:
    case 3:
        return KeyKind::Group;
    case 6:
        return KeyKind::Item;
    default:
        return KeyKind::Other;
    }
}

std::optional<ItemPosition> DecodeItemKey(std::string_view key)
{
    if (key.size() != 6)
        return std::nullopt;
    ItemPosition pos;
    // Subtracting 64 maps 'A' to 1 and 'B' to 2 in ASCII; e.g. "B03012" decodes to main group 2,
    // sub-group 3, item 12. Only the main group is bounded here; ItemAt checks all three against
    // the database.
    pos.mainGroup = static_cast<unsigned char>(key[0]) - 64;
    if (pos.mainGroup < 1 || pos.mainGroup > kMaxMainGroups || !ReadDigits(key.substr(1, 2), pos.subGroup) ||
        !ReadDigits(key.substr(3, 3), pos.item))
        return std::nullopt;
    return pos;
}

const MaintenanceItem *ItemAt(const VesselDatabase &db, const ItemPosition &pos)
{
    // Each level is checked as 1-based against the actual count before its accessor is called, so
    // an out-of-range position gives nullptr.
    if (pos.mainGroup < 1 || pos.mainGroup > static_cast<int>(db.MainGroups.size()))
        return nullptr;
    const auto &mg = db.mainGroup(pos.mainGroup);
    if (pos.subGroup < 1 || pos.subGroup > static_cast<int>(mg.SubGroups.size()))
        return nullptr;
    const auto &sg = mg.subGroup(pos.subGroup);
    if (pos.item < 1 || pos.item > static_cast<int>(sg.Items.size()))
        return nullptr;
    return &sg.item(pos.item);
}

MaintenanceItem *ItemAt(VesselDatabase &db, const ItemPosition &pos)
{
    // Casting away const is allowed because the caller's db is itself non-const.
    return const_cast<MaintenanceItem *>(ItemAt(static_cast<const VesselDatabase &>(db), pos));
}

} // namespace kbz
