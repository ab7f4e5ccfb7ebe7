#include "platform/QtPlatform.h"

#include "store/AtomicFile.h"
#include "store/SafeOpen.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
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

namespace {

// The bytes of a settings file, parsed by the settings reader of the
// system's own format. It reads only from a file, so the bytes, read here
// under the rules of every file, go to a private copy first; the file itself
// is never handed to it. Nothing when the bytes are not settings.
std::optional<std::map<QString, QByteArray>> ParseSettings(const std::string &bytes)
{
    std::map<QString, QByteArray> values;
    if (bytes.empty())
        return values;
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return std::nullopt;
    const QString copy = scratch.filePath(QStringLiteral("kbz.conf"));
    if (kbz::WriteFileAtomically(kbz::platform::LocalPath(copy), bytes))
        return std::nullopt;
    QSettings parsed(copy, QSettings::IniFormat);
    if (parsed.status() != QSettings::NoError)
        return std::nullopt;
    for (const QString &key : parsed.allKeys())
        values[key] = parsed.value(key).toByteArray();
    return values;
}

// The values in the settings file format, made the same way.
std::optional<std::string> FormatSettings(const std::map<QString, QByteArray> &values)
{
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return std::nullopt;
    const QString copy = scratch.filePath(QStringLiteral("kbz.conf"));
    {
        QSettings made(copy, QSettings::IniFormat);
        for (const auto &[key, value] : values)
            made.setValue(key, value);
        made.sync();
        if (made.status() != QSettings::NoError)
            return std::nullopt;
    }
    auto bytes = kbz::ReadWholeFile(kbz::platform::LocalPath(copy), QtSettings::kMaxSettingsSize);
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

// The folder at path and those above it that are missing, each private
// to the user as the configuration folders are.
bool MakeFolders(const std::string &path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

QString QtSettings::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kbz/kbz.conf");
}

QtSettings::QtSettings(QString path) : path_(LocalPath(path.isEmpty() ? DefaultPath() : path))
{
    auto bytes = kbz::ReadWholeFile(path_, kMaxSettingsSize);
    if (!bytes && bytes.error().kind == kbz::FileErrorKind::NotFound)
        return; // a first run: the file is made when a value is kept
    if (!bytes) {
        refusal_ = ShownPath(path_) + QStringLiteral(": ") + QString::fromStdString(bytes.error().detail);
    } else if (auto values = ParseSettings(*bytes)) {
        values_ = std::move(*values);
        return;
    } else {
        refusal_ = ShownPath(path_) + QStringLiteral(": not a settings file the program can read.");
    }
    std::fprintf(stderr, "kbz: the settings file is left alone and the usual settings used: %s\n",
                 refusal_.toUtf8().constData());
}

QtSettings::~QtSettings()
{
    if (changed_ && refusal_.isEmpty())
        keep();
}

void QtSettings::keep() const
{
    // Only a settings file that was a plain file, or none, is replaced, and
    // only by a new file renamed over its name: whatever was put there since
    // (a link among them) is left alone.
    if (!MakeFolders(kbz::FolderOf(path_)) || kbz::CheckBesideDatabase(path_, false))
        return;
    if (const auto bytes = FormatSettings(values_))
        kbz::WriteFileAtomically(path_, *bytes);
}

QByteArray QtSettings::value(const QString &key) const
{
    const auto found = values_.find(key);
    return found == values_.end() ? QByteArray() : found->second;
}

void QtSettings::setValue(const QString &key, const QByteArray &value)
{
    values_[key] = value;
    changed_ = true;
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
