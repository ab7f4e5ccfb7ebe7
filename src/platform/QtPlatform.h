#pragma once
// The Qt implementations of the platform interfaces, used by the real
// program. Tests use TestPlatform instead.

#include "platform/Platform.h"
#include "platform/QtPrinters.h"
#include "platform/VesselFiles.h"

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace kbz::platform {

class QtMessageBoxes final : public MessageBoxes {
public:
    MsgAnswer show(QWidget *parent, MsgIcon icon, const QString &title, const QString &text,
                   MsgButtons buttons = MsgButtons::Ok) override;
};

// A file dialog that asks before replacing a file and adds ".kbz" to a name
// typed without an extension.
class QtFileChooser final : public FileChooser {
public:
    QString saveFileName(QWidget *parent, const QString &title, const QString &startPath,
                         const QString &filter) override;
};

// The login name of the process's user, from the user database, or from
// USER when the user database has no entry.
class QtAccount final : public Account {
public:
    QString userName() const override;
};

// The user's own settings file, kbz/kbz.conf in the user's configuration
// folder (XDG_CONFIG_HOME, or ~/.config), or the file at path. It is read
// before anything else of a run, so it is met like every other file the
// program reads: looked at without waiting on it, and read only when it is a
// file of no great size (kMaxSettingsSize) that is no link. One that is not
// (a named pipe, a device, a folder, a link, a huge file, one the settings
// reader does not understand) is left as it is: the run starts from the
// defaults, keeps what it changes in memory and never writes there.
class QtSettings final : public Settings {
public:
    static constexpr std::size_t kMaxSettingsSize = 1024 * 1024;

    explicit QtSettings(QString path = {});
    ~QtSettings() override;
    QByteArray value(const QString &key) const override;
    void setValue(const QString &key, const QByteArray &value) override;

    // Where the settings are read from and kept.
    const std::string &path() const { return path_; }
    // Why the file was left alone, in words for the user; empty when the
    // run's changes are kept there.
    const QString &refusal() const { return refusal_; }

    // kbz/kbz.conf in the user's configuration folder.
    static QString DefaultPath();

private:
    void keep() const;

    std::string path_;
    QString refusal_;
    std::map<QString, QByteArray> values_;
    bool changed_ = false;
};

class QtClock final : public Clock {
public:
    Date now() override;
};

class QtProgramDirectory final : public ProgramDirectory {
public:
    explicit QtProgramDirectory(QString path);
    QString path() const override { return path_; }
    std::vector<std::string> kbzFiles() const override { return ListKbzFiles(path_); }

private:
    QString path_;
};

class QtDrives final : public Drives {
public:
    explicit QtDrives(QString driveA = QStringLiteral("/media/floppy0"),
                      QString driveB = QStringLiteral("/media/floppy1"));
    QString path(char letter) const override;

private:
    QString a_;
    QString b_;
};

class QtEventPump final : public EventPump {
public:
    explicit QtEventPump(std::chrono::milliseconds interval = std::chrono::milliseconds(16));
    void pump() override;
    void pumpIfDue() override;

private:
    static constexpr unsigned kCallsPerClockRead = 32;
    std::chrono::milliseconds interval_;
    std::chrono::steady_clock::time_point last_{};
    unsigned calls_ = 0;
};

// A lock file in the user's runtime directory. The lock names the owner's
// process; a lock whose process is gone (a crashed or killed run) is taken
// over, while a live owner is never considered stale however long it runs.
class QtSingleInstance final : public SingleInstance {
public:
    // An empty path means the fixed per-user location (DefaultLockPath()).
    explicit QtSingleInstance(QString lockPath = {});
    ~QtSingleInstance() override;
    bool acquire() override;
    QString lockPath() const { return path_; }

    static QString DefaultLockPath();

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

// The whole Qt platform for one run.
// The user manual (manual.html) in the desktop's browser. It is looked for
// where the package installs it, beside the program's share directory, and
// then in the source tree's docs/ of a build made inside the tree.
class QtHelp final : public Help {
public:
    explicit QtHelp(MessageBoxes *messages) : messages_(messages) {}
    void open(const QString &section) override;

    // The places looked in, first first, for a program in programDirectory.
    static QStringList ManualCandidates(const QString &programDirectory);
    // The first candidate that exists, or an empty string.
    static QString FindManual(const QString &programDirectory);
    // The address of a section of the manual at path.
    static QUrl ManualUrl(const QString &path, const QString &section);

private:
    MessageBoxes *messages_;
};

class QtPlatform {
public:
    QtPlatform(QString programDirectory, QString driveA, QString driveB, QString lockPath = {});
    Platform platform();

    QtMessageBoxes messages;
    QtClock clock;
    QtProgramDirectory directory;
    QtDrives drives;
    QtEventPump events;
    QtSingleInstance instance;
    // When not empty, every printout is written as a PDF file here instead
    // of going to a printer.
    QString printToPdfDirectory;
    QtPrinters printers{&clock};
    QtFileChooser files;
    QtAccount account;
    QtSettings settings;
    QtHelp help{&messages};
};

} // namespace kbz::platform
