#include "app/qt/ProgramRun.h"

#include "app/frmLogin.h"
#include "app/frmMain.h"
#include "app/frmSave.h"
#include "app/frmSplash.h"
#include "app/frmVss.h"
#include "app/qt/ProgressPicture.h"
#include "model/Dates.h"
#include "platform/VesselFiles.h"
#include "store/Companions.h"
#include "widgets/HelpKey.h"
#include "widgets/ScreenHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>
#include <string>

using namespace kbz::widgets;

using kbz::platform::MsgAnswer;
using kbz::platform::MsgButtons;
using kbz::platform::MsgIcon;

namespace ProgramRun {

namespace {
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;

// Writes through the save screen, its progress drawn after every item.
kbz::SaveOutcome WithSaveScreen(kbz::Session &session, const kbz::platform::Platform &platform,
                                const std::function<kbz::SaveOutcome(const kbz::Progress &)> &write)
{
    frmSave screen(session, platform);
    screen.show();
    screen.setCursor(Qt::WaitCursor);
    platform.events->pump();
    ProgressPicture *picture = screen.picture();
    auto outcome = write([&](int n, int total) {
        picture->drawSlice(n, total);
        platform.events->pumpIfDue();
    });
    screen.hide();
    return outcome;
}

// What became of history entries, when it is not simply "all kept".
void ShowHistoryOutcome(const kbz::platform::Platform &platform, const kbz::HistoryOutcome &outcome)
{
    if (outcome.message.empty())
        return;
    platform.messages->show(nullptr, outcome.error ? MsgIcon::Warning : MsgIcon::Information,
                            QStringLiteral("Maintenance History"), QString::fromStdString(outcome.message));
}

// The running hours that cannot be read are said at once: until they can,
// no counter or reading can be changed, and an item maintained by the hours
// may be due sooner than the calendar alone shows.
void ShowUnreadableHours(const kbz::Session &session, const kbz::platform::Platform &platform)
{
    if (session.HoursUnreadable.empty())
        return;
    platform.messages->show(nullptr, MsgIcon::Warning, QStringLiteral("Running Hours"),
                            QStringLiteral("The running hours cannot be read from the maintenance history file:\r\r") +
                                QString::fromStdString(session.HoursUnreadable) +
                                QStringLiteral("\r\rUntil they can, counters and readings cannot be changed, and "
                                               "items maintained by running hours are shown by the calendar alone: "
                                               "they may be due sooner than shown."));
}

// Entries saved with the database in an earlier run whose journal write did
// not happen (a crash, a full disk) are added now, before anything changes.
void RecoverHistory(kbz::Session &session, const kbz::platform::Platform &platform)
{
    session.RunHistory.clear();
    session.DoneBy.clear();
    session.SystemUser = platform.account->userName().toStdString();
    ShowHistoryOutcome(platform, kbz::StartRun(session, platform.clock->now()));
}

// The way out when the database's own folder keeps refusing the save: the
// whole database written under a name the user chooses. The database file
// itself stays as it was. True when the work is now kept there.
bool SaveElsewhere(kbz::Session &session, const kbz::platform::Platform &platform, const kbz::IoHooks *hooks)
{
    const QString current = kbz::platform::ShownPath(session.file.path());
    const QString chosen = platform.files->saveFileName(nullptr, QStringLiteral("Save Database As"), current,
                                                        QStringLiteral("KBZ database (*.kbz)"));
    if (chosen.isEmpty())
        return false;
    // The database's own name is the save that has just failed, tried again.
    if (QFileInfo(chosen).absoluteFilePath() == QFileInfo(current).absoluteFilePath())
        return SaveDatabase(session, platform, hooks);
    const auto saved = WithSaveScreen(session, platform, [&](const kbz::Progress &progress) {
        return kbz::SaveRunAs(session, kbz::platform::LocalPath(chosen), platform.clock->now(), progress, hooks);
    });
    const QString shown = QDir::toNativeSeparators(chosen);
    if (saved.error) {
        platform.messages->show(nullptr, MsgIcon::Error, QStringLiteral("Write Error"),
                                QStringLiteral("Unable to save database as ") + shown + QStringLiteral(".\r\r") +
                                    FileErrorText(*saved.error));
        return false;
    }
    platform.messages->show(nullptr, MsgIcon::Information, QStringLiteral("Database Saved"),
                            QStringLiteral("The database has been saved as ") + shown + QStringLiteral(".\r\r") +
                                QFileInfo(current).fileName() + QStringLiteral(" itself has not been changed."));
    ShowHistoryOutcome(platform, saved.history);
    return true;
}

QString FileNameOf(const std::string &path)
{
    return QFileInfo(kbz::platform::ShownPath(path)).fileName();
}

QString Changes(int n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" change") : QStringLiteral(" changes"));
}

