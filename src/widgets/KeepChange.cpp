/*
 * Records a confirmed change and at once writes the run beside the database, warning the user once
 * per session when that write fails.
 */
#include "widgets/KeepChange.h"

#include "platform/VesselFiles.h"
#include "store/Companions.h"
#include "widgets/ScreenHelpers.h"

#include <QFileInfo>

namespace kbz::widgets {

void RecordConfirmedChange(Session &session, const platform::Platform &platform, QWidget *parent,
                           std::vector<HistoryEntry> entries, Signature signature)
{
    RecordChange(session, std::move(entries), signature);
    const auto error = KeepRun(session, platform.clock->now());
    // RunKeepFailed stays set for the session, so later failures stay quiet; the change stays
    // recorded in memory either way.
    if (!error || session.RunKeepFailed)
        return;
    session.RunKeepFailed = true;
    // Only the file name of the run's shown path goes into the message.
    const QString name = QFileInfo(platform::ShownPath(RunPath(session.file.path()))).fileName();
    platform.messages->show(parent, platform::MsgIcon::Warning, QStringLiteral("Warning"),
                            QStringLiteral("The changes cannot be kept in ") + name +
                                QStringLiteral(", so a crash or power failure before the program ends would lose "
                                               "them. They will be saved when you exit the program.\r\r") +
                                FileErrorText(*error));
}

} // namespace kbz::widgets
