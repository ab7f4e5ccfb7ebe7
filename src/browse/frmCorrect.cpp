/*
 * Builds the dialog that asks why a saved entry is being corrected. It names the entry being taken
 * back above a single reason box. Correct accepts the dialog only when
 * kbz::CorrectionReasonRefusal has nothing against the trimmed reason; Cancel rejects it with no
 * check. The caller runs it with exec() and reads reason() once it is accepted.
 */
#include "browse/frmCorrect.h"

#include "model/EntryCorrection.h"
#include "widgets/Accessible.h"
#include "widgets/ScreenHelpers.h"
#include "widgets/StorableText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kbz::widgets;

frmCorrect::frmCorrect(const kbz::platform::Platform &platform, const std::string &what, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      platform_(platform)
{
    setObjectName(QStringLiteral("frmCorrect"));
    setWindowTitle(QStringLiteral("KBZ - Correct Entry"));

    lblHeading = MakeHeading(this, QStringLiteral("lblHeading"), QStringLiteral("Correct Entry"));
    NameAfterHeading(this, lblHeading);
    lblWhat = MakeLabel(this, QStringLiteral("lblWhat"),
                        QString::fromUtf8(what) +
                            QStringLiteral("\n\nThe item's dates go back to what they were before this entry. "
                                           "The entry stays in the history, marked as corrected."));
    lblWhat->setWordWrap(true);
    lblReason = MakeLabel(this, QStringLiteral("lblReason"), QStringLiteral("&Reason for the correction"));
    txtReason = MakeBox(this, QStringLiteral("txtReason"), static_cast<int>(kbz::kCorrectionReasonLength), lblReason);
    RefuseUnstorableText(txtReason, QStringLiteral("Reason"), platform_, this);

    cmdCorrect = new QPushButton(QStringLiteral("C&orrect"), this);
    cmdCorrect->setObjectName(QStringLiteral("cmdCorrect"));
    // Correct is the default button, so Enter in the reason box runs the check; Cancel is kept
    // from becoming the default when it has focus.
    cmdCorrect->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdCorrect, &QPushButton::clicked, this, &frmCorrect::cmdCorrectClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCorrect);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(lblHeading);
    layout->addWidget(lblWhat);
    layout->addSpacing(6);
    layout->addWidget(lblReason);
    layout->addWidget(txtReason);
    layout->addLayout(buttons);
    // The width follows the label's font, 64 average characters, so the word-wrapped description
    // is not squeezed into a narrow column; at 7 pixels a character that is 448 pixels.
    setMinimumWidth(lblWhat->fontMetrics().averageCharWidth() * 64);

    CentreOnScreen(this);
    txtReason->setFocus();
}

std::string frmCorrect::reason() const
{
    // The text is trimmed before it is converted, so a reason of spaces alone comes out empty.
    // cmdCorrectClick checks this same text, so an accepted dialog returns exactly the reason that
    // passed.
    return txtReason->text().trimmed().toUtf8().toStdString();
}

void frmCorrect::cmdCorrectClick()
{
    // A refusal text means the reason is not acceptable: it is shown, focus goes back to the box
    // and the dialog stays open. Only when nothing is refused is the dialog accepted.
    if (const auto refused = kbz::CorrectionReasonRefusal(reason())) {
        platform_.messages->show(this, kbz::platform::MsgIcon::Warning, QStringLiteral("Error"),
                                 QString::fromStdString(*refused));
        txtReason->setFocus();
        return;
    }
    accept();
}
