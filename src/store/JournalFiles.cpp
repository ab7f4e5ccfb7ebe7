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

std::optional<std::string> MoveJournalAside(const std::string &journalPath, Date now)
{
    const CivilDate c = ToCivil(now);
    const TimeOfDay t = ToTimeOfDay(now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", c.year, c.month, c.day, t.hour, t.minute, t.second);
    std::string target = journalPath + ".damaged-" + stamp;
    // Two in the same second keep both.
    for (int n = 2; FileExists(target) && n < 100; ++n)
        target = journalPath + ".damaged-" + stamp + '-' + std::to_string(n);
    if (std::rename(journalPath.c_str(), target.c_str()) != 0)
        return std::nullopt;
    // The write-ahead log belongs to the file it was written for: it goes
    // with it, or a new journal would replay the old one's pages.
    for (const char *suffix : {"-wal", "-shm"})
        if (FileExists(journalPath + suffix))
            std::rename((journalPath + suffix).c_str(), (target + suffix).c_str());
    return target;
}

bool ReplaceJournal(const std::string &from, const std::string &to)
{
    for (const char *suffix : {"-wal", "-shm"})
        std::remove((to + suffix).c_str());
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::optional<HistoryError> CopyJournal(const std::string &from, const std::string &to)
{
    const std::string temp = to + ".copying";
    std::remove(temp.c_str());
    try {
        auto source = sql::Database::Open(from, false, true);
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
