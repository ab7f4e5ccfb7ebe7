/*
 * Builds the history screen's rows and texts from two sources: the journal's saved entries and the
 * run's entries not yet saved. MatchRunHistory follows the run's code changes back to the codes
 * the journal knows, HistoryReader asks the journal under those codes, and HistoryListRows merges
 * both sets, marks what corrections take back and sorts newest first. The column texts are made
 * only when asked, and long ones are cut to one line for the list and the printout. HistoryReader
 * keeps the first open error and answers every later call with it.
 */
#include "browse/HistoryList.h"

#include "model/Cp1252.h"
#include "model/EntryCorrection.h"
#include "model/VesselHours.h"
#include "store/Companions.h"

#include <algorithm>
#include <map>
#include <set>

namespace kbz {

namespace {

// No date gives an empty cell.
std::string DayText(const std::optional<Date> &d)
{
    return d ? FormatDdMmmYyyy(*d) : std::string();
}

std::string MonthsText(const HistoryEntry &e)
{
    // Only postponements and completed or changed intervals show months; zero or fewer months
    // leave the cell empty.
    int months = 0;
    switch (e.action) {
    case HistoryAction::Postponed:
        months = e.postponeMonths;
        break;
    case HistoryAction::MaintenanceDone:
    case HistoryAction::SurveyDone:
    case HistoryAction::BothDone:
    case HistoryAction::IntervalsChanged:
        months = e.intervalMonths;
        break;
    default:
        break;
    }
    return months > 0 ? std::to_string(months) : std::string();
}

} // namespace

std::string HistoryHoursText(const HistoryEntry &entry)
{
    switch (entry.action) {
    case HistoryAction::MaintenanceDone:
    case HistoryAction::BothDone:
        return entry.hours ? "Hours at completion: " + FormatHours(*entry.hours) + " h" : std::string();
    case HistoryAction::Postponed:
        return entry.postponeHours > 0.0 ? "Hour due postponed by " + FormatHours(entry.postponeHours) + " h"
                                         : std::string();
    case HistoryAction::MeterReplaced:
        // A missing reading shows as 0 h.
        return "Old meter " + FormatHours(entry.hours.value_or(0.0)) + " h, new meter " +
               FormatHours(entry.hoursNew.value_or(0.0)) + " h";
    case HistoryAction::Correction:
        // A correction shows hours only when it concerns a counter.
        if (entry.counter == 0)
            return {};
        return "Hours at last maintenance put back to " +
               (entry.hours ? FormatHours(*entry.hours) + " h" : std::string("none recorded"));
    default:
        return {};
    }
}

// Worked case: the run holds "MaintenanceDone" under A01001, then "CodeChanged" from A01001 to
// A01002 in regeneration 5. For code A01002, the backward walk takes the code change, continues
// under A01001 with followed = 5, and takes the maintenance entry; A01001 goes to journalCodes.
// Had an ItemAdded been met, the item did not exist when the run began, so the journal is not
// asked for it.
RunHistoryMatch MatchRunHistory(const std::vector<HistoryEntry> &run, const std::vector<std::string> &codes)
{
    RunHistoryMatch match;
    std::vector<bool> taken(run.size(), false);
    for (const std::string &code : codes) {
        // Walked from the newest entry back, the code is the one the item
        // had at that point. The changes of one regeneration happen at once:
        // after following one of them, the others of the same regeneration
        // belong to other items, even one that gave up the code just taken.
        std::string current = code;
        int followed = 0;
        bool addedInRun = false;
        // Counts n down from the last index to 0 without unsigned wrap.
        for (std::size_t n = run.size(); n-- > 0;) {
            const HistoryEntry &e = run[n];
            if (e.code != current)
                continue;
            if (e.action == HistoryAction::CodeChanged) {
                // A code change without an old code is skipped, as is a second change of the
                // regeneration just followed.
                if (!e.oldCode || (followed != 0 && e.regeneration == followed))
                    continue;
                taken[n] = true;
                current = *e.oldCode;
                followed = e.regeneration;
                continue;
            }
            taken[n] = true;
            // Anything older under this code was another item's.
            if (e.action == HistoryAction::ItemAdded) {
                addedInRun = true;
                break;
            }
        }
        if (!addedInRun)
            match.journalCodes.push_back(current);
    }
    // The shared `taken` flags list each run entry once, even when several codes claim it, and
    // keep the run's order.
    for (std::size_t n = 0; n < run.size(); ++n)
        if (taken[n]) {
            match.entries.push_back(run[n]);
            match.indices.push_back(n);
        }
    return match;
}

std::vector<std::string> HistoryCodesBelow(const VesselDatabase &db, const std::vector<BrowseNode> &nodes, int index)
{
    std::vector<std::string> codes;
    // An index outside the tree gives no codes.
    if (index < 1 || index > static_cast<int>(nodes.size()))
        return codes;
    // The nodes stand depth first: what lies below a node follows it up to
    // the next node of its own level or higher.
    const NodeLevel level = nodes[static_cast<std::size_t>(index - 1)].level;
    for (std::size_t n = static_cast<std::size_t>(index - 1); n < nodes.size(); ++n) {
        const BrowseNode &node = nodes[n];
        // From a main group (level 1) the walk takes its sub-groups and items and stops at the
        // next main group or the end.
        if (n != static_cast<std::size_t>(index - 1) && node.level <= level)
            break;
        if (node.level != NodeLevel::Item)
            continue;
        // Keys that do not decode or point outside the database are skipped.
        if (const auto pos = DecodeItemKey(node.key))
            if (const MaintenanceItem *item = ItemAt(db, *pos))
                codes.push_back(Cp1252ToUtf8(item->MCode.trimmed()));
    }
    return codes;
}

std::string HistorySubject(const VesselDatabase &db, const std::vector<BrowseNode> &nodes, int index)
{
    if (index < 1 || index > static_cast<int>(nodes.size()))
        return {};
    const BrowseNode &node = nodes[static_cast<std::size_t>(index - 1)];
    switch (node.level) {
    case NodeLevel::Root:
        return "Whole vessel";
    case NodeLevel::MainGroup:
        return "Main group " + node.text;
    case NodeLevel::SubGroup:
        return "Sub-group " + node.text;
    case NodeLevel::Item:
        break;
    }
    const auto pos = DecodeItemKey(node.key);
    const MaintenanceItem *item = pos ? ItemAt(db, *pos) : nullptr;
    // A stale item key falls back to the node's own text.
    if (!item)
        return node.text;
    return item->Description.trimmed() + " (M-Code " + item->MCode.trimmed() + ")";
}

Date HistoryDay(const HistoryEntry &entry)
{
    return entry.dateDone ? *entry.dateDone : WholeDay(entry.enteredAt);
}

std::string HistoryActionText(const HistoryEntry &entry)
{
    // Only the maintenance actions below append the hours.
    const std::string atHours = entry.hours ? " at " + FormatHours(*entry.hours) + " h" : std::string();
    switch (entry.action) {
    case HistoryAction::MaintenanceDone:
        return "Maintenance done" + atHours;
    case HistoryAction::SurveyDone:
        return "Survey done";
    case HistoryAction::BothDone:
        return "Maintenance and survey done" + atHours;
    case HistoryAction::Postponed:
        return entry.postponeHours > 0.0 ? "Postponed, hours by " + FormatHours(entry.postponeHours) + " h"
                                         : std::string("Postponed");
    case HistoryAction::RemarkChanged:
        return "Remark changed";
    case HistoryAction::ItemAdded:
        return "Item added";
    case HistoryAction::ItemRemoved:
        return "Item removed";
    case HistoryAction::ItemRenamed:
        return "Renamed";
    case HistoryAction::IntervalsChanged:
        return "Intervals changed";
    case HistoryAction::DepartmentChanged:
        return "Department changed";
    case HistoryAction::SurveyCodeChanged:
        return "Survey code changed";
    case HistoryAction::CodeChanged:
        return entry.oldCode ? "Code changed from " + *entry.oldCode : std::string("Code changed");
    case HistoryAction::Correction:
        return "Correction";
    // A counter's entries: the Description column names the counter.
    case HistoryAction::CounterAdded:
        return "Counter added at " + FormatHours(entry.hours.value_or(0.0)) + " h";
    case HistoryAction::CounterRenamed:
        return "Counter renamed";
    case HistoryAction::CounterAttached:
        return entry.place.empty() ? "Counter detached" : "Counter attached";
    case HistoryAction::CounterRemoved:
        return "Counter removed";
    case HistoryAction::HoursRead:
        return "Hours read: " + FormatHours(entry.hours.value_or(0.0)) + " h";
    case HistoryAction::MeterReplaced:
        return "Meter replaced: old " + FormatHours(entry.hours.value_or(0.0)) + " h, new " +
               FormatHours(entry.hoursNew.value_or(0.0)) + " h";
    }
    // Reached only for an action value no case above names.
    return HistoryActionName(entry.action);
}

std::vector<HistoryListRow> HistoryListRows(std::vector<HistoryEntry> saved, std::vector<HistoryEntry> unsaved,
                                            const std::vector<std::size_t> &unsavedIndices)
{
    // What the corrections take back, the run's with the journal's: a
    // correction of the run may take back one of the journal, and so put
    // back what that one took back.
    std::map<std::int64_t, Date> savedDays;
    // emplace keeps the first day when an id appears twice.
    for (const HistoryEntry &e : saved)
        savedDays.emplace(e.id, HistoryDay(e));
    const std::vector<CorrectionLink> links = CorrectionLinks(saved, unsaved);
    // takenBack maps the id of an entry taken back to the index of the link that takes it back.
    const auto takenBack = StandingCorrections(links).takenBack;
    for (HistoryEntry &e : saved) {
        const auto by = takenBack.find(e.id);
        // A saved entry not taken back gets 0.
        e.correctedBy = by == takenBack.end() ? 0 : links[by->second].id;
    }
    std::set<std::int64_t> correctedInRun;
    for (const auto &[id, n] : takenBack)
        if (links[n].id == 0)
            correctedInRun.insert(id);
    auto correctsDay = [&](const HistoryEntry &e) -> std::optional<Date> {
        // Only a correction whose target is a saved entry gets a day; one correcting a run entry
        // gets none.
        const auto found = e.action == HistoryAction::Correction ? savedDays.find(e.corrects) : savedDays.end();
        return found == savedDays.end() ? std::nullopt : std::optional<Date>(found->second);
    };

    std::vector<HistoryListRow> rows;
    rows.reserve(saved.size() + unsaved.size());
    // Newest first: the rows stand in the order they were entered, the run's
    // last; reversed and then sorted stably by day, the later entry of a day
    // comes first.
    for (std::size_t n = unsaved.size(); n-- > 0;) {
        HistoryListRow row;
        row.entry = std::move(unsaved[n]);
        row.unsaved = true;
        row.day = HistoryDay(row.entry);
        // Without a matching index the entry's place in `unsaved` is used.
        row.runIndex = n < unsavedIndices.size() ? unsavedIndices[n] : n;
        row.correctsDay = correctsDay(row.entry);
        rows.push_back(std::move(row));
    }
    for (auto e = saved.rbegin(); e != saved.rend(); ++e) {
        HistoryListRow row;
        row.entry = std::move(*e);
        row.day = HistoryDay(row.entry);
        row.correctionUnsaved = correctedInRun.count(row.entry.id) > 0;
        row.correctsDay = correctsDay(row.entry);
        rows.push_back(std::move(row));
    }
    // Equal days keep the pushed order; run entries r1, r2 and saved s1, s2 all on one day list as
    // r2, r1, s2, s1.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.day > b.day; });
    return rows;
}

std::string HistoryMark(const HistoryListRow &row)
{
    // Withdrawn takes precedence over corrected.
    if (row.entry.withdrawn)
        return kWithdrawnNote;
    if (row.takenBack())
        return kCorrectedNote;
    return {};
}

namespace {

std::string NoteText(const HistoryListRow &row)
{
    std::string note = HistoryMark(row);
    // A saved entry whose correction is not yet saved is itself saved: the
    // correction's own row says when it joins the history.
    if (row.unsaved || row.correctionUnsaved)
        note += note.empty() ? kNotYetSaved : std::string(", ") + kNotYetSaved;
    return note;
}

// The entry's own texts, looked at where they are.
std::optional<std::string_view> EntryText(const HistoryEntry &e, std::size_t column)
{
    // These columns are views into the entry's own strings, so nothing is copied.
    switch (column) {
    case 2:
        return e.code;
    case 3:
        return e.description;
    case 7:
        return e.remark;
    case 8:
        return e.doneBy;
    case 9:
        return e.systemUser;
    default:
        return std::nullopt;
    }
}

} // namespace

std::string HistoryListText(const HistoryListRow &row, std::size_t column)
{
    const HistoryEntry &e = row.entry;
    switch (column) {
    case 0:
        return FormatDdMmmYyyy(row.day);
    case 1:
        if (e.action == HistoryAction::Correction && row.correctsDay)
            return "Correction of " + FormatDdMmmYyyy(*row.correctsDay);
        return HistoryActionText(e);
    case 4:
        return DayText(e.previousDue);
    case 5:
        return DayText(e.newDue);
    case 6:
        return MonthsText(e);
    case 10:
        // The time is cut to hours and minutes, seconds dropped.
        return FormatDdMmmYyyy(e.enteredAt) + ' ' + FormatHhMmSs(e.enteredAt).substr(0, 5);
    case 11:
        return NoteText(row);
    default:
        // Columns 2, 3, 7, 8, 9 come from the entry; any column past 11 is empty.
        if (const auto text = EntryText(e, column))
            return std::string(*text);
        return {};
    }
}

namespace {

bool IsLineBreakOrTab(char c)
{
    return c == '\n' || c == '\r' || c == '\t';
}

// Where the character after `characters` of them starts (UTF-8: a byte
// 10xxxxxx continues a character), or the end.
std::size_t CharactersEnd(std::string_view utf8, std::size_t characters)
{
    // For "héllo" and 2 characters: bytes h, C3, A9, l, l, o; lead bytes are counted, the third
    // lead ("l") is at byte 3, so the cut ends at 3, after "hé".
    std::size_t counted = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
            continue;
        if (counted++ == characters)
            return i;
    }
    return utf8.size();
}

} // namespace

