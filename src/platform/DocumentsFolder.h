#pragma once
// The program directory that the desktop menu's entry starts the program in.

#include <QString>

namespace kbz::platform {

// The user's documents folder (as the desktop names it, ~/Documents when it
// names none), made when it is missing. Empty when there is none or it cannot
// be made.
QString DocumentsFolder();

} // namespace kbz::platform
