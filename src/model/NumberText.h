#pragma once
// Reading the numbers the crew types into the screens' boxes: days, years,
// months, intervals, periods. Every box reads them the same way, so the same
// text means the same number on every screen.

#include <cstddef>
#include <optional>
#include <string_view>

namespace kbz {

// Reads a number at text[pos]: an optional sign, digits and one decimal
// point. Returns how many characters it used (0 when no digit was found,
// and then value is left alone).
std::size_t ScanNumber(std::string_view text, std::size_t pos, double &value);

// The number at the start of a text: leading blanks (spaces, tabs) skipped,
// an optional sign, digits and one decimal point; anything after it is
// ignored; 0 when nothing numeric starts it.
double LeadingNumber(std::string_view text);

// The whole text as a number (blanks around it allowed), or nothing.
std::optional<double> WholeNumber(std::string_view text);

// A year box (the update screen's, query B's) when it loses the focus:
// leading number, sign dropped, rounded; a year outside kFirstYear to
// kLastYear (model/Dates.h) becomes kFirstYear.
int ReadYearBox(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour
// (2.5 to 2, 3.5 to 4), whatever the floating-point rounding mode.
double RoundHalfEven(double value);

} // namespace kbz
