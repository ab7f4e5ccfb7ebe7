#pragma once
// The update screen: records work done on the item CurMainGroup /
// CurSubGroup / CurItem (maintenance, survey, both, a postponement or only a
// new remark). The checks and writes are the core's (ItemUpdate.h); this
// screen moves texts between its controls and those functions.

#include "browse/ItemUpdate.h"
#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

class frmUpdate final : public QDialog {
    Q_OBJECT
public:
    frmUpdate(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

    // The year the spinner stands at. VScroll1 holds minus the year, so that
    // its upper arrow (which lowers a scroll bar's value) raises the year and
    // 2999 sits at the top end, 1989 at the bottom.
    int spinnerYear() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetDateToToday();
    void Option1Click();
    void Check1Click();
    void VScroll1Change(int value);
    void Text2LostFocus();
    void Command1Click();
    kbz::UpdateType selectedType() const;
    void setDateBoxesEnabled(bool enabled);
    kbz::ItemPos itemPos() const;
    // The hours box and its line for the date now entered.
    void fillHoursAtCompletion();
    void showPostponeHours();

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers

    QLabel *Label1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QRadioButton *Option1[5] = {};
    QGroupBox *Frame2 = nullptr;
    QLabel *Label2[3] = {};
    QLineEdit *Text1 = nullptr;
    QComboBox *Combo1 = nullptr;
    QLineEdit *Text2 = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QCheckBox *Check1 = nullptr;
    QGroupBox *Frame3 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Text3 = nullptr;
    QLabel *Label4 = nullptr;
    QGroupBox *Frame4 = nullptr;
    QLineEdit *Text4 = nullptr;
    // An item by running hours: the hours at completion of the job, and
    // the hours a postponement defers its hour due by. Hidden otherwise.
    QGroupBox *frameHours = nullptr;
    QLabel *lblHoursAtCompletion = nullptr;
    QLineEdit *txtHoursAtCompletion = nullptr;
    QLabel *lblHoursUnit = nullptr;
    QLabel *lblHoursCounter = nullptr;
    QLabel *lblHoursNote = nullptr;
    QLabel *lblPostponeHours = nullptr;
    const kbz::Counter *counter_ = nullptr; // the item's counter, while the screen is open
    // Who did the job, for the maintenance history; kept for the run.
    QLabel *lblDoneBy = nullptr;
    QLineEdit *txtDoneBy = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};
