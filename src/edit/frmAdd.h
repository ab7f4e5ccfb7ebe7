#pragma once
// The Add Item dialog of the edit screen. Shown modally by "Add"; it hides
// itself on OK or Cancel. The caller then reads AddItem() and, when it is
// true, the entries (entry(), placement()) and adds the item to its working
// copy. A fresh dialog each time: nothing is carried to the next "Add".
//
// For a vessel with running hours the dialog also asks the hour interval
// and whether the item goes by its hours only (then the months box is
// empty and not read).

#include "edit/WorkingCopy.h"
#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmAdd final : public QDialog {
    Q_OBJECT
public:
    frmAdd(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

    // True once OK has accepted the entries.
    bool AddItem() const { return addItem_; }
    // The boxes as they hold the entries now (file bytes).
    kbz::AddItemEntry entry() const;
    // Option3 "Insert at current position", else Option4 "Append at the end".
    kbz::ItemPlacement placement() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Command1Click();
    void Check1Click();
    void chkHoursOnlyClick();
    void intervalFocusOut(QLineEdit *box);

    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    bool addItem_ = false;

    QLabel *Label2 = nullptr;
    QLineEdit *Text1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLabel *Label9 = nullptr;
    QLineEdit *Text5 = nullptr;
    QLabel *Label10_1 = nullptr;
    QLabel *lblHours = nullptr; // the hour controls: only for a vessel with running hours
    QLineEdit *txtHours = nullptr;
    QLabel *lblHoursUnit = nullptr;
    QCheckBox *chkHoursOnly = nullptr;
    QCheckBox *Check1 = nullptr;
    QLabel *Label8 = nullptr;
    QLineEdit *Text4 = nullptr;
    QLabel *Label10_0 = nullptr;
    QLabel *Label7 = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Text2 = nullptr;
    QLabel *Label1 = nullptr;
    QRadioButton *Option3 = nullptr;
    QRadioButton *Option4 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};
