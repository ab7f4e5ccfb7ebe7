#pragma once
// The part of a printer that is the same on every device: the print
// position, the font choice, line ending, the sticky error and the
// continuation on a new page when a line no longer fits. A device (the Qt
// printer, the PDF writer, the recording double) supplies only measuring and
// drawing, so every device breaks pages at the same place.
//
// A Qt device works in device units of twips x dpi / 1440; a QPrinter at
// HighResolution makes that 1200 dpi for PDF. drawText() receives the top of
// the line, so a device that positions the baseline adds the font's ascent.

#include "model/Printer.h"

#include <string>
#include <string_view>

namespace kbz {

class PagedPrinter : public Printer {
public:
    bool begin() final;
    void endDoc() final;
    void newPage() final;

    bool failed() const final { return failed_; }
    std::string errorText() const final { return error_; }

    double currentX() const final { return x_; }
    double currentY() const final { return y_; }
    void setCurrentX(double x) final { x_ = x; }
    void setCurrentY(double y) final { y_ = y; }

    void setFontSize(double points) final;
    double fontSize() const final { return size_; }
    void setBold(bool bold) final;
    bool bold() const final { return bold_; }

    double textWidth(std::string_view text) const final;
    double textHeight() const final;

    void print(std::string_view text, bool endLine = true) final;

    void setLineWidth(int dots) final { lineWidth_ = dots; }
    void line(double x1, double y1, double x2, double y2) final;

    // The page being printed, from 1; 0 before begin().
    int page() const { return page_; }
    int lineWidth() const { return lineWidth_; }

protected:
    // The device hooks. They are called only while no failure is recorded;
    // a hook that fails fills `error` with the system's description and
    // returns false.
    virtual bool deviceBegin(std::string &error) = 0;
    virtual bool deviceNewPage(std::string &error) = 0;
    virtual bool deviceEnd(std::string &error) = 0;
    // The font every later measure and text uses.
    virtual void deviceFont(double points, bool bold) = 0;
    virtual double measureText(std::string_view text) const = 0;
    virtual double lineHeight() const = 0;
    // y is the top of the line. endsLine tells whether the print ends its
    // line; a device that only draws may ignore it.
    virtual void drawText(double x, double y, std::string_view text, bool endsLine) = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2, int dots) = 0;

    // Records a failure a device meets outside the hooks; the first one wins.
    void fail(std::string error);

private:
    bool startPage();

    double x_ = 0.0;
    double y_ = 0.0;
    double size_ = 10.0;
    bool bold_ = false;
    int lineWidth_ = 1;
    int page_ = 0;
    bool open_ = false;
    bool failed_ = false;
    std::string error_;
};

} // namespace kbz
