#pragma once
// Status screen: a summary of the loaded database and its file, a running
// clock, and the way to the password dialog and the about box.

#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

class frmStatus final : public QDialog {
    Q_OBJECT
public:
    frmStatus(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

public slots:
    // One tick of the clock (Timer1, every 100 ms).
    void Timer1Timer();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillFileFacts();
    void Command2Click();
    void Command3Click();

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    QLabel *Label3 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label7[10] = {};
    QLabel *lblHoursUnknown = nullptr;
    QTimer *Timer1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
};
