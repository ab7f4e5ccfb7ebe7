#pragma once
// The maintenance history of one item, or of every item below a group, as the
// history screen lists and prints it: the journal's entries and the run's
// entries not yet saved, newest first, one row an entry.
//
// The run's entries join the journal only with the save at exit, and an item
// whose code was regenerated during the run is still known to the journal
// under the code it had when the run began; the run's own code changes are
// therefore followed back first, and the journal is asked under that code.

#include "browse/BrowseTree.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "store/Session.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kbz {

// The entries of the run that belong to the items now at `codes`, in the
// run's order, and the codes those items had when the run began.
struct RunHistoryMatch {
    std::vector<std::string> journalCodes;
    std::vector<HistoryEntry> entries;
    std::vector<std::size_t> indices; // of entries, in the run
};
RunHistoryMatch MatchRunHistory(const std::vector<HistoryEntry> &run, const std::vector<std::string> &codes);

// The M-Codes of the items at and below node `index` of the tree (every item
// of a group, the one item of an item node), as the journal keeps them:
// UTF-8, trimmed.
std::vector<std::string> HistoryCodesBelow(const VesselDatabase &db, const std::vector<BrowseNode> &nodes, int index);
// What a history is of, as its heading names it (file bytes): the item's
// description and M-Code, "Main group ...", "Sub-group ..." or "Whole vessel".
std::string HistorySubject(const VesselDatabase &db, const std::vector<BrowseNode> &nodes, int index);

// The day an entry counts for: the date done, or else the day it was entered.
Date HistoryDay(const HistoryEntry &entry);

// What was done, in words for the crew ("Maintenance done", "Code changed
// from A01001").
std::string HistoryActionText(const HistoryEntry &entry);
// The running hours an entry of an item, or a meter replacement, records,
// said in full for the printout's line of its own ("Hours at completion:
// 10860 h"); empty when it records none. The list says them with the action.
std::string HistoryHoursText(const HistoryEntry &entry);

// "Done by" is the name the crew typed, "System user" who was signed in to
// the computer; each has its own column, so either can be read down the list.
inline constexpr std::size_t kHistoryListColumnCount = 12;
inline constexpr std::array<const char *, kHistoryListColumnCount> kHistoryListColumns = {
    "Date",   "Action", "M-Code",  "Description", "Previous due", "New due",
    "Months", "Remark", "Done by", "System user", "Entered",      "Note",
};
// The note of an entry that joins the journal with the save at exit.
inline constexpr const char *kNotYetSaved = "not yet saved";
// The notes of an entry taken back, and of one taken back by a correction
// that is not yet saved.
inline constexpr const char *kWithdrawnNote = "withdrawn";
inline constexpr const char *kCorrectedNote = "corrected";

struct HistoryListRow {
    HistoryEntry entry;
    Date day = 0.0; // HistoryDay(entry)
    bool unsaved = false;
    std::size_t runIndex = 0;        // an entry not yet saved: where it stands in the run
    bool correctionUnsaved = false;  // a saved entry that a correction of the run takes back
    std::optional<Date> correctsDay; // a correction: the day of the entry it takes back
    bool takenBack() const { return entry.withdrawn || entry.correctedBy != 0 || correctionUnsaved; }
};

// Newest day first; on the same day the later entry first, the run's after
// the journal's. unsavedIndices: where each unsaved entry stands in the run
// (none: in order from 0).
std::vector<HistoryListRow> HistoryListRows(std::vector<HistoryEntry> saved, std::vector<HistoryEntry> unsaved,
                                            const std::vector<std::size_t> &unsavedIndices = {});

// "withdrawn", "corrected" or nothing: what the printout marks an entry with.
std::string HistoryMark(const HistoryListRow &row);

// The text of one column of a row (kHistoryListColumns), UTF-8, dates as the
// details panel shows them ("17 Jul 1998"). Made when asked, so that a list
// of a whole vessel's entries is ready before any of them is shown.
std::string HistoryListText(const HistoryListRow &row, std::size_t column);

// What a list row lays out of a text. The journal keeps texts of any length
// (a remark of megabytes, written by another program or left by damage),
// and a list that measures such a text to lay it out stops answering for as
// long as that takes. A row shows the start of a long text, on one line, and
// the whole text is shown on demand.
inline constexpr std::size_t kShownCharacters = 300;
// utf8 on one line (each line break or tab a space), and when it is longer
// than characters, its first characters and an ellipsis ("…"). A character
// is never split.
std::string OneLineCut(std::string_view utf8, std::size_t characters = kShownCharacters);
// Whether OneLineCut changes utf8: the row does not show it whole.
bool IsCutForShowing(std::string_view utf8, std::size_t characters = kShownCharacters);

// The text of one column as a list row or a printed line shows it:
// HistoryListText, by OneLineCut. The texts of the entry are not copied
// whole, so that a long one costs no more than a short one.
std::string HistoryListShownText(const HistoryListRow &row, std::size_t column);
// Whether the column's text is more than its row shows.
bool HistoryListTextIsCut(const HistoryListRow &row, std::size_t column);

// A summary with the run's entries counted in.
HistorySummary WithRunEntries(HistorySummary summary, const std::vector<HistoryEntry> &unsaved);

// The journal beside a database, opened read-only once and read as often as
// the browse screen asks. It never writes, creates or moves the file; a
// journal that cannot be read keeps its error, and every answer is then
// that error.
class HistoryReader {
public:
    // An empty path (a database never saved to a file) has no journal.
    void open(const std::string &databasePath, const std::string &vesselIdentity);
    // The run's journal: as the run read it (Session::Journal) and shared
    // with every screen, or, when the run keeps none, read from the file
    // beside the session's database now.
    void open(const Session &session);
    bool isOpen() const { return opened_; }

    struct Listing {
        std::vector<HistoryListRow> rows;
        std::optional<HistoryError> error; // the rows are then empty
    };
    Listing rowsFor(const std::vector<std::string> &codes, const std::vector<HistoryEntry> &run);
    // A running-hour counter's entries, and the jobs it gave hours to.
    Listing rowsForCounter(std::int64_t counter, const std::vector<HistoryEntry> &run);
    Result<HistorySummary, HistoryError> summaryFor(const std::string &code, const std::vector<HistoryEntry> &run);
    // The journal's entries of the item that the journal's entry `id` is of,
    // oldest first.
    Result<std::vector<HistoryEntry>, HistoryError> itemHistoryOf(std::int64_t id);

private:
    std::shared_ptr<HistoryJournal> journal_;
    std::optional<HistoryError> error_;
    bool opened_ = false;
    bool none_ = false; // no database file, so no journal
};

} // namespace kbz
