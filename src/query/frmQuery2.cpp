/*
 * Builds the query B screen. It has the shared group and department frames, two "done" checks, and
 * From and To date rows. Each date row has a day box, a month list, and a year box paired with a
 * vertical scroll bar. The bar holds the negated year, so its up arrow gives a later year. The box
 * and the bar keep each other in step through VScroll1Change and lblYLostFocus. Command1Click
 * stores the ticks as QueryFlags 1 to 4 and validates the raw entry into search parameters. It
 * then runs RunQueryB with progress and shows a fresh result screen. searching_ blocks a second
 * search and closing the screen meanwhile.
 */
#include "query/frmQuery2.h"

#include "model/Dates.h"
#include "model/NumberText.h"
#include "query/frmResult2.h"
#include "query/qt/QuerySupport.h"
#include "widgets/Accessible.h"
#include "widgets/ScreenHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace kbz::widgets;

namespace {

// A vertical scroll bar's up arrow lowers its value. With negated years, -2024 stepped up becomes
// -2025, which reads as 2025.
int SpinnerValue(int year)
{
    return -year;
}
int SpinnerYear(int value)
{
    return -value;
}

// A box as wide as the digits it takes.
QLineEdit *MakeNumberBox(QWidget *parent, const QString &name, int maxLength, const QString &accessibleName)
{
    QLineEdit *box = MakeBox(parent, name, maxLength, accessibleName);
    // The width fits one digit more than the box takes, plus 12 for the frame. For example, a year
    // box is measured on "00000".
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(maxLength + 1, QLatin1Char('0'))) + 12);
    return box;
}

} // namespace