std::string OneLineCut(std::string_view utf8, std::size_t characters)
{
    const std::size_t end = CharactersEnd(utf8, characters);
    std::string shown(utf8.substr(0, end));
    // Only the kept part is scanned, so a break past the cut costs nothing.
    std::replace_if(shown.begin(), shown.end(), IsLineBreakOrTab, ' ');
    if (end < utf8.size())
        shown += "\u2026";
    return shown;
}

bool IsCutForShowing(std::string_view utf8, std::size_t characters)
{
    // A text is cut when it is too long or contains a break or tab anywhere.
    return CharactersEnd(utf8, characters) < utf8.size() || std::any_of(utf8.begin(), utf8.end(), IsLineBreakOrTab);
}

std::string HistoryListShownText(const HistoryListRow &row, std::size_t column)
{
    // Entry texts are cut straight from the view; other columns are built first, and they are
    // short.
    if (const auto text = EntryText(row.entry, column))
        return OneLineCut(*text);
    return OneLineCut(HistoryListText(row, column));
}

bool HistoryListTextIsCut(const HistoryListRow &row, std::size_t column)
{
    if (const auto text = EntryText(row.entry, column))
        return IsCutForShowing(*text);
    return IsCutForShowing(HistoryListText(row, column));
}

HistorySummary WithRunEntries(HistorySummary summary, const std::vector<HistoryEntry> &unsaved)
{
    // Every run entry is counted, but a withdrawn one does not move the last date.
    for (const HistoryEntry &e : unsaved) {
        ++summary.count;
        if (e.withdrawn)
            continue;
        const Date day = HistoryDay(e);
        if (!summary.lastDate || day > *summary.lastDate)
            summary.lastDate = day;
    }
    return summary;
}

