/*
 * Dialog that lets the user pick backup or restore and drive A: or B:, then runs
 * kbz::BackupToFloppy or kbz::RestoreFromFloppy on the session's database with a progress bar.
 * Command1Click drives each run: confirmation, for a backup a check of the drive, enterBusy to
 * swap the controls for a caption and the bar, one event pump so they paint, the operation, then
 * leaveBusy. Progress callbacks move the bar and let the platform pump events. busy_ blocks
 * closing meanwhile, and the session's RestoreDone flag makes the dialog accept and close.
 */
#include "backup/frmFloppy.h"

#include "backup/Backup.h"
#include "platform/VesselFiles.h"
#include "store/Companions.h"
#include "widgets/ScreenHelpers.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace kbz::widgets;

using kbz::platform::MsgAnswer;
using kbz::platform::MsgButtons;
using kbz::platform::MsgIcon;

frmFloppy::frmFloppy(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent,
                     const kbz::IoHooks *hooks)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session),
      platform_(platform), hooks_(hooks)
{
    setObjectName(QStringLiteral("frmFloppy"));
    setWindowTitle(QStringLiteral("Backup / Restore Database"));

    Label4 = MakeLabel(this, "Label4", {});
    Label3 = MakeLabel(this, "Label3", QStringLiteral("Progress"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("Progress"));
    ProgressBar1->setTextVisible(false);
    Label3->setBuddy(ProgressBar1);
    // The caption, label and bar are shown only during a run; enterBusy brings them up.
    Label4->hide();
    Label3->hide();
    ProgressBar1->hide();

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Select option"));
    Option1 = new QRadioButton(QStringLiteral("&Backup database to floppy disk"), this);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("&Restore database from floppy disk"), this);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option1->setChecked(true);

    Label2 = MakeLabel(this, "Label2", QStringLiteral("Select floppy disk &drive"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setAccessibleName(QStringLiteral("Select floppy disk drive"));
    Combo1->addItems({QStringLiteral("Drive A:"), QStringLiteral("Drive B:")});
    Combo1->setCurrentIndex(0);
    Label2->setBuddy(Combo1);

    Command1_0 = new QPushButton(QStringLiteral("Backup"), this);
    Command1_0->setObjectName(QStringLiteral("Command1(0)"));
    Command1_1 = new QPushButton(QStringLiteral("Restore"), this);
    Command1_1->setObjectName(QStringLiteral("Command1(1)"));
    Command2 = new QPushButton(QStringLiteral("Back to main menu"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // With auto-default off, the only default button is the one chooseOption sets, so Enter
    // presses the action that matches the option.
    for (QPushButton *b : {Command1_0, Command1_1, Command2})
        b->setAutoDefault(false);

    // Only Option1 is connected: checking Option2 unchecks Option1, so its toggled signal fires on
    // either change.
    connect(Option1, &QRadioButton::toggled, this, &frmFloppy::chooseOption);
    connect(Command1_0, &QPushButton::clicked, this, &frmFloppy::Command1Click);
    connect(Command1_1, &QPushButton::clicked, this, &frmFloppy::Command1Click);
    // Esc presses "Back to main menu" through reject().
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    auto *driveRow = new QHBoxLayout;
    driveRow->addWidget(Label2);
    driveRow->addWidget(Combo1);
    driveRow->addStretch();
    // The two action buttons lie in the same place; the one that matches the
    // option is in front.
    auto *buttons = new QGridLayout;
    // Stretching columns 0 and 3 centres the buttons placed in columns 1 and 2.
    buttons->setColumnStretch(0, 1);
    buttons->setColumnStretch(3, 1);
    buttons->addWidget(Command1_0, 0, 1);
    buttons->addWidget(Command1_1, 0, 1);
    buttons->addWidget(Command2, 0, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(Label4);
    layout->addWidget(Label3);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Label1);
    layout->addWidget(Option1);
    layout->addWidget(Option2);
    layout->addSpacing(8);
    layout->addLayout(driveRow);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    chooseOption();
    // Width set to 380 and height to the layout's hint, then frozen at that size.
    resize(380, sizeHint().height());
    setFixedSize(size());
    CentreOnScreen(this);
    // Recorded after centring so leaveBusy can return to it after enterBusy shrinks the height.
    fullSize_ = size();
}

void frmFloppy::chooseOption()
{
    const bool backup = Option1->isChecked();
    QPushButton *front = backup ? Command1_0 : Command1_1;
    QPushButton *back = backup ? Command1_1 : Command1_0;
    // The button behind is disabled too, so neither a click nor the default key can start the
    // other action; raise puts the front one on top in the shared cell.
    back->setEnabled(false);
    back->setDefault(false);
    front->setEnabled(true);
    front->setDefault(true);
    front->raise();
}

char frmFloppy::driveLetter() const
{
    // Any index but 1, including -1 for an empty combo, gives drive A.
    return Combo1->currentIndex() == 1 ? 'B' : 'A';
}

QString frmFloppy::drive() const
{
    return QLatin1Char(driveLetter()) + QStringLiteral(":");
}

QString frmFloppy::databaseFileName() const
{
    return kbz::platform::ShownPath(session_.DatabaseFileName);
}

std::string frmFloppy::backupPath() const
{
    // The platform maps the letter to a directory, and the backup file takes the database file's
    // name there, joined by BackupPath.
    return kbz::BackupPath(kbz::platform::LocalPath(platform_.drives->path(driveLetter())), session_.DatabaseFileName);
}

std::string frmFloppy::databasePath() const
{
    return kbz::platform::DatabasePathIn(platform_.directory->path(), session_.DatabaseFileName);
}

void frmFloppy::reject()
{
    // While busy, Esc and any other close request are ignored, so the operation always runs to its
    // end.
    if (busy_)
        return;
    QDialog::reject();
}

void frmFloppy::enterBusy(const QString &caption)
{
    busy_ = true;
    for (QWidget *w :
         std::initializer_list<QWidget *>{Label1, Option1, Option2, Label2, Combo1, Command1_0, Command1_1, Command2})
        w->hide();
    Label4->setText(caption);
    Label4->show();
    Label3->show();
    ProgressBar1->show();
    // Only the top part, where the progress stands, stays.
    layout()->activate();
    setFixedSize(fullSize_.width(), layout()->sizeHint().height());
}

void frmFloppy::leaveBusy()
{
    // Command1Click calls this on every path, including after a declined confirmation, so it does
    // nothing when no run started.
    if (!busy_)
        return;
    Label4->hide();
    Label3->hide();
    ProgressBar1->hide();
    for (QWidget *w :
         std::initializer_list<QWidget *>{Label1, Option1, Option2, Label2, Combo1, Command1_0, Command1_1, Command2})
        w->show();
    setFixedSize(fullSize_);
    // Re-applies the enabled and default state of the two action buttons for the current option.
    chooseOption();
    busy_ = false;
}

void frmFloppy::Command1Click()
{
    const QString driveName = drive();
    if (Option1->isChecked()) {
        // The drive check runs only after Yes; a failed check reports its own error and starts
        // nothing.
        if (platform_.messages->show(this, MsgIcon::Question, QStringLiteral("Confirm Backup"),
                                     QStringLiteral("Are you sure you want to backup the database to drive ") +
                                         driveName + QStringLiteral(" ?"),
                                     MsgButtons::YesNo) == MsgAnswer::Yes &&
            backupCanStart()) {
            WaitCursor hourglass;
            enterBusy(QStringLiteral("Backing ") + databaseFileName() + QStringLiteral(" to drive ") + driveName);
            // One pump lets the caption and the empty bar paint before the backup blocks the
            // screen.
            platform_.events->pump();
            SaveToFloppy();
            // The wait cursor goes back to normal before the result message is shown.
            hourglass.restore();
            if (success_)
                platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Database Backup"),
                                         QStringLiteral("Backup to drive ") + driveName +
                                             QStringLiteral(" successful"));
        }
    } else {
        // A restore has no check in advance; its confirmation carries the history note for this
        // database file name.
        if (platform_.messages->show(
                this, MsgIcon::Question, QStringLiteral("Confirm Restore"),
                QStringLiteral("Warning : Restoring the database from floppy will overwrite existing database.\r\r"
                               "Are you absolutely sure you want to restore from drive ") +
                    driveName + QStringLiteral(" ?\r\r") +
                    QString::fromStdString(kbz::RestoreHistoryNote(databaseFileName().toStdString())),
                MsgButtons::YesNo) == MsgAnswer::Yes) {
            WaitCursor hourglass;
            enterBusy(QStringLiteral("Restoring ") + databaseFileName() + QStringLiteral(" from drive ") + driveName);
            platform_.events->pump();
            Restore();
            hourglass.restore();
            if (success_) {
                platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Database Restore"),
                                         QStringLiteral("Restoration from drive ") + driveName +
                                             QStringLiteral(" successful\r\rIn order to use the new database, please "
                                                            "restart KBZ"));
                // Also set inside Restore; either way the check below closes the dialog.
                session_.RestoreDone = true;
            }
        }
    }
    leaveBusy();
    // After a restore the dialog closes through accept instead of staying open.
    if (session_.RestoreDone)
        accept();
}

bool frmFloppy::backupCanStart()
{
    // A disk that is missing, write-protected or too full is found before
    // the progress starts, not part-way through it.
    const kbz::SaveCheck check = kbz::CheckNewFile(backupPath(), kbz::SerializedSize(session_.db), hooks_);
    // Only a blocking result stops the backup; anything else lets it go ahead.
    if (!check.blocking())
        return true;
    const std::string cause =
        check.risk == kbz::SaveRisk::CannotWrite ? check.detail : kbz::SaveCheckText(check, session_.DatabaseFileName);
    platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Backup Error"),
                             QStringLiteral("Unable to backup database.\r\r") + kbz::platform::ShownPath(cause));
    return false;
}

void frmFloppy::SaveToFloppy()
{
    success_ = false;
    const int total = session_.db.TotalItems;
    // At least 1, since a range of 0 to 0 makes QProgressBar show a busy indicator instead of a
    // bar; e.g. TotalItems 0 gives 0 to 1.
    ProgressBar1->setRange(0, std::max(total, 1));
    ProgressBar1->setValue(0);
    // The journal goes with the database, beside the backup.
    const auto error = kbz::BackupToFloppy(
        session_.db, databasePath(), backupPath(),
        [&](int n, int) {
            // TotalItems is stored, not recounted, so n can pass it; clamping holds the bar at its
            // end, e.g. n 120 against a maximum of 100 shows 100.
            ProgressBar1->setValue(std::clamp(n, 0, ProgressBar1->maximum()));
            // Lets paint and input events through whenever the platform finds a pump due, so the
            // bar moves during the write.
            platform_.events->pumpIfDue();
        },
        hooks_);
    if (error) {
        platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Backup Error"),
                                 QStringLiteral("Unable to backup database.\r\r") +
                                     QString::fromStdString(kbz::BackupErrorDescription(*error)));
        return;
    }
    success_ = true;
}

