// Something other than a plain file of its own where KBZ expects one: a named
// pipe, a device, a folder, a link, a file with other names, a file far
// larger than any the program writes. One table over the kind of thing, the
// file it stands in for and the entry point that meets it: the log-in (full
// and read-only), the save at exit, the save elsewhere, the backup, the
// restore and kbz-cli check, export, fleet and history. Each row checks what
// the user is told, the exit status of a kbz-cli run, and that no file
// outside the vessel's folder, and no file a reader opened, changed. The
// store's entry points run in a child that an alarm ends, so a rule that
// breaks makes its row fail rather than hang; kbz-cli runs as a process with
// a time limit of its own.

#include "backup/Backup.h"
#include "cli/ProcessRun.h"
#include "model/Dates.h"
#include "store/CompanionList.h"
#include "store/Companions.h"
#include "store/DatabaseFile.h"
#include "store/Session.h"
#include "support/Builders.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ScratchDir.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace kbz;
namespace fs = std::filesystem;

namespace {

enum class Thing { Fifo, Device, Folder, Symlink, HardLink, Huge };
enum class Entry {
    LoginFull,
    LoginReadOnly,
    Exit,
    SaveAs,
    Backup,
    Restore,
    Check,
    Export,
    Fleet,
    History,
    Demo,
    Hours,
    Import,
};
// Where the thing is: beside the vessel's database, or beside the other
// file of the entry point (the backup on the drive, the file saved
// elsewhere).
enum class Place { Vessel, Other };

struct Row {
    Thing thing;
    const char *suffix; // "" the database file itself, else a companion's
    Place place;
    Entry entry;
    bool refused; // told, naming the file; otherwise the entry point goes on as before
};

const char *ThingName(Thing t)
{
    switch (t) {
    case Thing::Fifo:
        return "fifo";
    case Thing::Device:
        return "device";
    case Thing::Folder:
        return "folder";
    case Thing::Symlink:
        return "symlink";
    case Thing::HardLink:
        return "hardlink";
    case Thing::Huge:
        return "huge";
    }
    return "?";
}

const char *EntryName(Entry e)
{
    switch (e) {
    case Entry::LoginFull:
        return "log-in full";
    case Entry::LoginReadOnly:
        return "log-in read-only";
    case Entry::Exit:
        return "save at exit";
    case Entry::SaveAs:
        return "save elsewhere";
    case Entry::Backup:
        return "backup";
    case Entry::Restore:
        return "restore";
    case Entry::Check:
        return "kbz-cli check";
    case Entry::Export:
        return "kbz-cli export";
    case Entry::Fleet:
        return "kbz-cli fleet";
    case Entry::History:
        return "kbz-cli history";
    case Entry::Demo:
        return "kbz-cli demo";
    case Entry::Hours:
        return "kbz-cli hours";
    case Entry::Import:
        return "kbz-cli hours --import";
    }
    return "?";
}

// What the message says of each thing, after the file's name.
const char *Said(Thing t)
{
    switch (t) {
    case Thing::Fifo:
        return " is a named pipe (FIFO), not a file";
    case Thing::Device:
        return " is a device, not a file";
    case Thing::Folder:
        return " is a folder, not a file";
    case Thing::Symlink:
        return " is a symbolic link";
    case Thing::HardLink:
        return " names (hard links)";
    case Thing::Huge:
        return " bytes long, more than the";
    }
    return "?";
}

bool IsCli(Entry e)
{
    return e == Entry::Check || e == Entry::Export || e == Entry::Fleet || e == Entry::History || e == Entry::Demo ||
           e == Entry::Hours || e == Entry::Import;
}

// Whether the entry point only reads: then nothing at all may change.
bool OnlyReads(Entry e)
{
    return IsCli(e) || e == Entry::LoginReadOnly;
}

const std::vector<Row> &Rows()
{
    static const std::vector<Row> rows = [] {
        using enum Thing;
        using enum Entry;
        using enum Place;
        std::vector<Row> r = {
            // The database file itself.
            {Fifo, "", Vessel, LoginFull, true},
            {Fifo, "", Vessel, LoginReadOnly, true},
            {Fifo, "", Vessel, Check, true},
            {Fifo, "", Vessel, Export, true},
            {Fifo, "", Vessel, Fleet, true}, // listed with why it is not read, never opened
            {Fifo, "", Vessel, History, true},
            {Device, "", Vessel, LoginFull, true},
            {Device, "", Vessel, Check, true},
            {Folder, "", Vessel, LoginFull, true},
            {Folder, "", Vessel, Check, true},
            {Huge, "", Vessel, LoginFull, true},
            {Huge, "", Vessel, Check, true},
            {Huge, "", Vessel, Export, true},
            {Huge, "", Vessel, Fleet, true},
            {Symlink, "", Vessel, LoginFull, false},
            {Symlink, "", Vessel, Check, false},
            {HardLink, "", Vessel, LoginReadOnly, false},
            // The other file of the entry point: the backup, the restore's
            // source, the file saved elsewhere.
            {Fifo, "", Other, Backup, true},
            {Fifo, "", Other, Restore, true},
            {Device, "", Other, Restore, true},
            {Huge, "", Other, Restore, true},
            {Symlink, "", Other, Restore, false}, // read through the link
            {Symlink, "", Other, Backup, false},  // the link on the drive is replaced, its target left alone
            {Fifo, "", Other, SaveAs, true},
            {Device, "", Other, SaveAs, true},
            // The previous version.
            {Symlink, ".bak", Vessel, Exit, true},
            {Device, ".bak", Vessel, Exit, true},
            {HardLink, ".bak", Vessel, Exit, false}, // replaced by a rename, never written into
            // The journal and the files SQLite keeps beside it.
            {Fifo, "-history", Vessel, LoginReadOnly, true},
            {Fifo, "-history", Vessel, History, true},
            {Fifo, "-history", Vessel, Backup, true},
            {Fifo, "-history", Vessel, SaveAs, true}, // the save goes on without the journal's copy
            {Fifo, "-history", Other, Restore, true},
            {Device, "-history", Vessel, History, true},
            {Folder, "-history", Vessel, LoginFull, true},
            {Symlink, "-history", Vessel, History, true},
            {HardLink, "-history", Vessel, Exit, true},
            {Fifo, "-history-wal", Vessel, History, true},
            {Fifo, "-history-wal", Vessel, Exit, true},
            {Fifo, "-history-shm", Vessel, History, true},
            {Symlink, "-history-shm", Vessel, LoginFull, true},
            {Fifo, "-history-journal", Vessel, History, true},
            // The other files beside the database.
            {Huge, "-history-pending", Vessel, LoginFull, false}, // not read, and left as it is
            {HardLink, "-history-pending", Vessel, LoginFull, true},
            {Fifo, "-history-restored", Vessel, Restore, true},
            // The demo's new journal, where no database is yet.
            {Fifo, "-history", Vessel, Demo, true},
            {Folder, "-history", Vessel, Demo, true},
            {Symlink, "-history", Vessel, Demo, true},
            {HardLink, "-history", Vessel, Demo, true},
            {Fifo, "-history-wal", Vessel, Demo, true},
            {Symlink, "-history-journal", Vessel, Demo, true},
            // The running hours: read from the journal, and readings taken
            // into it from a file the user names (here in the other folder).
            {Fifo, "-history", Vessel, Hours, true},
            {Symlink, "-history", Vessel, Hours, true},
            {Fifo, "-history-wal", Vessel, Hours, true},
            {Fifo, "-history", Vessel, Import, true},
            {Symlink, "-history", Vessel, Import, true},
            {HardLink, "-history", Vessel, Import, true},
            {Symlink, "-history-journal", Vessel, Import, true},
            {Fifo, "", Other, Import, true},
            {Device, "", Other, Import, true},
            {Folder, "", Other, Import, true},
            {Huge, "", Other, Import, true},
        };
        // Every companion, whatever the list holds, the same at the log-in,
        // the save at exit, the backup's and the save elsewhere's target.
        for (const auto &c : CompanionFiles()) {
            r.push_back({Fifo, c.suffix, Vessel, LoginFull, true});
            r.push_back({Fifo, c.suffix, Vessel, Exit, true});
            r.push_back({Symlink, c.suffix, Vessel, Exit, true});
            r.push_back({Symlink, c.suffix, Other, Backup, true});
            r.push_back({Fifo, c.suffix, Other, SaveAs, true});
        }
        return r;
    }();
    return rows;
}

// A tree's state: each name with its kind, and a regular file's bytes (or,
// for one too large to compare, its size and time); a link's target.
std::map<std::string, std::string> Snapshot(const fs::path &root)
{
    std::map<std::string, std::string> out;
    for (const auto &e : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) != 0)
            continue;
        std::string state = std::to_string(st.st_mode & S_IFMT) + ':';
        if (S_ISREG(st.st_mode) && st.st_size < (1 << 20))
            state += test::ReadFile(e.path());
        else if (S_ISLNK(st.st_mode))
            state += fs::read_symlink(e.path()).string();
        else if (S_ISDIR(st.st_mode))
            state += "folder";
        else
            state += std::to_string(st.st_size) + '@' + std::to_string(st.st_mtim.tv_sec) + '.' +
                     std::to_string(st.st_mtim.tv_nsec);
        out[fs::relative(e.path(), root).string()] = state;
    }
    return out;
}

