#pragma once
// A message box as the core words it: the checks of the queries, the
// refusals and questions of the edit operations, a print error. The screens
// show it through one function (widgets/ScreenHelpers.h); the command-line
// companion prints its title and text.

#include <string>

namespace kbz {

enum class MessageIcon { None, Error, Warning, Information, Question };

struct Message {
    std::string text; // lines separated by "\r"
    std::string title;
    MessageIcon icon = MessageIcon::Information; // a Question is asked with Yes and No

    friend bool operator==(const Message &, const Message &) = default;
};

} // namespace kbz
