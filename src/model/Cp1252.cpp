/*
 * Converts between Windows-1252 bytes and UTF-8, using a 32-entry table for bytes 0x80 to 0x9F;
 * every other byte is its own code point. Decode reads one UTF-8 character and flags invalid ones,
 * ByteOf maps a code point back to a byte, and AppendUtf8 writes a code point out. The public
 * functions are loops over these three helpers.
 */
#include "model/Cp1252.h"

#include <cstdint>

namespace kbz {

namespace {

// Code points of bytes 0x80..0x9F; the five undefined bytes keep their own
// value as a C1 control.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes one, two or three bytes. The callers here pass only table values, bytes below 0x100 and
// U+FFFD, all of which are below 0x10000.
void AppendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The byte of a code point, or -1.
int ByteOf(char32_t cp)
{
    // Below 0x80 and from 0xA0 to 0xFF, a code point is its own byte. Any other code point has a
    // byte only if it appears in the table, where index i stands for byte 0x80 + i.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return 0x80 + i;
    return -1;
}

// Decodes one UTF-8 character at s[i]; returns its length (at least 1) and
// sets ok=false for an invalid sequence.
std::size_t Decode(std::string_view s, std::size_t i, char32_t &cp, bool &ok)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    ok = true;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    int len = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        ok = false;
        return 1;
    }
    if (i + static_cast<std::size_t>(len) > s.size()) {
        ok = false;
        return 1;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ok = false;
            return 1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, values past U+10FFFF and surrogates are rejected, but they still consume the
    // whole sequence. So ValidUtf8 writes one U+FFFD for the three bytes ED A0 80 (U+D800). A bad
    // lead byte, a cut sequence or a bad continuation byte consumes only one byte.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        ok = false;
    return static_cast<std::size_t>(len);
}

} // namespace

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // Bytes from 0x80 up take two or three UTF-8 bytes; for example, 0xE9 becomes C3 A9. A quarter
    // extra is reserved as a guess to cut down reallocations.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F)
            AppendUtf8(out, kHigh[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

std::string ValidUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        bool ok = true;
        const std::size_t length = Decode(text, i, cp, ok);
        if (ok)
            out.append(text.substr(i, length));
        else
            AppendUtf8(out, 0xFFFD);
        i += length;
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8, char replacement)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        bool ok = true;
        i += Decode(utf8, i, cp, ok);
        const int b = ok ? ByteOf(cp) : -1;
        // Each invalid sequence, and each character outside the table, yields exactly one
        // replacement byte.
        out += b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}

bool IsRepresentableInCp1252(std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        bool ok = true;
        i += Decode(utf8, i, cp, ok);
        if (!ok || ByteOf(cp) < 0)
            return false;
    }
    return true;
}

} // namespace kbz