// The part of a snapshot under a folder, named from inside it.
std::map<std::string, std::string> Snapshot(const std::map<std::string, std::string> &whole, const std::string &folder)
{
    std::map<std::string, std::string> out;
    for (const auto &[name, state] : whole)
        if (name.rfind(folder + '/', 0) == 0)
            out[name.substr(folder.size() + 1)] = state;
    return out;
}

class FileKinds : public testing::Test {
protected:
    test::ScratchDir scratch{"kbz-filekinds"};
    fs::path vessel = scratch.path() / "vessel";
    fs::path other = scratch.path() / "other";
    fs::path outside = scratch.path() / "outside";
    std::string database = (vessel / "v.kbz").string();
    std::string otherDatabase = (other / "v.kbz").string();
    std::string outsideFile = (outside / "target").string();
    VesselDatabase db = test::MakeItemsDb("FILE KINDS", 3);

    void SetUp() override
    {
        for (const auto &d : {vessel, other, outside})
            fs::create_directories(d);
        test::WriteFile(database, test::Bytes(db));
        test::WriteFile(outsideFile, test::Bytes(test::MakeItemsDb("OUTSIDE", 1)));
    }

    void Make(Thing thing, const std::string &path)
    {
        std::error_code ec;
        fs::remove(path, ec);
        switch (thing) {
        case Thing::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Thing::Device: // /dev/zero: read whole, it never ends
            ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 5)), 0) << std::strerror(errno);
            break;
        case Thing::Folder:
            fs::create_directory(path);
            break;
        case Thing::Symlink:
            fs::create_symlink(outsideFile, path);
            break;
        case Thing::HardLink:
            fs::create_hard_link(outsideFile, path);
            break;
        case Thing::Huge: {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ASSERT_GE(fd, 0);
            const std::string head = test::Bytes(db);
            ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
            ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
            ::close(fd);
            break;
        }
        }
    }

    // The store's entry point, in a child: what the user is told, or
    // nothing when it went through.
    std::string RunStore(Entry entry)
    {
        const auto report = test::RunInChild([&]() -> std::string {
            ::alarm(30); // a wait for ever ends the child, and the row fails
            const Date now = DateSerial(2026, 6, 1);
            if (entry == Entry::Backup) {
                if (auto error = BackupToFloppy(db, database, otherDatabase))
                    return BackupErrorDescription(*error);
                return "";
            }
            if (entry == Entry::Restore) {
                VesselDatabase into = db;
                if (auto error = RestoreFromFloppy(into, otherDatabase, database))
                    return BackupErrorDescription(*error);
                return "";
            }
            auto file = DatabaseFile::Open(database);
            if (!file)
                return file.error().detail;
            auto header = file->readHeader();
            if (!header)
                return header.error().detail;
            auto loaded = file->load(*header);
            if (!loaded)
                return loaded.error().detail;
            Session session;
            session.db = std::move(*loaded);
            session.file = std::move(*file);
            session.FullAccess = entry != Entry::LoginReadOnly;
            if (entry == Entry::LoginFull || entry == Entry::LoginReadOnly)
                return StartRun(session, now).message;
            const SaveOutcome saved =
                entry == Entry::Exit ? SaveRun(session, now) : SaveRunAs(session, otherDatabase, now);
            return saved.error ? saved.error->detail : saved.history.message;
        });
        return report.value_or("(no report)");
    }

    // kbz-cli as a process: its exit status, and all it printed.
    std::pair<int, std::string> RunCli(Entry entry)
    {
        QStringList args;
        switch (entry) {
        case Entry::Check:
            args = {QStringLiteral("check"), QString::fromStdString(database)};
            break;
        case Entry::Export:
            args = {QStringLiteral("export"), QString::fromStdString(database), QStringLiteral("--csv")};
            break;
        case Entry::Fleet:
            args = {QStringLiteral("fleet"), QString::fromStdString(vessel.string())};
            break;
        case Entry::Demo:
            args = {QStringLiteral("demo"), QString::fromStdString(database)};
            break;
        case Entry::Hours:
            args = {QStringLiteral("hours"), QString::fromStdString(database)};
            break;
        case Entry::Import:
            args = {QStringLiteral("hours"), QString::fromStdString(database), QStringLiteral("--import"),
                    QString::fromStdString(otherDatabase)};
            break;
        default:
            args = {QStringLiteral("history"), QString::fromStdString(database)};
            break;
        }
        const auto r = test::RunCliText(args);
        return {r.exit, r.out + r.err};
    }
};

