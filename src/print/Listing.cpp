/*
 * Prints a vessel database's maintenance items as a listing of the whole database, one main group
 * or one sub-group, keeping only the items of the chosen department. PrintListing hands its
 * arguments to a Layout, whose run checks the chosen groups, opens the printer, then prints the
 * title block, the choice lines, a ruled column heading, the body and an end marker, in that
 * order. Progress is reported as items visited against ListingProgressMaximum. A printer failure
 * ends the run early, and its error text becomes the result.
 */
#include "print/Listing.h"

#include "model/FixedText.h"
#include "model/Printout.h"
#include "model/TextCase.h"

namespace kbz {

namespace {

constexpr double kLeftMargin = kPrintoutLeftMargin;
constexpr std::string_view kSubIndent = "      ";        // six blanks before a sub-group's name
constexpr std::string_view kItemIndent = "            "; // twelve blanks before an item's description

// Group numbers are 1-based: i = 1 gives MainGroups[0], and 0, a negative number or one past the
// end gives nullptr.
const MainGroup *MainAt(const VesselDatabase &db, int i)
{
    return i >= 1 && static_cast<std::size_t>(i) <= db.MainGroups.size()
               ? &db.MainGroups[static_cast<std::size_t>(i - 1)]
               : nullptr;
}

// A null main group gives nullptr, so a chain of SubAt(MainAt(...)) needs only one check.
const SubGroup *SubAt(const MainGroup *mg, int j)
{
    return mg && j >= 1 && static_cast<std::size_t>(j) <= mg->SubGroups.size()
               ? &mg->SubGroups[static_cast<std::size_t>(j - 1)]
               : nullptr;
}

int CountIn(const SubGroup &sg, int dept)
{
    int n = 0;
    for (const auto &item : sg.Items)
        n += InDepartment(item, dept) ? 1 : 0;
    return n;
}

int CountIn(const MainGroup &mg, int dept)
{
    int n = 0;
    for (const auto &sg : mg.SubGroups)
        n += CountIn(sg, dept);
    return n;
}

// Keeps references to the caller's database, choice and callbacks, so it must not outlive the
// PrintListing call that builds it.
class Layout : PrintoutLayout {
public:
    Layout(Printer &p, const VesselDatabase &db, const ListingChoice &c, const TextMeasure &measure,
           const ListingProgress &progress)
        : PrintoutLayout(p), db_(db), c_(c), measure_(measure), progress_(progress)
    {
    }

    std::optional<std::string> run(Date now)
    {
        const MainGroup *mg = MainAt(db_, c_.mainGroup);
        const SubGroup *sg = SubAt(mg, c_.subGroup);
        // A database listing needs no group, a main-group listing needs mg, and a sub-group
        // listing needs both. The check comes before open(), so a bad choice prints nothing.
        if ((c_.Catt != ListingCategory::Database && !mg) || (c_.Catt == ListingCategory::SubGroup && !sg))
            return std::string("The chosen group is not in the database.");

        if (!open())
            return p_.errorText();
        // Set before titleBlock, whose progress call already reports against it.
        maximum_ = ListingProgressMaximum(db_, c_);
        titleBlock(now);
        choiceLines(mg, sg);
        columnHeading();
        if (!body(mg, sg))
            return p_.errorText();
        return close(bandCentred(kPrintoutEndMarker));
    }

private:
    // Columns are placed on a scale of 2040 units across the printable width sw_.
    double pageX(int units) const { return PageX(sw_, units); }

    // Starts the text at c minus half its width in the current font.
    void centreOn(double c, std::string_view text, bool endLine)
    {
        // The width is halved on WholeTwips's result before the conversion to double.
        p_.setCurrentX(c - static_cast<double>(WholeTwips(p_.textWidth(text)) / 2));
        p_.print(text, endLine);
    }

    void titleBlock(Date now)
    {
        // Centre of the title: half of the 2040-unit scale, plus 360 twips.
        const double middle = pageX(1020) + 360;
        font(20, true);
        centreOn(middle, kPrintoutTitle, true);
        font(20, false);
        centreOn(middle, TrimSpaces(db_.ProjectName.raw()), true);
        font(15, false);
        centreOn(middle,
                 c_.Catt == ListingCategory::SubGroup    ? "Sub-group Listing"
                 : c_.Catt == ListingCategory::MainGroup ? "Main-group Listing"
                                                         : "Database Listing",
                 true);
        // The screen lets its window events run here, before the long part.
        if (progress_)
            progress_(0, maximum_);
        font(8, false);
        centreOn(middle, PrintedAtLine(now), true);
    }

