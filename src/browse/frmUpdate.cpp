/*
 * Records one update of the item the session has current (main group, sub group, item): an update
 * type from five option buttons, a date done, a postponement in months, the running hours at
 * completion when the item has a counter, remarks and who did it. Option1Click enables only the
 * frames the chosen type uses, and the constructor runs it once after picking the default option.
 * On Update, Command1Click gathers the raw box texts into an UpdateEntry and lets DecideUpdate
 * refuse, ask or go. It then applies the update through CompleteUpdate and hands the resulting
 * history entry to RecordConfirmedChange.
 */
#include "browse/frmUpdate.h"

#include "browse/BrowseTree.h"
#include "model/Dates.h"
#include "model/HourLimits.h"
#include "model/NumberText.h"
#include "widgets/Accessible.h"
#include "widgets/KeepChange.h"
#include "widgets/ScreenHelpers.h"
#include "widgets/StorableText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace kbz::widgets;

using kbz::UpdateType;
using kbz::platform::MsgAnswer;
using kbz::platform::MsgButtons;
using kbz::platform::MsgIcon;

namespace {

// The spinner's value for a year, and back (see spinnerYear()).
constexpr int kDoneByLength = 40;

// A vertical scroll bar's value grows downwards, so the year is negated to make the up arrow raise
// it: year 2024 is value -2024, one step up gives -2025, which is year 2025.
int SpinnerValue(int year)
{
    return -year;
}
int SpinnerYear(int value)
{
    return -value;
}

} // namespace