TEST_F(FileKinds, EachIsRefusedAtOnceWithItsNameOrLeftAlone)
{
    for (const Row &row : Rows()) {
        const std::string where = row.place == Place::Vessel ? database : otherDatabase;
        const std::string path = where + row.suffix;
        SCOPED_TRACE(std::string(ThingName(row.thing)) + " as " + fs::path(path).filename().string() + " in " +
                     (row.place == Place::Vessel ? "the vessel's folder" : "the other folder") + ", " +
                     EntryName(row.entry));
        // A fresh tree for each row.
        for (const auto &d : {vessel, other, outside})
            fs::remove_all(d);
        SetUp();
        // The restore reads a backup; the journal's own files need a journal
        // (an empty file is an empty SQLite database).
        if (row.entry == Entry::Restore)
            test::WriteFile(otherDatabase, test::Bytes(db));
        if (row.entry == Entry::Demo)
            fs::remove(database);
        // The readings the import is given, when they are not the row's thing.
        if (row.entry == Entry::Import && row.place == Place::Vessel)
            test::WriteFile(otherDatabase, "MAIN ENGINE,2026-06-01,100\n");
        const std::string suffix = row.suffix;
        if (suffix.size() > 8 && suffix.rfind("-history-", 0) == 0 && suffix != "-history-pending" &&
            suffix != "-history-restored")
            test::WriteFile(where + "-history", "");
        Make(row.thing, path);
        if (HasFatalFailure())
            return;
        const auto before = Snapshot(scratch.path());
        const auto outsideBefore = Snapshot(outside);

        std::string told;
        if (IsCli(row.entry)) {
            const auto [exit, printed] = RunCli(row.entry);
            told = printed;
            EXPECT_EQ(exit, row.refused ? 1 : 0) << printed;
        } else {
            told = RunStore(row.entry);
        }

        const std::string name = fs::path(path).filename().string();
        if (row.refused) {
            EXPECT_NE(told.find(name), std::string::npos) << told;
            EXPECT_NE(told.find(Said(row.thing)), std::string::npos) << told;
            if (row.entry == Entry::SaveAs && row.place == Place::Vessel) {
                // The way out of a refused save goes on without the copy
                // of what it could not read, and says so.
                EXPECT_EQ(Snapshot(vessel), Snapshot(before, "vessel"));
                EXPECT_TRUE(fs::is_regular_file(otherDatabase));
            } else {
                // Refused: nothing anywhere changed.
                EXPECT_EQ(Snapshot(scratch.path()), before);
            }
        } else {
            EXPECT_EQ(told.find(Said(row.thing)), std::string::npos) << told;
            if (OnlyReads(row.entry)) {
                EXPECT_EQ(Snapshot(scratch.path()), before);
            }
        }
        EXPECT_EQ(Snapshot(outside), outsideBefore);
    }
}

