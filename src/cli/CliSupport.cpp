/*
 * Support for the command-line tool: output to stdout and stderr, loading a database's header or
 * whole contents, adding the running hours from the history journal, writing a new database file,
 * and text conversion. Each load goes through ReadDatabaseFile, which opens the file locked and,
 * where opening fails for another reason, reads a read-only file unlocked and parses its bytes. A
 * failure is then either handed to the caller's LoadFailure or printed by Report, as Handed
 * decides. LoadVessel chains LoadDatabase and AddHours and stops at the first failure.
 */
#include "cli/CliSupport.h"

#include "exchange/Table.h"
#include "model/Cp1252.h"
#include "platform/VesselFiles.h"
#include "store/AtomicFile.h"
#include "store/Companions.h"
#include "store/DatabaseFile.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "store/VesselHeader.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kbz::cli {

namespace {

// A short name for each error kind, shown in brackets after "Detail" in the loader's message; a
// value outside the enumeration gives "unknown".
const char *KindName(FileErrorKind kind)
{
    switch (kind) {
    case FileErrorKind::NotFound:
        return "not found";
    case FileErrorKind::OpenFailed:
        return "open failed";
    case FileErrorKind::Locked:
        return "locked";
    case FileErrorKind::ReadFailed:
        return "read failed";
    case FileErrorKind::Truncated:
        return "truncated";
    case FileErrorKind::NoMainGroups:
        return "no main groups";
    case FileErrorKind::NoSubGroups:
        return "no sub-groups";
    case FileErrorKind::ZeroTotalItems:
        return "TotalItems is 0";
    case FileErrorKind::TooManyMainGroups:
        return "too many main groups";
    case FileErrorKind::TooManySubGroups:
        return "too many sub-groups";
    case FileErrorKind::TooManyItems:
        return "too many items";
    case FileErrorKind::WriteFailed:
        return "write failed";
    case FileErrorKind::NotAFile:
        return "not a file";
    case FileErrorKind::TooLarge:
        return "too large";
    }
    return "unknown";
}

QString Detail(const FileError &error)
{
    return QString::fromStdString(error.detail);
}

// The loader's message, with the line breaks of a terminal in place of the
// message box's carriage returns, and the reason underneath.
LoadFailure Unloadable(const QString &file, const FileError &error)
{
    return {QStringLiteral("Critical Error : Unable to load database.\n\n") + ShownFile(file) +
                QStringLiteral(" is not a KBZ database or is corrupted.\nDetail (") +
                QString::fromLatin1(KindName(error.kind)) + QStringLiteral("): ") + Detail(error),
            LoadFailure::Form::Loader};
}

LoadFailure CannotOpen(const QString &file, const FileError &error)
{
    // Built from the message alone, so its form is LoadFailure's default.
    return {QStringLiteral("cannot open ") + ShownFile(file) + QStringLiteral(": ") + Detail(error)};
}

// Opens the database file as the program does, locked, and reads it with
// `read`; a file this user may only read is read without the lock, its
// first `length` bytes parsed by `parse`.
template <class T, class Read, class Parse>
std::optional<T> ReadDatabaseFile(const QString &file, LoadFailure &failure, Read read, std::size_t length, Parse parse)
{
    const std::string path = LocalPath(file);

    auto opened = DatabaseFile::Open(path);
    // Starts as an error; every path that reaches the check below has replaced it with the result
    // of read or parse.
    Result<T, FileError> loaded = FileError{};
    if (opened) {
        loaded = read(*opened);
    } else if (opened.error().kind == FileErrorKind::Locked) {
        // Refused at once, never waited for: a report over many files goes on.
        failure = {ShownFile(file) + QStringLiteral(" is in use by another program (KBZ may have it open); try "
                                                    "again once it has closed the file.")};
        return std::nullopt;
    } else if (opened.error().kind == FileErrorKind::NotFound || opened.error().kind == FileErrorKind::NotAFile ||
               opened.error().kind == FileErrorKind::TooLarge) {
        failure = CannotOpen(file, opened.error());
        return std::nullopt;
    } else {
        // The program opens its file for reading and writing; a file this
        // user may only read (or a read-only medium) can still be examined.
        // No running program can hold such a file for writing either.
        auto bytes = ReadFileStart(path, kMaxDatabaseFileSize, length, true);
        if (!bytes) {
            failure = CannotOpen(file, bytes.error());
            return std::nullopt;
        }
        loaded = parse(*bytes);
    }

    // A failure of read or parse alike becomes the loader's message; a failure to open has already
    // returned above.
    if (!loaded) {
        failure = Unloadable(file, loaded.error());
        return std::nullopt;
    }
    return std::move(loaded.value());
}

// The failure on stderr, in its form.
void Report(const QString &file, const LoadFailure &failure)
{
    // A complaint is printed with the tool's prefix, the loader's message as it stands with a
    // closing newline, and a message about the file after the file's shown name.
    switch (failure.form) {
    case LoadFailure::Form::Complaint:
        Complain(failure.message);
        break;
    case LoadFailure::Form::Loader:
        PrintError((failure.message + QLatin1Char('\n')).toStdString());
        break;
    case LoadFailure::Form::AboutTheFile:
        Complain(ShownFile(file) + QStringLiteral(": ") + failure.message);
        break;
    }
}

// A step's result, with the reason it failed in *failure or, where that is
// null, on stderr.
template <class T>
std::optional<T> Handed(const QString &file, std::optional<T> result, const LoadFailure &why, LoadFailure *failure)
{
    // On success the result is returned unchanged and why is ignored.
    if (!result) {
        if (failure)
            *failure = why;
        else
            Report(file, why);
    }
    return result;
}

} // namespace