frmQuery2::frmQuery2(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session),
      platform_(platform)
{
    setObjectName(QStringLiteral("frmQuery2"));
    setWindowTitle(QString());

    heading = MakeHeading(this, QStringLiteral("heading"), QStringLiteral("KBZ - Survey / Maintenance Queries (B)"));
    NameAfterHeading(this, heading);

    // Query group; Label1, Label2 and Label3 have the roles of query A's
    // Label3, Label1 and Label2.
    const kbz::query::GroupControls group =
        kbz::query::MakeGroupFrame(this, QStringLiteral("Label1"), QStringLiteral("Total Items to check"),
                                   QStringLiteral("Label2"), QStringLiteral("Label3"));

    Frame2 = new QGroupBox(QStringLiteral("Query Type"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Check1 = kbz::query::MakeCheck(Frame2, "Check1", QStringLiteral("Maintenance &done"), true);
    Check2 = kbz::query::MakeCheck(Frame2, "Check2", QStringLiteral("Sur&veys done"), true);
    auto *typeLayout = new QVBoxLayout(Frame2);
    typeLayout->addWidget(Check1);
    typeLayout->addWidget(Check2);

    const kbz::query::DeptControls dept = kbz::query::MakeDeptFrame(this, "Check3", "Check4", Qt::Vertical);
    Frame4 = dept.frame;
    Check3 = dept.deck;
    Check4 = dept.engine;

    // Query period: row 0 'From', row 1 'To'.
    Frame3 = new QGroupBox(QStringLiteral("Query Period"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto *dateGrid = new QGridLayout(Frame3);
    dateGrid->setHorizontalSpacing(6);
    dateGrid->addWidget(MakeLabel(Frame3, QStringLiteral("DayHeading"), QStringLiteral("Day")), 0, 1);
    dateGrid->addWidget(MakeLabel(Frame3, QStringLiteral("MonthHeading"), QStringLiteral("Month")), 0, 2);
    dateGrid->addWidget(MakeLabel(Frame3, QStringLiteral("YearHeading"), QStringLiteral("Year")), 0, 3);
    const QString rowNames[2] = {QStringLiteral("From"), QStringLiteral("To")};
    for (int i = 0; i < 2; ++i) {
        const QString index = QStringLiteral("(%1)").arg(i);
        Label4[i] = MakeLabel(Frame3, QStringLiteral("Label4") + index, rowNames[i]);
        lblD[i] = MakeNumberBox(Frame3, QStringLiteral("lblD") + index, 2, rowNames[i] + QStringLiteral(" day"));
        Mnth[i] = new QComboBox(Frame3);
        Mnth[i]->setObjectName(QStringLiteral("Mnth") + index);
        Mnth[i]->setAccessibleName(rowNames[i] + QStringLiteral(" month"));
        for (int m = 1; m <= 12; ++m)
            Mnth[i]->addItem(QString::fromLatin1(kbz::MonthName(m)));
        lblY[i] = MakeNumberBox(Frame3, QStringLiteral("lblY") + index, 4, rowNames[i] + QStringLiteral(" year"));
        lblY[i]->installEventFilter(this);
        // On Linux a drop-down list publishes its selection as its name and
        // is named through its caption, so the row's caption goes to the
        // month; the day and year boxes carry their names themselves.
        Label4[i]->setBuddy(Mnth[i]);
        VScroll1[i] = new QScrollBar(Qt::Vertical, Frame3);
        VScroll1[i]->setObjectName(QStringLiteral("VScroll1") + index);
        VScroll1[i]->setAccessibleName(rowNames[i] + QStringLiteral(" year"));
        // The bar's range runs from kLastYear down to one year before kFirstYear. VScroll1Change
        // moves that lowest position back to kFirstYear.
        VScroll1[i]->setRange(SpinnerValue(kbz::kLastYear), SpinnerValue(kbz::kFirstYear - 1));
        VScroll1[i]->setSingleStep(1);
        // A page step of 1 makes a click in the trough move the year by one, like the arrows.
        VScroll1[i]->setPageStep(1);
        // The bar and both boxes take the month list's height, so each row lines up.
        VScroll1[i]->setFixedSize(18, Mnth[i]->sizeHint().height());
        lblY[i]->setFixedHeight(Mnth[i]->sizeHint().height());
        lblD[i]->setFixedHeight(Mnth[i]->sizeHint().height());
        // The lambda captures the row index, so one handler serves both From and To.
        connect(VScroll1[i], &QScrollBar::valueChanged, this, [this, i](int value) { VScroll1Change(i, value); });

        auto *yearBox = new QHBoxLayout;
        yearBox->setSpacing(0);
        yearBox->addWidget(lblY[i]);
        yearBox->addWidget(VScroll1[i]);
        dateGrid->addWidget(Label4[i], i + 1, 0);
        dateGrid->addWidget(lblD[i], i + 1, 1);
        dateGrid->addWidget(Mnth[i], i + 1, 2);
        dateGrid->addLayout(yearBox, i + 1, 3);
    }
    // The stretch in the spare fifth column keeps the date columns packed to the left.
    dateGrid->setColumnStretch(4, 1);

    const kbz::query::SearchControls search = kbz::query::MakeSearchControls(
        this, QStringLiteral("Label6"), QStringLiteral("Creating list - "), QStringLiteral("Label7"));
    Command1 = search.search;
    Command2 = search.back;
    Label6 = search.caption;
    Label7 = search.percent;
    connect(Command1, &QPushButton::clicked, this, &frmQuery2::Command1Click);

    auto *right = new QVBoxLayout;
    auto *typeAndDept = new QHBoxLayout;
    typeAndDept->addWidget(Frame2);
    typeAndDept->addWidget(Frame4);
    right->addLayout(typeAndDept);
    right->addWidget(Frame3);
    auto *middle = new QHBoxLayout;
    middle->addWidget(group.frame, 1);
    middle->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(heading);
    layout->addSpacing(6);
    layout->addLayout(middle);
    layout->addSpacing(4);
    layout->addLayout(search.row);

    // On load: the groups, then the month up to today.
    groupChoice_ = new kbz::query::QueryGroupChoice(session_, group, this);
    const kbz::QueryPeriodDates period = kbz::DefaultQueryBPeriod(platform_.clock->now());
    // The session holds the same dates as the boxes before any search is made.
    session_.query.QueryTo = period.To;
    session_.query.QueryFrom = period.From;
    showDate(1, period.To);
    showDate(0, period.From);
    groupChoice_->Load();

    CentreOnScreen(this);
    Command1->setFocus();
}

int frmQuery2::spinnerYear(int i) const
{
    return SpinnerYear(VScroll1[i]->value());
}

void frmQuery2::showDate(int i, kbz::Date date)
{
    const kbz::DateFields fields = kbz::DateFieldsOf(date);
    Mnth[i]->setCurrentIndex(fields.Month - 1);
    lblD[i]->setText(QString::fromStdString(fields.Day));
    lblY[i]->setText(QString::fromStdString(fields.Year));
    // Setting the bar also emits valueChanged whenever the value differs, which rewrites the year
    // box through VScroll1Change.
    VScroll1[i]->setValue(SpinnerValue(std::stoi(fields.Year)));
}

void frmQuery2::VScroll1Change(int i, int value)
{
    // For example, stepping the bar down to kFirstYear - 1 lands here, and the bar is put back to
    // kFirstYear.
    if (SpinnerYear(value) < kbz::kFirstYear) {
        VScroll1[i]->setValue(SpinnerValue(kbz::kFirstYear)); // comes back here and writes the year
        return;
    }
    lblY[i]->setText(QString::number(SpinnerYear(value)));
}

void frmQuery2::lblYLostFocus(int i)
{
    // The typed year goes to the bar first, so that the up and down arrows continue from it.
    const int year = kbz::ReadYearBox(ToFile(lblY[i]->text()));
    VScroll1[i]->setValue(SpinnerValue(year));
    // Setting the bar to the value it already has writes nothing, so the box
    // is written here as well.
    lblY[i]->setText(QString::number(year));
}

bool frmQuery2::eventFilter(QObject *watched, QEvent *event)
{
    // Enter starts the search without leaving the box, and the search's own
    // year checks see what was typed.
    for (int i = 0; i < 2; ++i) {
        // Both date rows are checked; only the year box whose focus moved is rewritten.
        if (watched == lblY[i] && FocusMovedWithinScreen(event))
            lblYLostFocus(i);
    }
    return QDialog::eventFilter(watched, event);
}

void frmQuery2::reject()
{
    // Nothing may end the screen halfway through a search.
    if (!searching_)
        QDialog::reject();
}

kbz::QueryBEntry frmQuery2::entry() const
{
    kbz::QueryBEntry e;
    e.MaintenanceDone = Check1->isChecked();
    e.SurveysDone = Check2->isChecked();
    e.Deck = Check3->isChecked();
    e.Engine = Check4->isChecked();
    // The texts are passed unchecked. The month list's index plus one gives 1 to 12, and
    // ValidateQueryB judges the day and year texts.
    e.From = {ToFile(lblD[0]->text()), Mnth[0]->currentIndex() + 1, ToFile(lblY[0]->text())};
    e.To = {ToFile(lblD[1]->text()), Mnth[1]->currentIndex() + 1, ToFile(lblY[1]->text())};
    e.Group = groupChoice_->group();
    return e;
}

void frmQuery2::Command1Click()
{
    if (searching_)
        return;
    const kbz::QueryBEntry e = entry();
    kbz::QueryFlagTable &flags = session_.query.QueryFlags;
    // These indices are the ones the printout reads for query B: 1 and 2 for the work done, 3 and
    // 4 for the departments. They are stored before validation, so a rejected search still updates
    // them.
    flags[1] = e.MaintenanceDone;
    flags[2] = e.SurveysDone;
    flags[3] = e.Deck;
    flags[4] = e.Engine;
    const auto checked = kbz::ValidateQueryB(e);
    // On success, *checked holds the validated parameters. On failure, error() holds the message
    // shown instead of searching.
    if (!checked) {
        ShowMessage(platform_, this, checked.error());
        return;
    }

    searching_ = true;
    {
        kbz::query::SearchProgress progress(platform_, Label6, Label7, Command1, Command2);
        kbz::RunQueryB(session_.db, *checked, session_.query,
                       [&progress](int visited, int base) { progress.step(visited, base); });
        frmResult2 result(session_, platform_, this);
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
