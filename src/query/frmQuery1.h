#pragma once
// Query A: the items whose maintenance or survey falls due within a period,
// is overdue, or whose maintenance is postponed. The screen holds the
// choices and their rules; the search is the core's (RunQueryA), and its
// rows go to a fresh result screen for each search.

#include "platform/Platform.h"
#include "query/QueryA.h"
#include "store/Session.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kbz::query {
class QueryGroupChoice;
}

class frmQuery1 final : public QDialog {
    Q_OBJECT
public:
    frmQuery1(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

    // The choices as they stand, as Search reads them.
    kbz::QueryAParams params() const;

    // "Back to main menu"; never while a search runs.
    void reject() override;

protected:
    // The screen has no cancel key: Esc does nothing.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CheckDueClick(QCheckBox *self, QCheckBox *other);
    void Check5Click();
    void setPeriodEnabled(bool enabled);
    void Text1LostFocus();
    void Command1Click();

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    // Holds the "Query group" frame's controls (Frame1, Option1 to Option3,
    // Label3, Label1, Combo1, Label2, Combo2) with their rules.
    kbz::query::QueryGroupChoice *groupChoice_ = nullptr;
    bool PeriodEnabled = true;
    bool searching_ = false;

    QLabel *Label7 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QCheckBox *Check1 = nullptr;
    QCheckBox *Check2 = nullptr;
    QCheckBox *Check3 = nullptr;
    QCheckBox *Check4 = nullptr;
    QCheckBox *Check5 = nullptr;
    QGroupBox *Frame4 = nullptr;
    QCheckBox *Check6 = nullptr;
    QCheckBox *Check7 = nullptr;
    QGroupBox *Frame3 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *Text1 = nullptr;
    QComboBox *Combo3 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
};
