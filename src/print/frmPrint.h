#pragma once
// The print screen: choose the whole database, a main group or a sub-group
// and the departments, see how many items that prints, and print the listing
// through the progress window frmPrn.

#include "platform/Platform.h"
#include "print/Listing.h"
#include "store/Session.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class frmPrint final : public QDialog {
    Q_OBJECT
public:
    frmPrint(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

    // The number of items of the chosen category in the ticked departments,
    // recounted after every change.
    int ItemsToPrint() const { return ItemsToPrint_; }
    // Catt and Dept as the progress window receives them.
    kbz::ListingCategory Catt() const;
    int Dept() const;

private:
    void CountItemsToPrint();
    void Option1Click();
    void Option2Click();
    void Option3Click();
    void Combo1Click();
    void Command1Click();
    void fillSubGroups();

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    int ItemsToPrint_ = 0;
    bool filling_ = false;

    QLabel *Label4 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QRadioButton *Option3 = nullptr;
    QRadioButton *Option2 = nullptr;
    QRadioButton *Option1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *Combo1 = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *Combo2 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QCheckBox *Check1 = nullptr;
    QCheckBox *Check2 = nullptr;
    QLabel *Label6 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};
