#include "platform/QtPlatform.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace kbz::platform {

// --- message boxes -----------------------------------------------------------

MsgAnswer QtMessageBoxes::show(QWidget *parent, MsgIcon icon, const QString &title, const QString &text,
                               MsgButtons buttons)
{
    QMessageBox box(parent);
    switch (icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    // A box shown while the hourglass is up gets the normal pointer: the
    // user has to aim at its buttons. The hourglass returns with the box gone.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto restore = qScopeGuard([busy] {
        if (busy)
            QApplication::restoreOverrideCursor();
    });
    if (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoDefaultNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(buttons == MsgButtons::YesNo ? QMessageBox::Yes : QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
    }
    if (buttons == MsgButtons::RecoverSetAside) {
        QPushButton *recover = box.addButton(QStringLiteral("&Recover"), QMessageBox::AcceptRole);
        QPushButton *aside = box.addButton(QStringLiteral("Set &Aside"), QMessageBox::RejectRole);
        box.setDefaultButton(recover);
        box.setEscapeButton(aside);
        box.exec();
        return box.clickedButton() == recover ? MsgAnswer::Yes : MsgAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    return MsgAnswer::Ok;
}

// --- account -----------------------------------------------------------------

QString QtAccount::userName() const
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

// --- settings ----------------------------------------------------------------

QtSettings::QtSettings(QString path)
    : settings_(path.isEmpty() ? std::make_unique<QSettings>(QStringLiteral("kbz"), QStringLiteral("kbz"))
                               : std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

QtSettings::~QtSettings() = default;

QByteArray QtSettings::value(const QString &key) const
{
    return settings_->value(key).toByteArray();
}

void QtSettings::setValue(const QString &key, const QByteArray &value)
{
    settings_->setValue(key, value);
}

// --- file chooser ------------------------------------------------------------

QString QtFileChooser::saveFileName(QWidget *parent, const QString &title, const QString &startPath,
                                    const QString &filter)
{
    QFileDialog dialog(parent, title, startPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("kbz"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// --- clock -------------------------------------------------------------------

Date QtClock::now()
{
    const QDateTime t = QDateTime::currentDateTime();
    const QDate d = t.date();
    const QTime tod = t.time();
    return DateTimeSerial(d.year(), d.month(), d.day(), tod.hour(), tod.minute(), tod.second());
}

// --- directories -------------------------------------------------------------

QtProgramDirectory::QtProgramDirectory(QString path) : path_(std::move(path)) {}

QtDrives::QtDrives(QString driveA, QString driveB) : a_(std::move(driveA)), b_(std::move(driveB)) {}

QString QtDrives::path(char letter) const
{
    switch (letter) {
    case 'A':
    case 'a':
        return a_;
    case 'B':
    case 'b':
        return b_;
    default:
        return {};
    }
}

// --- event pump --------------------------------------------------------------

QtEventPump::QtEventPump(std::chrono::milliseconds interval) : interval_(interval) {}

void QtEventPump::pump()
{
    QCoreApplication::processEvents();
    last_ = std::chrono::steady_clock::now();
}

void QtEventPump::pumpIfDue()
{
    // Reading the clock costs about as much as loading an item, so it is read
    // only every few calls; at loop speeds that is still well within the
    // interval.
    if (++calls_ % kCallsPerClockRead != 0)
        return;
    if (std::chrono::steady_clock::now() - last_ >= interval_)
        pump();
}

// --- single instance -----------------------------------------------------------

QString QtSingleInstance::DefaultLockPath()
{
    // The runtime directory is private to the user (XDG_RUNTIME_DIR, or a
    // runtime-<user> directory that Qt creates in the temporary directory).
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("kbz-single-instance.lock"));
}

QtSingleInstance::QtSingleInstance(QString lockPath)
    : path_(lockPath.isEmpty() ? DefaultLockPath() : std::move(lockPath))
{
}

QtSingleInstance::~QtSingleInstance() = default;

bool QtSingleInstance::acquire()
{
    if (lock_ && lock_->isLocked())
        return true;
    lock_ = std::make_unique<QLockFile>(path_);
    // No age limit: a copy that has run for hours still holds the lock. A lock
    // is taken over only when the process that wrote it no longer runs, which
    // QLockFile checks by the process id and name it recorded.
    lock_->setStaleLockTime(0);
    return lock_->tryLock(0);
}

// --- help ----------------------------------------------------------------------

QStringList QtHelp::ManualCandidates(const QString &programDirectory)
{
    const QDir dir(programDirectory);
    // Installed: PREFIX/bin/kbz and PREFIX/share/kbz/manual.html. Built in
    // the source tree: TREE/BUILD/src/kbz and TREE/docs/manual.html.
    return {QDir::cleanPath(dir.filePath(QStringLiteral("../share/kbz/manual.html"))),
            QDir::cleanPath(dir.filePath(QStringLiteral("../../docs/manual.html")))};
}

QString QtHelp::FindManual(const QString &programDirectory)
{
    for (const QString &candidate : ManualCandidates(programDirectory))
        if (QFileInfo(candidate).isFile())
            return candidate;
    return {};
}

QUrl QtHelp::ManualUrl(const QString &path, const QString &section)
{
    QUrl url = QUrl::fromLocalFile(path);
    if (!section.isEmpty())
        url.setFragment(section);
    return url;
}

void QtHelp::open(const QString &section)
{
    const QString program = QCoreApplication::applicationDirPath();
    const QString manual = FindManual(program);
    if (manual.isEmpty()) {
        messages_->show(QApplication::activeWindow(), MsgIcon::Warning, QStringLiteral("KBZ Help"),
                        QStringLiteral("The user manual (manual.html) was not found. It was looked for in:\r\r") +
                            ManualCandidates(program).join(QLatin1Char('\r')));
        return;
    }
    if (!QDesktopServices::openUrl(ManualUrl(manual, section)))
        messages_->show(QApplication::activeWindow(), MsgIcon::Warning, QStringLiteral("KBZ Help"),
                        QStringLiteral("No program to show the user manual was found. The manual is ") + manual);
}

// --- the set -------------------------------------------------------------------

QtPlatform::QtPlatform(QString programDirectory, QString driveA, QString driveB, QString lockPath)
    : directory(std::move(programDirectory)), drives(std::move(driveA), std::move(driveB)),
      instance(std::move(lockPath))
{
}

Platform QtPlatform::platform()
{
    Platform p;
    p.messages = &messages;
    p.clock = &clock;
    p.directory = &directory;
    p.drives = &drives;
    p.events = &events;
    p.instance = &instance;
    printers.setPdfDirectory(printToPdfDirectory);
    p.printers = &printers;
    p.files = &files;
    p.account = &account;
    p.settings = &settings;
    p.help = &help;
    return p;
}

} // namespace kbz::platform
