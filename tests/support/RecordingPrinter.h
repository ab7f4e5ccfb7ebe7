#pragma once
// A printer that draws nothing and records everything: each text with its
// page, position, size and boldness, each line with its width, each new page
// and the end of the document. Its text metrics are a fixed model (every
// character equally wide, in proportion to the font size), so a layout's
// positions can be worked out by hand and compared exactly.

#include "model/PagedPrinter.h"

#include <string>
#include <vector>

namespace kbz {

struct PrintEvent {
    enum class Kind { Begin, Text, Line, NewPage, EndDoc };
    Kind kind = Kind::Text;
    int page = 0;
    double x = 0.0; // a text's position, or a line's start
    double y = 0.0;
    double x2 = 0.0; // a line's end
    double y2 = 0.0;
    double size = 0.0;
    bool bold = false;
    bool endsLine = false;
    int lineWidth = 0;
    std::string text;
};

class RecordingPrinter : public PagedPrinter {
public:
    // Twips a character is wide, per point of font size: 100 twips at 10 pt.
    static constexpr double kCharWidthPerPoint = 10.0;
    // Twips a line is high, per point of font size: 230 twips at 10 pt.
    static constexpr double kLineHeightPerPoint = 23.0;
    // A letter-size sheet with half-inch margins.
    static constexpr double kDefaultWidth = 10800.0;
    static constexpr double kDefaultHeight = 14400.0;

    explicit RecordingPrinter(double width = kDefaultWidth, double height = kDefaultHeight,
                              std::string name = "Recording printer");

    // Failures to rehearse: begin() refusing (no printer), or the nth new
    // page (counting from 1, automatic ones included) failing mid-document.
    void failBegin(std::string error);
    void failNewPage(int nth, std::string error);

    std::string deviceName() const override { return name_; }
    // The queue it stands for, as the screens report it; by default its name.
    std::string destination() const override { return destination_.empty() ? name_ : destination_; }
    void setDestination(std::string destination) { destination_ = std::move(destination); }
    double pageWidth() const override { return width_; }
    double pageHeight() const override { return height_; }

    const std::vector<PrintEvent> &events() const { return events_; }
    std::vector<PrintEvent> texts() const;
    std::vector<PrintEvent> lines() const;
    // Pages begun in the last document.
    int pageCount() const { return pagesBegun_; }
    bool ended() const { return ended_; }
    void clear();

protected:
    bool deviceBegin(std::string &error) override;
    bool deviceNewPage(std::string &error) override;
    bool deviceEnd(std::string &error) override;
    void deviceFont(double points, bool bold) override;
    double measureText(std::string_view text) const override;
    double lineHeight() const override;
    void drawText(double x, double y, std::string_view text, bool endsLine) override;
    void drawLine(double x1, double y1, double x2, double y2, int dots) override;

private:
    PrintEvent make(PrintEvent::Kind kind) const;

    double width_;
    double height_;
    std::string name_;
    std::string destination_;
    double points_ = 10.0;
    bool bold_ = false;
    std::vector<PrintEvent> events_;
    int pagesBegun_ = 0;
    int newPages_ = 0;
    bool ended_ = false;
    bool failBegin_ = false;
    std::string beginError_;
    int failPage_ = 0;
    std::string pageError_;
};

} // namespace kbz
