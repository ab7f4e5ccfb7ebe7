/*
 * The print screen: category radio buttons, main-group and sub-group combos filled from the
 * session database, and Deck/Engine check boxes. After every change it recounts the selected items
 * through kbz::CountItemsToPrint and shows the count in Label6. Combo indices are 0-based, so 1 is
 * added to get the 1-based positions ListingChoice expects. The filling_ flag mutes the combos'
 * change signals while they are refilled, so a refill is followed by one recount rather than one
 * per entry. Print stores the chosen groups in the session's CurMainGroup and CurSubGroup, then
 * runs frmPrn modally with Catt and Dept.
 */
#include "print/frmPrint.h"

#include "print/frmPrn.h"
#include "widgets/Accessible.h"
#include "widgets/ScreenHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace kbz::widgets;

using kbz::platform::MsgIcon;

namespace {

// Label6's colour: black when something would print, dark red when the count is zero.
const QColor kCountColour(0, 0, 0);
const QColor kNothingColour(128, 0, 0);

} // namespace

// CustomizeWindowHint with only WindowTitleHint keeps the title bar without the close button, so
// the dialog is left through its two buttons or Esc.
frmPrint::frmPrint(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session),
      platform_(platform)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QString());

    Label4 = MakeLabel(this, "Label4", QStringLiteral("KBZ - Print Database"));
    QFont title = Label4->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() + 3);
    Label4->setFont(title);
    Label4->setAlignment(Qt::AlignCenter);
    NameAfterHeading(this, Label4);

    Frame1 = new QGroupBox(QStringLiteral("Select Category"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Option3 = new QRadioButton(QStringLiteral("&Entire database"), Frame1);
    Option3->setObjectName(QStringLiteral("Option3"));
    Option2 = new QRadioButton(QStringLiteral("&Main group"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option1 = new QRadioButton(QStringLiteral("&Sub group only"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option3->setChecked(true);

    // Str$ of the total: a leading blank stands where a minus sign would.
    const int total = session_.db.TotalItems;
    // The figure is the stored TotalItems, not a count, so it can differ from Label6. For example,
    // 250 reads "Total items to print -  250", with two blanks.
    Label3 = MakeLabel(Frame1, "Label3",
                       QStringLiteral("Total items to print - ") + (total >= 0 ? QStringLiteral(" ") : QString()) +
                           QString::number(total));

    Label1 = MakeLabel(Frame1, "Label1", QStringLiteral("Select main-&group"));
    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setAccessibleName(QStringLiteral("Select main-group"));
    Label1->setBuddy(Combo1);
    Label2 = MakeLabel(Frame1, "Label2", QStringLiteral("Select s&ub-group"));
    Combo2 = new QComboBox(Frame1);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setAccessibleName(QStringLiteral("Select sub-group"));
    Label2->setBuddy(Combo2);
    for (QComboBox *combo : {Combo1, Combo2}) {
        // Sixty characters with their blanks would make the box very wide.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(30);
    }

    auto *frame1Layout = new QGridLayout(Frame1);
    frame1Layout->addWidget(Option3, 0, 0, 1, 2);
    frame1Layout->addWidget(Option2, 1, 0, 1, 2);
    frame1Layout->addWidget(Option1, 2, 0, 1, 2);
    frame1Layout->addWidget(Label3, 3, 0, 1, 2);
    // An empty 6-pixel row separates the radio buttons from the group selectors.
    frame1Layout->setRowMinimumHeight(4, 6);
    frame1Layout->addWidget(Label1, 5, 0);
    frame1Layout->addWidget(Combo1, 5, 1);
    frame1Layout->addWidget(Label2, 6, 0);
    frame1Layout->addWidget(Combo2, 6, 1);

    Frame2 = new QGroupBox(QStringLiteral("Select dept."), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Check1 = new QCheckBox(QStringLiteral("&Deck"), Frame2);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setChecked(true);
    Check2 = new QCheckBox(QStringLiteral("E&ngine"), Frame2);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setChecked(true);
    auto *frame2Layout = new QVBoxLayout(Frame2);
    frame2Layout->addWidget(Check1);
    frame2Layout->addWidget(Check2);
    frame2Layout->addStretch();

    Label6 = MakeLabel(this, "Label6", {});

    Command1 = new QPushButton(QStringLiteral("Print"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    // Neither button is auto-default, so Enter presses Print even when "Back to main menu" has the
    // focus.
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Back to main menu"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(false);

    auto *frames = new QHBoxLayout;
    frames->addWidget(Frame1, 1);
    frames->addWidget(Frame2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(Label4);
    layout->addSpacing(6);
    layout->addLayout(frames);
    layout->addSpacing(6);
    layout->addWidget(Label6);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    // The selectors start disabled because "Entire database" is the initial choice.
    SetEnabled({Label1, Combo1, Label2, Combo2}, false);

    // addItem on an empty combo makes index 0 current and emits currentIndexChanged. The flag
    // stops that from refilling and recounting mid-build.
    filling_ = true;
    for (const auto &mg : session_.db.MainGroups)
        Combo1->addItem(FromFile(mg.Name.raw())); // as stored, trailing blanks included
    // With no main groups the index is -1, so fillSubGroups sees position 0 and leaves Combo2
    // empty.
    Combo1->setCurrentIndex(Combo1->count() > 0 ? 0 : -1);
    fillSubGroups();
    filling_ = false;

    connect(Option3, &QRadioButton::clicked, this, &frmPrint::Option3Click);
    connect(Option2, &QRadioButton::clicked, this, &frmPrint::Option2Click);
    connect(Option1, &QRadioButton::clicked, this, &frmPrint::Option1Click);
    // toggled fires on both ticking and unticking, so every department change recounts.
    connect(Check1, &QCheckBox::toggled, this, &frmPrint::CountItemsToPrint);
    connect(Check2, &QCheckBox::toggled, this, &frmPrint::CountItemsToPrint);
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            Combo1Click();
    });
    connect(Combo2, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            CountItemsToPrint();
    });
    connect(Command1, &QPushButton::clicked, this, &frmPrint::Command1Click);
    // Esc presses "Back to main menu" through reject().
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    platform_.events->pump();
    // The first count is for the whole database with both departments ticked.
    CountItemsToPrint();
    CentreOnScreen(this);
    Option3->setFocus();
}

// The checked radio button decides. If none were checked, the whole database is listed.
kbz::ListingCategory frmPrint::Catt() const
{
    if (Option1->isChecked())
        return kbz::ListingCategory::SubGroup;
    if (Option2->isChecked())
        return kbz::ListingCategory::MainGroup;
    return kbz::ListingCategory::Database;
}

// Deck adds 2 and Engine adds 1, giving 3 for both. Neither ticked gives 0, which counts nothing
// and makes Print refuse.
int frmPrint::Dept() const
{
    return (Check1->isChecked() ? kbz::kDeptDeck : 0) + (Check2->isChecked() ? kbz::kDeptEngine : 0);
}

// Combo1 index 0 is main group 1. A position outside the database, such as 0 from an empty Combo1,
// leaves Combo2 empty with index -1. clear() and addItem emit currentIndexChanged, so callers set
// filling_ around this.
void frmPrint::fillSubGroups()
{
    Combo2->clear();
    const int i = Combo1->currentIndex() + 1;
    if (i >= 1 && i <= static_cast<int>(session_.db.MainGroups.size()))
        for (const auto &sg : session_.db.mainGroup(i).SubGroups)
            Combo2->addItem(FromFile(sg.Name.raw()));
    Combo2->setCurrentIndex(Combo2->count() > 0 ? 0 : -1);
}

void frmPrint::CountItemsToPrint()
{
    setCursor(Qt::WaitCursor);
    // The combo positions are passed even for the whole-database category. An empty combo gives
    // position 0, which counts 0 items.
    ItemsToPrint_ =
        kbz::CountItemsToPrint(session_.db, {Catt(), Dept(), Combo1->currentIndex() + 1, Combo2->currentIndex() + 1});
    Label6->setText(QStringLiteral("Number of items selected for printing - ") + QString::number(ItemsToPrint_));
    QPalette palette = Label6->palette();
    // A count of 0 shows "Number of items selected for printing - 0" in dark red.
    palette.setColor(QPalette::WindowText, ItemsToPrint_ > 0 ? kCountColour : kNothingColour);
    Label6->setPalette(palette);
    unsetCursor();
}

void frmPrint::Option3Click()
{
    // The stored total describes only the whole database, so it is enabled only for that choice.
    Label3->setEnabled(true);
    SetEnabled({Label1, Combo1, Label2, Combo2}, false);
    CountItemsToPrint();
}

// Main-group listing: only the main-group selector is usable.
void frmPrint::Option2Click()
{
    Label3->setEnabled(false);
    Label2->setEnabled(false);
    Combo2->setEnabled(false);
    Label1->setEnabled(true);
    Combo1->setEnabled(true);
    CountItemsToPrint();
}

void frmPrint::Option1Click()
{
    Label3->setEnabled(false);
    SetEnabled({Label1, Combo1, Label2, Combo2}, true);
    CountItemsToPrint();
}

// A new main group refills Combo2 with the first sub-group selected, then recounts once.
void frmPrint::Combo1Click()
{
    filling_ = true;
    fillSubGroups();
    filling_ = false;
    platform_.events->pump();
    CountItemsToPrint();
}

void frmPrint::Command1Click()
{
    // A zero count also covers no department ticked. \r\r gives the message's blank line.
    if (ItemsToPrint_ == 0) {
        platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Print Error"),
                                 QStringLiteral("Nothing to print !\r\rThe selected category has no items belonging "
                                                "to the selected department"));
        return;
    }
    // The hand-over to the progress window; the lists keep their choice.
    session_.CurMainGroup = static_cast<std::uint8_t>(Combo1->currentIndex() + 1);
    // An empty combo stores 0 here.
    session_.CurSubGroup = static_cast<std::uint8_t>(Combo2->currentIndex() + 1);
    frmPrn progress(session_, platform_, this);
    progress.Catt = Catt();
    progress.Dept = Dept();
    // exec blocks until the progress window closes. This screen then stays open with its choices,
    // ready for another listing.
    progress.exec();
}
