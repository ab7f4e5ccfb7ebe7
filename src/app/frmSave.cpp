/*
 * Shows a borderless, fixed-size saving screen with a progress strip that the caller draws on
 * through picture(); the session and platform arguments are not used. Every key and every close
 * request is swallowed, so the screen goes away only when the caller hides or destroys it.
 */
#include "app/frmSave.h"

#include "app/qt/ProgressPicture.h"
#include "widgets/Accessible.h"
#include "widgets/ScreenHelpers.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace kbz::widgets;

frmSave::frmSave(kbz::Session &, const kbz::platform::Platform &, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSave"));
    setWindowTitle(QString());

    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Saving KBZ database file . . ."));
    Label1->setAlignment(Qt::AlignCenter);
    NameAfterHeading(this, Label1);
    Picture1 = new ProgressPicture(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedHeight(18);

    // No title bar: a raised edge marks the screen's border.
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(8, 10, 8, 10);
    panelLayout->addWidget(Label1);
    panelLayout->addWidget(Picture1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    setFixedSize(320, 80);
    CentreOnScreen(this);
}

void frmSave::keyPressEvent(QKeyEvent *event)
{
    // Nothing may interrupt the save.
    event->accept();
}

void frmSave::closeEvent(QCloseEvent *event)
{
    // Ignoring the request keeps the window, so Alt+F4 or a system close leaves the saving screen
    // in place.
    event->ignore();
}
