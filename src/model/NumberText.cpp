/*
 * Reads numbers typed into boxes. ScanNumber is the one parser: LeadingNumber and WholeNumber skip
 * leading blanks and call it, and they differ only in whether text may follow the number.
 * ReadYearBox builds on LeadingNumber and RoundHalfEven.
 */
#include "model/NumberText.h"

#include "model/Dates.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace kbz {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::size_t SkipBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}

} // namespace

std::size_t ScanNumber(std::string_view text, std::size_t pos, double &value)
{
    std::size_t i = pos;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Digits and at most one point, converted as they stand: the
    // conversion is then exact to the last bit, which matters for halves.
    std::string digits;
    bool point = false;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            anyDigit = true;
        } else if (c != '.' || point) {
            break;
        } else {
            point = true;
        }
        digits += c;
    }
    // A lone "." has no digit and is refused like empty text.
    if (!anyDigit)
        return 0;
    // from_chars reads a point in every locale, where strtod would want the
    // user's decimal separator.
    double v = 0.0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), v).ec == std::errc::result_out_of_range)
        v = digits.find_first_not_of("0.") < digits.find('.') ? HUGE_VAL : 0.0;
    value = negative ? -v : v;
    return i - pos;
}

double LeadingNumber(std::string_view text)
{
    double v = 0.0;
    // No number at the start gives 0, the same as a typed 0.
    return ScanNumber(text, SkipBlanks(text), v) ? v : 0.0;
}

std::optional<double> WholeNumber(std::string_view text)
{
    std::size_t i = SkipBlanks(text);
    double v = 0.0;
    const std::size_t used = ScanNumber(text, i, v);
    if (used == 0)
        return std::nullopt;
    // Only blanks may follow: "12 h" gives nothing, while "12 " gives 12.
    for (i += used; i < text.size(); ++i)
        if (!IsBlank(text[i]))
            return std::nullopt;
    return v;
}

int ReadYearBox(std::string_view text)
{
    // "-1998.5" loses its sign, and 1998.5 rounds to the even 1998.
    const double v = RoundHalfEven(std::fabs(LeadingNumber(text)));
    return v >= kFirstYear && v <= kLastYear ? static_cast<int>(v) : kFirstYear;
}

double RoundHalfEven(double value)
{
    const double down = std::floor(value);
    const double diff = value - down;
    if (diff < 0.5)
        return down;
    if (diff > 0.5)
        return down + 1.0;
    // At an exact half the even neighbour wins. fmod of a negative odd floor is -1 rather than 0,
    // so -2.5 (floor -3) goes to -2.
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

} // namespace kbz
