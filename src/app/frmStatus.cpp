/*
 * Builds a fixed-size status screen and fills it once, when it opens. Date and time come from the
 * platform clock, item and group counts come from CountStatus with running-hour limits, and file
 * facts come from stat. After that, only Timer1 changes anything: it rewrites the time on every
 * tick and the date on the hour. The two side buttons open the password and about dialogs modally
 * and then put focus back on OK. A bare Escape is swallowed, so the screen closes only by OK or
 * the close box.
 */
#include "app/frmStatus.h"

#include "app/frmAbout.h"
#include "app/frmPass.h"
#include "app/qt/PictureButton.h"
#include "app/qt/Pictures.h"
#include "model/Dates.h"
#include "model/HourLimits.h"
#include "model/StatusCounts.h"
#include "platform/VesselFiles.h"
#include "widgets/Accessible.h"
#include "widgets/ScreenHelpers.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <string>
#include <utility>

#include <sys/stat.h>

using namespace kbz::widgets;

using kbz::platform::Platform;

namespace {

// Ten ticks a second, so the shown seconds change within a tenth of a second of the clock's.
constexpr int kClockInterval = 100; // milliseconds

// The formatters return std::string, and fromStdString reads it as UTF-8. Plain ASCII reads the
// same either way.
QString Text(const std::string &ascii)
{
    return QString::fromStdString(ascii);
}

} // namespace