// The database file may be a link its owner made: the save updates the file
// it points to, by a new file beside it renamed over it, and the link stays;
// the previous version and the history stay beside the link.
TEST_F(FileKinds, ASymlinkedDatabaseIsSavedIntoItsTarget)
{
    const std::string target = outsideFile;
    test::WriteFile(target, test::Bytes(db));
    fs::remove(database);
    fs::create_symlink(target, database);

    auto file = DatabaseFile::Open(database);
    ASSERT_TRUE(file) << file.error().detail;
    auto header = file->readHeader();
    ASSERT_TRUE(header);
    auto loaded = file->load(*header);
    ASSERT_TRUE(loaded);
    Session session;
    session.db = std::move(*loaded);
    session.file = std::move(*file);
    session.FullAccess = true;
    session.db.MainGroups[0].Name.assign("RENAMED ROOM");
    const std::string before = test::ReadFile(target);

    const SaveOutcome saved = SaveRun(session, DateSerial(2026, 6, 1));
    ASSERT_FALSE(saved.error) << saved.error->detail;

    EXPECT_TRUE(fs::is_symlink(database));
    EXPECT_EQ(fs::read_symlink(database), target);
    auto reread = ParseDatabase(test::ReadFile(target));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->MainGroups[0].Name.trimmed(), "RENAMED ROOM");
    // The previous version beside the link, as the target was.
    EXPECT_EQ(test::ReadFile(database + ".bak"), before);
    // Nothing else beside the target.
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(outside))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"target"});
}

