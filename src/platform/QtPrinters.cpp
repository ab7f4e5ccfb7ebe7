#include "platform/QtPrinters.h"

#include "model/Cp1252.h"
#include "model/PagedPrinter.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include <optional>

namespace kbz::platform {

namespace {

constexpr double kTwipsPerInch = 1440.0;

QString FromFileText(std::string_view text)
{
    return QString::fromUtf8(kbz::Cp1252ToUtf8(text));
}

// The common part of the Qt printers: a QPainter on a paged device, positions
// in twips turned into device units at the device's resolution.
class PainterPrinter : public kbz::PagedPrinter {
public:
    ~PainterPrinter() override = default;

    double pageWidth() const final { return pageWidth_; }
    double pageHeight() const final { return pageHeight_; }

protected:
    // Makes the device ready for a new document; nullptr and error when it
    // cannot be.
    virtual QPagedPaintDevice *openDevice(std::string &error) = 0;
    // After the painter has ended the document.
    virtual bool closeDevice(std::string &error) = 0;
    // Device units that one printer dot of a ruling line takes.
    virtual double unitsPerDot() const { return 1.0; }

    // Ends whatever was begun; a subclass calls it from its destructor, while
    // its device still exists.
    void finish()
    {
        if (painter_.isActive())
            painter_.end();
    }

    bool deviceBegin(std::string &error) override
    {
        finish();
        device_ = openDevice(error);
        if (!device_)
            return false;
        if (!painter_.begin(device_)) {
            error = "The printer could not start the document.";
            return false;
        }
        dpiX_ = device_->logicalDpiX();
        dpiY_ = device_->logicalDpiY();
        pageWidth_ = device_->width() * kTwipsPerInch / dpiX_;
        pageHeight_ = device_->height() * kTwipsPerInch / dpiY_;
        painter_.setPen(QPen(Qt::black));
        return true;
    }

    bool deviceNewPage(std::string &error) override
    {
        if (!device_->newPage()) {
            error = "The printer could not start a new page.";
            return false;
        }
        return true;
    }

    bool deviceEnd(std::string &error) override
    {
        if (!painter_.end()) {
            error = "The printer could not finish the document.";
            return false;
        }
        return closeDevice(error);
    }

    void deviceFont(double points, bool bold) override
    {
        // A fixed sans-serif face: the same wherever the program runs (Arial,
        // or the metric-compatible face that stands in for it).
        QFont font(QStringLiteral("Arial"));
        font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF(points);
        font.setBold(bold);
        painter_.setFont(font);
        metrics_.emplace(font, device_);
    }

    double measureText(std::string_view text) const override
    {
        return metrics_->horizontalAdvance(FromFileText(text)) * kTwipsPerInch / dpiX_;
    }

    double lineHeight() const override { return metrics_->height() * kTwipsPerInch / dpiY_; }

    void drawText(double x, double y, std::string_view text, bool) override
    {
        if (text.empty())
            return;
        // The layouts give the top of the line; QPainter wants the baseline.
        painter_.drawText(QPointF(x * dpiX_ / kTwipsPerInch, y * dpiY_ / kTwipsPerInch + metrics_->ascent()),
                          FromFileText(text));
    }

    void drawLine(double x1, double y1, double x2, double y2, int dots) override
    {
        QPen pen(Qt::black);
        pen.setWidthF(dots * unitsPerDot());
        painter_.setPen(pen);
        painter_.drawLine(QPointF(x1 * dpiX_ / kTwipsPerInch, y1 * dpiY_ / kTwipsPerInch),
                          QPointF(x2 * dpiX_ / kTwipsPerInch, y2 * dpiY_ / kTwipsPerInch));
    }

private:
    QPagedPaintDevice *device_ = nullptr;
    QPainter painter_;
    std::optional<QFontMetricsF> metrics_;
    double dpiX_ = 1200.0;
    double dpiY_ = 1200.0;
    double pageWidth_ = 0.0;
    double pageHeight_ = 0.0;
};

class SystemPrinter final : public PainterPrinter {
public:
    explicit SystemPrinter(QString documentName) : documentName_(std::move(documentName))
    {
        info_ = QPrinterInfo::defaultPrinter();
    }
    ~SystemPrinter() override { finish(); }

