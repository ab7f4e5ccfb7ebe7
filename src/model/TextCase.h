#pragma once
// Upper case of the file's own text (Windows-1252 bytes), as the original
// Windows system turned it for this code page: a-z, the accented small
// letters at 0xE0..0xFE (but not the division sign 0xF7), and the four small
// letters of the 0x80..0x9F block (s caron, oe ligature, z caron, y
// diaeresis). Sharp s and micro sign have no single-byte capital and stay.

#include <string>
#include <string_view>

namespace kbz {

char UpperCp1252(char c);
std::string UpperCp1252(std::string_view text);

} // namespace kbz