// CustomizeWindowHint with only the title and close-button hints leaves the window without
// minimise or maximise buttons.
frmStatus::frmStatus(kbz::Session &session, const Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      session_(session), platform_(platform)
{
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("KBZ - Status"));

    QLabel *Label1 = MakeLabel(this, "Label1", QStringLiteral("KBZ System Status"));
    QFont title = Label1->font();
    title.setBold(true);
    title.setPointSize(12);
    Label1->setFont(title);
    Label1->setAlignment(Qt::AlignCenter);

    QLabel *Label2 = MakeLabel(this, "Label2", QStringLiteral("System Date :"));
    Label3 = MakeLabel(this, "Label3");
    QLabel *Label4 = MakeLabel(this, "Label4", QStringLiteral("System Time :"));
    Label5 = MakeLabel(this, "Label5");

    // Label7 holds the ten value cells: 0–5 are counts, 6 is the file name, 7 the size, 8 the
    // application directory and 9 the modification date.
    for (int i = 0; i < 10; ++i) {
        Label7[i] = MakeLabel(this, QStringLiteral("Label7(%1)").arg(i));
        Label7[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Label7[i]->setMinimumWidth(60);
    }
    QLabel *Label6 = MakeLabel(this, "Label6", QStringLiteral("Total number of Maintenance items"));
    QLabel *Label8_0 = MakeLabel(this, "Label8(0)", QStringLiteral("Overdue :"));
    QLabel *Label9 = MakeLabel(this, "Label9", QStringLiteral("Total number of survey items"));
    QLabel *Label8_1 = MakeLabel(this, "Label8(1)", QStringLiteral("Overdue :"));
    QLabel *Label10 = MakeLabel(this, "Label10", QStringLiteral("Total number of main groups"));
    QLabel *Label11 = MakeLabel(this, "Label11", QStringLiteral("Total number of sub groups"));
    QLabel *Label12 = MakeLabel(this, "Label12", QStringLiteral("Database file name"));
    QLabel *Label13_0 = MakeLabel(this, "Label13(0)", QStringLiteral("Database file size"));
    QLabel *Label13_1 = MakeLabel(this, "Label13(1)", QStringLiteral("Last updated / changed on"));
    QLabel *Label14 = MakeLabel(this, "Label14", QStringLiteral("KBZ application directory path"));
    // A screen reader reads each value with the caption beside it.
    const std::pair<QLabel *, QLabel *> values[] = {
        {Label3, Label2},     {Label5, Label4},       {Label7[0], Label6},    {Label7[1], Label8_0},
        {Label7[2], Label9},  {Label7[3], Label8_1},  {Label7[4], Label10},   {Label7[5], Label11},
        {Label7[6], Label12}, {Label7[7], Label13_0}, {Label7[9], Label13_1}, {Label7[8], Label14},
    };
    // Each pair is a value label and its caption, in that order. Index 9 (date) comes before 8
    // (directory), as in the layout.
    for (const auto &[value, caption] : values)
        MarkValueLabel(value, caption);

    Command1 = new PictureButton(ButtonIcon(ButtonPicture::Ok), QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("&Change Password"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new QPushButton(QStringLiteral("&About KBZ"), this);
    Command3->setObjectName(QStringLiteral("Command3"));

    // Column 0 holds captions and column 1 values. Columns 2–3 hold the "Overdue :" caption and
    // count. Single-value rows span columns 1–3. The row++ on the last widget of a row moves to
    // the next row only after both cells are placed.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    int row = 0;
    grid->addWidget(Label2, row, 0);
    grid->addWidget(Label3, row++, 1, 1, 3);
    grid->addWidget(Label4, row, 0);
    grid->addWidget(Label5, row++, 1, 1, 3);
    // An empty row at least 8 pixels high separates the clock from the counts.
    grid->setRowMinimumHeight(row++, 8);
    grid->addWidget(Label6, row, 0);
    grid->addWidget(Label7[0], row, 1);
    grid->addWidget(Label8_0, row, 2, Qt::AlignRight);
    grid->addWidget(Label7[1], row++, 3);
    grid->addWidget(Label9, row, 0);
    grid->addWidget(Label7[2], row, 1);
    grid->addWidget(Label8_1, row, 2, Qt::AlignRight);
    grid->addWidget(Label7[3], row++, 3);
    grid->addWidget(Label10, row, 0);
    grid->addWidget(Label7[4], row++, 1);
    grid->addWidget(Label11, row, 0);
    grid->addWidget(Label7[5], row++, 1);
    grid->setRowMinimumHeight(row++, 8);
    grid->addWidget(Label12, row, 0);
    grid->addWidget(Label7[6], row++, 1, 1, 3);
    grid->addWidget(Label13_0, row, 0);
    grid->addWidget(Label7[7], row++, 1, 1, 3);
    grid->addWidget(Label13_1, row, 0);
    // The modification date (Label7[9]) sits above the directory (Label7[8]), matching the caption
    // order, not the index order.
    grid->addWidget(Label7[9], row++, 1, 1, 3);
    grid->addWidget(Label14, row, 0);
    grid->addWidget(Label7[8], row++, 1, 1, 3);

    // Without the journal's hours, the overdue count is the calendar's: an
    // item maintained by running hours may be overdue and not counted.
    lblHoursUnknown = MakeHoursUnknownNote(
        this, session_.HoursUnreadable,
        QStringLiteral("Running hours unknown: the maintenance history file cannot be read, so items maintained by "
                       "running hours are counted by the calendar alone and more may be overdue."));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command2, 0, Qt::AlignBottom);
    buttons->addWidget(Command3, 0, Qt::AlignBottom);
    buttons->addStretch();
    buttons->addWidget(Command1);

    auto *root = new QVBoxLayout(this);
    root->addWidget(Label1);
    root->addSpacing(8);
    root->addLayout(grid);
    root->addWidget(lblHoursUnknown);
    root->addSpacing(8);
    root->addLayout(buttons);
    // The dialog takes the layout's size, and the user cannot resize it.
    root->setSizeConstraint(QLayout::SetFixedSize);

    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command2, &QPushButton::clicked, this, &frmStatus::Command2Click);
    connect(Command3, &QPushButton::clicked, this, &frmStatus::Command3Click);

    // On opening, in the order the screen has always done it.
    Command2->setEnabled(session_.FullAccess);

    // The same instant feeds the date, the time and the counts, so the overdue figures are as of
    // the time first shown.
    const kbz::Date now = platform_.clock->now();
    Label3->setText(Text(kbz::FormatLongDate(now)));
    Label5->setText(Text(kbz::FormatHhMmSs(now)));
    // Parented to the dialog, the timer is destroyed with it and stops ticking then.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kClockInterval);
    connect(Timer1, &QTimer::timeout, this, &frmStatus::Timer1Timer);
    Timer1->start();

    // Items by running hours are overdue by whichever comes first.
    const kbz::HourLimits hours(session_.db, session_.Hours, now);
    // Counted once at opening. The timer never refreshes these counts, even if an item falls due
    // while the screen is open.
    const kbz::StatusCounts counts = kbz::CountStatus(session_.db, now, &hours);
    Label7[0]->setText(QString::number(counts.TotalItems));
    // With unreadable hours, an overdue count of 3 shows as "3 or more", since items by running
    // hours were judged by the calendar only.
    Label7[1]->setText(QString::number(counts.MaintenanceOverdue) +
                       (session_.HoursUnreadable.empty() ? QString() : QStringLiteral(" or more")));
    Label7[2]->setText(QString::number(counts.SurveyItems));
    Label7[3]->setText(QString::number(counts.SurveyOverdue));
    Label7[4]->setText(QString::number(counts.MainGroups));
    Label7[5]->setText(QString::number(counts.SubGroups));
    fillFileFacts();

    CentreOnScreen(this);
}

// The file as the file system reports it: the database is written only at
// the end of a run, so these describe the file as it was when the run began.
void frmStatus::fillFileFacts()
{
    const QString directory = platform_.directory->path();
    // By the name's bytes, which need not be UTF-8.
    Label7[6]->setText(kbz::platform::ShownPathOf(kbz::platform::PathFromBytes(session_.DatabaseFileName).toLower()));
    // Zero-initialised. If stat fails, or the path is not a regular file (a folder, say), the size
    // and date labels stay empty.
    struct stat file {};
    const std::string path = kbz::platform::DatabasePathIn(directory, session_.DatabaseFileName);
    if (::stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode)) {
        Label7[7]->setText(QString::number(file.st_size) + QStringLiteral(" Bytes"));
        // Only whole seconds of the modification time are used. fromSecsSinceEpoch gives local
        // time, so this is the local calendar date.
        const QDate modified = QDateTime::fromSecsSinceEpoch(file.st_mtim.tv_sec).date();
        // Converted to the program's own date type so it is formatted like the program's other
        // dates.
        Label7[9]->setText(
            Text(kbz::FormatDdMmmYyyy(kbz::DateSerial(modified.year(), modified.month(), modified.day()))));
    }
    // The application directory is shown lower-cased, like the file name.
    Label7[8]->setText(kbz::platform::ShownPathOf(directory.toLower()));
}

