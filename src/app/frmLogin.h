#pragma once
// Log-in: opens the chosen database file for the whole run, reads the
// project name and the password, and asks for the password. OK() tells
// whether the user proved full access.

#include "model/Session.h"
#include "platform/Platform.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmLogin final : public QDialog {
    Q_OBJECT
public:
    frmLogin(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

    // False when opening the file failed; the failure has been reported and
    // the program must end.
    bool loaded() const { return loaded_; }
    // True when the right password was entered, false for read-only.
    bool OK() const { return ok_; }

private:
    bool Form_Load();
    void cmdOKClick();
    void cmdCancelClick();

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    bool loaded_ = false;
    bool ok_ = false;
    QLabel *lblLabels1 = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
