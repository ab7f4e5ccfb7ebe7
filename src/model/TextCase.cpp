/*
 * Upper-cases Windows-1252 text byte by byte; any byte without a single-byte capital is returned
 * unchanged.
 */
#include "model/TextCase.h"

namespace kbz {

char UpperCp1252(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b - 0x20);
    // Accented small letters sit 0x20 above their capitals, as ASCII letters do: 0xE0 becomes
    // 0xC0.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return static_cast<char>(b - 0x20);
    switch (b) {
    case 0x9A: // s caron
        return static_cast<char>(0x8A);
    case 0x9C: // oe ligature
        return static_cast<char>(0x8C);
    case 0x9E: // z caron
        return static_cast<char>(0x8E);
    case 0xFF: // y diaeresis
        return static_cast<char>(0x9F);
    default:
        return c;
    }
}

std::string UpperCp1252(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = UpperCp1252(c);
    return out;
}

} // namespace kbz
