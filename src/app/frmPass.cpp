/*
 * Sets a new password: two masked boxes must both hold text before OK is enabled, and Enter in the
 * first box moves to the second. Command1Click then checks, in order, that the entries match, hold
 * no spaces and fit the file's code page; only then is the session's password replaced and the
 * change recorded. The dialog has a fixed size and is centred.
 */
#include "app/frmPass.h"

#include "model/Cp1252.h"
#include "widgets/KeepChange.h"
#include "widgets/ScreenHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kbz::widgets;

using kbz::platform::MsgIcon;

namespace {
// Both boxes stop at 10 characters; setMaxLength also cuts pasted text to that length.
constexpr int kPasswordLength = 10;
} // namespace

frmPass::frmPass(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session),
      platform_(platform)
{
    setObjectName(QStringLiteral("frmPass"));
    setWindowTitle(QStringLiteral("Set Password"));

    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Enter &new password"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Label2 = MakeLabel(this, QStringLiteral("Label2"), QStringLiteral("&Confirm"));
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    for (QLineEdit *box : {Text1, Text2}) {
        box->setEchoMode(QLineEdit::Password);
        box->setMaxLength(kPasswordLength);
        SelectAllOnFocus(box);
    }
    Text1->setAccessibleName(QStringLiteral("Enter new password"));
    Text2->setAccessibleName(QStringLiteral("Confirm"));
    Label1->setBuddy(Text1);
    Label2->setBuddy(Text2);

    Label3 =
        MakeLabel(this, QStringLiteral("Label3"),
                  QStringLiteral("Warning : Passwords are case sensitive. Please enter the new password with care."));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setWordWrap(true);

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    // Disabled until updateOk sees text in both boxes.
    Command1->setEnabled(false);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    auto *fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Text1, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(Text2, 1, 1);
    Text1->setMinimumWidth(160);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addStretch();

    auto *root = new QVBoxLayout(this);
    root->addLayout(fields);
    root->addWidget(Label3);
    root->addLayout(buttons);
    Label3->setFixedWidth(300);
    // SetFixedSize makes the dialog take its layout's size and refuse resizing; Label3's fixed 300
    // pixels sets where its warning wraps.
    root->setSizeConstraint(QLayout::SetFixedSize);

    connect(Text1, &QLineEdit::textChanged, this, &frmPass::updateOk);
    connect(Text2, &QLineEdit::textChanged, this, &frmPass::updateOk);
    connect(Command1, &QPushButton::clicked, this, &frmPass::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    CentreOnScreen(this);
}

void frmPass::updateOk()
{
    // OK depends only on both boxes being non-empty; whether they match is left to Command1Click
    // so the user gets a message.
    Command1->setEnabled(!Text1->text().isEmpty() && !Text2->text().isEmpty());
}

void frmPass::keyPressEvent(QKeyEvent *event)
{
    // Typing the password and pressing Enter leads on to the confirmation
    // box, which is emptied so that the user types it again from scratch.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // This path runs only while OK is disabled, so Enter never submits with a box empty; with both
    // filled, Enter reaches QDialog and presses the default OK.
    if (enter && !Command1->isEnabled() && focusWidget() == Text1) {
        // Enter in an empty first box is swallowed and the focus stays there.
        if (!Text1->text().isEmpty()) {
            Text2->clear();
            Text2->setFocus(Qt::OtherFocusReason);
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmPass::Command1Click()
{
    const QString typed = Text1->text();
    // The match is tested first, so a mistyped confirmation is reported as
    // such even when the entries also hold spaces.
    if (typed != Text2->text()) {
        platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Error"),
                                 QStringLiteral("Passwords do not match"));
        return;
    }
    // Example: "ab c" typed in both boxes passes the match test and stops here.
    if (typed.contains(QLatin1Char(' '))) {
        platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Error"),
                                 QStringLiteral("Password cannot have spaces"));
        return;
    }
    // The file holds the password in its own code page; a character it
    // cannot hold would be stored as '?' and the typed password would never
    // match again at log-in.
    if (!kbz::IsRepresentableInCp1252(typed.toStdString())) {
        platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Error"),
                                 QStringLiteral("Password cannot have characters that the database file cannot store"));
        return;
    }
    session_.db.Password = ToFile(typed);
    // The change is recorded before the confirmation message and accept(), so it stands however
    // that message is closed.
    RecordConfirmedChange(session_, platform_, this);
    platform_.messages->show(this, MsgIcon::Information, QStringLiteral("Info"), QStringLiteral("Password changed"));
    accept();
}