void HistoryReader::open(const std::string &databasePath, const std::string &vesselIdentity)
{
    // Each open drops any earlier journal and error.
    opened_ = true;
    error_.reset();
    journal_.reset();
    none_ = databasePath.empty();
    if (none_)
        return;
    HistoryOptions options;
    options.readOnly = true;
    // Read-only: the journal file is never written through this reader.
    auto journal = HistoryJournal::Open(HistoryPath(databasePath), vesselIdentity, options);
    if (journal)
        journal_ = std::make_shared<HistoryJournal>(std::move(*journal));
    else
        error_ = journal.error();
}

void HistoryReader::open(const Session &session)
{
    // A session without a journal falls back to the file; the vessel identity is computed only for
    // a saved database.
    if (!session.Journal) {
        const std::string &path = session.file.path();
        open(path, path.empty() ? std::string() : VesselIdentity(session.db, path));
        return;
    }
    opened_ = true;
    error_.reset();
    none_ = false;
    // Shares the session's journal rather than opening the file a second time.
    journal_ = session.Journal;
}

HistoryReader::Listing HistoryReader::rowsFor(const std::vector<std::string> &codes,
                                              const std::vector<HistoryEntry> &run)
{
    // A failed open answers every call with its error.
    if (error_)
        return {{}, error_};
    const RunHistoryMatch match = MatchRunHistory(run, codes);
    std::vector<HistoryEntry> saved;
    // The journal is asked only for items that existed when the run began; items added in the run
    // show run entries only.
    if (opened_ && !none_ && !match.journalCodes.empty()) {
        auto found = journal_->ForItems(match.journalCodes);
        if (!found)
            return {{}, found.error()};
        saved = std::move(*found);
    }
    return {HistoryListRows(std::move(saved), match.entries, match.indices), std::nullopt};
}

