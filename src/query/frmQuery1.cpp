/*
 * Builds the query A screen from shared pieces: group frame, department frame and search controls,
 * plus its own type checks and period row. CheckDueClick enables the period only while a "due"
 * check is ticked. Check5Click keeps "postponed" apart from due and overdue maintenance. A search
 * goes through Command1Click: it reads params(), copies the ticks into the session's QueryFlags,
 * validates, and runs RunQueryA with on-screen progress. It then builds and shows a fresh result
 * screen. searching_ blocks a second search and closing the screen until the result screen
 * returns.
 */
#include "query/frmQuery1.h"

#include "query/frmResult1.h"
#include "query/qt/QuerySupport.h"
#include "widgets/Accessible.h"
#include "widgets/ScreenHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace kbz::widgets;

using kbz::query::MakeCheck;

frmQuery1::frmQuery1(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session),
      platform_(platform)
{
    setObjectName(QStringLiteral("frmQuery1"));
    setWindowTitle(QString());

    Label7 = MakeHeading(this, QStringLiteral("Label7"), QStringLiteral("KBZ - Survey / Maintenance Queries (A)"));
    NameAfterHeading(this, Label7);

    // Query group.
    const kbz::query::GroupControls group =
        kbz::query::MakeGroupFrame(this, QStringLiteral("Label3"), QStringLiteral("Total number of items"),
                                   QStringLiteral("Label1"), QStringLiteral("Label2"));

    // Query type.
    Frame2 = new QGroupBox(QStringLiteral("Query type"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Check1 = MakeCheck(Frame2, "Check1", QStringLiteral("Maintenance &due"), true);
    Check2 = MakeCheck(Frame2, "Check2", QStringLiteral("Sur&vey due"), true);
    Check3 = MakeCheck(Frame2, "Check3", QStringLiteral("Maintenance &overdue"), false);
    Check4 = MakeCheck(Frame2, "Check4", QStringLiteral("Survey ove&rdue"), false);
    Check5 = MakeCheck(Frame2, "Check5", QStringLiteral("Maintenance &postponed"), false);
    auto *typeLayout = new QVBoxLayout(Frame2);
    for (QCheckBox *box : {Check1, Check2, Check3, Check4, Check5})
        typeLayout->addWidget(box);
    connect(Check1, &QCheckBox::clicked, this, [this] { CheckDueClick(Check1, Check2); });
    connect(Check2, &QCheckBox::clicked, this, [this] { CheckDueClick(Check2, Check1); });
    connect(Check5, &QCheckBox::clicked, this, &frmQuery1::Check5Click);

    // Query department.
    const kbz::query::DeptControls dept = kbz::query::MakeDeptFrame(this, "Check6", "Check7", Qt::Horizontal);
    Frame4 = dept.frame;
    Check6 = dept.deck;
    Check7 = dept.engine;

    // Query period.
    Frame3 = new QGroupBox(QStringLiteral("Query period"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Label4 = MakeLabel(Frame3, "Label4",
                       QStringLiteral("&Look for items due for survey or maintenance within the next . . ."));
    Text1 = new QLineEdit(Frame3);
    Text1->setObjectName(QStringLiteral("Text1"));
    // Two characters allow a period of at most 99.
    Text1->setMaxLength(2);
    Text1->setAccessibleName(QStringLiteral("Query period"));
    Text1->setFixedWidth(Text1->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    SelectAllOnFocus(Text1);
    // The filter lets Text1LostFocus rewrite the box when the focus moves away.
    Text1->installEventFilter(this);
    Label4->setBuddy(Text1);
    Combo3 = new QComboBox(Frame3);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    Combo3->setAccessibleName(QStringLiteral("Query period unit"));
    Combo3->addItems({QStringLiteral("Days"), QStringLiteral("Months"), QStringLiteral("Years")});
    auto *periodLayout = new QHBoxLayout(Frame3);
    periodLayout->addWidget(Label4);
    periodLayout->addWidget(Text1);
    periodLayout->addWidget(Combo3);
    periodLayout->addStretch();

    // Buttons, and the progress that takes their turn during a search.
    const kbz::query::SearchControls search = kbz::query::MakeSearchControls(
        this, QStringLiteral("Label5"), QStringLiteral("Creating List - "), QStringLiteral("Label6"));
    Command1 = search.search;
    Command2 = search.back;
    Label5 = search.caption;
    Label6 = search.percent;
    connect(Command1, &QPushButton::clicked, this, &frmQuery1::Command1Click);

    auto *right = new QVBoxLayout;
    right->addWidget(Frame2);
    right->addWidget(Frame4);
    auto *middle = new QHBoxLayout;
    middle->addWidget(group.frame, 1);
    middle->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(Label7);
    layout->addSpacing(6);
    layout->addLayout(middle);
    layout->addWidget(Frame3);
    layout->addWidget(MakeHoursUnknownNote(
        this, session_.HoursUnreadable,
        QStringLiteral("Running hours unknown: the maintenance history file cannot be read, so items maintained by "
                       "running hours are found by the calendar alone and more may be due or overdue.")));
    layout->addSpacing(4);
    layout->addLayout(search.row);

    // On load.
    groupChoice_ = new kbz::query::QueryGroupChoice(session_, group, this);
    groupChoice_->Load();
    // The defaults give 3 months. PeriodEnabled starts true because Check1 and Check2 start
    // ticked.
    Combo3->setCurrentIndex(1); // Months
    Text1->setText(QStringLiteral("3"));
    PeriodEnabled = true;

    CentreOnScreen(this);
    Command1->setFocus();
}

kbz::QueryAParams frmQuery1::params() const
{
    kbz::QueryAParams p;
    p.MaintenanceDue = Check1->isChecked();
    p.SurveyDue = Check2->isChecked();
    p.MaintenanceOverdue = Check3->isChecked();
    p.SurveyOverdue = Check4->isChecked();
    p.MaintenancePostponed = Check5->isChecked();
    p.Deck = Check6->isChecked();
    p.Engine = Check7->isChecked();
    // Read as leaving the box reads it, so a search started with Enter while
    // the box still has the focus sees the same number.
    p.Period = kbz::PeriodFromText(ToFile(Text1->text()));
    // The order matches Combo3's items: Days, Months, Years. The clamp turns an index of -1 (no
    // selection) into Days.
    static constexpr kbz::PeriodUnit kUnits[] = {kbz::PeriodUnit::Days, kbz::PeriodUnit::Months,
                                                 kbz::PeriodUnit::Years};
    p.Unit = kUnits[std::clamp(Combo3->currentIndex(), 0, 2)];
    p.Group = groupChoice_->group();
    return p;
}

void frmQuery1::reject()
{
    // Nothing may end the screen halfway through a search.
    if (!searching_)
        QDialog::reject();
}

void frmQuery1::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmQuery1::setPeriodEnabled(bool enabled)
{
    // The flag changes together with the widgets, so the tests in CheckDueClick always match what
    // the screen shows.
    SetEnabled({Frame3, Label4, Text1, Combo3}, enabled);
    PeriodEnabled = enabled;
}

// Check1 and Check2: the period matters exactly while "Maintenance due" or
// "Survey due" is ticked.
void frmQuery1::CheckDueClick(QCheckBox *self, QCheckBox *other)
{
    // For example, with both boxes ticked, unticking Check1 changes nothing while Check2 stays
    // ticked. Unticking Check2 as well then disables the period.
    if (self->isChecked() && !PeriodEnabled)
        setPeriodEnabled(true);
    else if (!self->isChecked() && !other->isChecked() && PeriodEnabled)
        setPeriodEnabled(false);
}

// The status texts cover no mixture of postponed maintenance with due or
// overdue maintenance, so the three never go together.
void frmQuery1::Check5Click()
{
    if (Check5->isChecked()) {
        // setChecked does not emit clicked, so the period rule is run by hand. If Check2 is
        // unticked too, the period is disabled.
        if (Check1->isChecked()) {
            Check1->setChecked(false);
            CheckDueClick(Check1, Check2);
        }
        // Check3 is cleared with no follow-up, because it has no bearing on the period.
        Check3->setChecked(false);
        Check1->setEnabled(false);
        Check3->setEnabled(false);
    } else {
        Check1->setEnabled(true);
        Check3->setEnabled(true);
    }
}

void frmQuery1::Text1LostFocus()
{
    // The box is rewritten as the whole number the search would use; for example, "-3" becomes
    // "3".
    Text1->setText(QString::number(kbz::PeriodFromText(ToFile(Text1->text()))));
}

bool frmQuery1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Text1 && FocusMovedWithinScreen(event))
        Text1LostFocus();
    return QDialog::eventFilter(watched, event);
}

void frmQuery1::Command1Click()
{
    // This guards against a second click while a search is already running.
    if (searching_)
        return;
    const kbz::QueryAParams p = params();
    kbz::QueryFlagTable &flags = session_.query.QueryFlags;
    // The order of ticked maps onto flag indices 1 to 7; index 0 is not written. The printout
    // reads 6 and 7 as Deck and Engine. The flags are stored before validation, so a rejected
    // search still leaves them updated.
    const bool ticked[] = {p.MaintenanceDue, p.SurveyDue, p.MaintenanceOverdue, p.SurveyOverdue, p.MaintenancePostponed,
                           p.Deck,           p.Engine};
    for (int n = 1; n <= 7; ++n)
        flags[n] = ticked[n - 1];
    if (const auto message = kbz::ValidateQueryA(p)) {
        ShowMessage(platform_, this, *message);
        return;
    }

    searching_ = true;
    {
        kbz::query::SearchProgress progress(platform_, Label5, Label6, Command1, Command2);
        const kbz::Date now = platform_.clock->now();
        // Items by running hours fall due whichever comes first.
        const kbz::HourLimits hours(session_.db, session_.Hours, now);
        kbz::RunQueryA(
            session_.db, p, now, session_.query, [&progress](int visited, int base) { progress.step(visited, base); },
            &hours);
        // Made after the search has stored the flags: its legend depends on
        // them.
        frmResult1 result(session_, platform_, this);
        result.FillLists();
        result.setCountCaption(QString::fromStdString(kbz::MatchCountCaption(session_.query.MatchCount)));
        // The progress display finishes only after the result screen has its rows and caption,
        // just before the screen is shown.
        progress.searchDone();
        result.exec();
    }
    searching_ = false;
    Command1->setFocus();
}