// The run file's own description of when its run ended and what it holds.
QString RunSummary(const kbz::KeptRun &run)
{
    const kbz::Date at = run.facts.keptAt;
    return QStringLiteral("on ") + QString::fromStdString(kbz::FormatDdMmmYyyy(at)) + QStringLiteral(" at ") +
           QString::fromStdString(kbz::FormatHhMmSs(at)) + QStringLiteral(" with ") + Changes(run.facts.changes) +
           QStringLiteral(" not saved");
}

// A run that ended without its save (a crash, a power cut) left its changes
// beside the database file. At full access they can be taken back, and the
// run goes on as if it had never stopped; or they are set aside in a dated
// file. With read-only access nothing is touched.
void OfferKeptRun(kbz::Session &session, const kbz::platform::Platform &platform)
{
    kbz::FoundRun found = kbz::FindRun(session);
    using Kind = kbz::FoundRun::Kind;
    // A run whose save happened has nothing left to offer; its file goes at
    // the next full-access log-in.
    if (found.kind == Kind::None || found.kind == Kind::AlreadySaved)
        return;
    const QString title = QStringLiteral("Unsaved Changes");
    const QString runFile = FileNameOf(kbz::RunPath(session.file.path()));
    QString said;
    switch (found.kind) {
    case Kind::Recoverable:
        said = QStringLiteral("The last session on this vessel ended ") + RunSummary(*found.run) + QStringLiteral(".");
        break;
    case Kind::BaseChanged:
        said = QStringLiteral("A session on this vessel ended ") + RunSummary(*found.run) +
               QStringLiteral(", but the database file has changed since that session began, so its changes "
                              "cannot be applied.");
        break;
    default:
        said = QStringLiteral("The unsaved changes of an earlier session in ") + runFile +
               QStringLiteral(" cannot be read: ") + QString::fromStdString(found.reason) + QStringLiteral(".");
        break;
    }
    if (!session.FullAccess) {
        platform.messages->show(nullptr, MsgIcon::Information, title,
                                said + QStringLiteral("\r\rLog in with full access to ") +
                                    (found.kind == Kind::Recoverable ? QStringLiteral("recover them or set them aside.")
                                                                     : QStringLiteral("set them aside.")));
        return;
    }
    if (found.kind == Kind::Recoverable &&
        platform.messages->show(
            nullptr, MsgIcon::Question, title,
            said + QStringLiteral("\r\rRecover the changes and go on with that session, or set them aside in "
                                  "a separate file?"),
            MsgButtons::RecoverSetAside) == MsgAnswer::Yes) {
        kbz::RecoverRun(session, std::move(*found.run));
        return;
    }
    const auto aside = kbz::SetFoundRunAside(session, platform.clock->now());
    const QString outcome =
        aside ? QStringLiteral("The changes have been set aside as ") + FileNameOf(*aside) +
                    QStringLiteral("; the database is as it was last saved.")
              : QStringLiteral("The changes could not be set aside: ") + runFile + QStringLiteral(" stays as it is.");
    platform.messages->show(nullptr, found.kind == Kind::Recoverable ? MsgIcon::Information : MsgIcon::Warning, title,
                            found.kind == Kind::Recoverable ? outcome : said + QStringLiteral("\r\r") + outcome);
}

// A damaged file, after its message: when the previous version kept beside
// it loads, the user may open that instead; the damaged file is kept under
// a dated name. True when the previous version is now in its place.
bool OfferPreviousVersion(kbz::Session &session, const kbz::platform::Platform &platform,
                          const std::optional<kbz::FileError> &error)
{
    if (!error)
        return false;
    const std::string path = kbz::platform::DatabasePathIn(platform.directory->path(), session.DatabaseFileName);
    if (!kbz::PreviousVersionLoads(path))
        return false;
    const QString name = kbz::platform::ShownPath(session.DatabaseFileName);
    if (platform.messages->show(nullptr, MsgIcon::Question, QStringLiteral("Previous Version"),
                                QStringLiteral("The previous version of ") + name + QStringLiteral(", kept as ") +
                                    FileNameOf(kbz::CompanionPath(path, kbz::Companion::PreviousVersion)) +
                                    QStringLiteral(" at its last save, can be opened instead. The changes of that "
                                                   "last save are not in it.\r\rOpen the previous version?"),
                                MsgButtons::YesNo) != MsgAnswer::Yes)
        return false;
    auto aside = kbz::TakePreviousVersion(path, platform.clock->now());
    if (!aside) {
        platform.messages->show(nullptr, MsgIcon::Error, QStringLiteral("Previous Version"),
                                QStringLiteral("Unable to open the previous version.\r\r") +
                                    FileErrorText(aside.error()));
        return false;
    }
    platform.messages->show(nullptr, MsgIcon::Information, QStringLiteral("Previous Version"),
                            QStringLiteral("The damaged file has been kept as ") + FileNameOf(*aside) +
                                QStringLiteral(". The previous version will be opened now."));
    return true;
}

enum class AfterFailedSave { BackToMenu, SavedElsewhere, EndWithoutSaving };

