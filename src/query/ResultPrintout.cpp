/*
 * Prints the results of query A or query B through the Printer interface. A private Layout object,
 * built for one query kind, holds the QueryState and the query kind. Its run() opens the document
 * and prints in a fixed order: heading, legend, totals, boxed column heading, then the rows. It
 * closes with the end marker centred. Both queries read the same QueryFlags table, but the indices
 * mean different things: query A keeps its departments at 6 and 7, query B at 3 and 4.
 * PeriodPhrase builds the "within n units" wording that query A's due lines end with.
 */
#include "query/ResultPrintout.h"

#include "model/FixedText.h"
#include "model/Printout.h"

namespace kbz {

namespace {

constexpr double kLeftMargin = kPrintoutLeftMargin;

enum class Query { A, B };

// One Layout prints one document. run() must be called once, because every section below it moves
// the printer's current position on from where the previous one left it.
class Layout : PrintoutLayout {
public:
    Layout(Printer &p, const QueryState &s, Query q) : PrintoutLayout(p), s_(s), q_(q) {}

    std::optional<std::string> run(std::string_view projectName, Date now, const PrintProgress &progress)
    {
        if (!open())
            return p_.errorText();
        // statusX_ is two thirds of sw_. It must be set first, because the heading prints the
        // departments at it, and the column box and the rows draw the status column there.
        statusX_ = TwipsQuotient(2 * sw_, 3);
        heading(projectName, now);
        legend();
        totals();
        columnBox();
        if (!rows(progress))
            return p_.errorText();
        return close(bandCentred(kPrintoutEndMarker));
    }

private:
    void printCentred(std::string_view text) { printAt(bandCentred(text), text); }

    void heading(std::string_view projectName, Date now)
    {
        const bool a = q_ == Query::A;
        font(20, true);
        p_.setCurrentX(bandCentred(kPrintoutTitle));
        p_.setCurrentY(0);
        p_.print(kPrintoutTitle);
        font(20, false);
        printCentred(TrimSpaces(projectName));
        font(15, false);
        printCentred(a ? "Query Results (A)" : "Query Results (B)");
        font(8, false);
        printCentred(PrintedAtLine(now));
        if (!a) {
            font(10, false);
            p_.print("");
        }

        font(10, true);
        p_.setCurrentX(statusX_);
        // The department block and the "Query for" block sit side by side. yq remembers the top,
        // so that "Query for" starts on the same line as "Department(s)" after the department text
        // has moved the position down.
        const double yq = p_.currentY();
        p_.print("Department(s)");
        font(10, false);
        // The index depends on the query kind, because query A stores its seven ticks at 1 to 7
        // and query B stores its four at 1 to 4. For example, query A with only Deck ticked prints
        // "     Deck"; with neither ticked an empty line is printed.
        const bool deck = s_.QueryFlags[a ? 6 : 3];
        const bool engine = s_.QueryFlags[a ? 7 : 4];
        printAt(statusX_, deck && engine ? "     Deck and Engine" : deck ? "     Deck" : engine ? "     Engine" : "");

        font(10, true);
        p_.setCurrentY(yq);
        printAt(kLeftMargin, "Query for");
        font(10, false);
        if (a) {
            // The phrase is built once and shared by both "due" lines. For example, a period of 3
            // with a unit code other than "d" or "yyyy" gives "     Maintenance due within 3
            // months".
            const std::string period = PeriodPhrase(s_.QueryPeriod, s_.QueryPeriodUnit);
            if (s_.QueryFlags[1])
                printAt(kLeftMargin, "     Maintenance due" + period);
            if (s_.QueryFlags[2])
                printAt(kLeftMargin, "     Surveys due" + period);
            if (s_.QueryFlags[3])
                printAt(kLeftMargin, "     Maintenance overdue");
            if (s_.QueryFlags[4])
                printAt(kLeftMargin, "     Surveys overdue");
            if (s_.QueryFlags[5])
                printAt(kLeftMargin, "     Postponed maintenance");
            p_.print("");
        } else {
            if (s_.QueryFlags[1])
                printAt(kLeftMargin, "     Maintenance done");
            if (s_.QueryFlags[2])
                printAt(kLeftMargin, "     Survey done");
            p_.print("");
            font(10, true);
            printAt(kLeftMargin, "Query period");
            font(10, false);
            printAt(kLeftMargin,
                    "     From    " + FormatDdMmmYyyy(s_.QueryFrom) + "    to    " + FormatDdMmmYyyy(s_.QueryTo));
            p_.print("");
        }
    }

