/*
 * Builds the controls both query screens share and runs the rules behind them. The Make functions
 * create widgets under the control names the screens use and return them in plain structs; each
 * frame lays out its own controls, and the screen places the frames and the Search row.
 * QueryGroupChoice is wired to one screen's group controls: its radio buttons and lists write the
 * chosen scope's item count and the 1-based current main and sub group into the session, and Load
 * fills the lists and sets the opening state. SearchProgress lives for one search: building it
 * swaps the Search row for the progress labels, step runs per item, and destroying it swaps them
 * back.
 */
#include "query/qt/QuerySupport.h"

#include "widgets/ScreenHelpers.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace kbz::query {

using widgets::FromFile;
using widgets::KeepPlaceWhenHidden;
using widgets::MakeLabel;

// Sets only the name, caption and tick; the parent owns the box, as Qt parents do.
QCheckBox *MakeCheck(QWidget *parent, const char *name, const QString &caption, bool ticked)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(ticked);
    return box;
}

namespace {

QComboBox *MakeGroupList(QWidget *parent, const char *name, const QString &accessibleName)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setAccessibleName(accessibleName);
    // The group names are 60 characters wide as stored; the list keeps a
    // steady width and its drop-down shows them whole.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The closed list stays about 34 characters wide whatever the names' length, so the frame does
    // not grow to the full stored width.
    list->setMinimumContentsLength(34);
    return list;
}

} // namespace

GroupControls MakeGroupFrame(QWidget *parent, const QString &totalName, const QString &totalCaption,
                             const QString &mainLabelName, const QString &subLabelName)
{
    GroupControls c;
    c.frame = new QGroupBox(QStringLiteral("Query group"), parent);
    c.frame->setObjectName(QStringLiteral("Frame1"));
    c.allItems = new QRadioButton(QStringLiteral("&All Items"), c.frame);
    c.allItems->setObjectName(QStringLiteral("Option1"));
    c.mainGroup = new QRadioButton(QStringLiteral("All in a &main group"), c.frame);
    c.mainGroup->setObjectName(QStringLiteral("Option2"));
    c.subGroup = new QRadioButton(QStringLiteral("All in a &sub group"), c.frame);
    c.subGroup->setObjectName(QStringLiteral("Option3"));
    c.totalLabel = MakeLabel(c.frame, totalName, totalCaption);
    c.mainLabel = MakeLabel(c.frame, mainLabelName, QStringLiteral("Select main &group"));
    c.mainList = MakeGroupList(c.frame, "Combo1", QStringLiteral("Select main group"));
    // The buddy makes the label's mnemonic, Alt+G here and Alt+U below, move the focus to its
    // list.
    c.mainLabel->setBuddy(c.mainList);
    c.subLabel = MakeLabel(c.frame, subLabelName, QStringLiteral("Select s&ub group"));
    c.subList = MakeGroupList(c.frame, "Combo2", QStringLiteral("Select sub group"));
    c.subLabel->setBuddy(c.subList);
    // Row 0 holds the all-items button with the total label beside it, the other buttons sit
    // below, and each label stands above its list across both columns.
    auto *layout = new QGridLayout(c.frame);
    layout->addWidget(c.allItems, 0, 0);
    layout->addWidget(c.totalLabel, 0, 1);
    layout->addWidget(c.mainGroup, 1, 0);
    layout->addWidget(c.subGroup, 2, 0);
    // Row 3 holds nothing; its minimum height is the gap between the buttons and the lists.
    layout->setRowMinimumHeight(3, 6);
    layout->addWidget(c.mainLabel, 4, 0, 1, 2);
    layout->addWidget(c.mainList, 5, 0, 1, 2);
    layout->addWidget(c.subLabel, 6, 0, 1, 2);
    layout->addWidget(c.subList, 7, 0, 1, 2);
    // Column 1 takes the spare width, so the buttons in column 0 keep their size.
    layout->setColumnStretch(1, 1);
    return c;
}

DeptControls MakeDeptFrame(QWidget *parent, const char *deckName, const char *engineName, Qt::Orientation orientation)
{
    DeptControls c;
    c.frame = new QGroupBox(QStringLiteral("Query dept."), parent);
    c.frame->setObjectName(QStringLiteral("Frame4"));
    c.deck = MakeCheck(c.frame, deckName, QStringLiteral("Dec&k"), true);
    c.engine = MakeCheck(c.frame, engineName, QStringLiteral("E&ngine"), true);
    const bool sideBySide = orientation == Qt::Horizontal;
    auto *layout = new QBoxLayout(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, c.frame);
    layout->addWidget(c.deck);
    layout->addWidget(c.engine);
    // Only side by side is a stretch added, pushing both boxes to the left.
    if (sideBySide)
        layout->addStretch();
    return c;
}

