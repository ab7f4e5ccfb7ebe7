#pragma once
// The printers of the real program: the system's default printer, and PDF
// files (every printout a file in a chosen directory with --print-to-pdf, or
// one given file for kbz-cli). Both draw with QPainter at the device's own
// resolution, in a fixed sans-serif face of which the layouts choose only the
// size and the bold attribute.
//
// Kept apart from the screens (library kbzprint) so that kbz-cli can print
// without them; it needs a QGuiApplication for the fonts.

#include "platform/Platform.h"

#include <QString>

#include <memory>

namespace kbz {
class Printer;
}

namespace kbz::platform {

// The system's default printer. With no printer installed, begin() fails
// with "No printer is installed." (and the device name is empty).
std::unique_ptr<kbz::Printer> MakeSystemPrinter(const QString &documentName);

// A PDF file at path, A4 with half-inch margins. It is written under a
// temporary name and takes its own name only when the document has ended
// well, so a failed printout leaves no half-written file and never replaces
// an existing one. A file that cannot be made is the printer's first failure.
std::unique_ptr<kbz::Printer> MakePdfPrinter(const QString &path, const QString &documentName);

// The file a printout gets in the PDF directory: the printout's name and the
// time, "Listing 2026-12-13 1435.pdf", with " (2)", " (3)" ... added when
// that name is taken.
QString PdfFilePath(const QString &directory, const QString &documentName, Date now);

// The printers of a run: the system's default printer, or a PDF file per
// printout when a PDF directory is set.
class QtPrinters final : public Printers {
public:
    explicit QtPrinters(Clock *clock) : clock_(clock) {}
    void setPdfDirectory(const QString &directory) { pdfDirectory_ = directory; }
    QString pdfDirectory() const { return pdfDirectory_; }

    std::unique_ptr<kbz::Printer> open(const QString &documentName) override;

private:
    Clock *clock_;
    QString pdfDirectory_;
};

} // namespace kbz::platform
