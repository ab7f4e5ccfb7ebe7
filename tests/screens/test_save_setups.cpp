// The save set-ups that used to cost a run's work at exit, each through the
// real log-in and exit (ProgramRun::RunProgram), the screens driven as a user
// would: what the program said, and where the changes ended up. Every row
// ends with the changes in a file, whole, or still held by the running
// program until the user explicitly gives them up; never a half-written file.
//
// Each run happens in a child process: as uid 65534 where permissions must
// count (the tests run as root), and where a file-size limit stands for a
// disk that fills up during the run.

#include "StartUpSupport.h"
#include "app/qt/ProgramRun.h"
#include "store/HistoryRecovery.h"
#include "store/HistorySave.h"
#include "support/ChildProcess.h"
#include "support/TestPlatform.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace kbz;
using namespace kbz::test;
using kbz::platform::MsgAnswer;
using kbz::platform::MsgButtons;
using kbz::platform::MsgIcon;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kOtherUser = 1234;

// Where a row's steps act.
struct Place {
    fs::path dir;       // the program's directory, holding ship.kbz
    fs::path elsewhere; // another folder the user may choose
    bool spaceShort = false;
};

enum class Outcome {
    Saved,          // in ship.kbz, the old file kept as ship.kbz.bak
    SavedInPlace,   // in ship.kbz, the same file rewritten, no .bak
    SavedElsewhere, // in the file the user chose; ship.kbz gone with its folder
    ReadOnly,       // no change was made, ship.kbz untouched
    EndedUnsaved,   // the user ended without saving; ship.kbz untouched
};

struct Shown {
    QString title;
    QString part; // a part of the text that names the cause
};

struct SaveSetUp {
    const char *name;
    void (*before)(Place &); // the set-up, made before the run
    void (*during)(Place &); // in the main menu, after the change
    void (*mend)(Place &);   // the user's fix before trying again
    bool asNobody;
    bool needsRoot; // makes a file of another user
    std::vector<MsgAnswer> atLogIn;
    std::vector<std::vector<MsgAnswer>> atExits; // after "Exit KBZ program ?", per exit
    std::vector<Shown> messages;
    Outcome outcome;
    int status;
    uid_t ownerAfter = static_cast<uid_t>(-1); // when the save changes it
};

void Nothing(Place &) {}

