#pragma once
// Asks for a replacement of a counter's meter: the day, the old meter's last
// value and the new meter's first value. As with the counter screen, the
// Running Hours screen hands it the change to try; a refusal is shown and
// the screen stays open.

#include "model/RunningHours.h"
#include "platform/Platform.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class frmMeter final : public QDialog {
    Q_OBJECT
public:
    // Makes the replacement, or says why not (the text to show). Nothing
    // for a value box that does not hold hours.
    struct Entered {
        kbz::Date day = 0.0;
        std::optional<double> oldLast;
        std::optional<double> newFirst;
    };
    using Attempt = std::function<std::optional<QString>(const Entered &)>;

    // counterName: UTF-8, as the screens show it.
    frmMeter(const std::string &counterName, kbz::Date today, const kbz::platform::Platform &platform, Attempt attempt,
             QWidget *parent = nullptr);

    Entered entered() const;

private:
    void cmdOKClick();

    kbz::platform::Platform platform_;
    Attempt attempt_;

    QLabel *lblHeading = nullptr;
    QLabel *lblCounter = nullptr;
    QLabel *lblDate = nullptr;
    QDateEdit *dtpDate = nullptr;
    QLabel *lblOldLast = nullptr;
    QLineEdit *txtOldLast = nullptr;
    QLabel *lblNewFirst = nullptr;
    QLineEdit *txtNewFirst = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
