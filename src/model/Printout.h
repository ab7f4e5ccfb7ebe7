#pragma once
// The scaffolding every printout shares, whatever it prints: the left
// margin, the whole-twip arithmetic of the first layouts, the title and the
// "printed at" line, the font choice, placing a text, and the end of the
// document under its end marker. A layout derives from PrintoutLayout and
// writes only its own heading, columns and rows.

#include "model/Dates.h"
#include "model/Printer.h"

#include <optional>
#include <string>
#include <string_view>

namespace kbz {

// Texts and boxes start half an inch in from the printable area's left edge.
inline constexpr double kPrintoutLeftMargin = 720.0;
// The first line of every printout's title block.
inline constexpr const char *kPrintoutTitle = "Quellmark";
// The line that closes every printout, two lines below its last row.
inline constexpr const char *kPrintoutEndMarker = "X----------------------------------------X";

// Positions worked out as the layouts were first written: a value rounded to
// whole twips (halves to the even neighbour), and a division of two such
// values with the quotient truncated.
long long WholeTwips(double v);
double TwipsQuotient(double a, double b);

// The title block's last line: "(Printed at 1432 hrs on 17 July 1998)".
std::string PrintedAtLine(Date now);

class PrintoutLayout {
protected:
    explicit PrintoutLayout(Printer &printer) : p_(printer) {}

    // Starts the document and learns the page's width; false when no
    // document could be started (the printer's errorText() says why).
    bool open();
    // Two empty lines, the end marker from markerX on, and the end of the
    // document; the failure's description when any call failed.
    std::optional<std::string> close(double markerX);

    void font(double size, bool bold);
    void printAt(double x, std::string_view text, bool endLine = true);
    // Where a text starts that is centred, in the current font, in the band
    // from the left margin to the right edge, to whole twips.
    double bandCentred(std::string_view text) const;

    Printer &p_;
    double sw_ = 0.0; // the printable width, from open()
};

} // namespace kbz