// A database file with other names: the save gives this name a new file of
// its own (the rename breaks the link) and leaves the other names the old
// one; it never writes into the shared file.
TEST_F(FileKinds, AHardLinkedDatabaseIsReplacedNotWrittenInto)
{
    const std::string otherName = (outside / "same.kbz").string();
    fs::create_hard_link(database, otherName);
    const std::string before = test::ReadFile(otherName);

    auto file = DatabaseFile::Open(database);
    ASSERT_TRUE(file);
    auto header = file->readHeader();
    ASSERT_TRUE(header);
    auto loaded = file->load(*header);
    ASSERT_TRUE(loaded);
    Session session;
    session.db = std::move(*loaded);
    session.file = std::move(*file);
    session.FullAccess = true;
    session.db.MainGroups[0].Name.assign("RENAMED ROOM");
    const SaveOutcome saved = SaveRun(session, DateSerial(2026, 6, 1));
    ASSERT_FALSE(saved.error) << saved.error->detail;

    EXPECT_EQ(test::ReadFile(otherName), before);
    EXPECT_NE(test::ReadFile(database), before);
    EXPECT_EQ(fs::hard_link_count(database), 1u);
}

// The largest file the format allows is the largest the program reads: one
// byte more is refused from its size, before it is read.
TEST_F(FileKinds, TheLargestDatabaseLoadsAndOneByteMoreIsRefused)
{
    VesselDatabase largest = test::MakeLargeDb(kMaxTotalItems);
    // Every main and sub-group there can be, the items as the edit screen
    // allows them at most.
    std::string bytes = test::Bytes(largest);
    ASSERT_LE(bytes.size(), kMaxDatabaseFileSize);
    bytes.resize(kMaxDatabaseFileSize, '\0');
    test::WriteFile(database, bytes);
    {
        auto file = DatabaseFile::Open(database);
        ASSERT_TRUE(file) << file.error().detail;
        auto header = file->readHeader();
        ASSERT_TRUE(header);
        EXPECT_TRUE(file->load(*header));
    }
    bytes.push_back('\0');
    test::WriteFile(database, bytes);
    auto file = DatabaseFile::Open(database);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().kind, FileErrorKind::TooLarge);
    EXPECT_EQ(file.error().detail, "v.kbz is 6037390 bytes long, more than the 6037389 bytes such a file can have: "
                                   "KBZ does not read it.");
}

} // namespace
