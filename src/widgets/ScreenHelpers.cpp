/*
 * Holds the helpers every screen builds with: factories for labels, headings and text boxes that
 * set object names, plain text and buddies; conversion between the file's Windows-1252 bytes and
 * QString; wrappers that show messages through platform.messages; and helpers for placement, focus
 * tests and the hourglass. They keep no state between calls; the select-all filter is owned by its
 * box, and WaitCursor pairs one cursor override with one restore.
 */
#include "widgets/ScreenHelpers.h"

#include "model/Cp1252.h"
#include "model/Printer.h"
#include "platform/Platform.h"
#include "store/DatabaseFile.h"
#include "widgets/Accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// Installed only by SelectAllOnFocus, so the watched object is always a QLineEdit and the filter
// is its child.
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
            // The timer's context is the box, so the queued call is dropped if the box is
            // destroyed first.
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
        }
        // Never consumes the event; the box still handles the focus itself.
        return false;
    }
};

} // namespace

namespace kbz::widgets {

void SelectAllOnFocus(QLineEdit *box)
{
    box->installEventFilter(new SelectAllFilter(box));
}

void CentreOnScreen(QWidget *widget)
{
    widget->adjustSize();
    // A widget whose minimum and maximum differ is fixed at the size adjustSize just gave it; one
    // already fixed is left as it is.
    if (widget->minimumSize() != widget->maximumSize())
        widget->setFixedSize(widget->size());
    QScreen *screen = widget->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, the widget keeps its place.
    if (!screen)
        return;
    QRect frame = widget->frameGeometry();
    // Centres the frame, title bar included, on the screen's available area, which leaves out
    // taskbars.
    frame.moveCenter(screen->availableGeometry().center());
    widget->move(frame.topLeft());
}

platform::MsgAnswer ShowMessage(const platform::Platform &platform, QWidget *parent, const Message &message)
{
    const auto buttons = message.icon == MessageIcon::Question ? platform::MsgButtons::YesNo : platform::MsgButtons::Ok;
    return platform.messages->show(parent, message.icon, FromFile(message.title), FromFile(message.text), buttons);
}

QString PrintedToText(const kbz::Printer &printer)
{
    return QStringLiteral("Printed to ") + QString::fromStdString(printer.destination());
}

QLabel *MakePrintedToLabel(QWidget *parent)
{
    QLabel *label = MakeLabel(parent, QStringLiteral("lblPrintedTo"));
    MarkValueLabel(label, QStringLiteral("Where the last printout went"));
    return label;
}

void ShowPrintedTo(QLabel *label, const kbz::Printer *printer)
{
    label->setText(printer ? PrintedToText(*printer) : QString());
    // The label's accessible name is its text, so the change is announced as a name change.
    QAccessibleEvent changed(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void ShowAccessDenied(const platform::Platform &platform, QWidget *parent)
{
    platform.messages->show(parent, platform::MsgIcon::Warning, QStringLiteral("Access denied"),
                            QStringLiteral("This function is available to authorized users only."));
}

QString FileErrorText(const FileError &error)
{
    // A system detail, when there is one, wins over the kind; any kind not listed reads as a read
    // failure.
    if (!error.detail.empty())
        return QString::fromStdString(error.detail);
    switch (error.kind) {
    case FileErrorKind::NotFound:
        return QStringLiteral("File not found");
    case FileErrorKind::Locked:
        return QStringLiteral("The file is in use by another program.");
    case FileErrorKind::WriteFailed:
        return QStringLiteral("Write failed");
    default:
        return QStringLiteral("Read failed");
    }
}

QString FromFile(std::string_view bytes)
{
    return QString::fromStdString(Cp1252ToUtf8(bytes));
}

std::string ToFile(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The byte count comes from the UTF-8 array itself, so embedded NULs are passed on.
    return Utf8ToCp1252(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel *MakeHoursUnknownNote(QWidget *parent, const std::string &unreadable, const QString &text)
{
    QLabel *note = MakeLabel(parent, QStringLiteral("lblHoursUnknown"), text);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; }"));
    note->setToolTip(QString::fromStdString(unreadable));
    // The reason goes into the tooltip; an empty reason hides the note.
    note->setVisible(!unreadable.empty());
    return note;
}

QLabel *MakeHeading(QWidget *parent, const QString &name, const QString &text)
{
    QLabel *heading = MakeLabel(parent, name, text);
    QFont font = heading->font();
    font.setPointSize(12);
    font.setBold(true);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    return heading;
}

QLineEdit *MakeBox(QWidget *parent, const QString &name, int maxLength, const QString &accessibleName)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    // Zero or less keeps QLineEdit's own limit.
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    if (!accessibleName.isEmpty())
        box->setAccessibleName(accessibleName);
    SelectAllOnFocus(box);
    return box;
}

QLineEdit *MakeBox(QWidget *parent, const QString &name, int maxLength, QLabel *caption)
{
    // No name of its own: a screen reader names a box after its buddy label,
    // without the mnemonic marker that the caption may carry.
    QLineEdit *box = MakeBox(parent, name, maxLength, QString());
    caption->setBuddy(box);
    return box;
}

void KeepPlaceWhenHidden(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

bool FocusMovedWithinScreen(const QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const auto reason = static_cast<const QFocusEvent *>(event)->reason();
    // Any other focus-out reason, such as Tab or a click, counts as a move within the screen.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void SetEnabled(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *w : widgets)
        w->setEnabled(enabled);
}

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    restore();
}

void WaitCursor::restore()
{
    // active_ lets the cursor be restored only once: after a restore(), the destructor has nothing
    // left to restore.
    if (active_)
        QApplication::restoreOverrideCursor();
    active_ = false;
}

} // namespace kbz::widgets
