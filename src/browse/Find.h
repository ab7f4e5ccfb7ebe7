#pragma once
// Finding a node of the browse tree by a piece of its text. The search runs
// over the node texts in node order (the root, then depth first), so it
// finds the vessel and the groups as well as items; codes, keys and remarks
// are never looked at.

#include "browse/BrowseTree.h"

#include <string>
#include <string_view>
#include <vector>

namespace kbz {

struct FindState {
    std::string SearchText; // file bytes; upper case once a search without match case has run
    bool MatchCase = false;
    bool WholeWord = false;
    bool FindActive = false;
    int FindNextStart = 1; // index of the node after the last hit
};

// A letter for the whole-word test: A to Z once turned into upper case.
// Accented letters lie after "Z" in the code page and so do not count.
bool IsWordLetter(char c);

// The match test for one node text. Only the first occurrence is judged:
// when it fails the whole-word test the node does not match, even if a later
// occurrence would pass. An empty search text matches nothing.
bool NodeTextMatches(std::string_view nodeText, std::string_view searchText, bool matchCase, bool wholeWord);

// The first node from index `start` (1-based) to the last whose text
// matches; 0 when none does. Without match case the search text is turned
// into upper case in `state`, as the search leaves it.
int FindFrom(const std::vector<BrowseNode> &nodes, int start, FindState &state);

} // namespace kbz
