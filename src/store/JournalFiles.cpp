#include "store/JournalFiles.h"

#include "store/AtomicFile.h"
#include "store/CompanionList.h"
#include "store/Sqlite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

namespace kbz {

std::string HistoryPath(const std::string &databasePath)
{
    return CompanionPath(databasePath, Companion::History);
}

std::string VesselIdentity(std::string_view projectNameUtf8, const std::string &databasePath)
{
    return std::string(projectNameUtf8) + '\n' + std::filesystem::path(databasePath).filename().string();
}

std::optional<std::string> MoveLogAside(const std::string &journalPath, Date now)
{
    std::optional<std::string> moved;
    for (const char *suffix : {"-wal", "-shm"}) {
        const std::string file = journalPath + suffix;
        if (!FileExists(file))
            continue;
        auto target = MoveToDatedSibling(file, ".foreign", now);
        if (!target)
            return std::nullopt;
        if (!moved)
            moved = std::move(target);
    }
    return moved;
}

std::optional<std::string> MoveJournalAside(const std::string &journalPath, Date now, const char *tag)
{
    const auto target = MoveToDatedSibling(journalPath, tag, now);
    if (!target)
        return std::nullopt;
    // A log or a rollback journal belongs to the file it was written for: it
    // goes with it, or a new journal would take the old one's pages.
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        if (FileExists(journalPath + suffix))
            std::rename((journalPath + suffix).c_str(), (*target + suffix).c_str());
    return target;
}

bool ReplaceJournal(const std::string &from, const std::string &to)
{
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        std::remove((to + suffix).c_str());
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::optional<HistoryError> CopyJournal(const std::string &from, const std::string &to)
{
    const std::string temp = to + ".copying";
    std::remove(temp.c_str());
    try {
        // A log beside the source is not opened (that would make or change
        // files beside it) nor taken into the copy: the journal is one file.
        sql::OpenOptions reading;
        reading.readOnly = true;
        reading.asItIs = FileExists(from + "-wal") || FileExists(from + "-shm");
        auto source = sql::Database::Open(from, reading);
        {
            auto target = sql::Database::Open(temp, true, false);
            target.copyFrom(source);
            // The copy stands alone: its pages all in the one file.
            target.exec("PRAGMA journal_mode=DELETE");
        }
        if (!ReplaceJournal(temp, to))
            return HistoryError{HistoryErrorKind::Io, std::strerror(errno)};
    } catch (const sql::SqlException &e) {
        std::remove(temp.c_str());
        return HistoryErrorFromSql(e);
    }
    return std::nullopt;
}

} // namespace kbz
