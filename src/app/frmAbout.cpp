/*
 * Builds a fixed-size about box with the emblem on the left, a bold title and a version line
 * beside it, and a default OK button that accepts the dialog. The window title is left blank and
 * the box is centred once its layout is complete.
 */
#include "app/frmAbout.h"

#include "app/qt/Pictures.h"
#include "widgets/Accessible.h"
#include "widgets/ScreenHelpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kbz::widgets;

namespace {
// Pixel size used both for the emblem pixmap and for the label's fixed size, so the label fits the
// picture exactly.
constexpr int kEmblemSize = 64;
} // namespace

// With CustomizeWindowHint and only WindowTitleHint, Qt shows a title bar without a close button.
frmAbout::frmAbout(kbz::Session &, const kbz::platform::Platform &, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QString());

    auto *Image1 = MakeLabel(this, QStringLiteral("Image1"));
    Image1->setPixmap(EmblemPixmap(kEmblemSize));
    Image1->setFixedSize(kEmblemSize, kEmblemSize);

    auto *Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Quellmark"));
    QFont title = Label1->font();
    title.setBold(true);
    title.setPointSizeF(13.5);
    Label1->setFont(title);
    NameAfterHeading(this, Label1);

    auto *Label3 = MakeLabel(this, QStringLiteral("Label3"), QStringLiteral("Version 1.5 ( June 1998 )"));

    auto *Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(Label1);
    texts->addWidget(Label3);
    texts->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts);
    top->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);

    auto *root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    root->setSizeConstraint(QLayout::SetFixedSize);

    CentreOnScreen(this);
}

void frmAbout::keyPressEvent(QKeyEvent *event)
{
    // The box has no cancel button: only "OK" closes it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepting the event and returning keeps Escape from QDialog, which would reject the
        // dialog; Escape with a modifier still goes through.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
