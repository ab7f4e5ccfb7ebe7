#pragma once
// Log-in: opens the chosen database file for the whole run, reads the
// project name and the password, and asks for the password. OK() tells
// whether the user proved full access. Before full access is granted, the
// save at exit is checked (DatabaseFile::checkSave): when it could not
// happen the user goes on read-only or back to the vessel list; when it
// would keep no previous version or change the file's owner the user is
// told and chooses.

#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class frmLogin final : public QDialog {
    Q_OBJECT
public:
    // hooks stand in for the checks' file-system calls (tests fake a disk).
    frmLogin(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr,
             const kbz::IoHooks *hooks = nullptr);

    // False when opening the file failed; the failure has been reported and
    // the program must end.
    bool loaded() const { return loaded_; }
    // Why the file could not be opened or read, when it could not.
    const std::optional<kbz::FileError> &loadError() const { return error_; }
    // True when the right password was entered, false for read-only.
    bool OK() const { return ok_; }
    // True when the user chose to go back to the vessel list after being
    // told that the save could not happen.
    bool backToList() const { return backToList_; }

private:
    bool Form_Load();
    void cmdOKClick();
    void cmdCancelClick();
    void grantFullAccess();

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    bool loaded_ = false;
    std::optional<kbz::FileError> error_;
    const kbz::IoHooks *hooks_ = nullptr;
    bool ok_ = false;
    bool backToList_ = false;
    QLabel *lblLabels1 = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
