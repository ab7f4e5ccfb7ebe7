/*
 * Gives the test doubles their answering rules and gathers them into one Platform. Message boxes
 * and save dialogs record each call, then answer from their queues. Printers hand out a forwarding
 * wrapper but keep the recording printer, so a test can read a printout after the screen has
 * dropped its printer. The constructor points the program directory and the two drives at the
 * object's own scratch directories, and platform() hands out pointers into the object, so a
 * Platform must not outlive it.
 */
#include "support/TestPlatform.h"

#include "platform/QtPlatform.h"

namespace kbz::platform {

MsgAnswer TestMessageBoxes::show(QWidget *, MsgIcon icon, const QString &title, const QString &text, MsgButtons buttons)
{
    // The box is recorded and the callback runs before the queue is read, so onShow may queue the
    // answer to this very box.
    shown.push_back({icon, title, text, buttons});
    if (onShow)
        onShow(shown.back());
    if (buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    if (answers.empty())
        return MsgAnswer::No;
    const MsgAnswer a = answers.front();
    answers.pop_front();
    return a;
}

QString TestFileChooser::saveFileName(QWidget *, const QString &title, const QString &startPath, const QString &filter)
{
    // The question is recorded even when the answer turns out to be a cancel.
    asked.push_back({title, startPath, filter});
    if (answers.empty())
        return {};
    QString chosen = answers.front();
    answers.pop_front();
    return chosen;
}

std::vector<std::string> TestProgramDirectory::kbzFiles() const
{
    return ListKbzFiles(path_);
}

QString TestDrives::path(char letter) const
{
    // Only A and B, in either case, have directories; every other letter gives an empty path.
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

namespace {

// Hands every call to a recording printer that the double keeps alive.
class SharedRecording final : public kbz::Printer {
public:
    explicit SharedRecording(std::shared_ptr<kbz::RecordingPrinter> p) : p_(std::move(p)) {}
    std::string deviceName() const override { return p_->deviceName(); }
    std::string destination() const override { return p_->destination(); }
    bool begin() override { return p_->begin(); }
    void endDoc() override { p_->endDoc(); }
    void newPage() override { p_->newPage(); }
    bool failed() const override { return p_->failed(); }
    std::string errorText() const override { return p_->errorText(); }
    double pageWidth() const override { return p_->pageWidth(); }
    double pageHeight() const override { return p_->pageHeight(); }
    double currentX() const override { return p_->currentX(); }
    double currentY() const override { return p_->currentY(); }
    void setCurrentX(double x) override { p_->setCurrentX(x); }
    void setCurrentY(double y) override { p_->setCurrentY(y); }
    void setFontSize(double points) override { p_->setFontSize(points); }
    double fontSize() const override { return p_->fontSize(); }
    void setBold(bool bold) override { p_->setBold(bold); }
    bool bold() const override { return p_->bold(); }
    double textWidth(std::string_view text) const override { return p_->textWidth(text); }
    double textHeight() const override { return p_->textHeight(); }
    void print(std::string_view text, bool endLine) override { p_->print(text, endLine); }
    void setLineWidth(int dots) override { p_->setLineWidth(dots); }
    void line(double x1, double y1, double x2, double y2) override { p_->line(x1, y1, x2, y2); }

private:
    std::shared_ptr<kbz::RecordingPrinter> p_;
};

} // namespace

std::unique_ptr<kbz::Printer> TestPrinters::open(const QString &documentName)
{
    auto printer = std::make_shared<kbz::RecordingPrinter>();
    // Failure and destination are set before the printer is handed out, so they hold from its
    // first begin. An empty destination leaves the printer falling back to its name.
    if (beginError)
        printer->failBegin(*beginError);
    if (!destination.empty())
        printer->setDestination(destination);
    // The kept copy is stored before the move, so the list and the wrapper share one printer.
    made.push_back(printer);
    documentNames.push_back(documentName);
    return std::make_unique<SharedRecording>(std::move(printer));
}

TestPlatform::TestPlatform()
{
    // Each TestPlatform has three fresh directories of its own, so no two tests share a program
    // directory or a drive.
    directory_.path_ = dir_.path();
    drives_.a_ = driveA_.path();
    drives_.b_ = driveB_.path();
}

Platform TestPlatform::platform()
{
    Platform p;
    p.messages = &messages_;
    p.clock = &clock_;
    p.directory = &directory_;
    p.drives = &drives_;
    p.events = &events_;
    p.instance = &instance_;
    p.printers = &printers_;
    p.files = &files_;
    p.account = &account_;
    p.settings = &settings_;
    p.help = &help_;
    return p;
}

} // namespace kbz::platform
