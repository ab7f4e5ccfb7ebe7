/*
 * Runs the database edit screen. A working copy of the session's database and running hours is
 * browsed by main group, sub group and item, edited in place, and written back only by "Update
 * database". Selection cascades from selectMainGroup to selectSubGroup to UpdateList to
 * selectItem. Each step stores a 1-based index in CurMainGroup, CurSubGroup or CurItem while its
 * control's signals are blocked. The name boxes write to the copy on every change. The interval,
 * code and hour boxes write only when left; armed_ tracks them, and finishPendingEdits runs those
 * writes before any selection change or button action. An application-wide event filter previews
 * this window's keys and watches the boxes' focus.
 */
#include "edit/frmEdit.h"

#include "edit/EditHistory.h"
#include "edit/frmAdd.h"
#include "edit/frmGroup.h"
#include "edit/frmVName.h"
#include "edit/qt/TypedLengthValidator.h"
#include "widgets/Accessible.h"
#include "widgets/KeepChange.h"
#include "widgets/ScreenHelpers.h"
#include "widgets/StorableText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace kbz::widgets;

using kbz::EditOutcome;
using kbz::platform::MsgAnswer;

namespace {

constexpr int kNameLength = 60;
constexpr int kTypedIntervalLength = 2; // an edited interval is 1 to 99 months
constexpr int kShownIntervalLength = 3; // a stored one may be up to 255
constexpr int kSurveyCodeLength = 6;
constexpr int kHourIntervalLength = 5; // 1 to 99,999 hours

// Each button gets a spoken name that tells apart buttons sharing a caption, such as the two "New"
// and two "Delete" buttons.
QPushButton *MakeButton(const QString &caption, const char *name, const QString &accessibleName, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(accessibleName);
    // No button of the screen is its default, not even the focused one:
    // Enter follows the screen's own rules.
    button->setAutoDefault(false);
    return button;
}

// Month counts are shown as plain decimal numbers.
QString Months(int months)
{
    return QString::number(months);
}

} // namespace

frmEdit::frmEdit(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint), session_(session), platform_(platform)
{
    setObjectName(QStringLiteral("frmEdit"));
    setWindowTitle(QString());
    // The controls must exist before layOut places them and before the connections below are made.
    buildControls();
    layOut();

    // These handlers react to user changes only: every programmatic selection blocks the signals
    // of the combo or list it moves.
    connect(Combo1, &QComboBox::currentIndexChanged, this, &frmEdit::Combo1Click);
    connect(Combo2, &QComboBox::currentIndexChanged, this, &frmEdit::Combo2Click);
    connect(List1, &QListWidget::currentRowChanged, this, &frmEdit::List1Click);
    // textChanged also fires on setText, so the selection code that fills these boxes also writes
    // their text back into the copy.
    connect(Text1, &QLineEdit::textChanged, this, &frmEdit::Text1Change);
    connect(Text2, &QLineEdit::textChanged, this, &frmEdit::Text2Change);
    connect(Text3, &QLineEdit::textChanged, this, &frmEdit::Text3Change);
    // textEdited fires only for typing, so a box is armed even if it never had a focus-in. For a
    // vessel without hours, box() returns null for BoxHours, and that box is skipped.
    for (int b = 0; b < BoxCount; ++b)
        if (QLineEdit *edit = box(static_cast<Box>(b)))
            connect(edit, &QLineEdit::textEdited, this, [this, b] { armed_[b] = true; });
    RefuseUnstorableText(Text1, QStringLiteral("Main group name"), platform_, this);
    RefuseUnstorableText(Text2, QStringLiteral("Sub group name"), platform_, this);
    RefuseUnstorableText(Text3, QStringLiteral("Item name"), platform_, this);
    RefuseUnstorableText(Text6, QStringLiteral("Survey code"), platform_, this);
    connect(Check1, &QCheckBox::clicked, this, &frmEdit::Check1Click);
    if (showsHours()) {
        connect(chkHoursOnly, &QCheckBox::clicked, this, &frmEdit::chkHoursOnlyClick);
        // "Hours only" is for an item with an hour interval: it follows the
        // box as it is typed, so that it can be ticked straight after.
        connect(txtHours, &QLineEdit::textChanged, this, [this](const QString &text) {
            // The text is normalised as the box would store it. The tick box is enabled only for a
            // positive hour count, so an empty or zero entry disables it.
            chkHoursOnly->setEnabled(kbz::HourIntervalOnFocusOut(ToFile(text)).hours > 0);
        });
    }
    // Option1 means deck and Option2 means engine.
    connect(Option1, &QRadioButton::clicked, this, [this] { departmentClick(true); });
    connect(Option2, &QRadioButton::clicked, this, [this] { departmentClick(false); });
    connect(Command1, &QPushButton::clicked, this, &frmEdit::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &frmEdit::Command2Click);
    connect(Command3, &QPushButton::clicked, this, &frmEdit::Command3Click);
    connect(Command4, &QPushButton::clicked, this, &frmEdit::Command4Click);
    connect(Command5, &QPushButton::clicked, this, &frmEdit::Command5Click);
    connect(Command6, &QPushButton::clicked, this, &frmEdit::Command6Click);
    connect(Command7, &QPushButton::clicked, this, &frmEdit::Command7Click);
    connect(Command8, &QPushButton::clicked, this, &frmEdit::Command8Click);
    connect(Command9, &QPushButton::clicked, this, &frmEdit::Command9Click);

    // Opening: the working copy, the group list, the cascade down to the
    // first item (the boxes it fills store what they show, as they always do).
    wc_ = kbz::MakeWorkingCopy(session_.db, session_.Hours);
    // With NameEditing false, the boxes filled by the cascade do not rewrite the combo and list
    // entries.
    NameEditing = false;
    fillMainGroups();
    selectMainGroup(0);
    // reject() closes without asking unless Cancel has set ConfirmDiscard.
    ConfirmDiscard = false;

    // Key preview: the screen sees every key before the focused control, and
    // the boxes' focus changes, through one application-wide filter that
    // looks only at this window's widgets. It goes with the screen.
    qApp->installEventFilter(this);

    CentreOnScreen(this);
    Combo1->setFocus();
}

