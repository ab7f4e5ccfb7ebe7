/*
 * Builds the Add Item dialog, which gathers one new item's entries and checks them before the
 * caller adds the item. The constructor makes the controls, adds the hour box and the hours-only
 * tick box only when the session has running hours, sets the entries every new item starts from,
 * and wires the handlers. On OK, Command1Click passes entry() to kbz::CheckAddItemEntry. A refusal
 * shows its message and keeps the dialog open; success sets addItem_ and accepts. After exec()
 * returns, the caller reads AddItem(), entry() and placement(); without the hour controls, entry()
 * leaves the hour fields of the entry unset.
 */
#include "edit/frmAdd.h"

#include "widgets/ScreenHelpers.h"
#include "widgets/StorableText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

using namespace kbz::widgets;

namespace {

// The lengths handed to MakeBox for the description, the two month intervals and the survey code.
constexpr int kDescriptionLength = 60;
constexpr int kIntervalLength = 3;
constexpr int kSurveyCodeLength = 6;
// One character more than the largest interval, so that a number too large
// can be typed and is refused with the range at OK, as the months boxes are.
constexpr int kHourIntervalLength = 6;

} // namespace

// The dialog reads only whether the vessel keeps running hours: the caller
// decides the position from its own selection.
frmAdd::frmAdd(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), platform_(platform)
{
    setObjectName(QStringLiteral("frmAdd"));
    setWindowTitle(QStringLiteral("Add Item"));

    Label2 = MakeLabel(this, "Label2", QStringLiteral("&Name / Description of item"));
    Text1 = MakeBox(this, "Text1", kDescriptionLength, Label2);

    Frame1 = new QGroupBox(QStringLiteral("Details"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));

    Label9 = MakeLabel(Frame1, "Label9", QStringLiteral("&Maintenance interval"));
    Text5 = MakeBox(Frame1, "Text5", kIntervalLength, Label9);
    Label10_1 = MakeLabel(Frame1, "Label10(1)", QStringLiteral("months"));
    // A vessel without running hours keeps the dialog it always had.
    if (!session.Hours.empty()) {
        // These four controls stay null for a vessel without running hours, so every later use
        // first checks txtHours or chkHoursOnly.
        lblHours = MakeLabel(Frame1, "lblHours", QStringLiteral("&Hour interval"));
        txtHours = MakeBox(Frame1, "txtHours", kHourIntervalLength, lblHours);
        lblHoursUnit = MakeLabel(Frame1, "lblHoursUnit", QStringLiteral("hours"));
        chkHoursOnly = new QCheckBox(QStringLiteral("Hours on&ly"), Frame1);
        chkHoursOnly->setObjectName(QStringLiteral("chkHoursOnly"));
        // The box is seven digit widths wide plus a 12-pixel margin, one digit more than its
        // length of 6.
        txtHours->setFixedWidth(txtHours->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    }
    Check1 = new QCheckBox(QStringLiteral("&Surveyable item"), Frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    Label8 = MakeLabel(Frame1, "Label8", QStringLiteral("Survey &interval"));
    Text4 = MakeBox(Frame1, "Text4", kIntervalLength, Label8);
    Label10_0 = MakeLabel(Frame1, "Label10(0)", QStringLiteral("months"));
    Label7 = MakeLabel(Frame1, "Label7", QStringLiteral("Department"));
    Option1 = new QRadioButton(QStringLiteral("&Deck"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("&Engine"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    Label3 = MakeLabel(Frame1, "Label3", QStringLiteral("Survey &code"));
    Text2 = MakeBox(Frame1, "Text2", kSurveyCodeLength, Label3);

    Label1 = MakeLabel(this, "Label1", QStringLiteral("How do you want to add this new item ?"));
    Option3 = new QRadioButton(QStringLiteral("Inser&t at current position"), this);
    Option3->setObjectName(QStringLiteral("Option3"));
    Option4 = new QRadioButton(QStringLiteral("&Append at the end"), this);
    Option4->setObjectName(QStringLiteral("Option4"));

    // The department and the position are separate choices.
    auto *department = new QButtonGroup(this);
    department->addButton(Option1);
    department->addButton(Option2);
    auto *position = new QButtonGroup(this);
    position->addButton(Option3);
    position->addButton(Option4);

    // As the dialog's default button, Command1 is pressed by Enter in any box, so Enter means OK.
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    // Four digit widths plus a 12-pixel margin fit the three-digit interval boxes; the survey code
    // box is sized for six wide M characters.
    const int digitsWidth = Text5->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12;
    Text5->setFixedWidth(digitsWidth);
    Text4->setFixedWidth(digitsWidth);
    Text2->setFixedWidth(Text2->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")) + 12);
    // The description box is never narrower than 40 M characters, though it takes up to 60.
    Text1->setMinimumWidth(Text1->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('M'))));

    auto *details = new QGridLayout(Frame1);
    details->setHorizontalSpacing(8);
    details->addWidget(Label9, 0, 0);
    details->addWidget(Text5, 0, 1);
    details->addWidget(Label10_1, 0, 2);
    // The hour rows go under the maintenance interval; without them the
    // dialog is laid out as it always was.
    const int hourRows = txtHours ? 2 : 0;
    if (txtHours) {
        details->addWidget(lblHours, 1, 0);
        details->addWidget(txtHours, 1, 1);
        details->addWidget(lblHoursUnit, 1, 2);
        details->addWidget(chkHoursOnly, 2, 0, 1, 3);
    }
    // Later rows shift down by hourRows. With hours, Check1 lands on row 3, the survey interval on
    // row 4 and the code on row 5; without hours, they land on rows 1, 2 and 3.
    details->addWidget(Check1, 1 + hourRows, 0, 1, 3);
    details->addWidget(Label8, 2 + hourRows, 0);
    details->addWidget(Text4, 2 + hourRows, 1);
    details->addWidget(Label10_0, 2 + hourRows, 2);
    details->addWidget(Label3, 3 + hourRows, 0);
    details->addWidget(Text2, 3 + hourRows, 1, 1, 2);
    // Column 3 is an empty gap of at least 24 pixels that stretches, pushing the department column
    // (column 4, rows 0 to 2) to the right edge.
    details->setColumnStretch(3, 1);
    details->setColumnMinimumWidth(3, 24);
    details->addWidget(Label7, 0, 4);
    details->addWidget(Option1, 1, 4);
    details->addWidget(Option2, 2, 4);

    auto *positionRow = new QHBoxLayout;
    positionRow->addWidget(Option3);
    positionRow->addSpacing(16);
    positionRow->addWidget(Option4);
    positionRow->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 14, 16, 12);
    root->addWidget(Label2);
    root->addWidget(Text1);
    root->addSpacing(6);
    root->addWidget(Frame1);
    root->addSpacing(6);
    root->addWidget(Label1);
    root->addLayout(positionRow);
    root->addSpacing(8);
    root->addLayout(buttons);

    // Tab order is set pair by pair along this list; the hour pair follows the maintenance
    // interval only when it exists.
    std::vector<QWidget *> order{Text1, Text5};
    if (txtHours)
        order.insert(order.end(), {txtHours, chkHoursOnly});
    order.insert(order.end(), {Option1, Option2, Check1, Text4, Text2, Option3, Option4, Command1, Command2});
    for (std::size_t n = 1; n < order.size(); ++n)
        setTabOrder(order[n - 1], order[n]);

    // The entries every new item starts from.
    Text1->clear();
    Text5->setText(QStringLiteral("12"));
    Text4->setText(QStringLiteral("0"));
    Option1->setChecked(true);
    Option3->setChecked(true);
    Check1->setChecked(false);
    // Check1 is set before its toggled signal is connected, so the handler is called by hand: it
    // sets Text4 to 0 and disables the survey controls.
    Check1Click();

    RefuseUnstorableText(Text1, QStringLiteral("Item name"), platform_, this);
    RefuseUnstorableText(Text2, QStringLiteral("Survey code"), platform_, this);
    // The filter on the two interval boxes rewrites each box as it loses the focus (see
    // eventFilter).
    Text4->installEventFilter(this);
    Text5->installEventFilter(this);
    connect(Check1, &QCheckBox::toggled, this, &frmAdd::Check1Click);
    if (chkHoursOnly)
        connect(chkHoursOnly, &QCheckBox::toggled, this, &frmAdd::chkHoursOnlyClick);
    connect(Command1, &QPushButton::clicked, this, &frmAdd::Command1Click);
    // Cancel rejects without touching addItem_, so AddItem() stays false.
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    CentreOnScreen(this);
    Text1->setFocus();
}

kbz::AddItemEntry frmAdd::entry() const
{
    // Each box goes through ToFile into the entry as typed; CheckAddItemEntry judges the values
    // later. Deck is true for Option1 and false for Option2, because the exclusive group keeps
    // exactly one of them checked.
    kbz::AddItemEntry e;
    e.Description = ToFile(Text1->text());
    e.MaintInterval = ToFile(Text5->text());
    e.SurveyInterval = ToFile(Text4->text());
    e.SurveyCode = ToFile(Text2->text());
    e.Surveyable = Check1->isChecked();
    e.Deck = Option1->isChecked();
    // The hour fields are filled only when the hour controls were made.
    if (txtHours) {
        e.HourInterval = ToFile(txtHours->text());
        e.HoursOnly = chkHoursOnly->isChecked();
    }
    return e;
}

kbz::ItemPlacement frmAdd::placement() const
{
    // One of the two is always checked, because Option3 starts checked and its group is exclusive.
    return Option3->isChecked() ? kbz::ItemPlacement::Insert : kbz::ItemPlacement::Append;
}

bool frmAdd::eventFilter(QObject *watched, QEvent *event)
{
    // Only the two interval boxes are acted on, and only when they lose the focus. Every event,
    // these included, is still passed on to the base filter.
    if (event->type() == QEvent::FocusOut && (watched == Text4 || watched == Text5))
        intervalFocusOut(static_cast<QLineEdit *>(watched));
    return QDialog::eventFilter(watched, event);
}

void frmAdd::keyPressEvent(QKeyEvent *event)
{
    // Esc is bound to nothing here: only "Cancel" drops the entries.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmAdd::intervalFocusOut(QLineEdit *box)
{
    // The text is normalised from its file bytes, and the box shows the normalised form. The
    // months value is not kept here, because entry() reads the box again at OK.
    box->setText(QString::fromStdString(kbz::IntervalOnFocusOut(ToFile(box->text())).shown));
}

void frmAdd::Check1Click()
{
    // Each toggle replaces whatever was typed: a tick sets the survey interval to 60, an untick
    // sets it to 0.
    const bool surveyable = Check1->isChecked();
    Text4->setText(surveyable ? QStringLiteral("60") : QStringLiteral("0"));
    SetEnabled({Text4, Label8, Label10_0, Label3, Text2}, surveyable);
}

void frmAdd::chkHoursOnlyClick()
{
    // By hours only the months are not asked: the item keeps the most the
    // file holds (kbz::kHoursOnlyMonths). Unticked, the box starts again
    // from a new item's months.
    const bool hoursOnly = chkHoursOnly->isChecked();
    Text5->setText(hoursOnly ? QString() : QStringLiteral("12"));
    SetEnabled({Text5, Label9, Label10_1}, !hoursOnly);
}

void frmAdd::Command1Click()
{
    // The entry is judged as a whole, and only Done lets the dialog close.
    const auto outcome = kbz::CheckAddItemEntry(entry());
    if (outcome != kbz::EditOutcome::Done) {
        ShowMessage(platform_, this, kbz::RefusalMessage(outcome));
        // The dialog stays with everything typed; the focus goes where the
        // entry needs correcting.
        QLineEdit *box = outcome == kbz::EditOutcome::MaintIntervalOutOfRange              ? Text5
                         : outcome == kbz::EditOutcome::SurveyIntervalOutOfRange           ? Text4
                         : outcome == kbz::EditOutcome::HourIntervalOutOfRange && txtHours ? txtHours
                                                                                           : Text1;
        // The focus goes to Text1 for every refusal except the three range refusals, and also for
        // an hour refusal when there is no hour box.
        box->setFocus(Qt::OtherFocusReason);
        return;
    }
    // This is set before accept() so that AddItem() is already true when exec() returns.
    addItem_ = true;
    accept();
}
