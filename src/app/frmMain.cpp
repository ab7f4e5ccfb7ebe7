/*
 * Builds the main menu: eight tool buttons in a grid plus an exit row, a project-name line and a
 * clock line refreshed by a timer. Each button opens its screen as a modal dialog on the shared
 * session and platform, so the menu waits until that screen closes. Edit and Backup / Restore
 * first check FullAccess, and after a restore the menu closes itself. Closing goes through
 * reject(), which asks before ending the run and stops the timer.
 */
#include "app/frmMain.h"

#include "app/frmStatus.h"
#include "app/qt/CounterHistory.h"
#include "app/qt/Pictures.h"
#include "backup/frmFloppy.h"
#include "browse/frmBrowse.h"
#include "edit/frmEdit.h"
#include "hours/frmHours.h"
#include "model/Dates.h"
#include "print/frmPrint.h"
#include "query/frmQType.h"
#include "widgets/Accessible.h"
#include "widgets/KeepChange.h"
#include "widgets/ScreenHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kbz::widgets;

using kbz::platform::MsgAnswer;
using kbz::platform::MsgButtons;
using kbz::platform::MsgIcon;

namespace {
// The clock line shows hours and minutes, so with a 5 s refresh it trails a change of minute by at
// most 5 s.
constexpr int kClockInterval = 5000; // ms
// Every button gets the same fixed size so the grid cells line up; kPictureSize is the icon area
// inside it.
const QSize kButtonSize(150, 84);
const QSize kPictureSize(44, 44);

// The running-hours button's picture, drawn as the other buttons' are: an
// hour meter's dial with its needle and a digit window.
QIcon HourMeterIcon()
{
    QIcon icon;
    // One pixmap per common icon size, so Qt can use a drawn size rather than scaling a single
    // image.
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The picture is drawn on a 32-unit grid and scaled: at size 16 the factor is 0.5, so the
        // dial of radius 13 becomes 6.5 pixels; at 64 the factor is 2 and the radius 26.
        p.scale(size / 32.0, size / 32.0);
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(QColor(245, 240, 225));
        p.drawEllipse(QPointF(16, 16), 13, 13);
        p.setBrush(Qt::black);
        p.drawRect(QRectF(10, 19, 12, 5));
        p.setPen(QPen(QColor(200, 0, 0), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 16), QPointF(23, 8));
        p.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap));
        // Five scale marks run from the left, over the top, to the right, along the dial's upper
        // half.
        for (const QPointF &tick :
             {QPointF(7, 16), QPointF(9.5, 9.5), QPointF(16, 7), QPointF(22.5, 9.5), QPointF(25, 16)})
            p.drawPoint(tick);
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

frmMain::frmMain(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      session_(session), platform_(platform)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString());
    setWindowIcon(QIcon(EmblemPixmap(64)));

    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("KBZ Main Menu"));
    QFont title = Label1->font();
    title.setBold(true);
    title.setPointSizeF(13.5);
    Label1->setFont(title);
    Label1->setAlignment(Qt::AlignCenter);
    NameAfterHeading(this, Label1);

    Label2 = MakeLabel(this, QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    QFont project = Label2->font();
    project.setPointSizeF(project.pointSizeF() + 2);
    Label2->setFont(project);

    Label3 = MakeLabel(this, QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);

    // Buttons are made row by row, left to right, matching the grid below, so Tab follows the
    // screen.
    Command3 = addButton("Command3", QStringLiteral("&Update / Browse"), ButtonPicture::Browse);
    Command2 = addButton("Command2", QStringLiteral("&Queries"), ButtonPicture::Queries);
    Command1 = addButton("Command1", QStringLiteral("&Edit"), ButtonPicture::Edit);
    Command6 = addButton("Command6", QStringLiteral("&Print"), ButtonPicture::Print);
    Command7 = addButton("Command7", QStringLiteral("&Backup / Restore"), ButtonPicture::Backup);
    Command5 = addButton("Command5", QStringLiteral("KBZ &status report"), ButtonPicture::Status);
    // Made before the exit button, which stands below it, so that Tab goes
    // down the screen.
    Command8 = addButton("Command8", QStringLiteral("Running &Hours"), ButtonPicture::Status);
    // Command8 is made with the Status picture only to share addButton; its icon is replaced here
    // by the drawn hour meter.
    Command8->setIcon(HourMeterIcon());
    Command4 = addButton("Command4", QStringLiteral("E&xit program"), ButtonPicture::Exit);

    connect(Command3, &QToolButton::clicked, this, &frmMain::openBrowse);
    connect(Command2, &QToolButton::clicked, this, &frmMain::openQueries);
    connect(Command1, &QToolButton::clicked, this, &frmMain::Command1Click);
    connect(Command6, &QToolButton::clicked, this, &frmMain::openPrint);
    connect(Command7, &QToolButton::clicked, this, &frmMain::Command7Click);
    connect(Command5, &QToolButton::clicked, this, &frmMain::openStatus);
    connect(Command8, &QToolButton::clicked, this, &frmMain::openHours);
    // Closing a visible dialog goes through reject(), so the exit button meets the same exit
    // question.
    connect(Command4, &QToolButton::clicked, this, &QWidget::close);

    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    grid->addWidget(Command3, 0, 0);
    grid->addWidget(Command2, 0, 1);
    grid->addWidget(Command1, 0, 2);
    grid->addWidget(Command6, 1, 0);
    grid->addWidget(Command7, 1, 1);
    grid->addWidget(Command5, 1, 2);
    grid->addWidget(Command8, 2, 1);
    auto *exitRow = new QHBoxLayout;
    exitRow->addStretch();
    exitRow->addWidget(Command4);
    exitRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 12);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addSpacing(8);
    layout->addLayout(grid);
    layout->addSpacing(4);
    layout->addLayout(exitRow);
    layout->addSpacing(4);
    layout->addWidget(Label3);

    showProjectName();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kClockInterval);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1Timer);
    // Called once directly so the clock line is filled at once instead of after the first 5,000 ms
    // tick.
    Timer1Timer();
    Timer1->start();

    CentreOnScreen(this);
    Command3->setFocus();
}

