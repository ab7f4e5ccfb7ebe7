/*
 * Holds what every printout layout shares: whole-twip rounding, the printed-at line, opening and
 * closing the document, and placing text through the Printer. open must succeed before the placing
 * calls, because sw_ is set only there.
 */
#include "model/Printout.h"

#include <cmath>

namespace kbz {

long long WholeTwips(double v)
{
    return static_cast<long long>(std::nearbyint(v));
}

double TwipsQuotient(double a, double b)
{
    // Integer division truncates toward zero: 7001 over 2 gives 3500.
    return static_cast<double>(WholeTwips(a) / WholeTwips(b));
}

std::string PrintedAtLine(Date now)
{
    return "(Printed at " + FormatHhmm(now) + " hrs on " + FormatDdMmmmYyyy(now) + ")";
}

bool PrintoutLayout::open()
{
    if (!p_.begin())
        return false;
    sw_ = p_.pageWidth();
    return true;
}

std::optional<std::string> PrintoutLayout::close(double markerX)
{
    // Each empty print ends a line, leaving a gap of two lines before the end marker.
    p_.print("");
    p_.print("");
    p_.setCurrentX(markerX);
    p_.print(kPrintoutEndMarker, false);
    p_.endDoc();
    if (p_.failed())
        return p_.errorText();
    return std::nullopt;
}

void PrintoutLayout::font(double size, bool bold)
{
    p_.setFontSize(size);
    p_.setBold(bold);
}

void PrintoutLayout::printAt(double x, std::string_view text, bool endLine)
{
    p_.setCurrentX(x);
    p_.print(text, endLine);
}

double PrintoutLayout::bandCentred(std::string_view text) const
{
    return TwipsQuotient(sw_ - p_.textWidth(text), 2) + kPrintoutLeftMargin / 2;
}

} // namespace kbz