void Complain(const QString &message)
{
    // Every complaint starts with "kbz-cli: " and ends with a newline.
    PrintError((QStringLiteral("kbz-cli: ") + message + '\n').toStdString());
}

void Print(std::string_view text)
{
    // Written as raw bytes: no conversion, no newline added.
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void PrintError(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
}

std::string LocalPath(const QString &file)
{
    return platform::LocalPath(file);
}

QString ShownFile(const QString &file)
{
    return platform::ShownPathOf(file);
}

std::optional<DatabaseHeader> LoadHeader(const QString &file, LoadFailure *failure)
{
    LoadFailure why;
    // Only the header: read from the locked file, or parsed from the file's first
    // kDatabaseHeaderSize bytes.
    auto header = ReadDatabaseFile<DatabaseHeader>(
        file, why, [](DatabaseFile &opened) { return opened.readHeader(); }, kDatabaseHeaderSize,
        [](std::string_view bytes) { return ParseHeader(bytes); });
    return Handed(file, std::move(header), why, failure);
}

std::optional<VesselDatabase> LoadDatabase(const QString &file, LoadFailure *failure)
{
    LoadFailure why;
    auto db = ReadDatabaseFile<VesselDatabase>(
        file, why,
        [](DatabaseFile &opened) {
            auto header = opened.readHeader();
            // The whole database needs its header first; a header error is passed on as the load's
            // error.
            return header ? opened.load(*header) : Result<VesselDatabase, FileError>(header.error());
        },
        kMaxDatabaseFileSize, [](std::string_view bytes) { return ParseDatabase(bytes); });
    return Handed(file, std::move(db), why, failure);
}

std::optional<LoadedVessel> AddHours(const QString &file, VesselDatabase db, Date now, HoursRole role,
                                     LoadFailure *failure)
{
    auto hours = ReadHours(LocalPath(file), db);
    if (!hours) {
        // In the judging role the message also says what cannot be done without the hours.
        const LoadFailure why{QStringLiteral("the running hours cannot be read from the history journal (") +
                                  QString::fromStdString(HistoryErrorText(hours.error())) +
                                  (role == HoursRole::Judging
                                       ? QStringLiteral("), so the items maintained by running hours cannot be judged")
                                       : QStringLiteral(")")),
                              LoadFailure::Form::AboutTheFile};
        return Handed<LoadedVessel>(file, std::nullopt, why, failure);
    }
    // The limits are computed from db and hours before either is moved into the result.
    HourLimits limits(db, *hours, now);
    return LoadedVessel{std::move(db), std::move(*hours), std::move(limits)};
}

std::optional<LoadedVessel> LoadVessel(const QString &file, Date now, HoursRole role, LoadFailure *failure)
{
    // A failure here has already been handed back or printed by LoadDatabase.
    auto db = LoadDatabase(file, failure);
    if (!db)
        return std::nullopt;
    return AddHours(file, std::move(*db), now, role, failure);
}

std::string SystemUserName()
{
    // Room for the strings of the password entry; if the lookup fails or finds no name, the USER
    // variable is used, and an empty name where that is unset too.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    const char *user = std::getenv("USER");
    return user ? user : "";
}

int WriteNewDatabase(const QString &file, VesselDatabase &db)
{
    const auto refuseExisting = [&file] {
        Complain(ShownFile(file) + QStringLiteral(" already exists; kbz-cli never replaces a database file."));
        return ExitUsage;
    };
    struct stat there {};
    // lstat does not follow a symbolic link, so a link at the name, even a dangling one, counts as
    // existing.
    if (::lstat(LocalPath(file).c_str(), &there) == 0)
        return refuseExisting();
    // An inconsistent model is refused before any byte is written.
    if (auto fault = ModelFault(db)) {
        Complain(QStringLiteral("the database to write is inconsistent: ") + QString::fromStdString(*fault));
        return ExitFile;
    }

    const std::string bytes = SerializeDatabase(db);
    // The complete new file gets its name by link(), which refuses a name
    // that exists: a file that appeared since the check above is kept, not
    // replaced, and no reader ever sees a partial database.
    bool existed = false;
    IoHooks hooks;
    // Stands in for the rename of the atomic write: link fails with EEXIST when the name is taken,
    // which existed records, and the temporary name is removed only once the link has been made.
    hooks.rename = [&existed](const char *from, const char *to) {
        if (::link(from, to) != 0) {
            existed = errno == EEXIST;
            return -1;
        }
        ::unlink(from);
        return 0;
    };
    if (auto error = WriteFileAtomically(LocalPath(file), bytes, &hooks)) {
        // A name taken meanwhile gets the same refusal and exit code as one found by lstat; any
        // other write error gives ExitFile.
        if (existed)
            return refuseExisting();
        Complain(QStringLiteral("cannot write ") + ShownFile(file) + QStringLiteral(": ") + Detail(*error));
        return ExitFile;
    }
    return ExitOk;
}

std::string ShownText(std::string_view fileBytes)
{
    // Surrounding spaces are trimmed from the stored bytes before they are converted from
    // Windows-1252 to UTF-8.
    return Cp1252ToUtf8(TrimSpaces(fileBytes));
}

std::string Printable(std::string_view utf8)
{
    return kbz::Printable(utf8);
}

} // namespace kbz::cli
