#include "app/qt/Module1.h"

#include "app/frmLogin.h"
#include "app/frmMain.h"
#include "app/frmSave.h"
#include "app/frmSplash.h"
#include "app/frmVss.h"
#include "app/qt/ProgressPicture.h"
#include "model/Cp1252.h"
#include "store/HistoryRecovery.h"
#include "store/HistorySave.h"
#include "widgets/ScreenHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>
#include <string>

using namespace kbz::widgets;

using kbz::platform::MsgAnswer;
using kbz::platform::MsgButtons;
using kbz::platform::MsgIcon;

namespace Module1 {

namespace {
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;

// Writes through the save screen, its progress drawn after every item.
std::optional<kbz::FileError>
WithSaveScreen(kbz::Session &session, const kbz::platform::Platform &platform,
               const std::function<std::optional<kbz::FileError>(const kbz::Progress &)> &write)
{
    frmSave screen(session, platform);
    screen.show();
    screen.setCursor(Qt::WaitCursor);
    platform.events->pump();
    ProgressPicture *picture = screen.picture();
    const auto error = write([&](int n, int total) {
        picture->drawSlice(n, total);
        platform.events->pumpIfDue();
    });
    screen.hide();
    return error;
}

QString DatabasePath(const kbz::Session &session)
{
    return QFile::decodeName(QByteArray::fromStdString(session.file.path()));
}

std::string IdentityFor(const kbz::Session &session, const std::string &databasePath)
{
    return kbz::VesselIdentity(kbz::Cp1252ToUtf8(session.db.ProjectName.trimmed()), databasePath);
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
    const std::string path = session.file.path();
    kbz::HistoryRunOptions options;
    options.now = platform.clock->now();
    const std::string identity = IdentityFor(session, path);
    auto outcome = kbz::RecoverPendingHistory(path, identity, options);
    // A journal that will never take the run's entries is told of now; with
    // read-only access nothing is moved, and the History button tells.
    if (outcome.message.empty() && session.FullAccess)
        outcome = kbz::CheckJournal(path, identity, options);
    ShowHistoryOutcome(platform, outcome);
}

// The way out when the database's own folder keeps refusing the save: the
// whole database written under a name the user chooses. The database file
// itself stays as it was. True when the work is now kept there.
bool SaveElsewhere(kbz::Session &session, const kbz::platform::Platform &platform, const kbz::IoHooks *hooks)
{
    const QString current = DatabasePath(session);
    const QString chosen = platform.files->saveFileName(nullptr, QStringLiteral("Save Database As"), current,
                                                        QStringLiteral("KBZ database (*.kbz)"));
    if (chosen.isEmpty())
        return false;
    // The database's own name is the save that has just failed, tried again.
    if (QFileInfo(chosen).absoluteFilePath() == QFileInfo(current).absoluteFilePath())
        return SaveDatabase(session, platform, hooks);

    const std::string target = QFile::encodeName(chosen).toStdString();
    // The history goes with the database: the journal as it stands, copied
    // beside the new file, takes the run's entries once that file is saved.
    // A backup restored during the run brings its own journal (an empty
    // file for a backup without one).
    const std::string staged = kbz::StagedJournalPath(session.file.path());
    const std::string journal = QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(staged)))
                                    ? staged
                                    : kbz::HistoryPath(session.file.path());
    const QFileInfo journalInfo(QFile::decodeName(QByteArray::fromStdString(journal)));
    const bool hasJournal = journalInfo.exists() && journalInfo.size() > 0;
    kbz::PrepareHistory(target, session.RunHistory);
    const auto error = WithSaveScreen(session, platform, [&](const kbz::Progress &progress) {
        return kbz::SaveDatabaseAs(session.db, target, progress, hooks);
    });
    const QString shown = QDir::toNativeSeparators(chosen);
    if (error) {
        kbz::AbandonHistory(target);
        platform.messages->show(nullptr, MsgIcon::Error, QStringLiteral("Write Error"),
                                QStringLiteral("Unable to save database as ") + shown + QStringLiteral(".\r\r") +
                                    FileErrorText(*error));
        return false;
    }
    std::optional<kbz::HistoryError> copyError;
    const std::string targetJournal = kbz::HistoryPath(target);
    if (hasJournal) {
        copyError = kbz::CopyJournal(journal, targetJournal);
    } else {
        // A file replaced by the save takes its history with it.
        for (const char *suffix : {"", "-wal", "-shm"})
            std::remove((targetJournal + suffix).c_str());
    }
    kbz::HistoryRunOptions options;
    options.now = platform.clock->now();
    kbz::HistoryOutcome outcome = kbz::CommitHistory(target, IdentityFor(session, target), session.RunHistory, options);
    if (copyError) {
        outcome.message =
            "The maintenance history could not be copied beside the new file: " + kbz::HistoryErrorText(*copyError) +
            (outcome.message.empty() ? "" : " ") + outcome.message;
        outcome.error = outcome.error ? outcome.error : copyError;
    }
    // The database file itself keeps its history as it was.
    kbz::AbandonHistory(session.file.path());
    session.RunHistory.clear();
    platform.messages->show(nullptr, MsgIcon::Information, QStringLiteral("Database Saved"),
                            QStringLiteral("The database has been saved as ") + shown + QStringLiteral(".\r\r") +
                                QFileInfo(current).fileName() + QStringLiteral(" itself has not been changed."));
    ShowHistoryOutcome(platform, outcome);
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
            kbz::AbandonHistory(session.file.path());
            status = kExitFailure;
            break;
        }
    }
    session.file.close();
    return status;
}

bool SaveDatabase(kbz::Session &session, const kbz::platform::Platform &platform, const kbz::IoHooks *hooks)
{
    // The run's history entries wait beside the database from just before
    // the save until they are in the journal, so a crash in between loses
    // none of a saved change and adds none of an unsaved one.
    const std::string path = session.file.path();
    kbz::HistoryRunOptions options;
    options.now = platform.clock->now();
    kbz::HistorySave history(path, IdentityFor(session, path), session.RunHistory, options);
    const auto error = WithSaveScreen(session, platform, [&](const kbz::Progress &progress) {
        return session.file.save(session.db, progress, hooks, [&] { history.beforeReplace(); });
    });
    if (error) {
        history.abandon();
        platform.messages->show(nullptr, MsgIcon::Error, QStringLiteral("Write Error"),
                                QStringLiteral("Unable to save database. The changes are not lost: the program "
                                               "keeps them until they are saved.\r\r") +
                                    FileErrorText(*error));
        return false;
    }
    const auto outcome = history.commit();
    session.RunHistory.clear();
    session.file.close();
    ShowHistoryOutcome(platform, outcome);
    return true;
}

} // namespace Module1
