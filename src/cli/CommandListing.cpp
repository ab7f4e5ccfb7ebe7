// kbz-cli listing: the database listing of the print screen, written to a
// PDF file, for the whole database, a main group or a sub-group and the
// chosen departments.

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/QueryOutput.h"

#include "platform/QtPrinters.h"
#include "print/Listing.h"

#include <string>

namespace kbz::cli {

namespace {

// The group scope is mapped to a listing category: a sub-group scope gives SubGroup, a main-group
// scope gives MainGroup, and anything else gives Database. The departments change only when --dept
// is given; otherwise the choice keeps the screen's defaults.
std::optional<UsageError> ReadListing(const Invocation &call, ListingChoice &choice)
{
    QueryGroup group;
    if (auto error = ReadQueryGroup(call, group))
        return error;
    choice.Catt = group.Scope == QueryScope::SubGroup    ? ListingCategory::SubGroup
                  : group.Scope == QueryScope::MainGroup ? ListingCategory::MainGroup
                                                         : ListingCategory::Database;
    choice.mainGroup = group.MainGroup;
    choice.subGroup = group.SubGroup;
    if (call.dept) {
        bool ticked[2];
        // ticked follows the word list's order, [0] for deck and [1] for engine. Dept adds the
        // bits, so "deck,engine" gives kDeptDeck + kDeptEngine.
        if (auto error = ReadWordList(OptDept, *call.dept, {QStringLiteral("deck"), QStringLiteral("engine")}, ticked))
            return error;
        choice.Dept = (ticked[0] ? kDeptDeck : 0) + (ticked[1] ? kDeptEngine : 0);
    }
    return std::nullopt;
}

// The print screen only offers groups that exist; here a number may not.
std::optional<UsageError> CheckPositions(const VesselDatabase &db, const ListingChoice &choice)
{
    // A listing of the whole database names no group, so there is nothing to check.
    if (choice.Catt == ListingCategory::Database)
        return std::nullopt;
    const int mains = static_cast<int>(db.MainGroups.size());
    // Numbers are checked against the counts in the file: --main 5 in a database of 3 main groups
    // is refused with "the database has 3 main groups".
    if (choice.mainGroup > mains)
        return UsageError{
            QStringLiteral("--main %1: the database has %2 main groups").arg(choice.mainGroup).arg(mains)};
    // This runs only after the main number has passed the check above, so mainGroup() is never
    // asked for a number above the count.
    const int subs = static_cast<int>(db.mainGroup(choice.mainGroup).SubGroups.size());
    if (choice.Catt == ListingCategory::SubGroup && choice.subGroup > subs)
        return UsageError{QStringLiteral("--sub %1: main group %2 has %3 sub groups")
                              .arg(choice.subGroup)
                              .arg(choice.mainGroup)
                              .arg(subs)};
    return std::nullopt;
}

} // namespace

int RunListing(const Invocation &call)
{
    ListingChoice choice; // the screen's defaults: the whole database, both departments
    // The options are read before the file is loaded, so a usage error exits without opening the
    // database.
    if (auto error = ReadListing(call, choice)) {
        Complain(error->message);
        return ExitUsage;
    }
    const auto db = LoadDatabase(call.file);
    if (!db)
        return ExitFile;
    if (auto error = CheckPositions(*db, choice)) {
        Complain(error->message);
        return ExitUsage;
    }
    // An empty selection is refused before the printer is made. The same count gives the closing
    // message, e.g. "12 items listed", or "1 item listed" for one.
    const int items = CountItemsToPrint(*db, choice);
    if (items == 0) {
        Complain(QStringLiteral("Print Error: Nothing to print !\n\nThe selected category has no items belonging to "
                                "the selected department"));
        return ExitUsage;
    }

    auto printer = platform::MakePdfPrinter(*call.pdf, QStringLiteral("Listing"));
    // PrintListing returns an error text when printing fails; that text follows the fixed heading,
    // and the command ends with ExitFile.
    if (auto error = PrintListing(*printer, *db, choice, call.now)) {
        Complain(QStringLiteral("Print error: An error occured while printing\n\n") + QString::fromStdString(*error));
        return ExitFile;
    }
    Print(std::to_string(items) + (items == 1 ? " item" : " items") + " listed\n");
    return ExitOk;
}

} // namespace kbz::cli
