#pragma once
// The small screen shown while the database is written back at exit.

#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

class QLabel;
class ProgressPicture;

class frmSave final : public QDialog {
    Q_OBJECT
public:
    frmSave(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

    ProgressPicture *picture() const { return Picture1; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *Label1 = nullptr;
    ProgressPicture *Picture1 = nullptr;
};