frmUpdate::frmUpdate(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      session_(session), platform_(platform)
{
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("Update Survey / Maintenance"));

    Label1 = MakeLabel(this, QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setWordWrap(true);

    // Update type. The frame lists "survey & maintenance" first; the indices
    // are the option buttons' own.
    Frame1 = new QGroupBox(QStringLiteral("Update Type"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // The array index is the UpdateType value that selectedType casts it to, so this order must
    // match the enum; "&&" shows a literal ampersand in a Qt caption.
    const char *captions[5] = {"Update maintenance only", "Update survey only", "Postpone maintenance",
                               "Update remark only", "Update survey && maintenance"};
    for (int i = 0; i < 5; ++i) {
        Option1[i] = new QRadioButton(QString::fromLatin1(captions[i]), Frame1);
        Option1[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        connect(Option1[i], &QRadioButton::clicked, this, &frmUpdate::Option1Click);
    }
    auto *typeLayout = new QVBoxLayout(Frame1);
    // Only the display order puts survey and maintenance first; the indices stay the buttons' own.
    for (int i : {4, 0, 1, 2, 3})
        typeLayout->addWidget(Option1[i]);
    typeLayout->addStretch();

    // Date entry.
    Frame2 = new QGroupBox(QStringLiteral("Update"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Label2[0] = MakeLabel(Frame2, QStringLiteral("Label2(0)"), QStringLiteral("&Day"));
    Label2[1] = MakeLabel(Frame2, QStringLiteral("Label2(1)"), QStringLiteral("&Month"));
    Label2[2] = MakeLabel(Frame2, QStringLiteral("Label2(2)"), QStringLiteral("&Year"));
    Text1 = MakeBox(Frame2, "Text1", 2, QStringLiteral("Day"));
    Combo1 = new QComboBox(Frame2);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setAccessibleName(QStringLiteral("Month"));
    for (int m = 1; m <= 12; ++m)
        Combo1->addItem(QString::fromLatin1(kbz::MonthName(m)));
    Text2 = MakeBox(Frame2, "Text2", 4, QStringLiteral("Year"));
    Label2[0]->setBuddy(Text1);
    Label2[1]->setBuddy(Combo1);
    Label2[2]->setBuddy(Text2);
    // All boxes take the combo's height so that day, month and year sit in one even row.
    const int boxHeight = Combo1->sizeHint().height();
    Text1->setFixedSize(Text1->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12, boxHeight);
    Text2->setFixedSize(Text2->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12, boxHeight);
    VScroll1 = new QScrollBar(Qt::Vertical, Frame2);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setAccessibleName(QStringLiteral("Year"));
    // The range runs from the last year to one year below kFirstYear; VScroll1Change sends any
    // value below kFirstYear back to kFirstYear.
    VScroll1->setRange(SpinnerValue(kbz::kLastYear), SpinnerValue(kbz::kFirstYear - 1));
    VScroll1->setSingleStep(1);
    // A page step of 1 makes a click in the trough move one year, just as an arrow does.
    VScroll1->setPageStep(1);
    VScroll1->setFixedSize(18, boxHeight);
    connect(VScroll1, &QScrollBar::valueChanged, this, &frmUpdate::VScroll1Change);
    Check1 = new QCheckBox(QStringLiteral("&Use system date"), Frame2);
    Check1->setObjectName(QStringLiteral("Check1"));
    connect(Check1, &QCheckBox::clicked, this, &frmUpdate::Check1Click);

    auto *dateGrid = new QGridLayout;
    dateGrid->setHorizontalSpacing(6);
    dateGrid->addWidget(Label2[0], 0, 0);
    dateGrid->addWidget(Label2[1], 0, 1);
    dateGrid->addWidget(Label2[2], 0, 2, 1, 2);
    dateGrid->addWidget(Text1, 1, 0);
    dateGrid->addWidget(Combo1, 1, 1);
    auto *yearRow = new QHBoxLayout;
    yearRow->setSpacing(0);
    yearRow->addWidget(Text2);
    yearRow->addWidget(VScroll1);
    dateGrid->addLayout(yearRow, 1, 2);
    dateGrid->setColumnStretch(3, 1);
    auto *dateLayout = new QVBoxLayout(Frame2);
    dateLayout->addLayout(dateGrid);
    dateLayout->addWidget(Check1);

    // Postponement.
    Frame3 = new QGroupBox(QStringLiteral("Postpone"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Label3 = MakeLabel(Frame3, QStringLiteral("Label3"), QStringLiteral("Postpone maintenance &for"));
    Text3 = MakeBox(Frame3, "Text3", 2, QStringLiteral("Postpone maintenance for"));
    Text3->setFixedSize(Text3->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12, boxHeight);
    Label3->setBuddy(Text3);
    Label4 = MakeLabel(Frame3, QStringLiteral("Label4"), QStringLiteral("months"));
    lblPostponeHours = MakeLabel(Frame3, QStringLiteral("lblPostponeHours"));
    MarkValueLabel(lblPostponeHours, QStringLiteral("Postponement in running hours"));
    auto *postponeRow = new QHBoxLayout;
    postponeRow->addWidget(Label3);
    postponeRow->addWidget(Text3);
    postponeRow->addWidget(Label4);
    postponeRow->addStretch();
    auto *postponeLayout = new QVBoxLayout(Frame3);
    postponeLayout->addLayout(postponeRow);
    postponeLayout->addWidget(lblPostponeHours);

    // Running hours: the running total at the job's completion.
    counter_ = kbz::JobCounter(session_.Hours, itemPos());
    frameHours = new QGroupBox(QStringLiteral("Running hours"), this);
    frameHours->setObjectName(QStringLiteral("frameHours"));
    lblHoursAtCompletion =
        MakeLabel(frameHours, QStringLiteral("lblHoursAtCompletion"), QStringLiteral("Hours at &completion"));
    txtHoursAtCompletion = MakeBox(frameHours, QStringLiteral("txtHoursAtCompletion"), 9, lblHoursAtCompletion);
    txtHoursAtCompletion->setFixedSize(
        txtHoursAtCompletion->fontMetrics().horizontalAdvance(QStringLiteral("00000000.0")) + 12, boxHeight);
    lblHoursUnit = MakeLabel(frameHours, QStringLiteral("lblHoursUnit"), QStringLiteral("h"));
    lblHoursCounter = MakeLabel(frameHours, QStringLiteral("lblHoursCounter"));
    MarkValueLabel(lblHoursCounter, QStringLiteral("Counter"));
    lblHoursNote = MakeLabel(frameHours, QStringLiteral("lblHoursNote"));
    lblHoursNote->setWordWrap(true);
    MarkValueLabel(lblHoursNote, QStringLiteral("Where the hours come from"));
    auto *hoursRow = new QHBoxLayout;
    hoursRow->addWidget(lblHoursAtCompletion);
    hoursRow->addWidget(txtHoursAtCompletion);
    hoursRow->addWidget(lblHoursUnit);
    hoursRow->addStretch();
    auto *hoursLayout = new QVBoxLayout(frameHours);
    hoursLayout->addLayout(hoursRow);
    hoursLayout->addWidget(lblHoursCounter);
    hoursLayout->addWidget(lblHoursNote);
    frameHours->setVisible(counter_ != nullptr);
    lblPostponeHours->setVisible(counter_ != nullptr);
    if (counter_) {
        lblHoursCounter->setText(QStringLiteral("Counter: ") + QString::fromStdString(counter_->meter.name));
        // The box follows the date done; a typed value stands until the date changes.
        connect(Text1, &QLineEdit::textChanged, this, &frmUpdate::fillHoursAtCompletion);
        connect(Text2, &QLineEdit::textChanged, this, &frmUpdate::fillHoursAtCompletion);
        connect(Combo1, &QComboBox::currentIndexChanged, this, &frmUpdate::fillHoursAtCompletion);
        connect(Text3, &QLineEdit::textChanged, this, &frmUpdate::showPostponeHours);
    }

    // Remarks.
    Frame4 = new QGroupBox(QStringLiteral("Remarks"), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Text4 = MakeBox(Frame4, "Text4", 60, QStringLiteral("Remarks"));
    RefuseUnstorableText(Text4, QStringLiteral("Remarks"), platform_, this);
    auto *remarkLayout = new QVBoxLayout(Frame4);
    remarkLayout->addWidget(Text4);
    lblDoneBy = MakeLabel(this, QStringLiteral("lblDoneBy"), QStringLiteral("Done &by"));
    txtDoneBy = MakeBox(this, QStringLiteral("txtDoneBy"), kDoneByLength, lblDoneBy);
    // The box starts with the name last entered in the session; Command1Click stores the trimmed
    // text back there.
    txtDoneBy->setText(QString::fromStdString(session_.DoneBy));

    Command1 = new QPushButton(QStringLiteral("Update"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // Without this, Cancel would become the default button while it has focus, and Enter would
    // cancel instead of updating.
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &frmUpdate::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    auto *right = new QVBoxLayout;
    right->addWidget(Frame2);
    right->addWidget(Frame3);
    right->addWidget(frameHours);
    right->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(Frame1);
    middle->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblDoneBy);
    buttons->addWidget(txtDoneBy, 1);
    buttons->addSpacing(12);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(middle);
    layout->addWidget(Frame4);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter in the year box reads the box as leaving it does, before the
    // default button acts, so a year typed outside 1990 to 2999 cannot reach
    // the item by that path.
    Text2->installEventFilter(this);
    // Enter and leaving the box both go through Text2LostFocus, so the box and the bar agree
    // before Update reads the year.
    connect(Text2, &QLineEdit::returnPressed, this, &frmUpdate::Text2LostFocus);

    // Tab takes the options in the order they stand. Set once every control
    // exists: Qt 6.4 leaves the order unchanged when the first of the two is
    // still the last control of the chain.
    QWidget *previous = Option1[4];
    for (int i : {0, 1, 2, 3}) {
        setTabOrder(previous, Option1[i]);
        previous = Option1[i];
    }

    // On load.
    SetDateToToday();
    const kbz::MaintenanceItem *item =
        kbz::ItemAt(session_.db, {session_.CurMainGroup, session_.CurSubGroup, session_.CurItem});
    if (item) {
        Label1->setText(FromFile(item->Description.trimmed()));
        Text4->setText(FromFile(item->Remarks.trimmed()));
    }
    Check1->setChecked(false);
    // An item that is not surveyable cannot take either survey option, so both are disabled and
    // maintenance only is chosen.
    if (item && kbz::IsTrue(item->Surveyable)) {
        Option1[4]->setChecked(true);
    } else {
        Option1[1]->setEnabled(false);
        Option1[4]->setEnabled(false);
        Option1[0]->setChecked(true);
    }
    // setChecked emits no clicked signal, so the frames are enabled for the default option by
    // calling the handler directly.
    Option1Click();
    Text3->clear();

    // Sets the heading's minimum width from the dialog's width less 24, so a long, word-wrapped
    // description fills the dialog's width instead of widening it.
    Label1->setMinimumWidth(sizeHint().width() - 24);
    CentreOnScreen(this);
}

kbz::ItemPos frmUpdate::itemPos() const
{
    return {session_.CurMainGroup, session_.CurSubGroup, session_.CurItem};
}

void frmUpdate::fillHoursAtCompletion()
{
    if (!counter_)
        return;
    // The combo index is zero-based, hence the +1; ReadEnteredDate gives nothing unless the three
    // boxes form a whole date.
    const auto day = kbz::ReadEnteredDate({ToFile(Text1->text()), Combo1->currentIndex() + 1, ToFile(Text2->text())});
    if (!day)
        return; // a date half typed leaves the box as it is
    txtHoursAtCompletion->setText(QString::fromStdString(kbz::HoursOnDayText(counter_->meter, *day)));
    lblHoursNote->setText(QString::fromStdString(kbz::HoursOnDayNote(counter_->meter, *day)));
}

void frmUpdate::showPostponeHours()
{
    if (!counter_)
        return;
    // Months outside 1 to kMaxPostponeMonths clear the label instead of showing hours, since
    // Update refuses them.
    const int months = kbz::ReadPostponeMonths(ToFile(Text3->text()));
    if (months <= 0 || months > kbz::kMaxPostponeMonths) {
        lblPostponeHours->clear(); // the months are refused on Update
        return;
    }
    // PostponementHours takes the item's counter data, the months and the current time; a result
    // of 0 is shown as the hour due staying put.
    const double hours = kbz::PostponementHours(session_.Hours, itemPos(), months, platform_.clock->now());
    lblPostponeHours->setText(
        hours > 0.0
            ? QStringLiteral("The hour due moves on by %1 h").arg(QString::fromStdString(kbz::FormatHours(hours)))
            : QStringLiteral("The hour due stays: the counter has no running rate yet"));
}

int frmUpdate::spinnerYear() const
{
    return SpinnerYear(VScroll1->value());
}

void frmUpdate::SetDateToToday()
{
    const kbz::CivilDate today = kbz::ToCivil(platform_.clock->now());
    Text1->setText(QString::number(today.day));
    Combo1->setCurrentIndex(today.month - 1);
    Text2->setText(QString::number(today.year));
    VScroll1->setValue(SpinnerValue(today.year));
}

kbz::UpdateType frmUpdate::selectedType() const
{
    // The checked button's index is cast straight to UpdateType; if none is checked, maintenance
    // only is assumed.
    for (int i = 0; i < 5; ++i)
        if (Option1[i]->isChecked())
            return static_cast<UpdateType>(i);
    return UpdateType::MaintenanceOnly;
}

void frmUpdate::setDateBoxesEnabled(bool enabled)
{
    SetEnabled({Text1, Combo1, Text2, Label2[0], Label2[1], Label2[2]}, enabled);
}

void frmUpdate::Option1Click()
{
    const UpdateType type = selectedType();
    // Remark only and postponement take no date, so the date frame is disabled for them.
    const bool dateType = type == UpdateType::MaintenanceOnly || type == UpdateType::SurveyOnly ||
                          type == UpdateType::SurveyAndMaintenance;
    const bool postpone = type == UpdateType::Postpone;
    Frame2->setEnabled(dateType);
    // With "Use system date" ticked, the boxes stay disabled because they hold today's date.
    setDateBoxesEnabled(dateType && !Check1->isChecked());
    SetEnabled({Frame3, Text3, Label3, Label4}, postpone);
    // The hours at completion are a maintenance job's.
    frameHours->setEnabled(type == UpdateType::MaintenanceOnly || type == UpdateType::SurveyAndMaintenance);
}

void frmUpdate::Check1Click()
{
    // Ticking resets the date to today and locks it; unticking unlocks the boxes but leaves
    // today's date in them.
    if (Check1->isChecked()) {
        SetDateToToday();
        setDateBoxesEnabled(false);
    } else {
        setDateBoxesEnabled(true);
    }
}

void frmUpdate::VScroll1Change(int value)
{
    if (SpinnerYear(value) < kbz::kFirstYear) {
        // setValue emits valueChanged again with kFirstYear, and that call writes the year into
        // the box.
        VScroll1->setValue(SpinnerValue(kbz::kFirstYear)); // comes back here and writes the year
        return;
    }
    Text2->setText(QString::number(SpinnerYear(value)));
}

void frmUpdate::Text2LostFocus()
{
    // ReadYearBox turns the box text into a year, and both the bar and the box are set to that
    // year.
    const int year = kbz::ReadYearBox(Text2->text().toStdString());
    VScroll1->setValue(SpinnerValue(year));
    // Setting the bar to the value it already has writes nothing, so the box
    // is written here as well.
    Text2->setText(QString::number(year));
}

bool frmUpdate::eventFilter(QObject *watched, QEvent *event)
{
    // Only the focus moves that FocusMovedWithinScreen picks out trigger the year check, and the
    // event is always passed on unchanged.
    if (watched == Text2 && FocusMovedWithinScreen(event))
        Text2LostFocus();
    return QDialog::eventFilter(watched, event);
}

void frmUpdate::Command1Click()
{
    // The boxes go in as typed; DecideUpdate does all the checking against the current time.
    kbz::UpdateEntry entry;
    entry.type = selectedType();
    entry.date.day = ToFile(Text1->text());
    entry.date.month = Combo1->currentIndex() + 1;
    entry.date.year = ToFile(Text2->text());
    entry.postpone = ToFile(Text3->text());
    if (counter_)
        entry.hours = kbz::HourSide{&session_.Hours, itemPos(), txtHoursAtCompletion->text().toStdString()};

    const kbz::UpdateDecision decision = kbz::DecideUpdate(entry, platform_.clock->now());
    // A rewritten postponement text is shown before the decision is acted on, so the box shows it
    // even when the update is refused.
    if (decision.postponeBox)
        Text3->setText(QString::fromStdString(*decision.postponeBox));
    const QString message = QString::fromStdString(decision.message);
    switch (decision.kind) {
    case kbz::UpdateDecision::Kind::Refuse:
        platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Error"), message);
        return;
    case kbz::UpdateDecision::Kind::Ask:
        // Any answer other than Yes leaves the dialog open with nothing changed.
        if (platform_.messages->show(this, MsgIcon::Question, QStringLiteral("Confirm"), message, MsgButtons::YesNo) !=
            MsgAnswer::Yes)
            return;
        break;
    case kbz::UpdateDecision::Kind::Go:
        break;
    }

    // The item is looked up again; if it is gone, nothing is recorded, but the dialog still closes
    // as accepted.
    if (kbz::ItemAt(session_.db, {session_.CurMainGroup, session_.CurSubGroup, session_.CurItem})) {
        const QByteArray doneBy = txtDoneBy->text().trimmed().toUtf8();
        // The done-by name is stored in the session before CompleteUpdate reads session_.author().
        session_.DoneBy = doneBy.toStdString();
        std::vector<kbz::HistoryEntry> entries;
        // CompleteUpdate may give no entry, and RecordConfirmedChange is then called with an empty
        // list.
        if (auto done = kbz::CompleteUpdate(session_.db, session_.Hours, itemPos(), decision, entry.type,
                                            ToFile(Text4->text()), platform_.clock->now(), session_.author()))
            entries.push_back(std::move(*done));
        RecordConfirmedChange(session_, platform_, this, std::move(entries));
    }
    accept();
}
