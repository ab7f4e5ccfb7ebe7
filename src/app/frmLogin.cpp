/*
 * Runs the log-in step: the constructor builds the password box and two buttons, then calls
 * Form_Load at once, which opens the session's database file, reads its header and moves the open
 * file into the session. The caller must check loaded() before showing the dialog, because a
 * failed load has already been reported. A matching password leads to a save check before full
 * access; OK() and backToList() carry the outcome back.
 */
#include "app/frmLogin.h"

#include "model/Cp1252.h"
#include "platform/VesselFiles.h"
#include "store/DatabaseFile.h"
#include "widgets/ScreenHelpers.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kbz::widgets;

using kbz::platform::MsgAnswer;
using kbz::platform::MsgButtons;
using kbz::platform::MsgIcon;

frmLogin::frmLogin(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent,
                   const kbz::IoHooks *hooks)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session),
      platform_(platform), hooks_(hooks)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("KBZ - Access Control"));

    lblLabels1 = MakeLabel(this, QStringLiteral("lblLabels(1)"), QStringLiteral("Enter &Password for full access"));

    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setAccessibleName(QStringLiteral("Enter Password for full access"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setMaxLength(20);
    txtPassword->setMinimumWidth(200);
    lblLabels1->setBuddy(txtPassword);
    SelectAllOnFocus(txtPassword);

    cmdOK = new QPushButton(QStringLiteral("Full access"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Read-only"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOKClick);
    // Esc, and closing the window, press "Read-only" through reject().
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancelClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblLabels1);
    layout->addWidget(txtPassword);
    layout->addLayout(buttons);

    // Loading happens here, so loaded_ and loadError() are set before the caller ever calls
    // exec().
    loaded_ = Form_Load();
    CentreOnScreen(this);
    txtPassword->setFocus();
}

bool frmLogin::Form_Load()
{
    const QString name = kbz::platform::ShownPath(session_.DatabaseFileName);
    auto file =
        kbz::DatabaseFile::Open(kbz::platform::DatabasePathIn(platform_.directory->path(), session_.DatabaseFileName));
    // Only a missing file gets its own message; any other open failure falls through and is
    // reported below as a critical error with its FileErrorText.
    if (!file && file.error().kind == kbz::FileErrorKind::NotFound) {
        error_ = file.error();
        platform_.messages->show(nullptr, MsgIcon::Error, QStringLiteral("Error"),
                                 name + QStringLiteral(" not found in application directory"));
        return false;
    }
    // The empty FileError only gives the variable a value; both branches below overwrite it, so a
    // failed open lands in the same error path as a failed header read.
    kbz::Result<kbz::DatabaseHeader, kbz::FileError> header = kbz::FileError{};
    if (file)
        header = file->readHeader();
    else
        header = file.error();
    if (!header) {
        error_ = header.error();
        if (file)
            file->close();
        session_.file.close();
        platform_.messages->show(nullptr, MsgIcon::Error, QStringLiteral("Critical Error"),
                                 QStringLiteral("Unable to open database. Program aborting\r\r") +
                                     FileErrorText(header.error()));
        return false;
    }
    // The file stays open, and locked, until the run ends.
    session_.file = std::move(*file);
    // The session keeps the header's project name and password; cmdOKClick compares the typed text
    // with this password.
    session_.db.ProjectName = header->ProjectName;
    session_.db.Password = header->Password;
    return true;
}

void frmLogin::cmdOKClick()
{
    // The stored password is trimmed, the typed text is not: case and every
    // space count. Typed characters that the file's code page cannot hold can
    // never be part of a stored password, so they never match.
    const QByteArray typed = txtPassword->text().toUtf8();
    const std::string_view typedUtf8(typed.constData(), static_cast<std::size_t>(typed.size()));
    // Example: a stored password "abc  " trims to "abc" and matches typed "abc", but typed "abc "
    // or "ABC" does not.
    const bool match =
        kbz::IsRepresentableInCp1252(typedUtf8) && kbz::Utf8ToCp1252(typedUtf8) == session_.db.Password.trimmed();
    if (match) {
        grantFullAccess();
        return;
    }
    platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Error"),
                             QStringLiteral("Invalid Password, try again!"));
    // On a mismatch the dialog stays open with the text selected, so the next keystrokes replace
    // the wrong entry.
    txtPassword->setFocus();
    txtPassword->selectAll();
}

void frmLogin::grantFullAccess()
{
    // Full access is worth what the save at exit can keep of it, so what
    // would stop that save is said now, before the work, not at the end.
    const kbz::SaveCheck check = session_.file.checkSave(hooks_);
    // Three outcomes follow: full access when the check passes or a non-blocking warning is
    // accepted, a read-only accept with ok_ false, or a reject with backToList_ set.
    if (check.ok()) {
        ok_ = true;
        accept();
        return;
    }
    const QString cause = kbz::platform::ShownPath(kbz::SaveCheckText(check, session_.DatabaseFileName));
    // A non-blocking problem is shown with its cause and Yes/No; Yes grants full access anyway, No
    // falls through to the read-only question.
    if (!check.blocking() && platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Save Warning"),
                                                      cause + QStringLiteral("\r\rContinue with full access?"),
                                                      MsgButtons::YesNo) == MsgAnswer::Yes) {
        ok_ = true;
        accept();
        return;
    }
    const QString question =
        QStringLiteral("Continue with read-only access?\r\rChoose No to go back to the vessel list.");
    // A blocking problem gets its cause and the read-only question in one message; a declined
    // non-blocking warning gets the question alone, as its cause was just shown.
    const bool readOnly =
        check.blocking()
            ? platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Save Warning"),
                                       cause + QStringLiteral("\r\rChanges could not be saved. ") + question,
                                       MsgButtons::YesNo) == MsgAnswer::Yes
            : platform_.messages->show(this, MsgIcon::Question, QStringLiteral("Save Warning"), question,
                                       MsgButtons::YesNo) == MsgAnswer::Yes;
    ok_ = false;
    // accept() with ok_ false is the read-only path; the caller tells it from full access by OK(),
    // not by the dialog's result.
    if (readOnly) {
        accept();
        return;
    }
    // No means neither access level: backToList_ is what tells this reject apart from the one the
    // Read-only button makes.
    backToList_ = true;
    reject();
}

void frmLogin::cmdCancelClick()
{
    ok_ = false;
    reject();
}
