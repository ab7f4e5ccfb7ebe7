#include "browse/HistoryPrintout.h"

#include "model/Cp1252.h"
#include "model/FixedText.h"
#include "model/Printout.h"

#include <algorithm>
#include <array>

namespace kbz {

namespace {

constexpr double kLeftMargin = kPrintoutLeftMargin;
constexpr double kRowGap = 40.0; // twips between two entries
constexpr double kRowPoints = 8.0;
constexpr const char *kStarNote = "* not yet saved: joins the history with the save at exit";

// Where each column starts, as a share of the band from the left margin to
// the right edge. The first line of an entry holds the short fields, the two
// names side by side as the screen shows them; the second the description
// and the remark, which may be long, and the time the entry was made.
struct Column {
    std::size_t field; // the column of the list (kHistoryListColumns)
    double start;
    double end;
};
constexpr std::array<Column, 8> kFirstLine = {{
    {0, 0.00, 0.11},  // Date
    {1, 0.11, 0.32},  // Action, whole for "Correction of 28 Sep 2026"
    {2, 0.32, 0.41},  // M-Code
    {4, 0.41, 0.525}, // Previous due, whole for "28 Sep 2026"
    {5, 0.525, 0.64}, // New due
    {6, 0.64, 0.70},  // Months
    {8, 0.70, 0.84},  // Done by
    {9, 0.84, 1.00},  // System user
}};
// Under the date, what became of the entry: withdrawn or corrected.
constexpr std::size_t kMarkField = kHistoryListColumnCount;
constexpr std::array<Column, 4> kSecondLine = {{
    {kMarkField, 0.00, 0.11}, // HistoryMark
    {3, 0.11, 0.45},          // Description
    {7, 0.45, 0.84},          // Remark
    {10, 0.84, 1.00},         // Entered
}};

class Layout : PrintoutLayout {
public:
    Layout(Printer &p, const std::vector<HistoryListRow> &rows) : PrintoutLayout(p), rows_(rows) {}

    std::optional<std::string> run(std::string_view projectName, std::string_view subject, Date now,
                                   const HistoryPrintProgress &progress)
    {
        if (!open())
            return p_.errorText();
        pageNumber();
        heading(projectName, subject, now);
        columnBox();
        if (!body(progress))
            return p_.errorText();
        font(10, false);
        if (p_.currentY() + 3 * p_.textHeight() > p_.pageHeight())
            nextPage(false);
        return close(centred(kPrintoutEndMarker));
    }

private:
    double x(double share) const { return kLeftMargin + share * (sw_ - kLeftMargin); }
    // Centred in the band from the left margin to the right edge, to the
    // fraction of a twip.
    double centred(std::string_view text) const { return kLeftMargin + (sw_ - kLeftMargin - p_.textWidth(text)) / 2; }

    // The text cut, with an ellipsis, to what fits the width in the current
    // font; the column to its right starts where it ends.
    std::string fit(std::string text, double width) const
    {
        const double room = width - 80;
        if (p_.textWidth(text) <= room)
            return text;
        while (!text.empty() && p_.textWidth(text + "...") > room)
            text.pop_back();
        return text + "...";
    }

    void pageNumber()
    {
        const double y = p_.currentY();
        font(8, false);
        const std::string text = "Page " + std::to_string(++page_);
        p_.setCurrentY(0);
        printAt(sw_ - p_.textWidth(text), text, false);
        p_.setCurrentY(y);
    }

    void heading(std::string_view projectName, std::string_view subject, Date now)
    {
        p_.setCurrentY(0);
        font(20, true);
        printAt(centred(kPrintoutTitle), kPrintoutTitle);
        font(20, false);
        const std::string project(TrimSpaces(projectName));
        printAt(centred(project), project);
        font(15, false);
        printAt(centred("Maintenance History"), "Maintenance History");
        font(10, true);
        const std::string of = fit(std::string(subject), sw_ - kLeftMargin);
        printAt(centred(of), of);
        font(8, false);
        const std::string printed = PrintedAtLine(now);
        printAt(centred(printed), printed);
        font(10, false);
        p_.print("");
        font(8, false);
        printAt(kLeftMargin, "Number of entries : " + std::to_string(rows_.size()));
        if (std::any_of(rows_.begin(), rows_.end(), [](const auto &r) { return r.unsaved; }))
            printAt(kLeftMargin, kStarNote);
    }

