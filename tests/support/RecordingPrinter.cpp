/*
 * Records each drawing call of a PagedPrinter layout as a PrintEvent, in order, stamped with the
 * page and font in force, instead of drawing it. A document runs deviceBegin, then texts, lines
 * and new pages, then deviceEnd. Because deviceBegin wipes the previous recording, events,
 * pageCount and ended describe only the last document, while the failure settings survive and
 * apply to every later one.
 */
#include "support/RecordingPrinter.h"

#include <utility>

namespace kbz {

RecordingPrinter::RecordingPrinter(double width, double height, std::string name)
    : width_(width), height_(height), name_(std::move(name))
{
}

void RecordingPrinter::failBegin(std::string error)
{
    failBegin_ = true;
    beginError_ = std::move(error);
}

// nth is compared with the count of new pages since the last begin. The default 0 never matches,
// because the count is already at least 1 when it is compared.
void RecordingPrinter::failNewPage(int nth, std::string error)
{
    failPage_ = nth;
    pageError_ = std::move(error);
}

std::vector<PrintEvent> RecordingPrinter::texts() const
{
    std::vector<PrintEvent> out;
    for (const auto &e : events_)
        if (e.kind == PrintEvent::Kind::Text)
            out.push_back(e);
    return out;
}

std::vector<PrintEvent> RecordingPrinter::lines() const
{
    std::vector<PrintEvent> out;
    for (const auto &e : events_)
        if (e.kind == PrintEvent::Kind::Line)
            out.push_back(e);
    return out;
}

// Resets only what one document recorded: the font, the destination and the failure settings stay
// as they were.
void RecordingPrinter::clear()
{
    events_.clear();
    pagesBegun_ = 0;
    newPages_ = 0;
    ended_ = false;
}

PrintEvent RecordingPrinter::make(PrintEvent::Kind kind) const
{
    PrintEvent e;
    e.kind = kind;
    e.page = pagesBegun_;
    e.size = points_;
    e.bold = bold_;
    e.lineWidth = lineWidth();
    return e;
}

bool RecordingPrinter::deviceBegin(std::string &error)
{
    if (failBegin_) {
        error = beginError_;
        return false;
    }
    clear();
    pagesBegun_ = 1;
    events_.push_back(make(PrintEvent::Kind::Begin));
    return true;
}

bool RecordingPrinter::deviceNewPage(std::string &error)
{
    // The count rises even on the failing call and pagesBegun_ does not. With failNewPage(2, ...),
    // the first new page makes pageCount 2, and the second fails and leaves it at 2.
    if (++newPages_ == failPage_) {
        error = pageError_;
        return false;
    }
    ++pagesBegun_;
    events_.push_back(make(PrintEvent::Kind::NewPage));
    return true;
}

bool RecordingPrinter::deviceEnd(std::string &)
{
    ended_ = true;
    events_.push_back(make(PrintEvent::Kind::EndDoc));
    return true;
}

void RecordingPrinter::deviceFont(double points, bool bold)
{
    points_ = points;
    bold_ = bold;
}

double RecordingPrinter::measureText(std::string_view text) const
{
    // Bytes are counted, not characters: "ABC" at 10 pt is 3 * 10 * 10 = 300 twips.
    return static_cast<double>(text.size()) * points_ * kCharWidthPerPoint;
}

double RecordingPrinter::lineHeight() const
{
    return points_ * kLineHeightPerPoint;
}

void RecordingPrinter::drawText(double x, double y, std::string_view text, bool endsLine)
{
    PrintEvent e = make(PrintEvent::Kind::Text);
    e.x = x;
    e.y = y;
    e.text = std::string(text);
    e.endsLine = endsLine;
    events_.push_back(std::move(e));
}

void RecordingPrinter::drawLine(double x1, double y1, double x2, double y2, int dots)
{
    PrintEvent e = make(PrintEvent::Kind::Line);
    e.x = x1;
    e.y = y1;
    e.x2 = x2;
    e.y2 = y2;
    e.lineWidth = dots;
    events_.push_back(std::move(e));
}

} // namespace kbz