// After the save at exit failed (and said why): the run's work is still all
// in memory, so the run does not end unless the user says so.
AfterFailedSave ChooseAfterFailedSave(kbz::Session &session, const kbz::platform::Platform &platform,
                                      const kbz::IoHooks *hooks)
{
    if (platform.messages->show(nullptr, MsgIcon::Question, QStringLiteral("Save Database"),
                                QStringLiteral("Save the database under another name or in another folder?"),
                                MsgButtons::YesNo) == MsgAnswer::Yes &&
        SaveElsewhere(session, platform, hooks))
        return AfterFailedSave::SavedElsewhere;
    if (platform.messages->show(nullptr, MsgIcon::Warning, QStringLiteral("Exit"),
                                QStringLiteral("End the program without saving? All changes made since log-in "
                                               "will be lost.\r\rChoose No to go back to the main menu, correct the "
                                               "problem and exit again."),
                                MsgButtons::YesNoDefaultNo) == MsgAnswer::Yes)
        return AfterFailedSave::EndWithoutSaving;
    return AfterFailedSave::BackToMenu;
}

} // namespace

int RunProgram(kbz::Session &session, const kbz::platform::Platform &platform, const kbz::IoHooks *saveHooks)
{
    // Before anything is opened: a second copy must not even read a file.
    if (!platform.instance->acquire()) {
        platform.messages->show(nullptr, MsgIcon::Warning, QStringLiteral("KBZ Load Error"),
                                QStringLiteral("KBZ is already running"));
        return kExitFailure;
    }
    session.RestoreDone = false;
    // F1 opens the manual at the screen it is pressed in, on every screen of
    // the run.
    const kbz::widgets::HelpKey helpKey(platform.help);

    // The log-in may send the user back to the vessel list, when the chosen
    // vessel's changes could not be saved or its file is damaged; or log in
    // again to its previous version.
    bool loadFailed = false;
    bool again = false;
    // After a failed load: the previous version, or the vessel list. False
    // when the run ends here.
    auto afterFailedLoad = [&](const std::optional<kbz::FileError> &error) {
        session.file.close();
        using K = kbz::FileErrorKind;
        if (error && (error->kind == K::NotFound || error->kind == K::Locked || error->kind == K::OpenFailed))
            return false;
        again = OfferPreviousVersion(session, platform, error);
        loadFailed = !again;
        return true;
    };
    for (;;) {
        if (!again) {
            frmVss vss(session, platform);
            if (vss.exec() != QDialog::Accepted)
                return loadFailed ? kExitFailure : kExitOk;
        }
        again = false;
        frmLogin login(session, platform, nullptr, saveHooks);
        if (!login.loaded()) {
            if (afterFailedLoad(login.loadError()))
                continue;
            return kExitFailure;
        }
        login.exec();
        if (login.backToList()) {
            session.file.close();
            continue;
        }
        session.DatabaseClean = true;
        session.FullAccess = login.OK();
        RecoverHistory(session, platform);
        frmSplash splash(session, platform);
        splash.exec();
        if (splash.loadFailed()) {
            if (afterFailedLoad(splash.loadError()))
                continue;
            return kExitFailure;
        }
        break;
    }
    // From the journal as the log-in's check read it: opened once.
    kbz::LoadHours(session, kbz::JournalReading::AsLoggedIn);
    OfferKeptRun(session, platform);
    ShowUnreadableHours(session, platform);

    // A save that fails leaves the work in memory and the menu comes back,
    // so that the user can free space or mend the folder and exit again.
    int status = kExitOk;
    for (;;) {
        {
            frmMain menu(session, platform);
            menu.exec();
        }
        platform.events->pump();
        if (session.DatabaseClean || SaveDatabase(session, platform, saveHooks))
            break;
        const AfterFailedSave next = ChooseAfterFailedSave(session, platform, saveHooks);
        if (next == AfterFailedSave::SavedElsewhere)
            break;
        if (next == AfterFailedSave::EndWithoutSaving) {
            // The run's entries go with the changes they record.
            kbz::EndRunUnsaved(session.file.path(), platform.clock->now());
            status = kExitFailure;
            break;
        }
    }
    session.file.close();
    return status;
}

bool SaveDatabase(kbz::Session &session, const kbz::platform::Platform &platform, const kbz::IoHooks *hooks)
{
    const auto saved = WithSaveScreen(session, platform, [&](const kbz::Progress &progress) {
        return kbz::SaveRun(session, platform.clock->now(), progress, hooks);
    });
    if (saved.error) {
        platform.messages->show(nullptr, MsgIcon::Error, QStringLiteral("Write Error"),
                                QStringLiteral("Unable to save database. The changes are not lost: the program "
                                               "keeps them until they are saved.\r\r") +
                                    FileErrorText(*saved.error));
        return false;
    }
    ShowHistoryOutcome(platform, saved.history);
    return true;
}

} // namespace ProgramRun
