#include "app/qt/ProgramRun.h"

#include "app/frmLogin.h"
#include "app/frmMain.h"
#include "app/frmSave.h"
#include "app/frmSplash.h"
#include "app/frmVss.h"
#include "app/qt/ProgressPicture.h"
#include "platform/VesselFiles.h"
#include "store/Companions.h"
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

    // The log-in may send the user back to the vessel list, when the chosen
    // vessel's changes could not be saved.
    for (;;) {
        {
            frmVss vss(session, platform);
            if (vss.exec() != QDialog::Accepted)
                return kExitOk;
        }
        frmLogin login(session, platform, nullptr, saveHooks);
        if (!login.loaded()) {
            session.file.close();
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
        break;
    }

    {
        frmSplash splash(session, platform);
        splash.exec();
        if (splash.loadFailed()) {
            session.file.close();
            return kExitFailure;
        }
    }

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
            kbz::EndRunUnsaved(session.file.path());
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