    void choiceLines(const MainGroup *mg, const SubGroup *sg)
    {
        font(10, false);
        p_.print("");
        p_.setBold(true);
        if (c_.Catt != ListingCategory::Database)
            printAt(kLeftMargin, "Main group - " + mg->Name.str());
        if (c_.Catt == ListingCategory::SubGroup)
            printAt(kLeftMargin, "Sub group - " + sg->Name.str());
        p_.print("");
        const char *dept = c_.Dept == kDeptEngine ? "Engine" : c_.Dept == kDeptDeck ? "Deck" : "Deck and Engine";
        printAt(kLeftMargin, std::string("Department - ") + dept);
        p_.print("");
    }

    void columnHeading()
    {
        p_.setLineWidth(3);
        // Taken before the headings are printed, so the box can start 30 twips above the heading
        // text.
        const double top = static_cast<double>(WholeTwips(p_.currentY()));
        centreOn(pageX(510) + 360, "Item name / description", false);
        centreOn(pageX(1090), "Dept.", false);
        centreOn(pageX(1310), "M-Code", false);
        centreOn(pageX(1530), "M-Int", false);
        centreOn(pageX(1750), "S-Code", false);
        centreOn(pageX(1970), "S-Int", true);
        const double bottom = p_.currentY();

        // The box is drawn after the text, once bottom is known. It has a top and a bottom rule, a
        // left edge at the margin and one vertical rule at each column boundary.
        p_.line(kLeftMargin, top - 30, sw_, top - 30);
        p_.line(kLeftMargin, bottom, sw_, bottom);
        p_.line(kLeftMargin, top - 30, kLeftMargin, bottom);
        for (int units : {1020, 1160, 1460, 1600, 1900, 2040})
            p_.line(pageX(units), top - 30, pageX(units), bottom);

        // Puts the print position back under the box before the blank line.
        p_.setCurrentY(bottom);
        p_.print("");
        p_.setBold(false);
    }

    // Uses the caller's measure when one is given, otherwise the printer's own text width.
    double intervalWidth(std::string_view digits) const { return measure_ ? measure_(digits) : p_.textWidth(digits); }

    void itemRow(const MaintenanceItem &item)
    {
        printAt(kLeftMargin, std::string(kItemIndent) + std::string(TrimSpaces(item.Description.raw())), false);
        printAt(pageX(1040), IsTrue(item.DeckDept) ? "Deck" : "Engine", false);
        printAt(pageX(1210), item.MCode.raw(), false);
        const std::string maint = std::to_string(item.MaintInterval);
        const bool surveyable = IsTrue(item.Surveyable);
        // Interval numbers end at their column's right edge. The maintenance interval ends the
        // line unless the item is surveyable, in which case the survey code and survey interval
        // follow on the same line.
        printAt(pageX(1530) - intervalWidth(maint), maint, !surveyable);
        if (surveyable) {
            printAt(pageX(1675), item.SurveyCode.raw(), false);
            const std::string survey = std::to_string(item.SurveyInterval);
            printAt(pageX(1970) - intervalWidth(survey), survey, true);
        }
    }

    void mainHeading(const MainGroup &mg, bool upper)
    {
        printAt(kLeftMargin, upper ? UpperCp1252(mg.Name.raw()) : mg.Name.str());
    }

    void subHeading(const SubGroup &sg) { printAt(kLeftMargin, std::string(kSubIndent) + sg.Name.str()); }

    // Visits every item of the sub-group; a heading goes before its first
    // printed item only, so a group without printed items gets none.
    bool walkSub(const SubGroup &sg, bool headed, const std::function<void()> &beforeFirst)
    {
        for (const auto &item : sg.Items) {
            if (InDepartment(item, c_.Dept)) {
                if (!headed) {
                    beforeFirst();
                    headed = true;
                }
                itemRow(item);
            }
            // Counts every item, printed or not, so the progress count can reach the maximum,
            // which ignores the department.
            ++visited_;
            if (progress_)
                progress_(visited_, maximum_);
            // Checked after each item, so a failed printer stops the walk within one row.
            if (p_.failed())
                return false;
        }
        return true;
    }

