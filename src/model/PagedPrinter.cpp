/*
 * Keeps the print position, the font and the sticky error that every device shares, and hands
 * measuring and drawing to the device hooks. begin resets all of this state and opens the device.
 * print, line, newPage and the measures act only after a successful begin and while no failure is
 * recorded; the font setters always record the choice but pass it on only then. After begin sets
 * page 1, startPage is the only place the page count rises, reached from newPage and from print
 * when a line would pass the bottom.
 */
#include "model/PagedPrinter.h"

#include <utility>

namespace kbz {

bool PagedPrinter::begin()
{
    failed_ = false;
    error_.clear();
    x_ = y_ = 0.0;
    size_ = 10.0;
    bold_ = false;
    lineWidth_ = 1;
    page_ = 0;
    open_ = false;
    std::string error;
    // open_ stays false after a failed begin, so every later call does nothing until begin is
    // called again, which also clears the old failure.
    if (!deviceBegin(error)) {
        fail(error);
        return false;
    }
    open_ = true;
    page_ = 1;
    // The device gets the default font at once, so measures taken before any setFontSize use 10 pt
    // regular.
    deviceFont(size_, bold_);
    return true;
}

void PagedPrinter::endDoc()
{
    if (failed_ || !open_)
        return;
    // open_ is cleared before deviceEnd, so a second endDoc does nothing even when the end failed.
    open_ = false;
    std::string error;
    if (!deviceEnd(error))
        fail(error);
}

void PagedPrinter::newPage()
{
    if (failed_ || !open_)
        return;
    startPage();
}

bool PagedPrinter::startPage()
{
    std::string error;
    if (!deviceNewPage(error)) {
        fail(error);
        return false;
    }
    ++page_;
    x_ = y_ = 0.0;
    return true;
}

void PagedPrinter::setFontSize(double points)
{
    size_ = points;
    if (!failed_ && open_)
        deviceFont(size_, bold_);
}

void PagedPrinter::setBold(bool bold)
{
    bold_ = bold;
    if (!failed_ && open_)
        deviceFont(size_, bold_);
}

double PagedPrinter::textWidth(std::string_view text) const
{
    return failed_ || !open_ ? 0.0 : measureText(text);
}

double PagedPrinter::textHeight() const
{
    return failed_ || !open_ ? 0.0 : lineHeight();
}

void PagedPrinter::print(std::string_view text, bool endLine)
{
    if (failed_ || !open_)
        return;
    const double height = lineHeight();
    // A line that would cross the bottom of the printable area starts the
    // next page; the x position is kept. A line taller than a whole page
    // is printed where it stands rather than paging for ever.
    if (y_ > 0.0 && y_ + height > pageHeight()) {
        const double x = x_;
        if (!startPage())
            return;
        x_ = x;
    }
    drawText(x_, y_, text, endLine);
    if (endLine) {
        x_ = 0.0;
        y_ += height;
    } else {
        x_ += measureText(text);
    }
}

void PagedPrinter::line(double x1, double y1, double x2, double y2)
{
    if (failed_ || !open_)
        return;
    drawLine(x1, y1, x2, y2, lineWidth_);
}

void PagedPrinter::fail(std::string error)
{
    if (failed_)
        return;
    failed_ = true;
    error_ = std::move(error);
}

} // namespace kbz
