/*
 * Shows the start-up splash and loads the database into the session. The first show queues
 * LoadData for after the first paint; LoadData reads the open file with progress drawn on
 * Picture1, then either swaps the loading line for an OK button or reports the failure and
 * rejects. started_, loaded_ and failed_ keep the load to one run and decide when the window may
 * close; Esc never closes it.
 */
#include "app/frmSplash.h"

#include "app/qt/Pictures.h"
#include "app/qt/ProgressPicture.h"
#include "platform/VesselFiles.h"
#include "widgets/Accessible.h"
#include "widgets/ScreenHelpers.h"

#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace kbz::widgets;

using kbz::platform::MsgIcon;

namespace {

// The pixmap is requested at the label's fixed size, so the image fills the label exactly.
constexpr int kEmblemSize = 112;

void SetFont(QLabel *label, qreal points, bool bold, bool serif = false)
{
    QFont f = label->font();
    // The style hint lets Qt pick another serif font when the named family is not installed.
    if (serif) {
        f.setFamily(QStringLiteral("Times New Roman"));
        f.setStyleHint(QFont::Serif);
    }
    f.setPointSizeF(points);
    f.setBold(bold);
    label->setFont(f);
}

} // namespace

frmSplash::frmSplash(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), session_(session), platform_(platform)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QString());

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setFrameShadow(QFrame::Sunken);

    imgLogo = new QLabel(Frame1);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(EmblemPixmap(kEmblemSize));
    imgLogo->setFixedSize(kEmblemSize, kEmblemSize);

    lblProject = MakeLabel(Frame1, "lblProject", QString());
    lblProject->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblProductName = MakeLabel(Frame1, "lblProductName", QStringLiteral("Quellmark"));
    SetFont(lblProductName, 24, true, true);
    NameAfterHeading(this, lblProductName);
    lblPlatform = MakeLabel(Frame1, "lblPlatform", QStringLiteral("Windows 95"));
    SetFont(lblPlatform, 15.75, true);
    lblVersion = MakeLabel(Frame1, "lblVersion", QStringLiteral("Version 1.5"));
    SetFont(lblVersion, 12, true);
    lblWarning = MakeLabel(Frame1, "lblWarning",
                           QStringLiteral("Warning - The author of this program is not responsible for any damages "
                                          "or claims arising from the use or misuse of this program."));
    SetFont(lblWarning, 8, false);
    lblWarning->setAlignment(Qt::AlignCenter);
    lblWarning->setWordWrap(true);

    auto *frameLayout = new QGridLayout(Frame1);
    frameLayout->setContentsMargins(14, 10, 14, 10);
    frameLayout->setHorizontalSpacing(18);
    frameLayout->addWidget(lblProject, 0, 0, 1, 2);
    frameLayout->addWidget(imgLogo, 1, 0, 3, 1, Qt::AlignCenter);
    frameLayout->addWidget(lblProductName, 1, 1, Qt::AlignRight | Qt::AlignBottom);
    frameLayout->addWidget(lblPlatform, 2, 1, Qt::AlignRight);
    frameLayout->addWidget(lblVersion, 3, 1, Qt::AlignRight | Qt::AlignTop);
    frameLayout->addWidget(lblWarning, 4, 0, 1, 2);

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Loading KBZ Database . . ."));
    Picture1 = new ProgressPicture(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedHeight(18);

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command1->setMinimumWidth(90);
    // Hidden until loading succeeds; it then takes the place of the loading line in the same
    // strip.
    Command1->hide();
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    // The loading line and the OK button share one fixed strip below the
    // frame, so the frame keeps its place when one replaces the other.
    auto *bottom = new QWidget(this);
    bottom->setFixedHeight(58);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 4, 0, 0);
    bottomLayout->addWidget(Label1);
    bottomLayout->addWidget(Picture1);
    bottomLayout->addStretch();
    bottomLayout->addWidget(Command1, 0, Qt::AlignHCenter);
    bottomLayout->addStretch();

    // No title bar: a raised edge marks the screen's border.
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(10, 10, 10, 8);
    panelLayout->addWidget(Frame1, 1);
    panelLayout->addWidget(bottom);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    setFixedSize(460, 340);
    CentreOnScreen(this);
}

void frmSplash::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show, so started_ keeps the load to the first one.
    if (started_)
        return;
    started_ = true;
    // Once the screen is up and painted, so the user sees it while loading.
    QTimer::singleShot(0, this, [this] {
        if (loaded_ || failed_) // already loaded by a direct call
            return;
        // A failed load has already told the user; reject() ends the dialog with a failure result.
        if (!LoadData())
            reject();
    });
}

bool frmSplash::LoadData()
{
    // The load is given the name and password read at log-in, taken from the session before
    // session_.db is replaced.
    const kbz::DatabaseHeader header{session_.db.ProjectName, session_.db.Password};
    lblProject->setText(QStringLiteral("Project : ") + FromFile(session_.db.ProjectName.trimmed()));
    Picture1->clear();
    setCursor(Qt::WaitCursor);
    // Pumping events here lets the project name and wait cursor appear before the long read
    // begins.
    platform_.events->pump();

    // The callback gets the count done and the total, draws that slice and pumps events only when
    // due, so repainting does not slow every step.
    auto db = session_.file.load(header, [this](int n, int total) {
        Picture1->drawSlice(n, total);
        platform_.events->pumpIfDue();
    });
    unsetCursor();
    if (!db) {
        failed_ = true;
        error_ = db.error();
        const QString name = kbz::platform::ShownPath(session_.DatabaseFileName);
        platform_.messages->show(this, MsgIcon::Error, QStringLiteral("Read Error"),
                                 QStringLiteral("Critical Error : Unable to load database.\r\r") + name +
                                     QStringLiteral(" is not a KBZ database or is corrupted."));
        // The file is closed for the rest of the run; failed_, set above, now lets closeEvent pass
        // a close request.
        session_.file.close();
        return false;
    }
    // session_.db is replaced only after a full, successful load, so a failure leaves it as it
    // was.
    session_.db = std::move(*db);
    loaded_ = true;
    Label1->hide();
    Picture1->hide();
    Command1->show();
    Command1->setFocus();
    return true;
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
    // There is no cancel button: Esc does nothing, before or after loading.
    if (event->key() == Qt::Key_Escape) {
        // Accepting Esc stops QDialog calling reject(), which could end the dialog mid-load.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmSplash::closeEvent(QCloseEvent *event)
{
    // Closing from outside while loading would leave half a database.
    if (!loaded_ && !failed_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