void frmFloppy::Restore()
{
    success_ = false;
    // Any range left from an earlier run stays until the first callback sets it from the backup's
    // total.
    ProgressBar1->setValue(0);
    // Makes the range be set once, on the first callback, since total is the same on every later
    // call.
    bool ranged = false;
    // Both or neither: the backup's journal is staged and takes the
    // journal's place only with the save of the restored database; the
    // vessel's own is kept then, and stays when the backup has none.
    const auto error = kbz::RestoreFromFloppy(session_.db, backupPath(), databasePath(), [&](int n, int total) {
        // The maximum is the item total the backup holds, known once read.
        if (!ranged) {
            ProgressBar1->setRange(0, std::max(total, 1));
            ranged = true;
        }
        ProgressBar1->setValue(std::clamp(n, 0, ProgressBar1->maximum()));
        platform_.events->pumpIfDue();
    });
    if (error) {
        platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Read Error"),
                                 QStringLiteral("Unable to restore database.\r\r") +
                                     QString::fromStdString(kbz::BackupErrorDescription(*error)));
        return;
    }
    // Marks the session so Command1Click closes the dialog after the success message.
    session_.RestoreDone = true;
    // Whatever the run recorded belongs to the database just replaced.
    session_.RunHistory.clear();
    // The running hours are the restored journal's, waiting beside it, or
    // the vessel's own when the backup brought none.
    kbz::LoadHours(session_);
    // Set only at the very end, so a failure above leaves the false set on entry.
    success_ = true;
}
