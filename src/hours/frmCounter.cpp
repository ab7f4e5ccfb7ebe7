/*
 * Builds a dialog whose controls depend on the mode: Add shows a name box, a start date, the
 * starting hours and three place lists; Rename shows only the name box; Attach shows only the
 * lists. The main group, sub group and item lists form a chain: choosing a main group refills the
 * sub-group list, which refills the item list, so the three always describe one path into the
 * database. OK gathers the entries through entered() and hands them to the attempt callback. A
 * returned text is shown as a warning and the dialog stays open; no text closes it as accepted.
 * Controls a mode omits stay null, and entered() leaves their fields at their defaults.
 */
#include "hours/frmCounter.h"

#include "widgets/Accessible.h"
#include "widgets/DateBox.h"
#include "widgets/ScreenHelpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kbz::widgets;

namespace {

// The first entry of each place list: the level above it, whole.
const QString kNotAttached = QStringLiteral("(not attached)");
// Index 0 of the sub-group list once a main group is chosen, so that sub-group index 0 means the
// whole main group.
const QString kWholeMain = QStringLiteral("(the whole main group)");
// Index 0 of the item list once a sub group is chosen, so that item index 0 means the whole sub
// group.
const QString kWholeSub = QStringLiteral("(the whole sub group)");

// The list is kept wide enough for 40 characters of entry, and the caption's & key moves the focus
// to it.
QComboBox *MakeList(QWidget *parent, const QString &name, QLabel *caption)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(40);
    caption->setBuddy(list);
    return list;
}

} // namespace

frmCounter::frmCounter(Mode mode, const kbz::VesselDatabase &db, const kbz::Counter *current, kbz::Date today,
                       const kbz::platform::Platform &platform, Attempt attempt, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), db_(db),
      platform_(platform), attempt_(std::move(attempt))
{
    setObjectName(QStringLiteral("frmCounter"));
    // Any mode other than Add and Rename gets the Attach heading.
    const QString heading = mode == Mode::Add      ? QStringLiteral("Add Counter")
                            : mode == Mode::Rename ? QStringLiteral("Rename Counter")
                                                   : QStringLiteral("Attach Counter");
    setWindowTitle(QStringLiteral("KBZ - ") + heading);
    lblHeading = MakeHeading(this, QStringLiteral("lblHeading"), heading);
    NameAfterHeading(this, lblHeading);

    auto *grid = new QGridLayout;
    int row = 0;
    // Only Rename prefills the name from the current counter; Add with no current counter starts
    // blank.
    if (mode != Mode::Attach) {
        lblName = MakeLabel(this, QStringLiteral("lblName"), QStringLiteral("Counter &name"));
        txtName = MakeBox(this, QStringLiteral("txtName"), static_cast<int>(kbz::kMaxCounterName), lblName);
        if (current)
            txtName->setText(QString::fromStdString(current->meter.name));
        grid->addWidget(lblName, row, 0);
        grid->addWidget(txtName, row++, 1);
    }
    if (mode == Mode::Add) {
        lblStart = MakeLabel(this, QStringLiteral("lblStart"), QStringLiteral("&Start date"));
        dtpStart = MakeDateBox(this, QStringLiteral("dtpStart"), today, lblStart);
        lblStartValue = MakeLabel(this, QStringLiteral("lblStartValue"), QStringLiteral("Hours at the s&tart"));
        txtStartValue = MakeBox(this, QStringLiteral("txtStartValue"), 9, lblStartValue);
        // A new counter starts at zero hours unless the user types another value.
        txtStartValue->setText(QStringLiteral("0"));
        grid->addWidget(lblStart, row, 0);
        grid->addWidget(dtpStart, row++, 1, Qt::AlignLeft);
        grid->addWidget(lblStartValue, row, 0);
        grid->addWidget(txtStartValue, row++, 1, Qt::AlignLeft);
    }
    if (mode != Mode::Rename) {
        lblMain = MakeLabel(this, QStringLiteral("lblMain"), QStringLiteral("Attached to &main group"));
        cboMain = MakeList(this, QStringLiteral("cboMain"), lblMain);
        lblSub = MakeLabel(this, QStringLiteral("lblSub"), QStringLiteral("S&ub group"));
        cboSub = MakeList(this, QStringLiteral("cboSub"), lblSub);
        lblItem = MakeLabel(this, QStringLiteral("lblItem"), QStringLiteral("&Item"));
        cboItem = MakeList(this, QStringLiteral("cboItem"), lblItem);
        // The list position is passed straight to db_.mainGroup in fillSubGroups, so position 0
        // must stay the not-attached entry and position 1 the first of MainGroups.
        cboMain->addItem(kNotAttached);
        for (const auto &main : db_.MainGroups)
            cboMain->addItem(FromFile(main.Name.trimmed()));
        grid->addWidget(lblMain, row, 0);
        grid->addWidget(cboMain, row++, 1);
        grid->addWidget(lblSub, row, 0);
        grid->addWidget(cboSub, row++, 1);
        grid->addWidget(lblItem, row, 0);
        grid->addWidget(cboItem, row++, 1);
        connect(cboMain, &QComboBox::currentIndexChanged, this, &frmCounter::fillSubGroups);
        connect(cboSub, &QComboBox::currentIndexChanged, this, &frmCounter::fillItems);
        // Each list must be filled before its index is set, hence main, fill, sub, fill, item.
        // When an index stays at 0, setCurrentIndex emits no change signal, so the explicit fill
        // calls are what populate the lower lists.
        const kbz::CounterPlace place = current ? current->place : kbz::CounterPlace{};
        cboMain->setCurrentIndex(place.mainGroup);
        fillSubGroups();
        cboSub->setCurrentIndex(place.subGroup);
        fillItems();
        cboItem->setCurrentIndex(place.item);
    }

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter anywhere in the dialog presses OK; Cancel never becomes the default, even while it has
    // the focus.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmCounter::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(lblHeading);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    CentreOnScreen(this);
    // Without a name box the mode is Attach, which always builds cboMain, so one of the two
    // exists.
    if (txtName)
        txtName->setFocus();
    else
        cboMain->setFocus();
}