    std::string deviceName() const override { return info_.printerName().toStdString(); }

protected:
    QPagedPaintDevice *openDevice(std::string &error) override
    {
        // Without a print system Qt would quietly turn a default QPrinter
        // into a PDF writer with no file name; ask for a real printer first.
        if (info_.isNull()) {
            error = "No printer is installed.";
            return nullptr;
        }
        printer_ = std::make_unique<QPrinter>(info_, QPrinter::HighResolution);
        printer_->setDocName(documentName_);
        if (!printer_->isValid()) {
            error = "The printer " + info_.printerName().toStdString() + " is not available.";
            return nullptr;
        }
        return printer_.get();
    }

    bool closeDevice(std::string &error) override
    {
        if (printer_->printerState() == QPrinter::Error) {
            error = "The printer reported an error.";
            return false;
        }
        return true;
    }

private:
    QString documentName_;
    QPrinterInfo info_;
    std::unique_ptr<QPrinter> printer_;
};

class PdfPrinter final : public PainterPrinter {
public:
    PdfPrinter(QString path, QString documentName) : path_(std::move(path)), documentName_(std::move(documentName)) {}
    // A document that did not end well is dropped with its temporary file.
    ~PdfPrinter() override
    {
        finish();
        writer_.reset();
        file_.reset();
    }

    std::string deviceName() const override { return QFileInfo(path_).fileName().toStdString(); }
    std::string destination() const override { return QDir::toNativeSeparators(path_).toStdString(); }

protected:
    QPagedPaintDevice *openDevice(std::string &error) override
    {
        writer_.reset();
        file_ = std::make_unique<QSaveFile>(path_);
        if (!file_->open(QIODevice::WriteOnly)) {
            error = "Cannot write " + QDir::toNativeSeparators(path_).toStdString() + ": " +
                    file_->errorString().toStdString();
            return nullptr;
        }
        writer_ = std::make_unique<QPdfWriter>(file_.get());
        writer_->setResolution(1200);
        writer_->setTitle(documentName_);
        writer_->setCreator(QStringLiteral("KBZ"));
        writer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                           QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter));
        return writer_.get();
    }

    bool closeDevice(std::string &error) override
    {
        writer_.reset();
        if (!file_->commit()) {
            error = "Cannot write " + QDir::toNativeSeparators(path_).toStdString() + ": " +
                    file_->errorString().toStdString();
            return false;
        }
        return true;
    }

    // A PDF has no dots of its own; a ruling line is as thick as on a
    // 300-dot printer.
    double unitsPerDot() const override { return 1200.0 / 300.0; }

private:
    QString path_;
    QString documentName_;
    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<QPdfWriter> writer_;
};

} // namespace

std::unique_ptr<kbz::Printer> MakeSystemPrinter(const QString &documentName)
{
    return std::make_unique<SystemPrinter>(documentName);
}

std::unique_ptr<kbz::Printer> MakePdfPrinter(const QString &path, const QString &documentName)
{
    return std::make_unique<PdfPrinter>(path, documentName);
}

QString PdfFilePath(const QString &directory, const QString &documentName, Date now)
{
    const QString stem = documentName + QLatin1Char(' ') + QString::fromStdString(FormatIsoDate(now)) +
                         QLatin1Char(' ') + QString::fromStdString(FormatHhmm(now));
    const QDir dir(directory);
    QString path = dir.filePath(stem + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(stem + QStringLiteral(" (%1).pdf").arg(n));
    return path;
}

std::unique_ptr<kbz::Printer> QtPrinters::open(const QString &documentName)
{
    if (pdfDirectory_.isEmpty())
        return MakeSystemPrinter(documentName);
    return MakePdfPrinter(PdfFilePath(pdfDirectory_, documentName, clock_->now()), documentName);
}

} // namespace kbz::platform
