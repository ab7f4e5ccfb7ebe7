#pragma once
// The loading screen: the program's emblem, name and version while LoadData
// reads the database, then an OK button.

#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class ProgressPicture;

class frmSplash final : public QDialog {
    Q_OBJECT
public:
    frmSplash(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

    // Reads records 3 onwards of the open database file into session.db,
    // drawing the progress into Picture1. On failure it reports the read
    // error, closes the file and returns false: the program must end. Runs by
    // itself once the screen is shown.
    bool LoadData();

    // Set once LoadData has failed; the screen has then closed itself.
    bool loadFailed() const { return failed_; }
    // Why, once it has.
    const std::optional<kbz::FileError> &loadError() const { return error_; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    bool started_ = false;
    bool loaded_ = false;
    bool failed_ = false;
    std::optional<kbz::FileError> error_;

    QFrame *Frame1 = nullptr;
    QLabel *imgLogo = nullptr;
    QLabel *lblProject = nullptr;
    QLabel *lblProductName = nullptr;
    QLabel *lblPlatform = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblWarning = nullptr;
    QLabel *Label1 = nullptr;
    ProgressPicture *Picture1 = nullptr;
    QPushButton *Command1 = nullptr;
};