SearchControls MakeSearchControls(QDialog *screen, const QString &captionName, const QString &caption,
                                  const QString &percentName)
{
    SearchControls c;
    c.search = new QPushButton(QStringLiteral("Search"), screen);
    c.search->setObjectName(QStringLiteral("Command1"));
    // Search is the default button, so Enter in the screen starts a search.
    c.search->setDefault(true);
    c.back = new QPushButton(QStringLiteral("&Back to main menu"), screen);
    c.back->setObjectName(QStringLiteral("Command2"));
    // Back never becomes the default when focused, so Enter keeps pressing Search.
    c.back->setAutoDefault(false);
    // Back goes through the screen's reject, so a screen that overrides reject decides whether
    // leaving is allowed.
    QObject::connect(c.back, &QPushButton::clicked, screen, &QDialog::reject);
    c.caption = MakeLabel(screen, captionName, caption);
    c.percent = MakeLabel(screen, percentName, QString());
    // Wide enough for " 100 % done" plus 4 pixels, so the label does not widen as the percentage
    // grows from "0 % done".
    c.percent->setMinimumWidth(c.percent->fontMetrics().horizontalAdvance(QStringLiteral(" 100 % done")) + 4);
    for (QWidget *w : {static_cast<QWidget *>(c.search), static_cast<QWidget *>(c.back),
                       static_cast<QWidget *>(c.caption), static_cast<QWidget *>(c.percent)})
        KeepPlaceWhenHidden(w);
    // Hidden until a SearchProgress shows them for a search.
    c.caption->setVisible(false);
    c.percent->setVisible(false);

    // The row belongs to no layout yet; the screen adds it to its own.
    c.row = new QHBoxLayout;
    c.row->addWidget(c.caption);
    c.row->addWidget(c.percent);
    c.row->addStretch();
    c.row->addWidget(c.search);
    c.row->addWidget(c.back);
    return c;
}

// --- group choice ------------------------------------------------------------

QueryGroupChoice::QueryGroupChoice(kbz::Session &session, const GroupControls &controls, QObject *parent)
    : QObject(parent), session_(session), c_(controls)
{
    connect(c_.allItems, &QRadioButton::clicked, this, &QueryGroupChoice::Option1Click);
    connect(c_.mainGroup, &QRadioButton::clicked, this, &QueryGroupChoice::Option2Click);
    connect(c_.subGroup, &QRadioButton::clicked, this, &QueryGroupChoice::Option3Click);
    // The lists react to every index change, by the user or by code, which Load and Combo1Click
    // use to run the next list's rule.
    connect(c_.mainList, &QComboBox::currentIndexChanged, this, &QueryGroupChoice::Combo1Click);
    connect(c_.subList, &QComboBox::currentIndexChanged, this, &QueryGroupChoice::Combo2Click);
}

void QueryGroupChoice::Load()
{
    {
        // Blocked while the list is refilled, so clearing and adding do not run Combo1Click on
        // passing indices.
        const QSignalBlocker block(c_.mainList);
        c_.mainList->clear();
        // As stored, all 60 characters: the lists show the names untrimmed.
        for (const auto &mg : session_.db.MainGroups)
            c_.mainList->addItem(FromFile(mg.Name.raw()));
        // Adding to an empty list makes item 0 current; going back to -1 makes the next line a
        // real change, so its signal fires.
        c_.mainList->setCurrentIndex(-1);
    }
    c_.mainList->setCurrentIndex(0); // runs the Combo1 rule, which fills the sub-group list

    // setChecked does not emit clicked, so Option1Click does not run; its work is done here by
    // hand.
    c_.allItems->setChecked(true);
    scope_ = kbz::QueryScope::AllItems;
    const int total = session_.db.TotalItems;
    setScopeCount(total);
    c_.totalLabel->setText(QString::fromStdString(kbz::TotalItemsCaption(total)));
    c_.totalLabel->setEnabled(true);
    widgets::SetEnabled({c_.mainList, c_.mainLabel, c_.subList, c_.subLabel}, false);
}

kbz::QueryGroup QueryGroupChoice::group() const
{
    // The list indices are 0-based and the groups 1-based: index 1 gives group 2, and an empty
    // list, index -1, gives 0.
    return {scope_, c_.mainList->currentIndex() + 1, c_.subList->currentIndex() + 1};
}

void QueryGroupChoice::setScopeCount(int count)
{
    // The session keeps the count beside the choice, and the frame title is renewed from the same
    // count.
    session_.query.ScopeItemCount = static_cast<std::int16_t>(count);
    c_.frame->setTitle(QString::fromStdString(kbz::QueryGroupCaption(count)));
}

