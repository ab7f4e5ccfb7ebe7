#pragma once
// Asks for what a running-hour counter is: its name, its start and where it
// is attached (a new counter), its new name (a rename), or its new place (an
// attachment). The screen decides nothing: the Running Hours screen hands it
// the change to try, and the screen stays open with the refusal shown until
// the change is taken or the user cancels.

#include "model/VesselDatabase.h"
#include "model/VesselHours.h"
#include "platform/Platform.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class frmCounter final : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Rename, Attach };

    // What the user entered, for the change to try.
    struct Entered {
        std::string name; // UTF-8, trimmed
        kbz::Date start = 0.0;
        std::optional<double> startValue; // none when the box does not hold hours
        kbz::CounterPlace place;
    };
    // Makes the change, or says why not (the text to show).
    using Attempt = std::function<std::optional<QString>(const Entered &)>;

    // current: the counter renamed or attached (its name and place are
    // offered); null for a new one. today starts a new counter.
    frmCounter(Mode mode, const kbz::VesselDatabase &db, const kbz::Counter *current, kbz::Date today,
               const kbz::platform::Platform &platform, Attempt attempt, QWidget *parent = nullptr);

    Entered entered() const;

private:
    void fillSubGroups();
    void fillItems();
    void cmdOKClick();

    const kbz::VesselDatabase &db_;
    kbz::platform::Platform platform_;
    Attempt attempt_;

    QLabel *lblHeading = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *txtName = nullptr;
    QLabel *lblStart = nullptr;
    QDateEdit *dtpStart = nullptr;
    QLabel *lblStartValue = nullptr;
    QLineEdit *txtStartValue = nullptr;
    QLabel *lblMain = nullptr;
    QComboBox *cboMain = nullptr;
    QLabel *lblSub = nullptr;
    QComboBox *cboSub = nullptr;
    QLabel *lblItem = nullptr;
    QComboBox *cboItem = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