    bool body(const MainGroup *chosenMain, const SubGroup *chosenSub)
    {
        font(10, false);
        switch (c_.Catt) {
        // A main heading, in capitals with two blank lines before it, appears only when one of its
        // sub-groups has a printed item, so groups with nothing to print leave no trace.
        case ListingCategory::Database:
            for (const auto &mg : db_.MainGroups) {
                bool mainHeaded = false;
                for (const auto &sg : mg.SubGroups) {
                    const bool ok = walkSub(sg, false, [&] {
                        if (!mainHeaded) {
                            p_.print("");
                            p_.print("");
                            mainHeading(mg, true);
                            mainHeaded = true;
                        }
                        p_.print("");
                        subHeading(sg);
                    });
                    if (!ok)
                        return false;
                }
            }
            break;
        case ListingCategory::MainGroup:
            // Here the main heading is printed even when no sub-group has a printed item.
            mainHeading(*chosenMain, true);
            for (const auto &sg : chosenMain->SubGroups) {
                const bool ok = walkSub(sg, false, [&] {
                    p_.print("");
                    subHeading(sg);
                });
                if (!ok)
                    return false;
            }
            break;
        case ListingCategory::SubGroup:
            p_.print("");
            p_.print("");
            // The one listing that shows the main group's name as written.
            mainHeading(*chosenMain, false);
            p_.print("");
            subHeading(*chosenSub);
            // headed is true because the headings were printed just above, even for a sub-group
            // with no printed items.
            if (!walkSub(*chosenSub, true, [] {}))
                return false;
            break;
        }
        // Also catches a failure in headings printed after the last item check.
        return !p_.failed();
    }

    const VesselDatabase &db_;
    const ListingChoice &c_;
    const TextMeasure &measure_;
    const ListingProgress &progress_;
    int maximum_ = 0;
    int visited_ = 0;
};

} // namespace

bool InDepartment(const MaintenanceItem &item, int dept)
{
    const bool deck = IsTrue(item.DeckDept);
    // dept is a bit mask: a deck item matches when the kDeptDeck bit is set, and any other item
    // matches when the kDeptEngine bit is set.
    return (deck && (dept & kDeptDeck) != 0) || (!deck && (dept & kDeptEngine) != 0);
}

int CountItemsToPrint(const VesselDatabase &db, const ListingChoice &choice)
{
    switch (choice.Catt) {
    case ListingCategory::SubGroup: {
        const SubGroup *sg = SubAt(MainAt(db, choice.mainGroup), choice.subGroup);
        // A group number that names no group counts 0.
        return sg ? CountIn(*sg, choice.Dept) : 0;
    }
    case ListingCategory::MainGroup: {
        const MainGroup *mg = MainAt(db, choice.mainGroup);
        return mg ? CountIn(*mg, choice.Dept) : 0;
    }
    case ListingCategory::Database:
        // Falls through to the sum over every main group.
        break;
    }
    int n = 0;
    for (const auto &mg : db.MainGroups)
        n += CountIn(mg, choice.Dept);
    return n;
}

int ListingProgressMaximum(const VesselDatabase &db, const ListingChoice &choice)
{
    // The database case takes db.TotalItems as it stands. The group cases count with kDeptBoth,
    // because walkSub ticks for every item whatever its department.
    return choice.Catt == ListingCategory::Database
               ? db.TotalItems
               : CountItemsToPrint(db, {choice.Catt, kDeptBoth, choice.mainGroup, choice.subGroup});
}

double PageX(double printableWidth, int units)
{
    // For example, a printable width of 10200 twips at 1020 units gives half the width, 5100
    // twips, subject to TwipsQuotient's rounding.
    return TwipsQuotient(printableWidth * units, 2040);
}

std::optional<std::string> PrintListing(Printer &printer, const VesselDatabase &db, const ListingChoice &choice,
                                        Date now, const TextMeasure &intervalWidth, const ListingProgress &progress)
{
    // The Layout is a temporary that lives only for this call.
    return Layout(printer, db, choice, intervalWidth, progress).run(now);
}

} // namespace kbz
