#pragma once
// Asks for the reason of a correction: what is taken back is named, the
// reason must be given. The screen decides nothing else; the history screen
// makes the correction once it is accepted.

#include "platform/Platform.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class frmCorrect final : public QDialog {
    Q_OBJECT
public:
    // what: the entry taken back, in words (UTF-8).
    frmCorrect(const kbz::platform::Platform &platform, const std::string &what, QWidget *parent = nullptr);

    // The reason typed, trimmed (UTF-8).
    std::string reason() const;

private:
    void cmdCorrectClick();

    kbz::platform::Platform platform_;

    QLabel *lblHeading = nullptr;
    QLabel *lblWhat = nullptr;
    QLabel *lblReason = nullptr;
    QLineEdit *txtReason = nullptr;
    QPushButton *cmdCorrect = nullptr;
    QPushButton *cmdCancel = nullptr;
};
