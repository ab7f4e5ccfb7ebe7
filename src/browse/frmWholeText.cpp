/*
 * Builds a read-only window that shows one text whole: a wrapped label naming the entry, a label
 * for the text, a plain text view and a Close button. The UTF-8 text is decoded once into the
 * view; nothing the user does can change it. The dialog fits its layout, is made resizable for the
 * user, and opens with focus in the text so it can be scrolled at once.
 */
#include "browse/frmWholeText.h"

#include "widgets/Accessible.h"
#include "widgets/ScreenHelpers.h"
#include "widgets/WindowPlace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kbz::widgets;

frmWholeText::frmWholeText(const kbz::platform::Platform &platform, const QString &what, const QString &of,
                           const std::string &text, const std::string &user, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmWholeText"));
    setWindowTitle(QStringLiteral("KBZ - ") + what);

    lblOf = MakeLabel(this, QStringLiteral("lblOf"), of);
    lblOf->setWordWrap(true);
    MarkValueLabel(lblOf, QStringLiteral("Entry"));
    // The leading ampersand gives the label a keyboard mnemonic; the buddy set below sends that
    // key's focus to the text view.
    lblText = MakeLabel(this, QStringLiteral("lblText"), QStringLiteral("&") + what + QLatin1Char(':'));

    // A plain text, never markup; selectable by keyboard and mouse, so that
    // it can be read to its end and copied, but not changed.
    txtWhole = new QPlainTextEdit(this);
    txtWhole->setObjectName(QStringLiteral("txtWhole"));
    txtWhole->setAccessibleName(what);
    txtWhole->setReadOnly(true);
    txtWhole->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Tab moves focus on to Close instead of being typed, which a read-only view has no use for.
    txtWhole->setTabChangesFocus(true);
    txtWhole->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtWhole->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // A floor of about 72 average characters by 16 lines, so a long text opens in a readable area.
    txtWhole->setMinimumSize(txtWhole->fontMetrics().averageCharWidth() * 72, txtWhole->fontMetrics().height() * 16);
    lblText->setBuddy(txtWhole);

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    // Closing rejects the dialog; there is nothing to accept.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblOf);
    layout->addWidget(lblText);
    layout->addWidget(txtWhole, 1);
    layout->addLayout(buttons);

    // The size fitted to the layout is set first, so that MakeResizable is handed the window at
    // its natural size.
    adjustSize();
    MakeResizable(this, platform, user);
    txtWhole->setFocus();
}