void frmStatus::Timer1Timer()
{
    const kbz::Date now = platform_.clock->now();
    Label5->setText(Text(kbz::FormatHhMmSs(now)));
    // The date changes only at midnight; checking at every hour keeps it
    // right without formatting it ten times a second.
    const kbz::TimeOfDay time = kbz::ToTimeOfDay(now);
    // Second 0 lasts about ten 100 ms ticks, so the date is re-formatted up to ten times an hour.
    // At 00:00:00 this is when the new day appears.
    if (time.minute == 0 && time.second == 0)
        Label3->setText(Text(kbz::FormatLongDate(now)));
}

void frmStatus::Command2Click()
{
    // exec runs its own event loop, so Timer1 keeps the clock ticking behind the password dialog.
    frmPass dialog(session_, platform_, this);
    dialog.exec();
    // Focus goes back to OK, so Enter then closes the status screen.
    Command1->setFocus(Qt::OtherFocusReason);
}

void frmStatus::Command3Click()
{
    frmAbout dialog(session_, platform_, this);
    dialog.exec();
    Command1->setFocus(Qt::OtherFocusReason);
}

void frmStatus::keyPressEvent(QKeyEvent *event)
{
    // The screen has no cancel button; it closes with "OK" or its close box.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepting the event keeps it from QDialog, whose Escape handling would reject and close
        // the screen. Escape with any modifier passes through.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
