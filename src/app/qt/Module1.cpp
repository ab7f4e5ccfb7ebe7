#include "app/qt/Module1.h"

#include "app/frmLogin.h"
#include "app/frmMain.h"
#include "app/frmSave.h"
#include "app/frmSplash.h"
#include "app/frmVss.h"
#include "app/qt/ProgressPicture.h"
#include "widgets/ScreenHelpers.h"

#include <QApplication>

using namespace kbz::widgets;

using kbz::platform::MsgIcon;

namespace Module1 {

namespace {
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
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

    {
        frmVss vss(session, platform);
        if (vss.exec() != QDialog::Accepted)
            return kExitOk;
    }

    {
        frmLogin login(session, platform);
        if (!login.loaded()) {
            session.file.close();
            return kExitFailure;
        }
        login.exec();
        session.DatabaseClean = true;
        session.FullAccess = login.OK();
    }

    {
        frmSplash splash(session, platform);
        splash.exec();
        if (splash.loadFailed()) {
            session.file.close();
            return kExitFailure;
        }
    }

    {
        frmMain menu(session, platform);
        menu.exec();
    }

    platform.events->pump();
    int status = kExitOk;
    if (!session.DatabaseClean && !SaveDatabase(session, platform, saveHooks))
        status = kExitFailure;
    session.file.close();
    return status;
}

bool SaveDatabase(kbz::Session &session, const kbz::platform::Platform &platform, const kbz::IoHooks *hooks)
{
    frmSave screen(session, platform);
    screen.show();
    screen.setCursor(Qt::WaitCursor);
    platform.events->pump();

    ProgressPicture *picture = screen.picture();
    const auto error = session.file.save(
        session.db,
        [&](int n, int total) {
            picture->drawSlice(n, total);
            platform.events->pumpIfDue();
        },
        hooks);
    session.file.close();
    screen.hide();
    if (error) {
        platform.messages->show(nullptr, MsgIcon::Error, QStringLiteral("Write Error"),
                                QStringLiteral("Critical Error : Unable to save database. All updates may be lost."
                                               "\r\r") +
                                    FileErrorText(*error));
        return false;
    }
    return true;
}

} // namespace Module1
