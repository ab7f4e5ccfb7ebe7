#pragma once
// The printer as the printouts see it: a page measured in twips (1/1440 inch)
// from the top left corner of the printable area, a print position, a font
// of which only the size and the bold attribute are chosen (the face is the
// printer's default), text output with or without ending the line, straight
// lines, and the end of the document.
//
// Page overflow belongs to the printer, not to the layouts: a text whose line
// no longer fits on the page goes to the top of a new page by itself, as the
// system printer always did. The layouts therefore never count lines; they
// only place texts and lines. PagedPrinter implements this once for every
// printer (the Qt printer, the PDF writer, the recording double).
//
// Errors are sticky: once a call has failed, failed() stays true, every
// further call does nothing, and errorText() holds the system's description
// of the first failure. A layout checks failed() where stopping early
// matters (after begin() and after each row) and reports errorText().
// Nothing already sent is withdrawn; an implementation closes what it has
// begun when it is destroyed or begun again.
//
// Texts are database bytes (Windows-1252); an implementation converts them
// at its edge.

#include "model/Message.h"

#include <string>
#include <string_view>

namespace kbz {

class Printer {
public:
    virtual ~Printer() = default;

    // The printer's name, as a progress caption shows it ("Printing on ...").
    virtual std::string deviceName() const = 0;
    // Where the document goes, as the user would look for it afterwards: the
    // printer's queue, or the full path of the file written.
    virtual std::string destination() const { return deviceName(); }

    // Starts a document on the first page, at (0, 0), 10 pt regular, line
    // width 1. False when no document can be started (no printer, no file);
    // errorText() then says why.
    virtual bool begin() = 0;
    // Ends the document, which sends it to the printer.
    virtual void endDoc() = 0;
    // Goes on at the top of a new page.
    virtual void newPage() = 0;

    virtual bool failed() const = 0;
    virtual std::string errorText() const = 0;

    // The printable area, in twips.
    virtual double pageWidth() const = 0;
    virtual double pageHeight() const = 0;

    // The print position: x from the left edge, y the top of the next line.
    virtual double currentX() const = 0;
    virtual double currentY() const = 0;
    virtual void setCurrentX(double x) = 0;
    virtual void setCurrentY(double y) = 0;

    virtual void setFontSize(double points) = 0;
    virtual double fontSize() const = 0;
    virtual void setBold(bool bold) = 0;
    virtual bool bold() const = 0;

    // Width of a text in the current font, in twips.
    virtual double textWidth(std::string_view text) const = 0;
    // Height of a line in the current font, in twips.
    virtual double textHeight() const = 0;

    // Prints at the print position. Ending the line moves the position to
    // x = 0 one line height down; otherwise x moves on by the text's width.
    // An empty text that ends the line prints an empty line.
    virtual void print(std::string_view text, bool endLine = true) = 0;

    // Width of the lines drawn from now on, in printer dots.
    virtual void setLineWidth(int dots) = 0;
    // A straight line; the print position does not move.
    virtual void line(double x1, double y1, double x2, double y2) = 0;
};

// The message a failed printout shows: "An error occurred while printing",
// two line breaks and the failure's own description.
inline Message PrintErrorMessage(std::string_view description)
{
    return {"An error occurred while printing\r\r" + std::string(description), "Print error", MessageIcon::Error};
}

} // namespace kbz