// ---- Controls ----------------------------------------------------------------

void frmEdit::buildControls()
{
    Label12 = MakeLabel(this, "Label12", QStringLiteral("KBZ - Database Edit"));
    QFont title = Label12->font();
    title.setBold(true);
    title.setPointSizeF(12);
    Label12->setFont(title);
    Label12->setAlignment(Qt::AlignCenter);
    NameAfterHeading(this, Label12);

    Command9 = MakeButton(QStringLiteral("&Project name"), "Command9", QStringLiteral("Project name"), this);

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Select &main group"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Label1->setBuddy(Combo1);
    Command5 = MakeButton(QStringLiteral("New"), "Command5", QStringLiteral("New main group"), this);
    Command6 = MakeButton(QStringLiteral("Delete"), "Command6", QStringLiteral("Delete main group"), this);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Edit main &group name"));
    // The box length is set separately with setMaxLength.
    Text1 = MakeBox(this, "Text1", 0, Label2);
    Text1->setMaxLength(kNameLength);

    Label3 = MakeLabel(this, "Label3", QStringLiteral("Select &sub group"));
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Label3->setBuddy(Combo2);
    Command7 = MakeButton(QStringLiteral("New"), "Command7", QStringLiteral("New sub group"), this);
    Command8 = MakeButton(QStringLiteral("Delete"), "Command8", QStringLiteral("Delete sub group"), this);
    Label4 = MakeLabel(this, "Label4", QStringLiteral("Edit s&ub group name"));
    Text2 = MakeBox(this, "Text2", 0, Label4);
    Text2->setMaxLength(kNameLength);

    for (QComboBox *combo : {Combo1, Combo2}) {
        // Both combos are sized for 30 characters and show 20 entries before they scroll.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(30);
        combo->setMaxVisibleItems(20);
    }

    Label5 = MakeLabel(this, "Label5", QStringLiteral("Select &item to edit"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("Select item to edit"));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    Label5->setBuddy(List1);

    Label6 = MakeLabel(this, "Label6", QStringLiteral("Edit item name / &description"));
    Text3 = MakeBox(this, "Text3", 0, Label6);
    Text3->setMaxLength(kNameLength);

    Frame1 = new QGroupBox(QStringLiteral("Edit details"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label14 = MakeLabel(Frame1, "Label14", QStringLiteral("M-Code :"));
    Check1 = new QCheckBox(QStringLiteral("Surve&yable item"), Frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    Label9 = MakeLabel(Frame1, "Label9", QStringLiteral("Maintenance in&terval"));
    Text5 = MakeBox(Frame1, "Text5", 0, Label9);
    Label10_1 = MakeLabel(Frame1, "Label10(1)", QStringLiteral("months"));
    // A vessel without running hours keeps the panel it always had: the
    // hour controls are not made at all (a hidden caption would still be
    // counted by whoever walks the captions and their keys).
    if (!session_.Hours.empty()) {
        lblHours = MakeLabel(Frame1, "lblHours", QStringLiteral("&Hour interval"));
        txtHours = MakeBox(Frame1, "txtHours", kHourIntervalLength, lblHours);
        // The hour box accepts only digits; an empty box also matches.
        txtHours->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtHours));
        lblHoursUnit = MakeLabel(Frame1, "lblHoursUnit", QStringLiteral("hours"));
        chkHoursOnly = new QCheckBox(QStringLiteral("Hours on&ly"), Frame1);
        chkHoursOnly->setObjectName(QStringLiteral("chkHoursOnly"));
    }
    Label8 = MakeLabel(Frame1, "Label8", QStringLiteral("Survey inter&val"));
    Text4 = MakeBox(Frame1, "Text4", 0, Label8);
    Label10_0 = MakeLabel(Frame1, "Label10(0)", QStringLiteral("months"));
    // Typed input is held to kTypedIntervalLength by these validators. The maximum length of
    // kShownIntervalLength leaves room for a stored value up to 255. Every value the program puts
    // into these boxes goes through the validator's show() in showInterval.
    Text4Limit = new kbz::edit::TypedLengthValidator(Text4, kTypedIntervalLength);
    Text5Limit = new kbz::edit::TypedLengthValidator(Text5, kTypedIntervalLength);
    for (QLineEdit *interval : {Text4, Text5})
        interval->setMaxLength(kShownIntervalLength);
    Text4->setValidator(Text4Limit);
    Text5->setValidator(Text5Limit);
    Label7 = MakeLabel(Frame1, "Label7", QStringLiteral("Department"));
    Option1 = new QRadioButton(QStringLiteral("D&eck"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("E&ngine"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    Label11 = MakeLabel(Frame1, "Label11", QStringLiteral("Survey c&ode"));
    Text6 = MakeBox(Frame1, "Text6", 0, Label11);
    Text6->setMaxLength(kSurveyCodeLength);

    Command3 = MakeButton(QStringLiteral("&Add"), "Command3", QStringLiteral("Add item"), this);
    Command4 = MakeButton(QStringLiteral("&Remove"), "Command4", QStringLiteral("Remove item"), this);
    Command1 = MakeButton(QStringLiteral("Update data&base"), "Command1", QStringLiteral("Update database"), this);
    Command2 = MakeButton(QStringLiteral("&Cancel"), "Command2", QStringLiteral("Cancel"), this);

    // The screen has no default and no cancel button: Enter and Esc follow
    // the keyboard rules of the screen (Enter still presses a focused button).
    std::vector<QWidget *> order{Combo1, Text1, Combo2, Text2, List1, Text3, Text5};
    if (showsHours())
        order.insert(order.end(), {txtHours, chkHoursOnly});
    order.insert(order.end(), {Option1, Option2, Check1, Text4, Text6, Command3, Command4, Command1, Command2, Command5,
                               Command6, Command7, Command8, Command9});
    for (std::size_t n = 1; n < order.size(); ++n)
        setTabOrder(order[n - 1], order[n]);
}

void frmEdit::layOut()
{
    const int digits = Text5->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12;
    Text4->setFixedWidth(digits);
    Text5->setFixedWidth(digits);
    Text6->setFixedWidth(Text6->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")) + 12);
    if (showsHours())
        txtHours->setFixedWidth(txtHours->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    // The list is at least 11 text lines tall and 44 characters wide.
    List1->setMinimumHeight(List1->fontMetrics().height() * 11);
    List1->setMinimumWidth(List1->fontMetrics().horizontalAdvance(QString(44, QLatin1Char('x'))));

    auto *mainRow = new QHBoxLayout;
    mainRow->addWidget(Combo1, 1);
    mainRow->addWidget(Command5);
    mainRow->addWidget(Command6);
    auto *subRow = new QHBoxLayout;
    subRow->addWidget(Combo2, 1);
    subRow->addWidget(Command7);
    subRow->addWidget(Command8);

    auto *groups = new QVBoxLayout;
    groups->addWidget(Label1);
    groups->addLayout(mainRow);
    groups->addSpacing(4);
    groups->addWidget(Label2);
    groups->addWidget(Text1);
    groups->addSpacing(18);
    groups->addWidget(Label3);
    groups->addLayout(subRow);
    groups->addSpacing(4);
    groups->addWidget(Label4);
    groups->addWidget(Text2);
    groups->addStretch(1);

    auto *details = new QGridLayout(Frame1);
    details->setHorizontalSpacing(8);
    // Row 0 holds the M-code caption across all five columns, so the intervals start on row 1.
    details->addWidget(Label14, 0, 0, 1, 5);
    details->addWidget(Label9, 1, 0);
    details->addWidget(Text5, 1, 1);
    details->addWidget(Label10_1, 1, 2);
    // The hour rows go under the maintenance interval; without them the
    // panel is laid out as it always was.
    const int hourRows = showsHours() ? 2 : 0;
    if (showsHours()) {
        details->addWidget(lblHours, 2, 0);
        details->addWidget(txtHours, 2, 1);
        details->addWidget(lblHoursUnit, 2, 2);
        details->addWidget(chkHoursOnly, 3, 0, 1, 3);
    }
    // With hours, Check1 sits on row 4, the survey interval on row 5 and the code on row 6;
    // without hours, they sit on rows 2, 3 and 4.
    details->addWidget(Check1, 2 + hourRows, 0, 1, 3);
    details->addWidget(Label8, 3 + hourRows, 0);
    details->addWidget(Text4, 3 + hourRows, 1);
    details->addWidget(Label10_0, 3 + hourRows, 2);
    details->addWidget(Label11, 4 + hourRows, 0);
    details->addWidget(Text6, 4 + hourRows, 1, 1, 2);
    details->setColumnStretch(3, 1);
    details->setColumnMinimumWidth(3, 16);
    // The department choice sits in column 4, rows 1 to 3, beside the intervals.
    details->addWidget(Label7, 1, 4);
    details->addWidget(Option1, 2, 4);
    details->addWidget(Option2, 3, 4);

    auto *itemButtons = new QHBoxLayout;
    itemButtons->addWidget(Command3);
    itemButtons->addWidget(Command4);
    itemButtons->addStretch(1);

    auto *items = new QVBoxLayout;
    items->addWidget(Label5);
    items->addWidget(List1, 1);
    items->addSpacing(4);
    items->addWidget(Label6);
    items->addWidget(Text3);
    items->addSpacing(4);
    items->addWidget(Frame1);
    items->addLayout(itemButtons);

    // Nested layouts take their parent's spacing: the gap between the two
    // columns is a spacer of its own.
    auto *body = new QHBoxLayout;
    // Both columns get the same stretch, so they share any extra width equally.
    body->addLayout(groups, 1);
    body->addSpacing(18);
    body->addLayout(items, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Command9);
    bottom->addStretch(1);
    bottom->addWidget(Command1);
    bottom->addWidget(Command2);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(18, 14, 18, 14);
    root->addWidget(Label12);
    root->addSpacing(10);
    root->addLayout(body, 1);
    root->addSpacing(10);
    root->addLayout(bottom);
}

// Maps a Box value to its line edit. BoxHours gives null when the hour controls were not made, and
// BoxCount always gives null.
QLineEdit *frmEdit::box(Box b) const
{
    switch (b) {
    case BoxText1:
        return Text1;
    case BoxText2:
        return Text2;
    case BoxText3:
        return Text3;
    case BoxText4:
        return Text4;
    case BoxText5:
        return Text5;
    case BoxText6:
        return Text6;
    case BoxHours:
        return txtHours;
    case BoxCount:
        break;
    }
    return nullptr;
}

// A linear search over the Box values; any object that is not a box gives -1, which the event
// filter ignores.
int frmEdit::boxIndex(QObject *watched) const
{
    for (int b = 0; b < BoxCount; ++b)
        if (watched == box(static_cast<Box>(b)))
            return b;
    return -1;
}

// ---- Selection ---------------------------------------------------------------

bool frmEdit::hasItems() const
{
    // Reads the copy at the 1-based current main and sub group, so both must be set before this is
    // called.
    return !wc_.mainGroup(session_.CurMainGroup).subGroup(session_.CurSubGroup).Items.empty();
}

kbz::SubGroup &frmEdit::currentSubGroup()
{
    return wc_.mainGroup(session_.CurMainGroup).subGroup(session_.CurSubGroup);
}

kbz::MaintenanceItem *frmEdit::currentItem()
{
    auto &sg = currentSubGroup();
    // CurItem is 1-based. Both 0, as set for an empty sub group, and any index past the end give
    // null.
    if (session_.CurItem < 1 || session_.CurItem > sg.Items.size())
        return nullptr;
    return &sg.item(session_.CurItem);
}

void frmEdit::fillMainGroups()
{
    // While the combo is refilled its signals are blocked, so clearing and adding entries never
    // run Combo1Click.
    const QSignalBlocker block(Combo1);
    Combo1->clear();
    for (const auto &mg : wc_.MainGroups)
        Combo1->addItem(FromFile(mg.Name.trimmed()));
}

void frmEdit::fillSubGroups()
{
    const QSignalBlocker block(Combo2);
    Combo2->clear();
    for (const auto &sg : wc_.mainGroup(session_.CurMainGroup).SubGroups)
        Combo2->addItem(FromFile(sg.Name.trimmed()));
}

void frmEdit::selectMainGroup(int index)
{
    {
        const QSignalBlocker block(Combo1);
        Combo1->setCurrentIndex(index);
    }
    session_.CurMainGroup = static_cast<std::uint8_t>(index + 1);
    fillSubGroups();
    selectSubGroup(0);
    Text1->setText(Combo1->itemText(index));
}

void frmEdit::selectSubGroup(int index)
{
    {
        const QSignalBlocker block(Combo2);
        Combo2->setCurrentIndex(index);
    }
    session_.CurSubGroup = static_cast<std::uint8_t>(index + 1);
    Text2->setText(Combo2->itemText(index));
    UpdateList();
}

void frmEdit::Combo1Click(int index)
{
    // An index of -1 means no entry is current, and it is ignored.
    if (index < 0)
        return;
    // Values still pending in the boxes go into the group and item selected now, before the
    // selection moves.
    finishPendingEdits();
    selectMainGroup(index);
}

void frmEdit::Combo2Click(int index)
{
    if (index < 0)
        return;
    finishPendingEdits();
    selectSubGroup(index);
}

void frmEdit::UpdateList()
{
    {
        // The list is rebuilt from the copy without signals. A sub group with items then selects
        // its first item; an empty sub group clears and disables the item panel.
        const QSignalBlocker block(List1);
        List1->clear();
        for (const auto &item : currentSubGroup().Items)
            List1->addItem(FromFile(item.Description.trimmed()));
    }
    if (hasItems()) {
        setItemPanelEnabled(true);
        selectItem(0);
    } else {
        setItemPanelEnabled(false);
    }
}

void frmEdit::setItemPanelEnabled(bool enabled)
{
    // The controls inside Frame1 follow it; the survey controls are also
    // switched on their own by "Surveyable item".
    SetEnabled({Command4, Frame1, Text3, Label6}, enabled);
    if (enabled)
        return;
    // The empty state: nothing selected, nothing shown.
    session_.CurItem = 0;
    Text3->clear();
    showInterval(Text4, QString());
    showInterval(Text5, QString());
    Text6->clear();
    if (showsHours()) {
        txtHours->clear();
        chkHoursOnly->setChecked(false);
    }
    Check1->setChecked(false);
    setSurveyControlsEnabled(false);
    Option1->setChecked(true);
    Label14->setText(QStringLiteral("M-Code :"));
    // Nothing is shown, so nothing is waiting to be stored. Text1 and Text2 keep their state,
    // because their groups are still selected.
    for (Box b : {BoxText3, BoxText4, BoxText5, BoxText6, BoxHours})
        armed_[b] = false;
}

void frmEdit::setSurveyControlsEnabled(bool enabled)
{
    SetEnabled({Label8, Text4, Label10_0, Label11, Text6}, enabled);
}

// Text4 goes through Text4Limit, and any other box (in practice Text5) goes through Text5Limit.
void frmEdit::showInterval(QLineEdit *interval, const QString &text)
{
    (interval == Text4 ? Text4Limit : Text5Limit)->show(text);
}

void frmEdit::showHourState()
{
    // With no item selected this changes nothing.
    const kbz::MaintenanceItem *item = currentItem();
    if (!item)
        return;
    const int m = session_.CurMainGroup, s = session_.CurSubGroup, i = session_.CurItem;
    // For an hours-only item, the months box is disabled and empty; otherwise it shows the stored
    // maintenance interval. The tick box is enabled only for a positive hour interval.
    const bool hoursOnly = kbz::IsHoursOnly(wc_, m, s, i);
    if (showsHours()) {
        chkHoursOnly->setChecked(hoursOnly);
        chkHoursOnly->setEnabled(wc_.hourInterval(m, s, i) > 0);
    }
    SetEnabled({Label9, Text5, Label10_1}, !hoursOnly);
    showInterval(Text5, hoursOnly ? QString() : Months(item->MaintInterval));
}

void frmEdit::showMCode()
{
    // With no item selected, Label14 keeps the text it had.
    if (const auto *item = currentItem())
        Label14->setText(QStringLiteral("M-Code : ") + FromFile(item->MCode.trimmed()));
}

void frmEdit::selectItem(int index)
{
    {
        const QSignalBlocker block(List1);
        List1->setCurrentRow(index);
    }
    // The list row moves without running List1Click, and CurItem becomes index + 1 (row 0 is item
    // 1).
    session_.CurItem = static_cast<std::uint8_t>(index + 1);
    const kbz::MaintenanceItem *item = currentItem();
    if (!item)
        return;
    // Text3 takes the list entry, so a description with leading blanks is
    // stored back without them.
    Text3->setText(List1->item(index)->text());
    // Check1 is connected to clicked, not toggled, so setting it here does not run Check1Click or
    // touch the item.
    const bool surveyable = kbz::IsTrue(item->Surveyable);
    Check1->setChecked(surveyable);
    setSurveyControlsEnabled(surveyable);
    (kbz::IsTrue(item->DeckDept) ? Option1 : Option2)->setChecked(true);
    if (showsHours()) {
        // An hour interval of 0 is shown as an empty box.
        const int hours = wc_.hourInterval(session_.CurMainGroup, session_.CurSubGroup, session_.CurItem);
        txtHours->setText(hours > 0 ? QString::number(hours) : QString());
    }
    // This runs after the hour box is filled, and for an hours-only item it blanks the months box
    // again.
    showHourState();
    showMCode();
    if (surveyable) {
        showInterval(Text4, Months(item->SurveyInterval));
        Text6->setText(FromFile(item->SurveyCode.trimmed()));
    } else {
        // A survey interval and code kept from before stay stored, unseen.
        showInterval(Text4, QStringLiteral("0"));
        Text6->clear();
    }
    // The boxes now show this item; nothing typed is pending.
    for (Box b : {BoxText3, BoxText4, BoxText5, BoxText6, BoxHours})
        armed_[b] = false;
}

void frmEdit::List1Click(int row)
{
    if (row < 0)
        return;
    // Pending values go into the item being left, before the new row is shown.
    finishPendingEdits();
    selectItem(row);
}

// ---- Storing -----------------------------------------------------------------

void frmEdit::boxFocusIn(Box b)
{
    // Focus alone arms a box, so leaving it stores its value even when nothing was typed. The
    // three name boxes also set NameEditing, so that typing in them renames the combo or list
    // entry as it happens.
    armed_[b] = true;
    if (b == BoxText1 || b == BoxText2 || b == BoxText3)
        NameEditing = true;
}

void frmEdit::boxFocusOut(Box b)
{
    // A box that is not armed has nothing to store. Disarming it first keeps the work from running
    // twice, since both finishPendingEdits and the real focus-out may reach it.
    if (!armed_[b])
        return;
    armed_[b] = false;
    switch (b) {
    case BoxText1:
        // An emptied name is replaced by the default name for its 1-based position. setText writes
        // that name into the copy through Text1Change and, because NameEditing is still true, into
        // the combo entry as well.
        if (Text1->text().isEmpty())
            Text1->setText(QString::fromStdString(kbz::DefaultMainGroupName(session_.CurMainGroup)));
        NameEditing = false;
        break;
    case BoxText2:
        if (Text2->text().isEmpty())
            Text2->setText(QString::fromStdString(kbz::DefaultSubGroupName(session_.CurSubGroup)));
        NameEditing = false;
        break;
    case BoxText3:
        // The default description is used only while an item is selected, and it is numbered by
        // CurItem.
        if (Text3->text().isEmpty() && currentItem())
            Text3->setText(QString::fromStdString(kbz::DefaultItemDescription(session_.CurItem)));
        NameEditing = false;
        break;
    case BoxText4:
    case BoxText5:
        if (auto *item = currentItem()) {
            QLineEdit *interval = box(b);
            // The text is normalised from its file bytes. The box shows entry.shown, and the
            // months go into the maintenance interval (Text5) or the survey interval (Text4).
            const auto entry = kbz::IntervalOnFocusOut(ToFile(interval->text()));
            showInterval(interval, QString::fromStdString(entry.shown));
            // Typed values are 1 to 99; a longer value is one the program
            // showed, never above the byte it came from.
            const auto months = static_cast<std::uint8_t>(std::min(entry.months, 255));
            (b == BoxText5 ? item->MaintInterval : item->SurveyInterval) = months;
        }
        break;
    case BoxText6:
        if (auto *item = currentItem())
            item->SurveyCode = kbz::TrimSpaces(ToFile(Text6->text()));
        break;
    case BoxHours:
        if (currentItem()) {
            // The normalised hour count is stored in the copy through SetHourInterval, and the box
            // shows its normalised form.
            const auto entry = kbz::HourIntervalOnFocusOut(ToFile(txtHours->text()));
            txtHours->setText(QString::fromStdString(entry.shown));
            kbz::SetHourInterval(wc_, session_.CurMainGroup, session_.CurSubGroup, session_.CurItem, entry.hours);
            // Clearing the hours of an item by hours alone gives it months again.
            showHourState();
        }
        break;
    case BoxCount:
        break;
    }
}

// Runs the focus-out work of a box still waiting for it, into the item (or
// group) selected now. Every change of selection calls this first, so a value
// typed for one item never lands in another, whether or not the focus has
// already left the box.
void frmEdit::finishPendingEdits()
{
    // Every box is visited, the name boxes included; a box that is not armed returns at once.
    for (int b = 0; b < BoxCount; ++b)
        boxFocusOut(static_cast<Box>(b));
    NameEditing = false;
}

void frmEdit::Text1Change()
{
    // Every change writes the main group name into the copy, including one made by setText. Only
    // while NameEditing does the combo entry at the 0-based position CurMainGroup - 1 follow.
    wc_.mainGroup(session_.CurMainGroup).Name = ToFile(Text1->text());
    if (NameEditing)
        Combo1->setItemText(session_.CurMainGroup - 1, Text1->text());
}

void frmEdit::Text2Change()
{
    // This works like Text1Change, for the current sub group and Combo2.
    currentSubGroup().Name = ToFile(Text2->text());
    if (NameEditing)
        Combo2->setItemText(session_.CurSubGroup - 1, Text2->text());
}

void frmEdit::Text3Change()
{
    auto *item = currentItem();
    if (!item)
        return;
    // The list entry is renamed only if its row exists; the description is written into the item
    // either way.
    if (NameEditing && session_.CurItem <= List1->count())
        List1->item(session_.CurItem - 1)->setText(Text3->text());
    item->Description = ToFile(Text3->text());
}

void frmEdit::Check1Click(bool checked)
{
    // This runs only for a user click, since setChecked does not emit clicked. A tick sets the
    // item's survey interval to 60 at once.
    setSurveyControlsEnabled(checked);
    auto *item = currentItem();
    if (checked) {
        // The 60 the box shows is the item's survey interval from now on, not
        // only once the box has had the focus.
        showInterval(Text4, QStringLiteral("60"));
        if (item) {
            item->Surveyable = kbz::kTrue;
            item->SurveyInterval = 60;
        }
    } else {
        // The survey interval and code stay stored.
        showInterval(Text4, QStringLiteral("0"));
        if (item)
            item->Surveyable = kbz::kFalse;
    }
    // The 60 or 0 just shown was not typed, so the survey box is disarmed. Otherwise its next
    // focus-out would store that value, and an untick would write 0 over the interval kept for the
    // item.
    armed_[BoxText4] = false;
}

void frmEdit::chkHoursOnlyClick(bool checked)
{
    // An hour interval typed and not yet stored counts: the box is left by
    // the click.
    finishPendingEdits();
    // The flag is stored in the copy, and showHourState then shows the stored result.
    if (currentItem())
        kbz::SetHoursOnly(wc_, session_.CurMainGroup, session_.CurSubGroup, session_.CurItem, checked);
    showHourState();
    // The program has just blanked or refilled the months box, so that text must not be stored on
    // the box's next focus-out.
    armed_[BoxText5] = false;
}

void frmEdit::departmentClick(bool deck)
{
    if (!currentItem())
        return;
    // The M-code label is refreshed once the department has been stored.
    kbz::SetDepartment(wc_, session_.CurMainGroup, session_.CurSubGroup, session_.CurItem, deck);
    showMCode();
}

// ---- Keyboard ----------------------------------------------------------------

bool frmEdit::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *w = qobject_cast<QWidget *>(watched);
        // Only this window's own controls (a dialog or a drop-down list
        // opened above it handles its keys itself), and only on the key's
        // way in: a key the focused control ignored passes this filter again
        // on its way up to the screen, and must not be acted on twice.
        QWidget *focused = QApplication::focusWidget();
        // When no widget has the focus, a key counts only when it is delivered to the window
        // itself.
        if (w && w->window() == this && (w == focused || (!focused && w == this)))
            return previewKey(w, static_cast<QKeyEvent *>(event));
        break;
    }
    case QEvent::FocusIn:
        // Focus events of the boxes arm them and store their values; they are passed on, not
        // consumed.
        if (const int b = boxIndex(watched); b >= 0)
            boxFocusIn(static_cast<Box>(b));
        break;
    case QEvent::FocusOut:
        if (const int b = boxIndex(watched); b >= 0)
            boxFocusOut(static_cast<Box>(b));
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true when the key is used up by the screen.
bool frmEdit::previewKey(QWidget *receiver, QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Escape:
        return true; // bound to nothing on this screen
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in a group name box goes back to its combo, and Enter in an item box goes to the
        // list. Each move makes the box lose the focus, and so store its value.
        if (receiver == Text1)
            Combo1->setFocus(Qt::OtherFocusReason);
        else if (receiver == Text2)
            Combo2->setFocus(Qt::OtherFocusReason);
        else if (receiver == Text3 || receiver == Text4 || receiver == Text5 || receiver == Text6 ||
                 receiver == txtHours)
            List1->setFocus(Qt::OtherFocusReason);
        else if (auto *button = qobject_cast<QPushButton *>(receiver))
            button->click(); // Enter presses the button that has the focus
        // Anywhere else Enter does nothing: the screen has no default button.
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The item list handles its own arrows.
        if (receiver == List1 || List1->count() == 0)
            return false;
        // Outside the list, Up and Down move the item selection by one, so items can be walked
        // through from their boxes. For example, Down on row 2 of 5 moves to row 3, and Down on
        // row 4 is left to the control.
        const int step = key->key() == Qt::Key_Up ? -1 : 1;
        const int row = List1->currentRow() + step;
        if (row < 0 || row >= List1->count())
            return false; // at either end the focused control has the key
        walkItems(step);
        return true;
    }
    default:
        return false;
    }
}

void frmEdit::walkItems(int step)
{
    // The box just left finishes its focus-out (storing into the item still
    // selected) before the selection moves.
    List1->setFocus(Qt::OtherFocusReason);
    // The events are pumped so that the focus change is handled now, before the pending edits are
    // finished.
    platform_.events->pump();
    // Anything still armed is stored into the item selected now.
    finishPendingEdits();
    const int row = List1->currentRow() + step;
    if (row >= 0 && row < List1->count())
        List1->setCurrentRow(row);
}

void frmEdit::keyPressEvent(QKeyEvent *event)
{
    // An Esc that reaches the dialog itself is swallowed as well.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- Buttons -----------------------------------------------------------------

void frmEdit::Command1Click()
{
    // Values still pending in the boxes go into the copy before the question, so the commit
    // includes them.
    finishPendingEdits();
    // Any answer but Yes keeps the screen open with the copy untouched.
    if (ShowMessage(platform_, this, kbz::UpdateDatabaseQuestion()) != MsgAnswer::Yes)
        return;
    // The history entries are built while session_.db still holds the loaded data, before
    // CommitWorkingCopy replaces it.
    auto entries = kbz::EditHistoryEntries(session_.db, session_.Hours, wc_, platform_.clock->now(),
                                           session_.SystemUser, kbz::NextRegeneration(session_.RunHistory));
    // The hours go with the database, before the run is kept below.
    kbz::CommitWorkingCopy(wc_, session_.db, session_.Hours);
    // Recorded (and marked for saving) even when nothing was changed.
    RecordConfirmedChange(session_, platform_, this, std::move(entries), kbz::Signature::AccountOnly);
    ConfirmDiscard = false;
    accept();
}

void frmEdit::Command2Click()
{
    // Only Cancel sets ConfirmDiscard, so only Cancel makes reject() ask. After a No the screen
    // stays open.
    ConfirmDiscard = true;
    reject();
}

void frmEdit::reject()
{
    // Without ConfirmDiscard, reject() closes without asking.
    if (ConfirmDiscard && ShowMessage(platform_, this, kbz::DiscardChangesQuestion()) != MsgAnswer::Yes)
        return;
    QDialog::reject();
}

void frmEdit::Command3Click()
{
    finishPendingEdits();
    const int m = session_.CurMainGroup;
    const int s = session_.CurSubGroup;
    // The limits refuse before the dialog opens.
    if (const auto refused = kbz::CheckAddItem(wc_, m, s); refused != EditOutcome::Done) {
        ShowMessage(platform_, this, kbz::RefusalMessage(refused));
        return;
    }
    // A new frmAdd is made for each add.
    frmAdd dialog(session_, platform_, this);
    dialog.exec();
    if (!dialog.AddItem())
        return;
    // The item is added at the current item, by the dialog's placement. result.selection is
    // 1-based, so its list row is selection - 1.
    const auto result = kbz::AddItem(wc_, m, s, session_.CurItem, dialog.placement(), dialog.entry());
    if (result.outcome != EditOutcome::Done) {
        ShowMessage(platform_, this, kbz::RefusalMessage(result.outcome));
        return;
    }
    // UpdateList first selects row 0, and selectItem then moves to the added item.
    UpdateList();
    selectItem(result.selection - 1);
}

void frmEdit::Command4Click()
{
    finishPendingEdits();
    if (!currentItem())
        return;
    if (ShowMessage(platform_, this, kbz::RemoveItemQuestion()) != MsgAnswer::Yes)
        return;
    // After removal, UpdateList selects the first item left, or empties the panel if no item is
    // left.
    kbz::RemoveItem(wc_, session_.CurMainGroup, session_.CurSubGroup, session_.CurItem);
    UpdateList();
}

void frmEdit::Command5Click()
{
    finishPendingEdits();
    if (const auto refused = kbz::CheckNewMainGroup(wc_); refused != EditOutcome::Done) {
        ShowMessage(platform_, this, kbz::RefusalMessage(refused));
        return;
    }
    {
        // The dialog is scoped so that it is destroyed before its result, left in
        // session_.DialogResult, is read.
        frmGroup dialog(session_, platform_, this);
        dialog.setWindowTitle(QStringLiteral("New Main-group"));
        dialog.exec();
    }
    // Only a positive result goes on to create a group.
    if (session_.DialogResult <= 0)
        return;
    const WaitCursor hourglass;
    platform_.events->pump();
    // kInsert inserts at the current main group; any other positive result appends at the end.
    const auto result = session_.DialogResult == frmGroup::kInsert ? kbz::InsertMainGroup(wc_, session_.CurMainGroup)
                                                                   : kbz::AppendMainGroup(wc_);
    // A refused insert or append leaves the screen as it was, with no message.
    if (result.outcome != EditOutcome::Done)
        return;
    fillMainGroups();
    // selectMainGroup takes the 0-based index of the 1-based selection the operation reports.
    selectMainGroup(result.selection - 1);
}

void frmEdit::Command6Click()
{
    finishPendingEdits();
    const int m = session_.CurMainGroup;
    if (const auto refused = kbz::CheckDeleteMainGroup(wc_, m); refused != EditOutcome::Done) {
        ShowMessage(platform_, this, kbz::RefusalMessage(refused));
        return;
    }
    if (ShowMessage(platform_, this, kbz::DeleteMainGroupQuestion(wc_, m)) != MsgAnswer::Yes)
        return;
    // After the question is answered Yes, the group is deleted from the copy, and the selection
    // goes where the deletion reports.
    const auto result = kbz::DeleteMainGroup(wc_, m);
    if (result.outcome != EditOutcome::Done)
        return;
    fillMainGroups();
    selectMainGroup(result.selection - 1);
}

void frmEdit::Command7Click()
{
    finishPendingEdits();
    const int m = session_.CurMainGroup;
    if (const auto refused = kbz::CheckNewSubGroup(wc_, m); refused != EditOutcome::Done) {
        ShowMessage(platform_, this, kbz::RefusalMessage(refused));
        return;
    }
    {
        frmGroup dialog(session_, platform_, this);
        dialog.setWindowTitle(QStringLiteral("New Sub-group"));
        dialog.exec();
    }
    if (session_.DialogResult <= 0)
        return;
    const WaitCursor hourglass;
    platform_.events->pump();
    // This works as for main groups: kInsert inserts at the current sub group, and any other
    // positive result appends to main group m.
    const auto result = session_.DialogResult == frmGroup::kInsert ? kbz::InsertSubGroup(wc_, m, session_.CurSubGroup)
                                                                   : kbz::AppendSubGroup(wc_, m);
    if (result.outcome != EditOutcome::Done)
        return;
    fillSubGroups();
    selectSubGroup(result.selection - 1);
}

void frmEdit::Command8Click()
{
    finishPendingEdits();
    const int m = session_.CurMainGroup;
    const int s = session_.CurSubGroup;
    if (const auto refused = kbz::CheckDeleteSubGroup(wc_, m, s); refused != EditOutcome::Done) {
        ShowMessage(platform_, this, kbz::RefusalMessage(refused));
        return;
    }
    if (ShowMessage(platform_, this, kbz::DeleteSubGroupQuestion(wc_, m, s)) != MsgAnswer::Yes)
        return;
    // The sub group is deleted from the copy only after the question is answered Yes; the combo is
    // then refilled and the reported sub group selected.
    const auto result = kbz::DeleteSubGroup(wc_, m, s);
    if (result.outcome != EditOutcome::Done)
        return;
    fillSubGroups();
    selectSubGroup(result.selection - 1);
}

void frmEdit::Command9Click()
{
    finishPendingEdits();
    {
        frmVName dialog(session_, platform_, this);
        // The current name is the loaded database's; the proposal is the
        // copy's, which may already hold a rename from this session.
        dialog.setCurrentName(FromFile(session_.db.ProjectName.trimmed()));
        dialog.setProposedName(FromFile(wc_.ProjectName.trimmed()));
        // The result is preset to cancelled, so closing the dialog without a choice counts as
        // cancelling.
        session_.DialogResult = frmVName::kCancelled;
        dialog.exec();
    }
    // Only kNameChanged takes the new name into the copy.
    if (session_.DialogResult == frmVName::kNameChanged)
        wc_.ProjectName = session_.NewProjectName;
    else
        // Cancelling also drops a rename made earlier since the screen opened.
        wc_.ProjectName = session_.db.ProjectName;
}
