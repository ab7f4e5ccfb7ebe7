#pragma once
// What the commands share: exit codes, messages, the reading of a vessel and
// the writing of database files, and the conversion of file text for output.

#include "model/FixedText.h"
#include "model/HourLimits.h"
#include "model/VesselDatabase.h"
#include "model/VesselHours.h"
#include "store/DatabaseFile.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace kbz::cli {

enum ExitCode : int {
    ExitOk = 0,
    ExitFile = 1,  // a file could not be read, loaded or written
    ExitUsage = 2, // bad usage, or a value that was refused
};

// "kbz-cli: " and the message, on stderr.
void Complain(const QString &message);
// Text as it is, on stdout or stderr.
void Print(std::string_view text);
void PrintError(std::string_view text);

// A path as the file system wants it: the bytes it was given as (the
// arguments are held so that their bytes come back whole, UTF-8 or not).
std::string LocalPath(const QString &file);
// A path as the messages show it: the bytes that are not UTF-8 written out
// ("M\xE5l\xF8y.kbz"), as the program shows them.
QString ShownFile(const QString &file);

// Why a vessel could not be read, in the words a command prints: all of
// them end the command with ExitFile.
struct LoadFailure {
    enum class Form {
        Complaint,    // "kbz-cli: " and the message
        Loader,       // the loader's own message, printed as it is
        AboutTheFile, // "kbz-cli: FILE: " and the message
    };
    QString message; // without what its form puts before it, and the final line break
    Form form = Form::Complaint;
};

// The one reading of a vessel for every command, in steps that each command
// takes as far as it needs. The database file is opened the way the program
// opens it, locked, so a file that a running program holds is refused. Each
// step returns nothing on failure, with the reason in *failure (for a
// command that reports many files), or on stderr where failure is null.

// The header alone (records 1 and 2): for a command that needs only what
// names the vessel, and so answers for a database whose records past the
// header are damaged.
std::optional<DatabaseHeader> LoadHeader(const QString &file, LoadFailure *failure = nullptr);

// The whole database by the loader's rules.
std::optional<VesselDatabase> LoadDatabase(const QString &file, LoadFailure *failure = nullptr);

// A vessel whose items are judged with their running hours: the database,
// the hours as its history journal has them (read as the program reads
// them at log-in, without making or changing a file: none for a vessel
// without a journal or without counters), and each item's hour limit as of
// a moment.
struct LoadedVessel {
    VesselDatabase db;
    VesselHours hours;
    HourLimits limits;
};
// What the hours are read for, which the message for a journal that cannot
// be read says. A command that judges items by the hours then judges
// nothing, since by the calendar alone an item maintained by the hours
// could pass for not yet due.
enum class HoursRole {
    Judging, // the items are judged by them
    Listed,  // they are what is asked for
};
// The hours read for a database already loaded (after the checks a command
// makes of the database alone), and the limits as of `now`.
std::optional<LoadedVessel> AddHours(const QString &file, VesselDatabase db, Date now,
                                     HoursRole role = HoursRole::Judging, LoadFailure *failure = nullptr);
// LoadDatabase, then AddHours.
std::optional<LoadedVessel> LoadVessel(const QString &file, Date now, HoursRole role = HoursRole::Judging,
                                       LoadFailure *failure = nullptr);

// Who is signed in to the computer, as the history entries name them.
std::string SystemUserName();

// Writes a new database file, refusing to replace an existing one; the file
// appears complete or not at all. Returns an ExitCode.
int WriteNewDatabase(const QString &file, VesselDatabase &db);

// File text as output shows it: trimmed of spaces, as UTF-8.
std::string ShownText(std::string_view fileBytes);
template <std::size_t N> std::string Shown(const FixedText<N> &field)
{
    return ShownText(field.raw());
}
// The same for a terminal: control characters, which a damaged file may
// hold, become '?'.
std::string Printable(std::string_view utf8);

} // namespace kbz::cli
