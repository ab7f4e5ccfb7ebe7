#pragma once
// The pending file, NAME.kbz-history-pending: where a run's history entries
// wait, flushed, from just before the save of the database file until they
// are in the journal. It holds the database file's fingerprint as it was
// before the save, then the confirmed entries (their save is known to have
// happened) and the conditional ones (their save had not yet happened when
// they were written). Whether a save happened is told by the fingerprint
// alone: a save puts a new file in place, or rewrites the file in place, so
// its inode, size or modification time differ.

#include "model/HistoryEntry.h"
#include "store/AtomicFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kbz {

// NAME.kbz-history-pending for NAME.kbz.
std::string PendingHistoryPath(const std::string &databasePath);
// NAME.kbz-history-restored: the journal of a backup restored during the run,
// which takes the journal's place with the save of the restored database
// (the vessel's own kept beside it), or goes when the save fails or never
// happens. A backup without a journal stages none: the vessel's stays.
std::string StagedJournalPath(const std::string &databasePath);

// The database file as the system sees it; a save that replaced it changes
// the inode at least.
struct Fingerprint {
    long long dev = 0, ino = 0, size = 0, mtimeNs = 0;
    friend bool operator==(const Fingerprint &, const Fingerprint &) = default;
};

std::optional<Fingerprint> FingerprintOf(const std::string &path);
// Whether the file at path is no longer the one before was taken of: the
// test of whether a save happened.
bool ChangedSince(const std::optional<Fingerprint> &before, const std::string &path);

// An entry as the pending file keeps it: with the run that prepared it.
// A journal that has recorded the run has the entry (HistoryJournal::HasRun),
// so an entry written to the journal but still in the pending file is never
// added twice.
struct PendingEntry {
    HistoryEntry entry;
    std::string run;
};

struct Pending {
    std::optional<Fingerprint> before;
    std::vector<PendingEntry> confirmed;
    std::vector<PendingEntry> conditional;
};

// One entry as a line of text (ending in a line break), and back: the
// pending file's form, also used wherever else entries wait on disk.
void WriteEntry(std::string &out, const PendingEntry &pending);
std::optional<PendingEntry> ReadEntry(std::string_view line);

// The most a pending file is read of: far more than the entries of many
// runs that each changed every item of a full database.
constexpr std::size_t kMaxPendingFileSize = std::size_t{256} << 20;

// Nothing for a file that is missing, not a pending file, larger than
// kMaxPendingFileSize or anything but a plain file of its own.
std::optional<Pending> ReadPending(const std::string &path);
// evenEmpty keeps a file without entries: its fingerprint still tells
// whether a staged journal's save happened. A file with nothing to keep is
// removed.
bool WritePending(const std::string &path, const Pending &p, bool evenEmpty = false, const IoHooks *hooks = nullptr);

// A name for one prepared run, unique enough that no two runs of a vessel
// ever share one.
std::string NewRun();
// Regeneration numbers count within a run; entries of several runs kept
// together are renumbered so that two runs' regenerations stay apart.
void AppendRun(std::vector<PendingEntry> &into, std::vector<PendingEntry> run);
std::vector<PendingEntry> Tagged(std::vector<HistoryEntry> entries, const std::string &run);
// The conditional entries count as saved when the database file is not the
// one they were written before; they join the confirmed ones, or are counted
// in dropped. True when the save happened.
bool Settle(Pending &p, const std::string &databasePath, int *dropped);

} // namespace kbz
