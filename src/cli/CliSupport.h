#pragma once
// What the commands share: exit codes, messages, the loading and the writing
// of database files, and the conversion of file text for output.

#include "model/FixedText.h"
#include "model/VesselDatabase.h"
#include "model/VesselHours.h"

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

// Reads and loads a database by the loader's rules. The file is opened the
// way the program opens it, locked, so a file that a running program holds is
// refused. On failure the reason is on stderr (the loader's own message for a
// file it refuses) and nothing is returned.
std::optional<VesselDatabase> LoadDatabase(const QString &file);

// Why a database did not load, in the words LoadDatabase prints.
struct LoadFailure {
    QString message;            // without "kbz-cli: " and the final line break
    bool loaderRefused = false; // the loader's own message, printed as it is
};
// LoadDatabase without the printing, for a command that reports many files.
std::optional<VesselDatabase> LoadDatabase(const QString &file, LoadFailure &failure);

// The running hours of a loaded database as its history journal has them,
// read as the program reads them at log-in, without making or changing a
// file: none for a vessel without a journal or without counters. A journal
// that cannot be read gives nothing, with the reason on stderr, or in `why`
// for a command that reports many files: a command that judges items by
// the hours then judges nothing, since by the calendar alone an item
// maintained by the hours could pass for not yet due.
std::optional<VesselHours> ReadVesselHours(const QString &file, const VesselDatabase &db);
std::optional<VesselHours> ReadVesselHours(const QString &file, const VesselDatabase &db, QString &why);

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