// Rebuilds the sub-group list from scratch. Example: main 2 gives "(the whole main group)"
// followed by the sub groups of main group 2, while main 0 leaves only "(not attached)", and the
// list is disabled. The item list is then rebuilt, because its contents depend on the sub group
// that clear() just reset.
void frmCounter::fillSubGroups()
{
    const int main = cboMain->currentIndex();
    cboSub->clear();
    cboSub->addItem(main > 0 ? kWholeMain : kNotAttached);
    if (main > 0)
        for (const auto &sub : db_.mainGroup(main).SubGroups)
            cboSub->addItem(FromFile(sub.Name.trimmed()));
    cboSub->setEnabled(main > 0);
    fillItems();
}

// With no sub group chosen, the first entry copies the sub list's first text ("(not attached)" or
// "(the whole main group)"), so the item list reads the same as the level above. Each item shows
// its MCode and Description joined by a space, and the list is enabled only under a chosen main
// and sub group.
void frmCounter::fillItems()
{
    const int main = cboMain->currentIndex();
    const int sub = cboSub->currentIndex();
    cboItem->clear();
    cboItem->addItem(sub > 0 ? kWholeSub : cboSub->itemText(0));
    if (main > 0 && sub > 0)
        for (const auto &item : db_.mainGroup(main).subGroup(sub).Items)
            cboItem->addItem(FromFile(item.MCode.trimmed()) + QLatin1Char(' ') + FromFile(item.Description.trimmed()));
    cboItem->setEnabled(main > 0 && sub > 0);
}

frmCounter::Entered frmCounter::entered() const
{
    Entered e;
    if (txtName)
        e.name = txtName->text().trimmed().toUtf8().toStdString();
    if (dtpStart)
        e.start = DateOf(dtpStart);
    if (txtStartValue)
        e.startValue = kbz::ParseHours(txtStartValue->text().trimmed().toStdString());
    if (cboMain) {
        // max(0, …) turns an empty list's -1 into 0. A level is forced to 0 when the one above is
        // 0, so a place never names a sub group without a main group or an item without a sub
        // group.
        e.place.mainGroup = std::max(0, cboMain->currentIndex());
        e.place.subGroup = e.place.mainGroup > 0 ? std::max(0, cboSub->currentIndex()) : 0;
        e.place.item = e.place.subGroup > 0 ? std::max(0, cboItem->currentIndex()) : 0;
    }
    return e;
}

// Only the callback decides. A refusal keeps the dialog open with the entries intact so the user
// can correct them; only a success closes it.
void frmCounter::cmdOKClick()
{
    if (const auto refused = attempt_(entered())) {
        platform_.messages->show(this, kbz::platform::MsgIcon::Warning, QStringLiteral("Error"), *refused);
        return;
    }
    accept();
}
