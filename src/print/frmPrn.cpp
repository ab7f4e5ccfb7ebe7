/*
 * The progress window that prints one listing. The first showEvent repaints the window and starts
 * a 500 ms timer, whose timeout calls PrintListing. PrintListing opens a printer and builds the
 * ListingChoice from Catt, Dept and the session's CurMainGroup and CurSubGroup. It then drives
 * kbz::PrintListing with a screen-font width measure and a callback that moves the bar. reject()
 * refuses while printing_ is set or OK is hidden. After success OK appears and closes the window;
 * a failure is reported and the window rejects itself.
 */
#include "print/frmPrn.h"

#include "model/Printer.h"
#include "widgets/ScreenHelpers.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace kbz::widgets;

using kbz::platform::MsgIcon;

namespace {

constexpr int kStartDelay = 500; // ms: the window is painted before printing starts

} // namespace

frmPrn::frmPrn(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session),
      platform_(platform)
{
    setObjectName(QStringLiteral("frmPrn"));
    setWindowTitle(QStringLiteral("Print Progress"));

    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Printing list on"));
    Label3 = MakeLabel(this, QStringLiteral("Label3"), QStringLiteral("Please wait . . ."));
    Label2 = MakeLabel(this, QStringLiteral("Label2"), QStringLiteral("Progress"));
    lblPrintedTo = MakePrintedToLabel(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("Progress"));
    ProgressBar1->setTextVisible(false);
    // A 0..1 range with value 0 stands until the real maximum is known, since 0..0 would show a
    // busy indicator.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    Label2->setBuddy(ProgressBar1);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    Command1->setDefault(true);
    // OK appears only after a successful print, and its visibility also gates reject().
    Command1->hide();
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kStartDelay);
    connect(Timer1, &QTimer::timeout, this, &frmPrn::Timer1Timer);

    auto *okRow = new QHBoxLayout;
    okRow->addStretch();
    okRow->addWidget(Command1);
    okRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(Label1);
    layout->addWidget(Label3);
    layout->addWidget(lblPrintedTo);
    layout->addSpacing(6);
    layout->addWidget(Label2);
    layout->addWidget(ProgressBar1);
    layout->addLayout(okRow);
    setFixedSize(380, 150);
    CentreOnScreen(this);
}

void frmPrn::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // started_ keeps a later show event from starting a second printout.
    if (!started_) {
        started_ = true;
        // repaint() paints at once, so the window is visible before printing blocks the event
        // loop.
        repaint();
        Timer1->start();
    }
}

void frmPrn::Timer1Timer()
{
    // Stopping on the first timeout makes the timer fire once.
    Timer1->stop();
    PrintListing();
}

void frmPrn::reject()
{
    // Esc does nothing while printing or before OK is shown.
    if (printing_ || !Command1->isVisible())
        return;
    QDialog::reject();
}

void frmPrn::PrintListing()
{
    printing_ = true;
    WaitCursor hourglass;
    std::unique_ptr<kbz::Printer> printer = platform_.printers->open(QStringLiteral("Listing"));
    Label1->setText(QStringLiteral("Printing on ") + QString::fromStdString(printer->deviceName()));

    // These are the 1-based positions frmPrint stored, or 0 where its combo was empty.
    const kbz::ListingChoice choice{Catt, Dept, session_.CurMainGroup, session_.CurSubGroup};
    const int maximum = kbz::ListingProgressMaximum(session_.db, choice);
    // A bar whose maximum equals its minimum would run as a busy indicator.
    ProgressBar1->setRange(0, std::max(maximum, 1));
    ProgressBar1->setValue(0);

    // The intervals are right-aligned by their width in this window's own
    // font, as the listing was first laid out.
    const QFontMetricsF metrics(font());
    // 1440 twips per inch divided by pixels per inch: at 96 dpi one pixel is 15 twips.
    const double twipsPerPixel = 1440.0 / logicalDpiX();
    const auto screenWidth = [&](std::string_view text) {
        return metrics.horizontalAdvance(FromFile(text)) * twipsPerPixel;
    };
    const auto progress = [&](int visited, int) {
        // For the whole database the maximum is the stored TotalItems, which the visited count may
        // exceed. With a maximum of 100 and 120 items, the bar stays at 100.
        ProgressBar1->setValue(std::clamp(visited, 0, ProgressBar1->maximum()));
        platform_.events->pumpIfDue();
    };
    const auto error = kbz::PrintListing(*printer, session_.db, choice, platform_.clock->now(), screenWidth, progress);
    if (!error)
        ShowPrintedTo(lblPrintedTo, printer.get());
    printer.reset();
    hourglass.restore();
    printing_ = false;

    if (error) {
        platform_.messages->show(this, MsgIcon::Error, QStringLiteral("Print error"),
                                 QStringLiteral("An error occured while printing\r\r") +
                                     QString::fromStdString(*error));
        // QDialog::reject is called directly because the overridden reject would refuse while OK
        // is hidden.
        QDialog::reject();
        return;
    }
    ProgressBar1->hide();
    Label2->hide();
    Label1->hide();
    Label3->setText(QStringLiteral("Finished printing"));
    // Wide enough for the whole of where it went, a long file path included.
    setFixedSize(size().expandedTo(QSize(layout()->sizeHint().width(), 0)));
    Command1->show();
    Command1->setFocus();
}