    void legend()
    {
        p_.setLineWidth(2);
        font(8, true);
        // With false the legend entries continue on the one line, and the print("") after them
        // ends that line. Query A lists them in the flag order 2, 4, 1, 3, 5, so survey entries
        // come before maintenance ones.
        printAt(kLeftMargin, "Legend : ", false);
        font(8, false);
        if (q_ == Query::A) {
            if (s_.QueryFlags[2])
                p_.print("       Sd - Survey due", false);
            if (s_.QueryFlags[4])
                p_.print("       So - Survey overdue", false);
            if (s_.QueryFlags[1])
                p_.print("       Md - Maintenance due", false);
            if (s_.QueryFlags[3])
                p_.print("       Mo - Maintenance overdue", false);
            if (s_.QueryFlags[5])
                p_.print("       Lm - Last maintenance       Pp - Postponed period (in months)", false);
        } else {
            if (s_.QueryFlags[2])
                p_.print("       Ls - Last survey done", false);
            if (s_.QueryFlags[1])
                p_.print("       Lm - Last maintenance done", false);
        }
        p_.print("");
        if (q_ == Query::B) {
            font(10, false);
            p_.print("");
        }
    }

    void totals()
    {
        font(10, false);
        // The counts come from the state as the search stored them; nothing is recounted here.
        printAt(kLeftMargin, "Total number of items searched : " + std::to_string(s_.ScopeItemCount) +
                                 "          Number of items found : " + std::to_string(s_.MatchCount));
    }

    // The two headings are boxed by rules at the left margin, at statusX_ and at sw_. For example,
    // with a statusX_ of 8000 and a left heading 2000 wide, the left heading starts at (8000 -
    // 2000) / 2 + 360 = 3360. The right heading is centred on five sixths of sw_, which is halfway
    // between statusX_ (two thirds) and sw_.
    void columnBox()
    {
        const double ytop = p_.currentY();
        p_.line(kLeftMargin, ytop, sw_, ytop);
        // The gap of 30 keeps the heading text clear of the top rule.
        p_.setCurrentY(ytop + 30);
        font(10, true);
        const char *left = "Item name / description";
        const char *right = q_ == Query::A ? "Status" : "Surveys / Maintenance done";
        printAt(TwipsQuotient(statusX_ - p_.textWidth(left), 2) + 360, left, false);
        printAt(TwipsQuotient(5 * sw_, 6) - TwipsQuotient(p_.textWidth(right), 2), right);
        p_.setBold(false);
        const double ybottom = p_.currentY();
        p_.line(kLeftMargin, ybottom, sw_, ybottom);
        p_.line(statusX_, ytop, statusX_, ybottom);
        p_.line(kLeftMargin, ytop, kLeftMargin, ybottom);
        p_.line(sw_, ytop, sw_, ybottom);
        p_.print("");
    }

    // Printing stops at the first row after which the printer reports a failure. The rows already
    // sent stay printed. progress receives the rows printed so far out of the total row count.
    bool rows(const PrintProgress &progress)
    {
        font(10, false);
        const int total = static_cast<int>(s_.Rows.size());
        std::string status;
        int printed = 0;
        for (const auto &row : s_.Rows) {
            // Headings, blank rows and "No items found" have no status.
            if (row.Status.size() < 3) {
                printAt(kLeftMargin, row.Description);
            } else {
                printAt(kLeftMargin, row.Description, false);
                // The one buffer is reused for every row. assign resets it to the leading space
                // that separates the status from the column rule.
                status.assign(1, ' ');
                status += row.Status;
                printAt(statusX_, status);
            }
            if (p_.failed())
                return false;
            if (progress)
                progress(++printed, total);
        }
        return true;
    }

    const QueryState &s_;
    Query q_;
    double statusX_ = 0.0;
};

} // namespace

// Unit code "d" reads as days, "yyyy" as years, and any other code as months; the plural "s" is
// added only above 1. For example, (1, "d") gives " within 1 day" and (2, "yyyy") gives " within 2
// years".
std::string PeriodPhrase(int period, std::string_view unitCode)
{
    const char *word = unitCode == "d" ? "day" : unitCode == "yyyy" ? "year" : "month";
    return " within " + std::to_string(period) + " " + word + (period > 1 ? "s" : "");
}

// Each call builds a temporary Layout for its query kind and returns what run() returns: nothing
// on success, or the printer's error text.
std::optional<std::string> PrintQueryAResults(Printer &printer, const QueryState &state, std::string_view projectName,
                                              Date now, const PrintProgress &progress)
{
    return Layout(printer, state, Query::A).run(projectName, now, progress);
}

std::optional<std::string> PrintQueryBResults(Printer &printer, const QueryState &state, std::string_view projectName,
                                              Date now, const PrintProgress &progress)
{
    return Layout(printer, state, Query::B).run(projectName, now, progress);
}

} // namespace kbz
