#pragma once
// Query B: the items whose last maintenance or last survey falls between two
// dates, both included. The screen holds the choices and the date rows; the
// checks and the search are the core's (ValidateQueryB, RunQueryB), and the
// rows go to a fresh result screen for each search.

#include "platform/Platform.h"
#include "query/QueryB.h"
#include "store/Session.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace kbz::query {
class QueryGroupChoice;
}

class frmQuery2 final : public QDialog {
    Q_OBJECT
public:
    frmQuery2(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

    // The screen as it stands, as Search reads it.
    kbz::QueryBEntry entry() const;

    // The year spinner i stands at. VScroll1(i) holds minus the year, so that
    // its upper arrow (which lowers a scroll bar's value) raises the year and
    // 2999 sits at the top end, 1989 at the bottom.
    int spinnerYear(int i) const;

    // "Back to main menu" and Esc; never while a search runs.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showDate(int i, kbz::Date date);
    void VScroll1Change(int i, int value);
    void lblYLostFocus(int i);
    void Command1Click();

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    // Holds the "Query group" frame's controls (Frame1, Option1 to Option3,
    // Label1, Label2, Combo1, Label3, Combo2) with their rules.
    kbz::query::QueryGroupChoice *groupChoice_ = nullptr;
    bool searching_ = false;

    QLabel *heading = nullptr;
    QGroupBox *Frame2 = nullptr;
    QCheckBox *Check1 = nullptr;
    QCheckBox *Check2 = nullptr;
    QGroupBox *Frame4 = nullptr;
    QCheckBox *Check3 = nullptr;
    QCheckBox *Check4 = nullptr;
    QGroupBox *Frame3 = nullptr;
    QLabel *Label4[2] = {};
    QLineEdit *lblD[2] = {};
    QComboBox *Mnth[2] = {};
    QLineEdit *lblY[2] = {};
    QScrollBar *VScroll1[2] = {};
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
};
