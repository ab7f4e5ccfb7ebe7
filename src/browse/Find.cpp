/*
 * Searches the browse tree's node texts for a piece of text. NodeTextMatches and FindFrom both
 * trim the node text, turn both texts to upper case unless match case is set, and pass them to
 * Matches, which judges only the first occurrence. FindFrom walks the nodes by 1-based index from
 * `start` and answers the first hit's index.
 */
#include "browse/Find.h"

#include "model/TextCase.h"

#include <algorithm>

namespace kbz {

namespace {

// The test proper, with both texts already in the case they are compared in.
bool Matches(std::string_view text, std::string_view search, bool wholeWord)
{
    if (search.empty())
        return false;
    const auto pos = text.find(search);
    if (pos == std::string_view::npos)
        return false;
    if (!wholeWord)
        return true;
    const auto end = pos + search.size();
    // Searching "ENGINE" in "MAIN ENGINES": the "S" after the hit is a letter, so the node fails
    // the whole-word test.
    if (pos > 0 && IsWordLetter(text[pos - 1]))
        return false;
    if (end < text.size() && IsWordLetter(text[end]))
        return false;
    return true;
}

} // namespace

bool IsWordLetter(char c)
{
    const char u = UpperCp1252(c);
    return u >= 'A' && u <= 'Z';
}

bool NodeTextMatches(std::string_view nodeText, std::string_view searchText, bool matchCase, bool wholeWord)
{
    const std::string_view text = TrimSpaces(nodeText);
    if (matchCase)
        return Matches(text, searchText, wholeWord);
    return Matches(UpperCp1252(text), UpperCp1252(searchText), wholeWord);
}

int FindFrom(const std::vector<BrowseNode> &nodes, int start, FindState &state)
{
    // Written back into the state, so the caller's search text stays upper case after this call.
    if (!state.MatchCase)
        state.SearchText = UpperCp1252(state.SearchText);
    const int last = static_cast<int>(nodes.size());
    std::string upper;
    // A start below 1 begins at the root; a start past the last node finds nothing and gives 0.
    for (int index = std::max(start, 1); index <= last; ++index) {
        const std::string_view text = TrimSpaces(nodes[static_cast<std::size_t>(index - 1)].text);
        if (state.MatchCase) {
            if (Matches(text, state.SearchText, state.WholeWord))
                return index;
        } else {
            // One buffer is reused for each node's upper-case copy.
            upper.assign(text);
            for (char &c : upper)
                c = UpperCp1252(c);
            if (Matches(upper, state.SearchText, state.WholeWord))
                return index;
        }
    }
    return 0;
}

} // namespace kbz
