/*
 * Builds the query-type dialog. Two radio options, each with a describing label, choose query A or
 * query B, and OK and Cancel close the choice. A press on either label is caught by eventFilter
 * and chooses the option beside it. OK opens the chosen query screen modally as a local object.
 * When that screen returns, this dialog accepts, so both close together. Cancel rejects without
 * opening anything.
 */
#include "query/frmQType.h"

#include "query/frmQuery1.h"
#include "query/frmQuery2.h"
#include "widgets/ScreenHelpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace kbz::widgets;

frmQType::frmQType(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session),
      platform_(platform)
{
    setObjectName(QStringLiteral("frmQType"));
    setWindowTitle(QStringLiteral("Query Type"));

    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Select type of query"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    Option1 = new QRadioButton(QStringLiteral("&A"), this);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setAccessibleName(QStringLiteral("Query A"));
    Label2 = MakeLabel(this, QStringLiteral("Label2"),
                       QStringLiteral("Query for maintenance or survey due, overdue or postponed."));
    Option2 = new QRadioButton(QStringLiteral("&B"), this);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setAccessibleName(QStringLiteral("Query B"));
    Label3 = MakeLabel(this, QStringLiteral("Label3"),
                       QStringLiteral("Query for maintenance or survey done in a period of time."));
    // The label texts become the options' accessible descriptions, so a screen reader hears what
    // each query does.
    Option1->setAccessibleDescription(Label2->text());
    Option2->setAccessibleDescription(Label3->text());
    // A click on the text beside an option chooses that option.
    Label2->installEventFilter(this);
    Label3->installEventFilter(this);

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // OK is the default button, so Enter chooses. Cancel has autoDefault off, so it does not
    // become the default while it holds the focus.
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &frmQType::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    auto *choices = new QGridLayout;
    choices->setHorizontalSpacing(12);
    choices->setVerticalSpacing(10);
    choices->addWidget(Option1, 0, 0);
    choices->addWidget(Label2, 0, 1);
    choices->addWidget(Option2, 1, 0);
    choices->addWidget(Label3, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 12);
    layout->addWidget(Label1);
    layout->addSpacing(6);
    layout->addLayout(choices);
    layout->addSpacing(10);
    layout->addLayout(buttons);

    // Option1 starts checked. As the two radio buttons share one parent, exactly one stays checked
    // from here on.
    Option1->setChecked(true);
    CentreOnScreen(this);
    Option1->setFocus();
}

bool frmQType::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the press, so the label does not handle it as well. The focus moves
    // to the option with a mouse reason, as if the option itself had been clicked.
    if (event->type() == QEvent::MouseButtonPress && (watched == Label2 || watched == Label3)) {
        QRadioButton *option = watched == Label2 ? Option1 : Option2;
        option->setChecked(true);
        option->setFocus(Qt::MouseFocusReason);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmQType::Command1Click()
{
    // The screen gets this session and platform and runs modally. accept() follows whatever way
    // the query screen was left.
    if (Option1->isChecked()) {
        frmQuery1 screen(session_, platform_, this);
        screen.exec();
    } else {
        frmQuery2 screen(session_, platform_, this);
        screen.exec();
    }
    accept();
}