HistoryReader::Listing HistoryReader::rowsForCounter(std::int64_t counter, const std::vector<HistoryEntry> &run)
{
    if (error_)
        return {{}, error_};
    std::vector<HistoryEntry> unsaved;
    std::vector<std::size_t> indices;
    // The run entries of this counter, with their run positions for runIndex.
    for (std::size_t n = 0; n < run.size(); ++n)
        if (run[n].counter == counter) {
            unsaved.push_back(run[n]);
            indices.push_back(n);
        }
    std::vector<HistoryEntry> saved;
    if (opened_ && !none_) {
        auto found = journal_->ForCounter(counter);
        if (!found)
            return {{}, found.error()};
        saved = std::move(*found);
    }
    return {HistoryListRows(std::move(saved), std::move(unsaved), indices), std::nullopt};
}

Result<HistorySummary, HistoryError> HistoryReader::summaryFor(const std::string &code,
                                                               const std::vector<HistoryEntry> &run)
{
    if (error_)
        return *error_;
    // One code in gives at most one journal code back.
    const RunHistoryMatch match = MatchRunHistory(run, {code});
    HistorySummary summary;
    if (opened_ && !none_ && !match.journalCodes.empty()) {
        auto found = journal_->Summary(match.journalCodes.front());
        if (!found)
            return found.error();
        summary = *found;
    }
    return WithRunEntries(summary, match.entries);
}

Result<std::vector<HistoryEntry>, HistoryError> HistoryReader::itemHistoryOf(std::int64_t id)
{
    if (error_)
        return *error_;
    // No database file means no saved history: an empty list, not an error.
    if (!opened_ || none_)
        return std::vector<HistoryEntry>();
    return journal_->ItemHistoryOf(id);
}

} // namespace kbz