void SetFileSizeLimit(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

const Shown kExitQuestion{QStringLiteral("Exit"), QStringLiteral("Exit KBZ program ?")};
const Shown kSaveElsewhereQuestion{QStringLiteral("Save Database"),
                                   QStringLiteral("Save the database under another name or in another folder?")};
const Shown kEndQuestion{QStringLiteral("Exit"), QStringLiteral("End the program without saving?")};

std::vector<SaveSetUp> SetUps()
{
    const MsgAnswer Yes = MsgAnswer::Yes, No = MsgAnswer::No;
    return {
        {"FolderWithoutCreatePermission",
         [](Place &r) { fs::permissions(r.dir, fs::perms(0555)); },
         Nothing,
         Nothing,
         true,
         false,
         {Yes},
         {{}},
         {{QStringLiteral("Save Warning"), QStringLiteral("does not allow new files")},
          kExitQuestion,
          {QStringLiteral("Maintenance History"), QStringLiteral("could not be kept")}},
         Outcome::SavedInPlace,
         0},
        {"BakNotReplaceableAtLogIn",
         [](Place &r) {
             fs::create_directory(r.dir / "ship.kbz.bak");
             WriteBytes(QString::fromStdString((r.dir / "ship.kbz.bak").string()), QStringLiteral("note"), "kept");
         },
         Nothing,
         [](Place &r) { fs::remove_all(r.dir / "ship.kbz.bak"); },
         false,
         false,
         {No},
         {{}},
         {{QStringLiteral("Save Warning"), QStringLiteral("ship.kbz.bak cannot be replaced: it is a folder")},
          kExitQuestion},
         Outcome::Saved,
         0},
        {"BakNotReplaceableFromDuringTheRun",
         Nothing,
         [](Place &r) { fs::create_directory(r.dir / "ship.kbz.bak"); },
         [](Place &r) { fs::remove_all(r.dir / "ship.kbz.bak"); },
         false,
         false,
         {},
         {{No, No}, {}},
         {kExitQuestion,
          {QStringLiteral("Write Error"), QString::fromLocal8Bit(std::strerror(EISDIR))},
          kSaveElsewhereQuestion,
          kEndQuestion,
          kExitQuestion},
         Outcome::Saved,
         0},
        {"FreeSpaceTooSmall",
         [](Place &r) { r.spaceShort = true; },
         Nothing,
         Nothing,
         false,
         false,
         {Yes},
         {{}},
         {{QStringLiteral("Save Warning"), QStringLiteral("There is not enough free space on the disk")},
          kExitQuestion},
         Outcome::ReadOnly,
         0},
        {"FileOwnedByAnotherUser",
         [](Place &r) {
             EXPECT_EQ(::chown((r.dir / "ship.kbz").c_str(), kOtherUser, kOtherUser), 0);
             fs::permissions(r.dir, fs::perms(0777));
         },
         Nothing,
         Nothing,
         true,
         true,
         {Yes},
         {{}},
         {{QStringLiteral("Save Warning"), QStringLiteral("When the changes are saved it will belong to user")},
          kExitQuestion},
         Outcome::Saved,
         0,
         kNobody},
        {"DirectoryRemovedDuringTheRun",
         Nothing,
         [](Place &r) { fs::remove_all(r.dir); },
         Nothing,
         false,
         false,
         {},
         {{Yes}},
         {kExitQuestion,
          {QStringLiteral("Write Error"), QString::fromLocal8Bit(std::strerror(ENOENT))},
          kSaveElsewhereQuestion,
          {QStringLiteral("Database Saved"), QStringLiteral("rescued.kbz")}},
         Outcome::SavedElsewhere,
         0},
        {"DiskFilledDuringTheRun",
         Nothing,
         [](Place &) { SetFileSizeLimit(1024); },
         [](Place &) { SetFileSizeLimit(RLIM_INFINITY); },
         false,
         false,
         {},
         {{No, No}, {}},
         {kExitQuestion,
          {QStringLiteral("Write Error"), QString::fromLocal8Bit(std::strerror(EFBIG))},
          kSaveElsewhereQuestion,
          kEndQuestion,
          kExitQuestion},
         Outcome::Saved,
         0},
        {"DiskFilledAndTheUserEndsWithoutSaving",
         Nothing,
         [](Place &) { SetFileSizeLimit(1024); },
         Nothing,
         false,
         false,
         {},
         {{No, Yes}},
         {kExitQuestion,
          {QStringLiteral("Write Error"), QString::fromLocal8Bit(std::strerror(EFBIG))},
          kSaveElsewhereQuestion,
          kEndQuestion},
         Outcome::EndedUnsaved,
         1},
    };
}

void PrintTo(const SaveSetUp &row, std::ostream *os)
{
    *os << row.name;
}

// One line per field; message texts keep their "\r" line breaks.
struct Report {
    int status = -1;
    bool fullAccess = false;
    bool changeHeld = false; // the run's change is in memory at the end
    bool watchdog = false;
    std::vector<QString> screens;
    std::vector<platform::ShownMessage> messages;
    std::vector<QString> choosersAsked;

    std::string write() const
    {
        std::ostringstream out;
        out << status << '\n' << fullAccess << '\n' << changeHeld << '\n' << watchdog << '\n';
        out << screens.size() << '\n';
        for (const QString &s : screens)
            out << s.toStdString() << '\n';
        out << messages.size() << '\n';
        for (const auto &m : messages)
            out << static_cast<int>(m.icon) << '\n'
                << static_cast<int>(m.buttons) << '\n'
                << m.title.toStdString() << '\n'
                << m.text.toStdString() << '\n';
        out << choosersAsked.size() << '\n';
        for (const QString &s : choosersAsked)
            out << s.toStdString() << '\n';
        return out.str();
    }

    static Report read(const std::string &text)
    {
        std::istringstream in(text);
        auto line = [&in] {
            std::string l;
            std::getline(in, l);
            return l;
        };
        auto number = [&] { return std::stoi(line()); };
        Report r;
        r.status = number();
        r.fullAccess = number() != 0;
        r.changeHeld = number() != 0;
        r.watchdog = number() != 0;
        for (int n = number(); n > 0; --n)
            r.screens.push_back(QString::fromStdString(line()));
        for (int n = number(); n > 0; --n) {
            platform::ShownMessage m;
            m.icon = static_cast<MsgIcon>(number());
            m.buttons = static_cast<MsgButtons>(number());
            m.title = QString::fromStdString(line());
            m.text = QString::fromStdString(line());
            r.messages.push_back(m);
        }
        for (int n = number(); n > 0; --n)
            r.choosersAsked.push_back(QString::fromStdString(line()));
        return r;
    }
};

const std::string kRemark = "RENEWED AT SEA";

bool HoldsTheChange(const VesselDatabase &db)
{
    return db.MainGroups.size() > 0 && db.MainGroups[0].SubGroups[0].Items[0].Remarks.trimmed() == kRemark;
}

class SaveSetUpTable : public ::testing::TestWithParam<SaveSetUp> {
protected:
    platform::TestPlatform tp;
    platform::Platform p = tp.platform();
    QtScratchDir elsewhere;
    Place run;
    std::string before;

    void SetUp() override
    {
        run.dir = tp.dirPath().toStdString();
        run.elsewhere = elsewhere.path().toStdString();
        const QString path = WriteKbz(tp.dirPath(), QStringLiteral("ship.kbz"), SmallDb("MV SETUP", "Secret"));
        before = ReadBytes(path);
        fs::permissions(run.dir / "ship.kbz", fs::perms(0666));
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(run.dir, fs::perms(0700), ec);
    }

    // The whole run, in the child: vessel list, log-in with the password,
    // the loading screen, the main menu (a change, then exit), as often as
    // the program comes back to them.
    std::string runProgram(const SaveSetUp &row)
    {
        Session session;
        ScreenScript script;
        int lists = 0, menus = 0;
        IoHooks hooks;
        hooks.statvfs = [this](const char *path, struct statvfs *buf) {
            const int got = ::statvfs(path, buf);
            if (run.spaceShort)
                buf->f_bavail = 0;
            return got;
        };
        for (MsgAnswer a : row.atLogIn)
            tp.queueAnswer(a);
        tp.queueFileChoice(QString::fromStdString((run.elsewhere / "rescued.kbz").string()));

        script.on(QStringLiteral("frmVss"), [&](QWidget *w) {
            if (lists++ > 0)
                row.mend(run);
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
            return true;
        });
        LogInWith(script, QStringLiteral("Secret"));
        PassTheLoadingScreen(script);
        script.on(QStringLiteral("frmMain"), [&](QWidget *w) {
            const int exit = menus++;
            if (exit == 0 && session.FullAccess) {
                auto &item = session.db.MainGroups[0].SubGroups[0].Items[0];
                item.Remarks = kRemark;
                session.RunHistory.push_back(HistoryEntryFor(item, HistoryAction::RemarkChanged, p.clock->now()));
                session.DatabaseClean = false;
                row.during(run);
            } else if (exit > 0 && lists < 2) {
                row.mend(run);
            }
            tp.queueAnswer(MsgAnswer::Yes);
            if (exit < static_cast<int>(row.atExits.size()))
                for (MsgAnswer a : row.atExits[static_cast<std::size_t>(exit)])
                    tp.queueAnswer(a);
            QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("Command4")), Qt::LeftButton);
            return true;
        });

        Report report;
        {
            Watchdog dog(20);
            script.start();
            report.status = ProgramRun::RunProgram(session, p, &hooks);
            report.watchdog = dog.fired();
        }
        report.fullAccess = session.FullAccess;
        report.changeHeld = HoldsTheChange(session.db);
        report.screens = script.seen();
        report.messages = tp.messages();
        for (const auto &asked : tp.fileChoicesAsked())
            report.choosersAsked.push_back(asked.title + QLatin1Char('|') + asked.startPath);
        return report.write();
    }
};

