#pragma once
// Project-name dialog, opened by the edit screen. The caller fills in the
// current and the proposed name, shows it modally and then reads
// DialogResult (100 changed, 0 cancelled) and NewProjectName. The dialog
// itself changes nothing in the database.

#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmVName final : public QDialog {
    Q_OBJECT
public:
    static constexpr std::int16_t kNameChanged = 100;
    static constexpr std::int16_t kCancelled = 0;

    frmVName(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

    // The current project name, shown in Label1(1).
    void setCurrentName(const QString &name);
    // The name the text box starts with.
    void setProposedName(const QString &name);

    // Every way of closing without "Change" (the button, Esc) answers
    // "cancelled", so the caller never reads an answer left by an earlier
    // dialog.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Command1Click();

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    QLabel *Label1_0 = nullptr;
    QLabel *Label1_1 = nullptr;
    QLabel *Label1_2 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};
