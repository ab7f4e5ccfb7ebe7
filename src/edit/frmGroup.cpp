#include "edit/frmGroup.h"

#include "widgets/ScreenHelpers.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace kbz::widgets;

frmGroup::frmGroup(kbz::Session &session, const kbz::platform::Platform &, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session)
{
    setObjectName(QStringLiteral("frmGroup"));
    // Always replaced by the caller's title before the dialog shows.
    setWindowTitle(QStringLiteral("New group"));
    // A fresh answer for every showing: an answer left by an earlier dialog
    // must never be read as this one's.
    session_.DialogResult = kCancelled;

    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("How do you want to add the new group ?"));

    Option1 = new QRadioButton(QStringLiteral("&Insert at current position"), this);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("&Append at the end"), this);
    Option2->setObjectName(QStringLiteral("Option2"));
    // Neither option is chosen beforehand, and taking the focus does not
    // choose one: OK without a choice appends.
    auto *options = new QButtonGroup(this);
    options->addButton(Option1);
    options->addButton(Option2);

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 14, 16, 12);
    root->addWidget(Label1);
    root->addSpacing(4);
    root->addWidget(Option1);
    root->addWidget(Option2);
    root->addSpacing(8);
    root->addLayout(buttons);

    setTabOrder(Option1, Option2);
    setTabOrder(Option2, Command1);
    setTabOrder(Command1, Command2);

    connect(Command1, &QPushButton::clicked, this, &frmGroup::Command1Click);
    // Cancel and Esc leave DialogResult at 0.
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    CentreOnScreen(this);
    Option1->setFocus();
}

void frmGroup::Command1Click()
{
    session_.DialogResult = Option1->isChecked() ? kInsert : kAppend;
    accept();
}