TEST_P(SaveSetUpTable, KeepsTheRunsWorkAndSaysWhy)
{
    const SaveSetUp &row = GetParam();
    if (row.needsRoot && !RunningAsRoot())
        GTEST_SKIP() << "needs root to make another user's file";
    row.before(run);
    struct stat old {};
    ASSERT_EQ(::stat((run.dir / "ship.kbz").c_str(), &old), 0);

    // Only the forking thread lives on in the child. Painting hands work to
    // the global thread pool, whose threads the child would wait for in vain:
    // with none left, the child starts its own.
    QThreadPool::globalInstance()->waitForDone();
    const auto text = RunInChild([&] { return runProgram(row); }, ChildOptions{.asNobody = row.asNobody});
    ASSERT_TRUE(text);
    const Report r = Report::read(*text);
    EXPECT_FALSE(r.watchdog) << "a screen did not close";
    EXPECT_EQ(r.status, row.status);

    // What the program said, in order.
    ASSERT_EQ(r.messages.size(), row.messages.size()) << *text;
    for (std::size_t i = 0; i < r.messages.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i + 1));
        EXPECT_EQ(r.messages[i].title, row.messages[i].title);
        EXPECT_TRUE(r.messages[i].text.contains(row.messages[i].part)) << r.messages[i].text.toStdString();
    }
    for (const auto &m : r.messages) {
        // Giving the work up is never the default answer.
        if (m.text.startsWith(kEndQuestion.part)) {
            EXPECT_EQ(m.buttons, MsgButtons::YesNoDefaultNo);
        }
        if (m.title == QStringLiteral("Write Error")) {
            EXPECT_EQ(m.icon, MsgIcon::Error);
        }
    }
    // A failed save brings the main menu back; the change is in memory
    // until the end, whatever happened to the files.
    const auto menus = std::count(r.screens.begin(), r.screens.end(), QStringLiteral("frmMain"));
    EXPECT_EQ(menus, static_cast<long>(row.atExits.size()));
    EXPECT_EQ(r.changeHeld, row.outcome != Outcome::ReadOnly);
    EXPECT_EQ(r.fullAccess, row.outcome != Outcome::ReadOnly);

    const fs::path path = run.dir / "ship.kbz";
    auto expectSaved = [](const fs::path &file) {
        auto saved = ParseDatabase(ReadBytes(QString::fromStdString(file.string())));
        ASSERT_TRUE(saved.ok()) << file;
        EXPECT_TRUE(HoldsTheChange(*saved));
    };
    switch (row.outcome) {
    case Outcome::Saved:
        expectSaved(path);
        EXPECT_EQ(ReadBytes(QString::fromStdString((run.dir / "ship.kbz.bak").string())), before);
        break;
    case Outcome::SavedInPlace: {
        expectSaved(path);
        struct stat now {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, old.st_ino);
        EXPECT_FALSE(fs::exists(run.dir / "ship.kbz.bak"));
        break;
    }
    case Outcome::SavedElsewhere:
        expectSaved(run.elsewhere / "rescued.kbz");
        ASSERT_EQ(r.choosersAsked.size(), 1u);
        EXPECT_EQ(r.choosersAsked[0], QStringLiteral("Save Database As|") + tp.dirPath() + QStringLiteral("/ship.kbz"));
        break;
    case Outcome::ReadOnly:
    case Outcome::EndedUnsaved:
        EXPECT_EQ(ReadBytes(QString::fromStdString(path.string())), before);
        break;
    }
    // The run's history entry is where its change is: in the journal beside
    // the saved file, or nowhere; never left waiting for a save that did not
    // happen.
    auto historyBeside = [](const fs::path &file) {
        auto journal = HistoryJournal::Open(HistoryPath(file.string()), VesselIdentity("MV SETUP", file.string()),
                                            HistoryOptions{.readOnly = true});
        EXPECT_TRUE(journal) << file;
        std::vector<std::string> remarks;
        if (journal)
            if (auto all = journal->ForDates(std::nullopt, std::nullopt))
                for (const auto &e : *all)
                    remarks.push_back(e.remark);
        return remarks;
    };
    const std::vector<std::string> recorded{kRemark};
    // The exit leaves its pending file as the flushed copy of its entries
    // until the next log-in, which finds nothing more to add.
    if (row.outcome == Outcome::Saved) {
        EXPECT_EQ(RecoverPendingHistory(path.string(), VesselIdentity("MV SETUP", path.string())).added, 0);
    }
    // Nothing unfinished left beside the database (looked at before the
    // checks below read the journal).
    if (fs::exists(run.dir))
        for (const auto &e : fs::directory_iterator(run.dir)) {
            const std::string name = e.path().filename().string();
            // The journal is one file between runs.
            const bool journal = name == "ship.kbz-history";
            EXPECT_TRUE(name == "ship.kbz" || name == "ship.kbz.bak" || (journal && row.outcome == Outcome::Saved))
                << "left beside it: " << name;
        }
    switch (row.outcome) {
    case Outcome::Saved:
        EXPECT_EQ(historyBeside(path), recorded);
        break;
    case Outcome::SavedElsewhere: {
        const std::string rescued = (run.elsewhere / "rescued.kbz").string();
        EXPECT_EQ(historyBeside(rescued), recorded);
        // Its pending file, the entries' flushed copy until that file's next
        // log-in, has nothing more to add.
        EXPECT_EQ(RecoverPendingHistory(rescued, VesselIdentity("MV SETUP", rescued)).added, 0);
        EXPECT_FALSE(fs::exists(PendingHistoryPath(rescued)));
        EXPECT_EQ(historyBeside(rescued), recorded);
        break;
    }
    case Outcome::SavedInPlace: // the folder takes no journal: said above
    case Outcome::ReadOnly:
    case Outcome::EndedUnsaved:
        EXPECT_TRUE(historyBeside(path).empty());
        break;
    }
    if (row.ownerAfter != static_cast<uid_t>(-1)) {
        struct stat now {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_uid, row.ownerAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SaveSetUpTable, testing::ValuesIn(SetUps()),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
