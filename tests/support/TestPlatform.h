#pragma once
// Test doubles for every platform interface, owned by one object. Message
// boxes are recorded and answered from a queue; the clock is fixed; the
// program directory and the drives are fresh temporary directories.

#include "platform/Platform.h"
#include "support/QtScratchDir.h"
#include "support/RecordingPrinter.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kbz::platform {

struct ShownMessage {
    MsgIcon icon = MsgIcon::None;
    QString title;
    QString text;
    MsgButtons buttons = MsgButtons::Ok;
};

class TestMessageBoxes final : public MessageBoxes {
public:
    // A Yes/No box takes the next queued answer, or No when none is queued.
    // An OK box answers Ok and leaves the queue alone.
    MsgAnswer show(QWidget *parent, MsgIcon icon, const QString &title, const QString &text,
                   MsgButtons buttons = MsgButtons::Ok) override;

    std::deque<MsgAnswer> answers;
    std::vector<ShownMessage> shown;
    // Called after a box has been recorded, before it answers.
    std::function<void(const ShownMessage &)> onShow;
};

class TestClock final : public Clock {
public:
    Date now() override { return now_; }
    Date now_ = DateTimeSerial(1998, 7, 17, 14, 32, 5);
};

class TestProgramDirectory final : public ProgramDirectory {
public:
    QString path() const override { return path_; }
    std::vector<std::string> kbzFiles() const override;
    QString path_;
};

class TestDrives final : public Drives {
public:
    QString path(char letter) const override;
    QString a_;
    QString b_;
};

class TestEventPump final : public EventPump {
public:
    void pump() override { ++pumps; }
    void pumpIfDue() override { ++pumpIfDueCalls; }
    int pumps = 0;
    int pumpIfDueCalls = 0;
};

class TestSingleInstance final : public SingleInstance {
public:
    bool acquire() override
    {
        ++calls;
        return answer;
    }
    bool answer = true;
    int calls = 0;
};

// Every printer opened is a recording printer that the double keeps, so a
// test can read what a printout drew after the screen has let it go.
class TestPrinters final : public Printers {
public:
    std::unique_ptr<kbz::Printer> open(const QString &documentName) override;
    std::vector<std::shared_ptr<kbz::RecordingPrinter>> made;
    std::vector<QString> documentNames;
    // When set, every printer's begin() fails with it, as with no printer.
    std::optional<std::string> beginError;
    // Where every printer says its documents go; by default its name.
    std::string destination;
};

// Answers from a queue of paths; with none queued the user cancels. Every
// question is recorded.
class TestFileChooser final : public FileChooser {
public:
    struct Asked {
        QString title;
        QString startPath;
        QString filter;
    };
    QString saveFileName(QWidget *parent, const QString &title, const QString &startPath,
                         const QString &filter) override;
    std::deque<QString> answers;
    std::vector<Asked> asked;
};

class TestAccount final : public Account {
public:
    QString userName() const override { return name_; }
    QString name_ = QStringLiteral("crew");
};

// Settings kept in memory for the double's life, so that a test never
// touches the settings of the user who runs it.
class TestSettings final : public Settings {
public:
    QByteArray value(const QString &key) const override
    {
        const auto found = values.find(key);
        return found == values.end() ? QByteArray() : found->second;
    }
    void setValue(const QString &key, const QByteArray &value) override { values[key] = value; }
    std::map<QString, QByteArray> values;
};

// Records each section the manual was asked to open at, oldest first.
class TestHelp final : public Help {
public:
    void open(const QString &section) override { sections.push_back(section); }
    std::vector<QString> sections;
};

class TestPlatform {
public:
    TestPlatform();
    TestPlatform(const TestPlatform &) = delete;
    TestPlatform &operator=(const TestPlatform &) = delete;

    // Every pointer set, pointing into this object.
    Platform platform();

    void setNow(Date now) { clock_.now_ = now; }
    void queueAnswer(MsgAnswer answer) { messages_.answers.push_back(answer); }
    const std::vector<ShownMessage> &messages() const { return messages_.shown; }
    void clearMessages() { messages_.shown.clear(); }
    void setOnMessage(std::function<void(const ShownMessage &)> f) { messages_.onShow = std::move(f); }

    QString dirPath() const { return dir_.path(); }
    QString drivePath(char letter) const { return drives_.path(letter); }
    // Another copy of the program is running when this is false.
    void setInstanceAnswer(bool acquired) { instance_.answer = acquired; }
    int instanceChecks() const { return instance_.calls; }
    int pumps() const { return events_.pumps; }
    int pumpIfDueCalls() const { return events_.pumpIfDueCalls; }
    // The printers opened so far, oldest first.
    const std::vector<std::shared_ptr<kbz::RecordingPrinter>> &printersOpened() const { return printers_.made; }
    const std::vector<QString> &printedDocuments() const { return printers_.documentNames; }
    void setNoPrinter(std::string reason = "No printer is installed.") { printers_.beginError = std::move(reason); }
    void setPrinterDestination(std::string destination) { printers_.destination = std::move(destination); }
    // The next file chooser picks path (an empty one cancels).
    void queueFileChoice(QString path) { files_.answers.push_back(std::move(path)); }
    const std::vector<TestFileChooser::Asked> &fileChoicesAsked() const { return files_.asked; }
    void setUserName(QString name) { account_.name_ = std::move(name); }
    const std::map<QString, QByteArray> &settings() const { return settings_.values; }
    // The sections the manual was opened at, oldest first.
    const std::vector<QString> &helpSections() const { return help_.sections; }

private:
    test::QtScratchDir dir_;
    test::QtScratchDir driveA_;
    test::QtScratchDir driveB_;
    TestMessageBoxes messages_;
    TestClock clock_;
    TestProgramDirectory directory_;
    TestDrives drives_;
    TestEventPump events_;
    TestSingleInstance instance_;
    TestPrinters printers_;
    TestFileChooser files_;
    TestAccount account_;
    TestSettings settings_;
    TestHelp help_;
};

} // namespace kbz::platform