void QueryGroupChoice::Option1Click()
{
    scope_ = kbz::QueryScope::AllItems;
    setScopeCount(session_.db.TotalItems);
    c_.totalLabel->setEnabled(true);
    c_.mainList->setEnabled(false);
    c_.mainLabel->setEnabled(false);
    c_.subList->setEnabled(false);
    c_.subLabel->setEnabled(false);
}

void QueryGroupChoice::Option2Click()
{
    scope_ = kbz::QueryScope::MainGroup;
    // The count uses the current main and sub group that the list rules keep in the session, so it
    // matches the lists as they stand.
    setScopeCount(kbz::CountScopeItems(session_.db, {scope_, session_.CurMainGroup, session_.CurSubGroup}));
    c_.totalLabel->setEnabled(false);
    c_.mainList->setEnabled(true);
    c_.mainLabel->setEnabled(true);
    c_.subList->setEnabled(false);
    c_.subLabel->setEnabled(false);
}

void QueryGroupChoice::Option3Click()
{
    scope_ = kbz::QueryScope::SubGroup;
    setScopeCount(kbz::CountScopeItems(session_.db, {scope_, session_.CurMainGroup, session_.CurSubGroup}));
    c_.totalLabel->setEnabled(false);
    c_.mainList->setEnabled(true);
    c_.mainLabel->setEnabled(true);
    c_.subList->setEnabled(true);
    c_.subLabel->setEnabled(true);
}

void QueryGroupChoice::Combo1Click(int index)
{
    // An index of -1, from an emptied or unset list, changes nothing.
    if (index < 0)
        return;
    // Stored 1-based: index 0 is main group 1.
    session_.CurMainGroup = static_cast<std::uint8_t>(index + 1);
    {
        const QSignalBlocker block(c_.subList);
        c_.subList->clear();
        for (const auto &sg : session_.db.mainGroup(index + 1).SubGroups)
            c_.subList->addItem(FromFile(sg.Name.raw()));
        // As in Load: back to -1, so the line at the end fires Combo2Click even though adding made
        // item 0 current.
        c_.subList->setCurrentIndex(-1);
    }
    // Recounted here only in the main-group scope; in the sub-group scope the Combo2 rule run next
    // does the count.
    if (c_.mainGroup->isChecked())
        setScopeCount(kbz::CountScopeItems(session_.db, {kbz::QueryScope::MainGroup, index + 1, 1}));
    c_.subList->setCurrentIndex(0); // runs the Combo2 rule
}

void QueryGroupChoice::Combo2Click(int index)
{
    if (index < 0)
        return;
    session_.CurSubGroup = static_cast<std::uint8_t>(index + 1);
    // Only in the sub-group scope does a new sub group change the count; for example, index 0
    // under main group 2 counts sub group 1 of main group 2.
    if (c_.subGroup->isChecked())
        setScopeCount(kbz::CountScopeItems(session_.db, {kbz::QueryScope::SubGroup, session_.CurMainGroup, index + 1}));
}

// --- search progress -----------------------------------------------------------

SearchProgress::SearchProgress(const kbz::platform::Platform &platform, QLabel *caption, QLabel *percent,
                               QWidget *search, QWidget *back)
    : platform_(platform), caption_(caption), percent_(percent), search_(search), back_(back)
{
    // The progress labels take the place of Search and Back until the destructor brings them back.
    percent_->setText(QStringLiteral("0 % done"));
    caption_->setVisible(true);
    percent_->setVisible(true);
    search_->setVisible(false);
    back_->setVisible(false);
    // Starts at -1 rather than 0, so a first step reporting 0 still renews the text.
    shownPercent_ = -1;
    // Pumped once, so the swapped row is drawn before the search keeps the event loop busy.
    platform_.events->pump();
}

SearchProgress::~SearchProgress()
{
    // Calls searchDone as well, so the normal pointer returns however the search ends.
    searchDone();
    caption_->setVisible(false);
    percent_->setVisible(false);
    search_->setVisible(true);
    back_->setVisible(true);
}

void SearchProgress::step(int visited, int base)
{
    const long long percent = kbz::ProgressPercent(visited, base);
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        percent_->setText(QString::fromStdString(kbz::ProgressText(visited, base)));
    }
    // The pump lets events run at most every few milliseconds anyway; asking
    // it every 64 items (some microseconds of searching) rather than after
    // every one spares a clock reading per item.
    if (visited % kItemsPerPumpCheck == 0)
        platform_.events->pumpIfDue();
}

void SearchProgress::searchDone()
{
    // Only the pointer changes here; the labels and buttons change back in the destructor.
    hourglass_.restore();
}

} // namespace kbz::query
