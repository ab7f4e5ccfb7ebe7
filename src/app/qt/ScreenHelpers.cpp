/*
 * Shared dialog helpers: an event filter that selects a line edit's whole text on focus, centring
 * of a widget at a fixed size on its screen's free area, the access-denied warning sent through
 * the platform's message service, and the text for a file error, which prefers the error's own
 * detail over a fixed phrase per kind.
 */
#include "app/qt/ScreenHelpers.h"

#include "model/DatabaseFile.h"
#include "platform/Platform.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// Installed only by SelectAllOnFocus, which parents it to the box, so it lives as long as that box
// and the static_cast below always sees a QLineEdit.
class SelectAllFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            auto *box = static_cast<QLineEdit *>(watched);
            // A mouse click places the cursor after the focus event, so select
            // once the click has been handled as well.
            box->selectAll();
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
        }
        // Returning false lets the focus event reach the box as usual.
        return false;
    }
};

} // namespace

void SelectAllOnFocus(QLineEdit *box)
{
    box->installEventFilter(new SelectAllFilter(box));
}

void CentreOnScreen(QWidget *widget)
{
    widget->adjustSize();
    // Only a widget whose minimum and maximum sizes differ is fixed, at the size adjustSize just
    // gave it, so a size already fixed is kept.
    if (widget->minimumSize() != widget->maximumSize())
        widget->setFixedSize(widget->size());
    QScreen *screen = widget->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // frameGeometry includes the window frame, so the whole window is centred within the screen's
    // available area.
    QRect frame = widget->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    widget->move(frame.topLeft());
}

void ShowAccessDenied(const kbz::platform::Platform &platform, QWidget *parent)
{
    platform.messages->show(parent, kbz::platform::MsgIcon::Warning, QStringLiteral("Access denied"),
                            QStringLiteral("This function is available to authorized users only."));
}

QString FileErrorText(const kbz::FileError &error)
{
    if (!error.detail.empty())
        return QString::fromStdString(error.detail);
    switch (error.kind) {
    case kbz::FileErrorKind::NotFound:
        return QStringLiteral("File not found");
    case kbz::FileErrorKind::Locked:
        return QStringLiteral("The file is in use by another program.");
    case kbz::FileErrorKind::WriteFailed:
        return QStringLiteral("Write failed");
    // Every other kind reads as "Read failed".
    default:
        return QStringLiteral("Read failed");
    }
}
