#pragma once
// Text fields hold the file's own bytes (Windows-1252). These convert at the
// edge: to UTF-8 for the screens and the CLI, and back when the user types.
// Every byte has a UTF-8 form (the five bytes Windows-1252 leaves undefined
// map to the C1 controls of the same value), so bytes -> UTF-8 -> bytes is
// lossless.

#include <string>
#include <string_view>

namespace kbz {

std::string Cp1252ToUtf8(std::string_view bytes);
// Characters with no Windows-1252 byte become the replacement byte ('?').
// Invalid UTF-8 sequences count as one unrepresentable character each.
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');
// The UTF-8 text with each invalid sequence (a stray byte, a cut or overlong
// sequence, a surrogate) replaced by U+FFFD, so that whatever writes it out
// (JSON, CSV, a terminal) gets valid UTF-8. Valid text comes back unchanged.
std::string ValidUtf8(std::string_view text);
// Whether every character of the UTF-8 text has a Windows-1252 byte.
bool IsRepresentableInCp1252(std::string_view utf8);

} // namespace kbz
