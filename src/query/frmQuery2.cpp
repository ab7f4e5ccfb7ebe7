#include "query/frmQuery2.h"

#include "app/qt/ScreenHelpers.h"
#include "browse/ItemUpdate.h"
#include "model/Cp1252.h"
#include "query/frmResult2.h"
#include "query/qt/QuerySupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

using kbz::query::KeepPlaceWhenHidden;
using kbz::query::MakeLabel;

int SpinnerValue(int year) { return -year; }
int SpinnerYear(int value) { return -value; }

std::string ToFile(const QString &text) { return kbz::Utf8ToCp1252(text.toStdString()); }

QCheckBox *MakeCheck(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(true);
    return box;
}


QComboBox *MakeGroupList(QWidget *parent, const char *name, const QString &accessibleName)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setAccessibleName(accessibleName);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(34);
    return list;
}

QLineEdit *MakeBox(QWidget *parent, const QString &name, int maxLength, const QString &accessibleName)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    box->setAccessibleName(accessibleName);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(maxLength + 1, QLatin1Char('0'))) + 12);
    SelectAllOnFocus(box);
    return box;
}


} // namespace

frmQuery2::frmQuery2(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session),
      platform_(platform)
{
    setObjectName(QStringLiteral("frmQuery2"));
    setWindowTitle(QString());

    heading = MakeLabel(this, QStringLiteral("heading"), QStringLiteral("KBZ - Survey / Maintenance Queries (B)"));
    QFont headingFont = heading->font();
    headingFont.setPointSize(12);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignCenter);

    // Query group; Label1, Label2 and Label3 have the roles of query A's
    // Label3, Label1 and Label2.
    Frame1 = new QGroupBox(QStringLiteral("Query group"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Option1 = new QRadioButton(QStringLiteral("All Items"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("All in a main group"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option3 = new QRadioButton(QStringLiteral("All in a sub group"), Frame1);
    Option3->setObjectName(QStringLiteral("Option3"));
    Label1 = MakeLabel(Frame1, QStringLiteral("Label1"), QStringLiteral("Total Items to check"));
    Label2 = MakeLabel(Frame1, QStringLiteral("Label2"), QStringLiteral("Select main group"));
    Combo1 = MakeGroupList(Frame1, "Combo1", Label2->text());
    Label2->setBuddy(Combo1);
    Label3 = MakeLabel(Frame1, QStringLiteral("Label3"), QStringLiteral("Select sub group"));
    Combo2 = MakeGroupList(Frame1, "Combo2", Label3->text());
    Label3->setBuddy(Combo2);
    auto *groupLayout = new QGridLayout(Frame1);
    groupLayout->addWidget(Option1, 0, 0);
    groupLayout->addWidget(Label1, 0, 1);
    groupLayout->addWidget(Option2, 1, 0);
    groupLayout->addWidget(Option3, 2, 0);
    groupLayout->setRowMinimumHeight(3, 6);
    groupLayout->addWidget(Label2, 4, 0, 1, 2);
    groupLayout->addWidget(Combo1, 5, 0, 1, 2);
    groupLayout->addWidget(Label3, 6, 0, 1, 2);
    groupLayout->addWidget(Combo2, 7, 0, 1, 2);
    groupLayout->setColumnStretch(1, 1);

    Frame2 = new QGroupBox(QStringLiteral("Query Type"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Check1 = MakeCheck(Frame2, "Check1", QStringLiteral("Maintenance done"));
    Check2 = MakeCheck(Frame2, "Check2", QStringLiteral("Surveys done"));
    auto *typeLayout = new QVBoxLayout(Frame2);
    typeLayout->addWidget(Check1);
    typeLayout->addWidget(Check2);

    Frame4 = new QGroupBox(QStringLiteral("Query dept."), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Check3 = MakeCheck(Frame4, "Check3", QStringLiteral("Deck"));
    Check4 = MakeCheck(Frame4, "Check4", QStringLiteral("Engine"));
    auto *deptLayout = new QVBoxLayout(Frame4);
    deptLayout->addWidget(Check3);
    deptLayout->addWidget(Check4);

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
        lblD[i] = MakeBox(Frame3, QStringLiteral("lblD") + index, 2, rowNames[i] + QStringLiteral(" day"));
        Mnth[i] = new QComboBox(Frame3);
        Mnth[i]->setObjectName(QStringLiteral("Mnth") + index);
        Mnth[i]->setAccessibleName(rowNames[i] + QStringLiteral(" month"));
        for (int m = 1; m <= 12; ++m)
            Mnth[i]->addItem(QString::fromLatin1(kbz::MonthName(m)));
        lblY[i] = MakeBox(Frame3, QStringLiteral("lblY") + index, 4, rowNames[i] + QStringLiteral(" year"));
        lblY[i]->installEventFilter(this);
        Label4[i]->setBuddy(lblD[i]);
        VScroll1[i] = new QScrollBar(Qt::Vertical, Frame3);
        VScroll1[i]->setObjectName(QStringLiteral("VScroll1") + index);
        VScroll1[i]->setAccessibleName(rowNames[i] + QStringLiteral(" year"));
        VScroll1[i]->setRange(SpinnerValue(kbz::kLastYear), SpinnerValue(kbz::kFirstYear - 1));
        VScroll1[i]->setSingleStep(1);
        VScroll1[i]->setPageStep(1);
        VScroll1[i]->setFixedSize(18, Mnth[i]->sizeHint().height());
        lblY[i]->setFixedHeight(Mnth[i]->sizeHint().height());
        lblD[i]->setFixedHeight(Mnth[i]->sizeHint().height());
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
    dateGrid->setColumnStretch(4, 1);

    Command1 = new QPushButton(QStringLiteral("Search"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Back to main menu"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &frmQuery2::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    Label6 = MakeLabel(this, QStringLiteral("Label6"), QStringLiteral("Creating list - "));
    Label7 = MakeLabel(this, QStringLiteral("Label7"), QString());
    Label7->setMinimumWidth(Label7->fontMetrics().horizontalAdvance(QStringLiteral(" 100 % done")) + 4);
    for (QWidget *w : {static_cast<QWidget *>(Command1), static_cast<QWidget *>(Command2),
                       static_cast<QWidget *>(Label6), static_cast<QWidget *>(Label7)})
        KeepPlaceWhenHidden(w);

    auto *right = new QVBoxLayout;
    auto *typeAndDept = new QHBoxLayout;
    typeAndDept->addWidget(Frame2);
    typeAndDept->addWidget(Frame4);
    right->addLayout(typeAndDept);
    right->addWidget(Frame3);
    auto *middle = new QHBoxLayout;
    middle->addWidget(Frame1, 1);
    middle->addLayout(right);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label6);
    bottom->addWidget(Label7);
    bottom->addStretch();
    bottom->addWidget(Command1);
    bottom->addWidget(Command2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(heading);
    layout->addSpacing(6);
    layout->addLayout(middle);
    layout->addSpacing(4);
    layout->addLayout(bottom);

    // On load: the groups, then the month up to today.
    groupChoice_ = new kbz::query::QueryGroupChoice(session_,
                                                    {Frame1, Option1, Option2, Option3, Label1, Label2, Combo1,
                                                     Label3, Combo2},
                                                    this);
    const kbz::QueryPeriodDates period = kbz::DefaultQueryBPeriod(platform_.clock->now());
    session_.query.QueryTo = period.To;
    session_.query.QueryFrom = period.From;
    showDate(1, period.To);
    showDate(0, period.From);
    groupChoice_->Load();
    Label6->setVisible(false);
    Label7->setVisible(false);

    CentreOnScreen(this);
    Command1->setFocus();
}

int frmQuery2::spinnerYear(int i) const { return SpinnerYear(VScroll1[i]->value()); }

void frmQuery2::showDate(int i, kbz::Date date)
{
    const kbz::DateFields fields = kbz::DateFieldsOf(date);
    Mnth[i]->setCurrentIndex(fields.Month - 1);
    lblD[i]->setText(QString::fromStdString(fields.Day));
    lblY[i]->setText(QString::fromStdString(fields.Year));
    VScroll1[i]->setValue(SpinnerValue(std::stoi(fields.Year)));
}

void frmQuery2::VScroll1Change(int i, int value)
{
    if (SpinnerYear(value) < kbz::kFirstYear) {
        VScroll1[i]->setValue(SpinnerValue(kbz::kFirstYear)); // comes back here and writes the year
        return;
    }
    lblY[i]->setText(QString::number(SpinnerYear(value)));
}

void frmQuery2::lblYLostFocus(int i)
{
    const int year = kbz::ReadYearBox(ToFile(lblY[i]->text()));
    VScroll1[i]->setValue(SpinnerValue(year));
    // Setting the bar to the value it already has writes nothing, so the box
    // is written here as well.
    lblY[i]->setText(QString::number(year));
}

bool frmQuery2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        for (int i = 0; i < 2; ++i) {
            if (watched != lblY[i])
                continue;
            // Only a move of the focus within this screen counts as leaving
            // the box; a message box or another window taking the focus does
            // not. Enter starts the search without leaving the box, and the
            // search's own year checks see what was typed.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                lblYLostFocus(i);
        }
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
    flags[1] = e.MaintenanceDone;
    flags[2] = e.SurveysDone;
    flags[3] = e.Deck;
    flags[4] = e.Engine;
    const auto checked = kbz::ValidateQueryB(e);
    if (!checked) {
        kbz::query::ShowQueryMessage(platform_, this, checked.error());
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
        progress.searchDone();
        result.exec();
    }
    searching_ = false;
    Command1->setFocus();
}
