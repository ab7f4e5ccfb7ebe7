#pragma once
// Running-hour readings taken in from a file that an engine-room monitoring
// system wrote: one reading a line, "counter name,date,value". The readings
// join the vessel's history journal as the Running Hours screen's readings
// do, one HoursRead entry each, all of them or none: every reading is held
// against every rule of a reading (model/RunningHours.h) by day, whatever
// the order of the file (model/HoursChanges.h, AddReadings), on a copy of
// the vessel's hours that the days before it have already joined, and a
// single refused line keeps them all out.
//
// The file:
// - CSV (RFC 4180 fields, UTF-8, LF or CR LF line ends), one reading a line;
//   a quoted field does not span lines. The fields are separated by commas,
//   or by semicolons when the header line is separated so (as a spreadsheet
//   set to a decimal comma writes it); a field may then hold a comma. Spaces around a field are ignored,
//   blank lines skipped, a UTF-8 byte order mark at the start too.
// - The first line is a header, and skipped, when it names the columns in
//   words ("counter,date,hours"; also "name" or "counter name", "day",
//   "value", "reading" or "running hours", in any letter case); any other
//   first line is a reading.
// - The counter's name as the Running Hours screen shows it, letter case
//   and spaces around it aside (model/VesselHours.h, CounterNameKey); a name
//   that more than one counter has is refused as naming none of them, with
//   their names as they are written; a name no counter has, with the names
//   there are; the
//   date as YYYY-MM-DD; the value as the screen takes it
//   (digits, at most one decimal place, 0 to 9999999): what the meter in use
//   showed that day.
// - At most kMaxReadingsFileSize bytes, kMaxReadingLine bytes a line and
//   kMaxReadings readings. The file is opened as every file from outside is
//   (store/SafeOpen.h): a named pipe, a device or a folder is refused
//   without being waited on, a file too long from its size.
//
// - A reading the counter already holds, the same value on the same day, is
//   skipped and counted: a log exported again over days already taken in
//   brings only its new days. A different value on a day already read is
//   refused, as the Running Hours screen refuses it.
//
// The readings are written to the journal only, never to the database file;
// the program takes them in at its next log-in. A vessel that the program
// has open, or whose last run left work that has not reached the journal
// yet (its run file, its pending entries, a restored journal waiting for a
// save), is refused: the readings would be checked against hours that are
// not the vessel's.

#include "model/HistoryEntry.h"
#include "model/HoursChanges.h"
#include "model/VesselHours.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kbz {

inline constexpr std::size_t kMaxReadingsFileSize = 16u << 20;
inline constexpr std::size_t kMaxReadingLine = 1000;
inline constexpr std::size_t kMaxReadings = 500000;
// The refused lines kept to be reported; the others are counted.
inline constexpr std::size_t kMaxRefusalsKept = 1000;

// A line that was refused: its number (from 1) and why, naming the counter
// and the limit for a reading the rules refuse.
struct RefusedReading {
    std::size_t line = 0;
    std::string reason;
    // The line names no counter: the report adds the names there are.
    bool unknownCounter = false;
};

// "the counters are: MAIN ENGINE, D/G NO. 1" (or "the vessel has no
// counters"), the help for a name that matches none.
std::string CounterNamesText(const VesselHours &hours);

struct CheckedReadings {
    // One HoursRead entry a reading, by day, entered at
    // `now`; who entered them is the caller's to add.
    std::vector<HistoryEntry> entries;
    // The refused lines, in order (the first kMaxRefusalsKept), and how
    // many there are. Any at all and nothing may be written.
    std::vector<RefusedReading> refused;
    std::size_t refusedLines = 0;
    // Readings left out as the counter already holds them.
    std::size_t skipped = 0;
    // The file itself was refused (too many readings): why.
    std::string fileRefused;
};

// The readings of text held against the rules, each on the hours as the
// ones before it have left them. hours is not changed; today is now's day.
CheckedReadings CheckReadings(std::string_view text, const VesselHours &hours, Date now);

// The whole import of one file into one vessel.
struct ImportOutcome {
    enum class Kind {
        Added,        // the entries are in the journal
        Refused,      // readings refused (refused), nothing written
        FileRefused,  // the readings file cannot be read or is refused as a whole
        InUse,        // the program holds the vessel open, or its last run left unsaved work
        VesselFailed, // the database file cannot be opened or loaded
        JournalFailed // the journal cannot be opened or written
    };
    Kind kind = Kind::Added;
    std::size_t added = 0;   // or, on a dry run, would be
    std::size_t skipped = 0; // readings the counters already held
    std::vector<RefusedReading> refused;
    std::size_t refusedLines = 0;
    std::string counterNames; // CounterNamesText, when a line names no counter
    std::string message;      // for every kind but Added and Refused
};

// Reads the readings file, locks and loads the database file (as the
// program does, so that neither can start on the vessel while the readings
// go in), reads the vessel's hours from its journal, checks every reading,
// and appends them to the journal in one transaction. systemUser is who is
// signed in to the computer; the entries' remark names the readings file.
// A dry run does all of it but the writing: no file is made or changed, and
// Added counts what would have been added.
ImportOutcome ImportReadings(const std::string &databasePath, const std::string &readingsPath, Date now,
                             const std::string &systemUser, bool dryRun = false);

} // namespace kbz