QToolButton *frmMain::addButton(const char *name, const QString &caption, ButtonPicture picture)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setIcon(ButtonIcon(picture));
    button->setIconSize(kPictureSize);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(kButtonSize);
    // Tab reaches every button and Space presses it.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

void frmMain::showProjectName()
{
    // The stored name is trimmed before conversion, so surrounding spaces do not shift the centred
    // text.
    Label2->setText(FromFile(session_.db.ProjectName.trimmed()));
}

void frmMain::Timer1Timer()
{
    const kbz::Date now = platform_.clock->now();
    Label3->setText(QString::fromStdString(kbz::FormatHhmm(now) + " hrs, " + kbz::FormatDdMmmmYyyy(now)));
}

void frmMain::keyPressEvent(QKeyEvent *event)
{
    // Accepting Esc here stops QDialog's own handling, which would call reject() and raise the
    // exit question.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Enter presses the button that has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // QDialog's Enter handling only presses push buttons, so tool buttons need this; Enter on
        // any other widget falls through.
        if (auto *button = qobject_cast<QToolButton *>(focusWidget())) {
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void frmMain::reject()
{
    // After a restore the question is skipped because the run must end; otherwise any answer but
    // Yes returns and the menu stays.
    if (!session_.RestoreDone &&
        platform_.messages->show(this, MsgIcon::Question, QStringLiteral("Exit"), QStringLiteral("Exit KBZ program ?"),
                                 MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    Timer1->stop();
    QDialog::reject();
}

void frmMain::Command1Click()
{
    if (!session_.FullAccess) {
        ShowAccessDenied(platform_, this);
        return;
    }
    openEdit();
    // The edit screen may have renamed the project.
    showProjectName();
}

void frmMain::Command7Click()
{
    if (!session_.FullAccess)
        ShowAccessDenied(platform_, this);
    else if (session_.DatabaseClean)
        openFloppy();
    else
        // A backup must equal the file, so it waits until the changes are saved.
        platform_.messages->show(this, MsgIcon::Information, QStringLiteral("Information"),
                                 QStringLiteral("Changes have been made to the database. Please exit the program to "
                                                "save the database and then try again"));
    // Checked after the branches, once any backup screen has closed; RestoreDone also makes
    // reject() skip its question, so the menu closes without asking.
    if (session_.RestoreDone) {
        // The restored database replaces the file at once: the run ends here
        // and the save at exit writes it.
        session_.FullAccess = true;
        // Both flags are set before KeepConfirmedChange and reject(), which run with the session
        // already marked as changed and fully accessible.
        session_.DatabaseClean = false;
        KeepConfirmedChange(session_, platform_, this);
        reject();
    }
}

void frmMain::openBrowse()
{
    // Each screen lives on the stack for the length of exec(), so it is destroyed as soon as the
    // user closes it.
    frmBrowse screen(session_, platform_, this);
    screen.exec();
}

void frmMain::openQueries()
{
    frmQType screen(session_, platform_, this);
    screen.exec();
}

void frmMain::openEdit()
{
    frmEdit screen(session_, platform_, this);
    screen.exec();
}

void frmMain::openPrint()
{
    frmPrint screen(session_, platform_, this);
    screen.exec();
}

void frmMain::openFloppy()
{
    frmFloppy screen(session_, platform_, this);
    screen.exec();
}

void frmMain::openStatus()
{
    frmStatus screen(session_, platform_, this);
    screen.exec();
}

void frmMain::openHours()
{
    // Open to read-only users, who see the figures and change nothing.
    frmHours screen(session_, platform_, kbz::app::CounterHistory(session_, platform_), this);
    screen.exec();
}
