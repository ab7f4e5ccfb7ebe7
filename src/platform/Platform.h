#pragma once
// Everything a screen needs from the outside world. Screens never call
// QMessageBox, the system clock, the printer or the file system directly:
// they go through these interfaces, which have a Qt implementation
// (QtPlatform.h) and a test double (tests/support/TestPlatform.h).

#include "model/Dates.h"
#include "model/Message.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace kbz {
class Printer;
}

class QWidget;

namespace kbz::platform {

using MsgIcon = kbz::MessageIcon;
// YesNoDefaultNo is for a question whose Yes gives something up for good
// ("end without saving?"): Enter and Esc then both answer No.
// RecoverSetAside asks about a run's unsaved changes: "Recover" answers Yes
// (the default), "Set Aside" No.
enum class MsgButtons { Ok, YesNo, YesNoDefaultNo, RecoverSetAside };
enum class MsgAnswer { Ok, Yes, No };

// Modal message boxes. Lines in text are separated by a bare carriage return
// ("\r"), two for an empty line, as the system's texts are written; the
// implementation shows each as a line break. Yes/No boxes have Yes as the
// default button (No for YesNoDefaultNo); Esc or closing the box answers No.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual MsgAnswer show(QWidget *parent, MsgIcon icon, const QString &title, const QString &text,
                           MsgButtons buttons = MsgButtons::Ok) = 0;
};

// The computer's clock: the current local date and time of day as a date
// serial (days since 30 December 1899, time as the fraction).
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() = 0;
};

// The program's directory: where the database files live.
class ProgramDirectory {
public:
    virtual ~ProgramDirectory() = default;
    // Held so that LocalPath gives its bytes (platform/VesselFiles.h).
    virtual QString path() const = 0;
    // File names (without directory, as the directory's bytes) in the
    // program's directory that end in ".kbz", in the order the listing
    // returns them.
    virtual std::vector<std::string> kbzFiles() const = 0;
};

// The backup drives "A:" and "B:", each a directory.
class Drives {
public:
    virtual ~Drives() = default;
    virtual QString path(char letter) const = 0;
};

// Lets pending window events run, so that progress displays repaint during a
// long loop. Loops call pumpIfDue() after every item; it pumps at most once
// every interval, which keeps the loop fast.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void pump() = 0;
    virtual void pumpIfDue() = 0;
};

// Whether another copy of the program is running. acquire() returns false
// when one is; a lock left by a crashed copy does not count.
class SingleInstance {
public:
    virtual ~SingleInstance() = default;
    virtual bool acquire() = 0;
};

// The printer a printout goes to: the system's default printer, or a PDF
// file in a chosen directory when the program runs with --print-to-pdf.
// open() makes a fresh printer for one document named after the printout
// ("Listing", "Query A", ...); its begin() fails, with the system's reason,
// when there is no printer.
class Printers {
public:
    virtual ~Printers() = default;
    virtual std::unique_ptr<kbz::Printer> open(const QString &documentName) = 0;
};

// The file chooser: asks where to save a file. saveFileName() offers
// startPath (a folder and a file name) and the files that match filter
// ("KBZ database (*.kbz)"), asks before replacing a file, and returns the
// chosen path, or an empty string when the user cancels.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &startPath,
                                 const QString &filter) = 0;
};

// Who is signed in to the computer: the name the maintenance history keeps
// beside the "Done by" name the crew types.
class Account {
public:
    virtual ~Account() = default;
    virtual QString userName() const = 0;
};

// What the program keeps for the user from one run to the next: where the
// windows that can grow were left and how large. A value is bytes under a
// key of slash-separated parts; a key never written reads as empty.
class Settings {
public:
    virtual ~Settings() = default;
    virtual QByteArray value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QByteArray &value) = 0;
};

// The user manual, in the desktop's browser: open() shows it at a screen's
// section, named by the screen's form name ("frmBrowse"); an empty section
// is the manual's beginning.
class Help {
public:
    virtual ~Help() = default;
    virtual void open(const QString &section) = 0;
};

// The set a screen receives. Every pointer is set.
struct Platform {
    MessageBoxes *messages = nullptr;
    Clock *clock = nullptr;
    ProgramDirectory *directory = nullptr;
    Drives *drives = nullptr;
    EventPump *events = nullptr;
    SingleInstance *instance = nullptr;
    Printers *printers = nullptr;
    FileChooser *files = nullptr;
    Account *account = nullptr;
    Settings *settings = nullptr;
    Help *help = nullptr;
};

} // namespace kbz::platform