    void columnBox()
    {
        const double top = p_.currentY();
        p_.setLineWidth(2);
        p_.line(kLeftMargin, top, sw_, top);
        p_.setCurrentY(top + 30);
        font(kRowPoints, true);
        const double y1 = p_.currentY();
        for (const Column &c : kFirstLine)
            printAt(x(c.start) + 40, kHistoryListColumns[c.field], false);
        p_.setCurrentY(y1 + p_.textHeight());
        for (const Column &c : kSecondLine)
            if (c.field != kMarkField)
                printAt(x(c.start) + 40, kHistoryListColumns[c.field], false);
        p_.setCurrentY(y1 + 2 * p_.textHeight());
        p_.setBold(false);
        const double bottom = p_.currentY() + 30;
        p_.line(kLeftMargin, bottom, sw_, bottom);
        p_.line(kLeftMargin, top, kLeftMargin, bottom);
        p_.line(sw_, top, sw_, bottom);
        p_.setCurrentY(bottom + kRowGap);
    }

    void nextPage(bool withColumns)
    {
        p_.newPage();
        pageNumber();
        // Below the page number, which stands on the page's first line.
        p_.setCurrentY(p_.textHeight());
        if (withColumns)
            columnBox();
    }

    void line(const HistoryListRow &row, const Column *begin, const Column *end, bool star)
    {
        const double y = p_.currentY();
        for (const Column *c = begin; c != end; ++c) {
            // As the list shows them: no column has room for more than the
            // start of a long text, and measuring one of megabytes whole to
            // cut it to the column would hold the printout up.
            std::string text =
                Utf8ToCp1252(c->field == kMarkField ? HistoryMark(row) : HistoryListShownText(row, c->field));
            // The action column has no room for hours: they get a line of their own.
            if (c->field == 1 && !HistoryHoursText(row.entry).empty())
                text = Utf8ToCp1252(HistoryListShownText(WithoutHours(row), c->field));
            if (star && c == begin)
                text += '*';
            printAt(x(c->start) + 40, fit(std::move(text), x(c->end) - x(c->start)), false);
        }
        p_.setCurrentY(y + p_.textHeight());
    }

    static HistoryListRow WithoutHours(const HistoryListRow &row)
    {
        HistoryListRow plain = row;
        plain.entry.hours.reset();
        plain.entry.postponeHours = 0.0;
        return plain;
    }

    bool body(const HistoryPrintProgress &progress)
    {
        font(kRowPoints, false);
        if (rows_.empty())
            printAt(x(0.11) + 40, "No entries");
        const int total = static_cast<int>(rows_.size());
        int printed = 0;
        for (const HistoryListRow &row : rows_) {
            // The running hours of an entry, under its description.
            const std::string hours = Utf8ToCp1252(HistoryHoursText(row.entry));
            const double entryHeight = (hours.empty() ? 2 : 3) * p_.textHeight() + kRowGap;
            // A whole entry to a page, under the page's own column heading.
            if (p_.currentY() + entryHeight > p_.pageHeight()) {
                nextPage(true);
                font(kRowPoints, false);
            }
            line(row, kFirstLine.data(), kFirstLine.data() + kFirstLine.size(), row.unsaved);
            line(row, kSecondLine.data(), kSecondLine.data() + kSecondLine.size(), false);
            if (!hours.empty()) {
                const double y = p_.currentY();
                printAt(x(kSecondLine[1].start) + 40, fit(hours, x(kSecondLine[2].end) - x(kSecondLine[1].start)),
                        false);
                p_.setCurrentY(y + p_.textHeight());
            }
            p_.setCurrentY(p_.currentY() + kRowGap);
            if (p_.failed())
                return false;
            if (progress)
                progress(++printed, total);
        }
        return true;
    }

    const std::vector<HistoryListRow> &rows_;
    int page_ = 0;
};

} // namespace

std::optional<std::string> PrintHistory(Printer &printer, const std::vector<HistoryListRow> &rows,
                                        std::string_view projectName, std::string_view subject, Date now,
                                        const HistoryPrintProgress &progress)
{
    return Layout(printer, rows).run(projectName, subject, now, progress);
}

} // namespace kbz
