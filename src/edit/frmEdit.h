#pragma once
// The edit screen: main groups, sub-groups, items and the project name,
// edited on a private working copy. Nothing reaches the loaded database
// until "Update database" is confirmed; "Cancel" drops the copy.
//
// The selection is the session's CurMainGroup, CurSubGroup and CurItem,
// 1-based positions in the working copy while the screen is open (CurItem 0
// while the selected sub-group is empty).
//
// A vessel with running hours (session.Hours not empty) shows each item's
// hour interval and "Hours only" in the item panel too; "Update database"
// moves the hours with the items and groups (HoursAfterCommit).

#include "edit/WorkingCopy.h"
#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kbz::edit {
class TypedLengthValidator;
}

class frmEdit final : public QDialog {
    Q_OBJECT
public:
    frmEdit(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

    // Refills the item list for the selected sub-group and selects its first
    // item, or shows the empty state.
    void UpdateList();

    const kbz::WorkingCopy &workingCopy() const { return wc_; }

    // Closing asks "Loose all changes made ?" after "Cancel"; No keeps the
    // screen with every change. Every way of closing comes here.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The boxes whose focus-out stores or completes a value.
    enum Box { BoxText1, BoxText2, BoxText3, BoxText4, BoxText5, BoxText6, BoxHours, BoxCount };

    void buildControls();
    void layOut();
    QLineEdit *box(Box b) const;
    int boxIndex(QObject *watched) const;

    // Selection.
    void fillMainGroups();
    void fillSubGroups();
    void selectMainGroup(int index); // Combo1 entry, from 0
    void selectSubGroup(int index);  // Combo2 entry, from 0
    void selectItem(int index);      // List1 entry, from 0
    void Combo1Click(int index);
    void Combo2Click(int index);
    void List1Click(int row);
    void setItemPanelEnabled(bool enabled);
    void setSurveyControlsEnabled(bool enabled);
    void showMCode();
    // The hour side of the selected item: the "Hours only" box, and the
    // months box, which an item by hours alone shows empty and disabled.
    void showHourState();
    // Text4 and Text5 take what the program shows through their validator.
    void showInterval(QLineEdit *interval, const QString &text);

    // Storing.
    void boxFocusIn(Box b);
    void boxFocusOut(Box b);
    void finishPendingEdits();
    void Text1Change();
    void Text2Change();
    void Text3Change();
    void Check1Click(bool checked);
    void chkHoursOnlyClick(bool checked);
    void departmentClick(bool deck);

    // Keyboard.
    bool previewKey(QWidget *receiver, QKeyEvent *key);
    void walkItems(int step);

    // Buttons.
    void Command1Click(); // Update database
    void Command2Click(); // Cancel
    void Command3Click(); // Add
    void Command4Click(); // Remove
    void Command5Click(); // New main group
    void Command6Click(); // Delete main group
    void Command7Click(); // New sub-group
    void Command8Click(); // Delete sub-group
    void Command9Click(); // Project name

    bool hasItems() const;
    // Whether the item panel has the hour controls (a vessel with hours).
    bool showsHours() const { return txtHours != nullptr; }
    kbz::SubGroup &currentSubGroup();
    kbz::MaintenanceItem *currentItem();

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    kbz::WorkingCopy wc_;
    bool ConfirmDiscard = false;
    bool NameEditing = false;
    // A box is armed from the moment it gets the focus (or is typed into)
    // until its focus-out work has run, so that work runs exactly once, into
    // the item that was selected while the value was typed.
    bool armed_[BoxCount] = {};

    QLabel *Label12 = nullptr;
    QPushButton *Command9 = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *Combo1 = nullptr;
    QPushButton *Command5 = nullptr;
    QPushButton *Command6 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *Combo2 = nullptr;
    QPushButton *Command7 = nullptr;
    QPushButton *Command8 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *Text2 = nullptr;
    QLabel *Label5 = nullptr;
    QListWidget *List1 = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *Text3 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLabel *Label14 = nullptr;
    QCheckBox *Check1 = nullptr;
    QLabel *Label9 = nullptr;
    QLineEdit *Text5 = nullptr;
    QLabel *Label10_1 = nullptr;
    QLabel *lblHours = nullptr;
    QLineEdit *txtHours = nullptr;
    QLabel *lblHoursUnit = nullptr;
    QCheckBox *chkHoursOnly = nullptr;
    QLabel *Label8 = nullptr;
    QLineEdit *Text4 = nullptr;
    QLabel *Label10_0 = nullptr;
    QLabel *Label7 = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QLabel *Label11 = nullptr;
    QLineEdit *Text6 = nullptr;
    kbz::edit::TypedLengthValidator *Text4Limit = nullptr;
    kbz::edit::TypedLengthValidator *Text5Limit = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};
