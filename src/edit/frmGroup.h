#pragma once
// The position dialog of a new main group or sub-group. The caller titles it
// ("New Main-group", "New Sub-group"), shows it modally and reads
// DialogResult: 100 insert at the current position, 200 append at the end,
// 0 cancelled.

#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

class frmGroup final : public QDialog {
    Q_OBJECT
public:
    static constexpr std::int16_t kCancelled = 0;
    static constexpr std::int16_t kInsert = 100;
    static constexpr std::int16_t kAppend = 200;

    frmGroup(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

private:
    void Command1Click();

    kbz::Session &session_;
    QLabel *Label1 = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};
