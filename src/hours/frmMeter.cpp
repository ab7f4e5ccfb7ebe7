/*
 * Builds the modal Replace Meter dialog and hands what the user typed to the caller's attempt
 * callback. The constructor creates the labels, the date box and two hours boxes, lays them out,
 * and wires Replace to cmdOKClick and Cancel to reject. On Replace, entered() reads the boxes into
 * an Entered and attempt_ judges it. A returned text is shown as a warning and the dialog stays
 * open for correction; no text accepts the dialog.
 */
#include "hours/frmMeter.h"

#include "model/VesselHours.h"
#include "widgets/Accessible.h"
#include "widgets/DateBox.h"
#include "widgets/ScreenHelpers.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kbz::widgets;

frmMeter::frmMeter(const std::string &counterName, kbz::Date today, const kbz::platform::Platform &platform,
                   Attempt attempt, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      platform_(platform), attempt_(std::move(attempt))
{
    setObjectName(QStringLiteral("frmMeter"));
    setWindowTitle(QStringLiteral("KBZ - Replace Meter"));
    lblHeading = MakeHeading(this, QStringLiteral("lblHeading"), QStringLiteral("Replace Meter"));
    NameAfterHeading(this, lblHeading);
    lblCounter = MakeLabel(this, QStringLiteral("lblCounter"),
                           QStringLiteral("Counter: ") + QString::fromStdString(counterName) +
                               QStringLiteral("\nLater readings are the new meter's; the running total goes on "
                                              "across the change."));
    lblCounter->setWordWrap(true);

    lblDate = MakeLabel(this, QStringLiteral("lblDate"), QStringLiteral("&Date replaced"));
    dtpDate = MakeDateBox(this, QStringLiteral("dtpDate"), today, lblDate);
    lblOldLast = MakeLabel(this, QStringLiteral("lblOldLast"), QStringLiteral("&Old meter's last value (h)"));
    txtOldLast = MakeBox(this, QStringLiteral("txtOldLast"), 9, lblOldLast);
    lblNewFirst = MakeLabel(this, QStringLiteral("lblNewFirst"), QStringLiteral("&New meter's first value (h)"));
    txtNewFirst = MakeBox(this, QStringLiteral("txtNewFirst"), 9, lblNewFirst);
    // The new meter is taken to start from zero unless the user types another value.
    txtNewFirst->setText(QStringLiteral("0"));

    cmdOK = new QPushButton(QStringLiteral("&Replace"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter anywhere in the dialog presses Replace; Cancel is kept from becoming the default
    // button while it has focus.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmMeter::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    grid->addWidget(lblDate, 0, 0);
    grid->addWidget(dtpDate, 0, 1, Qt::AlignLeft);
    grid->addWidget(lblOldLast, 1, 0);
    grid->addWidget(txtOldLast, 1, 1, Qt::AlignLeft);
    grid->addWidget(lblNewFirst, 2, 0);
    grid->addWidget(txtNewFirst, 2, 1, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(lblHeading);
    layout->addWidget(lblCounter);
    layout->addSpacing(6);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // Sized from the font rather than in pixels, so the dialog is at least 56 average characters
    // wide at any font size.
    setMinimumWidth(lblCounter->fontMetrics().averageCharWidth() * 56);

    CentreOnScreen(this);
    // The date is the first thing asked for, so it takes the focus.
    dtpDate->setFocus();
}

frmMeter::Entered frmMeter::entered() const
{
    Entered e;
    e.day = DateOf(dtpDate);
    // Surrounding spaces are trimmed before kbz::ParseHours sees the text; a box it cannot read
    // leaves the optional empty for attempt_ to judge.
    e.oldLast = kbz::ParseHours(txtOldLast->text().trimmed().toStdString());
    e.newFirst = kbz::ParseHours(txtNewFirst->text().trimmed().toStdString());
    return e;
}

void frmMeter::cmdOKClick()
{
    // The values are read afresh on every click, so a refused attempt can be corrected and
    // retried; only an empty result closes the dialog through accept().
    if (const auto refused = attempt_(entered())) {
        platform_.messages->show(this, kbz::platform::MsgIcon::Warning, QStringLiteral("Error"), *refused);
        return;
    }
    accept();
}
