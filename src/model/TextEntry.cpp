/*
 * Finds the first character of typed text that the database's single-byte file cannot hold, and
 * words the refusal. Text is decoded from UTF-8 and each character re-encoded for the code-page
 * check; unstorable characters already in the field's earlier text pass as often as they occurred
 * there, so text left unchanged is never refused.
 */
#include "model/TextEntry.h"

#include "model/Cp1252.h"

#include <cstdio>
#include <map>
#include <vector>

namespace kbz {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::string EncodeUtf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The characters of a UTF-8 text; a malformed sequence is one U+FFFD.
std::vector<char32_t> Decode(std::string_view s)
{
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i]);
        // Length from the lead byte: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; any other
        // lead gets 0 and is malformed.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        bool good = length > 0 && i + static_cast<std::size_t>(length) <= s.size();
        for (int k = 1; good && k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            good = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // A bad sequence consumes only its lead byte, so the bytes after it are read again: the
        // bytes C3 41 yield U+FFFD then 'A'.
        if (!good) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

bool Unstorable(char32_t c)
{
    // Controls include tab and line breaks, so these are refused unless the earlier text had them.
    return c == kReplacement || IsControl(c) || !IsRepresentableInCp1252(EncodeUtf8(c));
}

std::string CodePoint(char32_t c)
{
    char buffer[16];
    // At least four hex digits: tab prints as U+0009.
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

} // namespace

std::optional<char32_t> FirstUnstorableCharacter(std::string_view typed, std::string_view before)
{
    // A count per unstorable character of the earlier text; each matching typed one uses up one,
    // so two tabs before and three typed refuse the third.
    std::map<char32_t, int> allowance;
    for (char32_t c : Decode(before))
        if (Unstorable(c))
            ++allowance[c];
    for (char32_t c : Decode(typed)) {
        if (!Unstorable(c))
            continue;
        if (auto it = allowance.find(c); it != allowance.end() && it->second > 0) {
            --it->second;
            continue;
        }
        return c;
    }
    return std::nullopt;
}

std::string UnstorableCharacterMessage(std::string_view what, char32_t c)
{
    std::string text(what);
    if (IsControl(c)) {
        text += " cannot have control characters: ";
        switch (c) {
        case U'\t':
            text += "tab ";
            break;
        case U'\n':
            text += "line break ";
            break;
        case U'\r':
            text += "carriage return ";
            break;
        default:
            break;
        }
        return text + "(" + CodePoint(c) + ")";
    }
    text += " cannot have characters that the database file cannot store: ";
    // A malformed byte sequence decodes to U+FFFD, so it is named as invalid text rather than
    // shown.
    if (c == kReplacement)
        return text + "invalid text";
    return text + "\"" + EncodeUtf8(c) + "\" (" + CodePoint(c) + ")";
}

} // namespace kbz
