#pragma once
// Password dialog: sets a new full-access password. It takes effect at the
// next log-in, once the database has been saved at the end of the run.

#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmPass final : public QDialog {
    Q_OBJECT
public:
    frmPass(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateOk();
    void Command1Click();

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};
