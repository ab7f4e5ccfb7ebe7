#pragma once
// Whether what the user types into a text box can go into a text field of
// the database file. The file holds one Windows-1252 byte per character: a
// character outside that set would silently become '?', and a control
// character (a pasted tab or line break) would end up in the lists, the
// printouts and the terminal. The screens refuse both where they are typed,
// with a message that names the character, instead of storing a changed text.

#include <optional>
#include <string>
#include <string_view>

namespace kbz {

// The first character of the UTF-8 text `typed` that a text field cannot
// hold, counting only those beyond the ones `before` already has (so a text
// read from the file with such a character can still be edited). An invalid
// UTF-8 sequence counts as U+FFFD.
std::optional<char32_t> FirstUnstorableCharacter(std::string_view typed, std::string_view before = {});

// The refusal for that character: `what` is the box's subject, as in
// "Item name cannot have characters that the database file cannot store:
// "Ω" (U+03A9)", or "... cannot have control characters: tab (U+0009)".
std::string UnstorableCharacterMessage(std::string_view what, char32_t c);

} // namespace kbz
