#pragma once
// The query-type screen: the user picks query A (due, overdue, postponed) or
// query B (work done in a period); the chosen query screen opens modally and,
// when it closes, this screen closes too.

#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

class frmQType final : public QDialog {
    Q_OBJECT
public:
    frmQType(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Command1Click();

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    QLabel *Label1 = nullptr;
    QRadioButton *Option1 = nullptr;
    QLabel *Label2 = nullptr;
    QRadioButton *Option2 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};
