#pragma once
// Taking back an update entered by mistake, from the history screen.
//
// An entry of this run, not yet saved, is withdrawn: the item gets back
// exactly what the entry found in it (its last dates, postponement and
// remark), and the entry stays in the run marked withdrawn, so that the
// journal shows after the save that it was entered and taken back.
//
// An entry already in the journal cannot change any more; it is corrected
// instead by a new entry of the run, a correction with the user's reason,
// that gives the item back what the original found in it. The journal then
// shows the original as corrected by it.
//
// Either is refused while a later change of the same item depends on the
// entry: anything that came after it would otherwise be undone with it, or
// left standing on dates that are gone. A later entry taken back by a
// correction that stands depends on nothing any more, and that correction
// only put back what the entry found: the two leave the item as it was.
//
// An item maintained by running hours gets back its hours as well: the hours
// at its last job and its postponement in hours, as the entry found them.

#include "model/Dates.h"
#include "model/HistoryEntry.h"
#include "model/StatusRules.h"
#include "model/VesselDatabase.h"
#include "model/VesselHours.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kbz {

// The kinds of entry that can be taken back: the update screen's and
// corrections.
bool CanBeTakenBack(HistoryAction action);

// Where the item with the code (UTF-8, trimmed) stands now, or nothing.
std::optional<ItemPos> ItemPlaceOfCode(const VesselDatabase &db, std::string_view code);

// The item now at code (UTF-8, trimmed), or nothing.
const MaintenanceItem *ItemWithCode(const VesselDatabase &db, std::string_view code);
MaintenanceItem *ItemWithCode(VesselDatabase &db, std::string_view code);

// Why run[n] cannot be withdrawn, or nothing when it can.
std::optional<std::string> WithdrawRefusal(const VesselDatabase &db, const std::vector<HistoryEntry> &run,
                                           std::size_t n);
// The question asked before withdrawing run[n].
std::string WithdrawQuestion(const HistoryEntry &entry);
// Withdraws run[n]: the item as the entry found it, its running hours too
// when `hours` is given, the entry marked. False (and nothing changed) when
// it is refused.
bool WithdrawRunEntry(VesselDatabase &db, std::vector<HistoryEntry> &run, std::size_t n, VesselHours *hours = nullptr);

// One entry as far as corrections go: its id in the journal (0 for an entry
// of the run, which nothing can correct), the entry it takes back (0 when it
// is no correction) and whether it was withdrawn.
struct CorrectionLink {
    std::int64_t id = 0;
    std::int64_t corrects = 0;
    bool withdrawn = false;
};

// Which corrections stand, and what they take back. A correction may itself
// be corrected, which puts back what it took back; so an entry counts as
// taken back only while a correction of it stands, that is, one not withdrawn
// and not taken back in turn. A correction can only name an entry older than
// itself: a link to a later one (left in a journal put back from a backup)
// takes nothing back.
struct Corrections {
    std::vector<bool> stands; // for each link
    // For every entry taken back, the correction that takes it back: its
    // index in the links, the first of those that stand.
    std::map<std::int64_t, std::size_t> takenBack;
};
// links: the journal's corrections oldest first, then the run's.
Corrections StandingCorrections(const std::vector<CorrectionLink> &links);
// The corrections among the journal's entries and the run's, as
// StandingCorrections takes them; journal: as the journal read them, with
// what it found corrected by a correction not among them.
std::vector<CorrectionLink> CorrectionLinks(const std::vector<HistoryEntry> &journal,
                                            const std::vector<HistoryEntry> &run);

// Why the journal's entry `saved` cannot be corrected, or nothing when it can.
// itemJournal: the journal's entries of the same item, oldest first; run:
// the entries of this run.
std::optional<std::string> CorrectionRefusal(const VesselDatabase &db, const HistoryEntry &saved,
                                             const std::vector<HistoryEntry> &itemJournal,
                                             const std::vector<HistoryEntry> &run);
// Why the reason typed cannot be taken, or nothing.
std::optional<std::string> CorrectionReasonRefusal(std::string_view reason);

// Gives the item of `saved` back what that entry found in it, its running
// hours too when `hours` is given, and returns the correction entry that
// records it, or nothing when it is refused (and nothing changed). reason:
// UTF-8.
//
// The correction of an entry that held running hours names its counter and
// carries, as its hours and postponement in hours, what it puts back (the
// journal's replay gives the item those); its `before` is what it found, as
// for every update, so that it can be taken back in turn.
std::optional<HistoryEntry> CorrectSavedEntry(VesselDatabase &db, const HistoryEntry &saved,
                                              const std::vector<HistoryEntry> &itemJournal,
                                              const std::vector<HistoryEntry> &run, std::string_view reason, Date now,
                                              const Author &signer, VesselHours *hours = nullptr);

// The longest reason a correction keeps, in characters.
inline constexpr std::size_t kCorrectionReasonLength = 120;

inline constexpr const char *kAlreadyWithdrawn = "This entry has already been withdrawn";
inline constexpr const char *kAlreadyCorrected = "This entry has already been corrected";
inline constexpr const char *kCannotTakeBack =
    "Only a maintenance, survey, postponement, remark or correction entry can be taken back";
inline constexpr const char *kWithdrawNoDates =
    "This entry does not hold the item's dates from before it, so it cannot be withdrawn";
inline constexpr const char *kCorrectNoDates =
    "This entry was recorded by an earlier version of the program, without the item's dates from before it, so it "
    "cannot be corrected";
inline constexpr const char *kCorrectionNeedsReason = "Please enter the reason for the correction";

} // namespace kbz
