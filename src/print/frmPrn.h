#pragma once
// The progress window of a listing: waits 500 ms so that it is painted, then
// prints the listing on the printer, moving its progress bar, and reports
// when it has finished and where the listing went. A printer failure is
// reported and closes it.

#include "platform/Platform.h"
#include "print/Listing.h"
#include "store/Session.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class frmPrn final : public QDialog {
    Q_OBJECT
public:
    // The listing's main group and sub-group are CurMainGroup and
    // CurSubGroup, which the print screen sets before it shows the window.
    frmPrn(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

    // Set by the print screen before the window is shown.
    kbz::ListingCategory Catt = kbz::ListingCategory::Database;
    int Dept = kbz::kDeptBoth;

    // Runs the printout; normally Timer1 starts it.
    void PrintListing();

    // Nothing closes the window while it prints.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Timer1Timer();

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    bool started_ = false;
    bool printing_ = false;

    QLabel *Label1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblPrintedTo = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Command1 = nullptr;
    QTimer *Timer1 = nullptr;
};
