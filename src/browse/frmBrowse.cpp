/*
 * Presents the vessel's maintenance list as a tree beside a details panel, with buttons to update
 * an item, see its history, find text, open or close every branch and show the legend. The tree is
 * built from BuildBrowseTree nodes once the window has painted. nodes_ keeps those nodes, and
 * items_ keeps the view item of each node at its index minus one, looked up through node().
 * treeReady_ is cleared whenever the code itself changes the tree, so the currentItemChanged
 * handler shows nothing; each such step sets it again and then calls ShowSelectedNode itself. A
 * selected item's position goes into session_.CurMainGroup, CurSubGroup and CurItem, where
 * ShowItemDetails and the update screen read it.
 */
#include "browse/frmBrowse.h"

#include "browse/frmFind.h"
#include "browse/frmHistory.h"
#include "browse/frmLegend.h"
#include "browse/frmUpdate.h"
#include "browse/qt/TreeImages.h"
#include "model/Cp1252.h"
#include "model/HourLimits.h"
#include "model/ItemDetails.h"
#include "model/StatusRules.h"
#include "store/Companions.h"
#include "widgets/Accessible.h"
#include "widgets/ScreenHelpers.h"
#include "widgets/WindowPlace.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace kbz::widgets;

using kbz::platform::MsgIcon;

namespace {

// Half the blink period of the status label: it is hidden for one interval and shown for the next.
constexpr int kBlinkInterval = 500; // ms
// The size of the status images drawn beside the tree's nodes.
const QSize kTreeImageSize(32, 32);

// Gives a label room for exactly two lines of its font, so the panel does not
// jump when a long description or remark wraps.
void MakeTwoLines(QLabel *label)
{
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFixedHeight(label->fontMetrics().lineSpacing() * 2 + 2);
}

} // namespace

frmBrowse::frmBrowse(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session),
      platform_(platform)
{
    setObjectName(QStringLiteral("frmBrowse"));
    setWindowTitle(QStringLiteral("KBZ - Update / Browse"));

    // Images are kept at indices 1 to 7, the range setNodeImage accepts; index 0 stays empty.
    for (int image = 1; image <= 7; ++image)
        images_[static_cast<std::size_t>(image)] = TreeImageIcon(image);

    Label5 = MakeLabel(this, QStringLiteral("Label5"), QStringLiteral("KBZ - Update / Browse"));
    QFont title = Label5->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() + 3);
    Label5->setFont(title);
    Label5->setAlignment(Qt::AlignCenter);

    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Maintenance list"));

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setAccessibleName(QStringLiteral("Maintenance list"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setIconSize(kTreeImageSize);
    TreeView1->setUniformRowHeights(true);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setAnimated(false);
    TreeView1->setMinimumSize(400, 520);
    TreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    TreeView1->header()->setStretchLastSection(false);
    Label1->setBuddy(TreeView1);

    // The details panel.
    Frame1 = new QGroupBox(QStringLiteral("Details"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // Captions and values share the Dtls array: the captions sit at the fixed indices set just
    // below, and each row pairs a caption with the label that holds its value.
    for (int i = 0; i < 20; ++i)
        Dtls[static_cast<std::size_t>(i)] = MakeLabel(Frame1, QStringLiteral("Dtls(%1)").arg(i));
    // Captions of value labels 17 and 18, placed in the rows below.
    Label4[0] = MakeLabel(Frame1, QStringLiteral("Label4(0)"), QStringLiteral("Maintenance interval"));
    Label4[1] = MakeLabel(Frame1, QStringLiteral("Label4(1)"), QStringLiteral("Survey interval"));
    const std::pair<int, const char *> captions[] = {
        {1, "Maintenance code"},    {3, "Department"}, {5, "Survey code"},
        {7, "Last date of survey"}, {8, "Survey due"}, {9, "Last date of maintenance"},
        {10, "Maintenance due"},    {11, "Status -"},
    };
    for (const auto &[index, text] : captions)
        Dtls[static_cast<std::size_t>(index)]->setText(QString::fromLatin1(text));
    QFont bold = Dtls[0]->font();
    bold.setBold(true);
    Dtls[0]->setFont(bold);
    // Dtls[0] is the item description, Dtls[16] the status value, which blinks, and Dtls[19] the
    // remarks.
    MakeTwoLines(Dtls[0]);
    MakeTwoLines(Dtls[16]);
    MakeTwoLines(Dtls[19]);
    Dtls[16]->setFont(bold);
    // The blinking status hides and shows its label; the row keeps its place.
    KeepPlaceWhenHidden(Dtls[16]);
    Line1 = new QFrame(Frame1);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);

    auto *details = new QGridLayout(Frame1);
    details->setHorizontalSpacing(14);
    details->setVerticalSpacing(8);
    int row = 0;
    // The description spans both columns at the top of the panel.
    details->addWidget(Dtls[0], row++, 0, 1, 2);
    const std::pair<QLabel *, int> rows[] = {
        {Dtls[5], 6},  {Dtls[1], 2},  {Dtls[3], 4},    {Dtls[7], 12},  {Label4[1], 18},
        {Dtls[8], 13}, {Dtls[9], 14}, {Label4[0], 17}, {Dtls[10], 15}, {Dtls[11], 16},
    };
    for (const auto &[caption, value] : rows) {
        QLabel *valueLabel = Dtls[static_cast<std::size_t>(value)];
        MarkValueLabel(valueLabel, caption);
        details->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignTop);
        details->addWidget(valueLabel, row++, 1);
    }
    // The hour side, shown for an item by running hours only.
    const char *hourNames[kbz::kHourDetailCount] = {"lblHoursCounter", "lblHoursInterval",  "lblHoursAtJob",
                                                    "lblHoursDue",     "lblHoursRemaining", "lblHoursDueDate",
                                                    "lblHoursGovern"};
    for (int n = 0; n < kbz::kHourDetailCount; ++n) {
        const auto at = static_cast<std::size_t>(n);
        const QString name = QLatin1String(hourNames[n]);
        lblHoursCaption[at] =
            MakeLabel(Frame1, name + QStringLiteral("Caption"), QString::fromLatin1(kbz::kHourDetailCaptions[at]));
        lblHours[at] = MakeLabel(Frame1, name);
        lblHours[at]->setWordWrap(true);
        MarkValueLabel(lblHours[at], lblHoursCaption[at]);
        details->addWidget(lblHoursCaption[at], row, 0, Qt::AlignLeft | Qt::AlignTop);
        details->addWidget(lblHours[at], row++, 1);
        // Hidden until showHourDetails finds an item by running hours.
        lblHoursCaption[at]->setVisible(false);
        lblHours[at]->setVisible(false);
    }
    lblHistoryCaption = MakeLabel(Frame1, QStringLiteral("lblHistoryCaption"), QStringLiteral("History entries"));
    lblHistoryCount = MakeLabel(Frame1, QStringLiteral("lblHistoryCount"));
    lblLastCaption = MakeLabel(Frame1, QStringLiteral("lblLastCaption"), QStringLiteral("Last history entry"));
    lblHistoryLast = MakeLabel(Frame1, QStringLiteral("lblHistoryLast"));
    for (const auto &[caption, value] :
         {std::pair{lblHistoryCaption, lblHistoryCount}, {lblLastCaption, lblHistoryLast}}) {
        MarkValueLabel(value, caption);
        details->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignTop);
        details->addWidget(value, row++, 1);
    }
    // The description and remarks have no caption label, so they are given a caption text instead.
    MarkValueLabel(Dtls[0], QStringLiteral("Description"));
    MarkValueLabel(Dtls[19], QStringLiteral("Remarks"));
    details->addWidget(Line1, row++, 0, 1, 2);
    details->addWidget(Dtls[19], row++, 0, 1, 2);
    details->setRowStretch(row, 1);
    details->setColumnMinimumWidth(1, 220);
    details->setColumnStretch(1, 1);

    // Every button starts hidden, and FillTree shows them only once the tree is complete.
    auto makeButton = [this](const char *name, const QString &caption) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QLatin1String(name));
        button->setVisible(false);
        return button;
    };
    Command2 = makeButton("Command2", QStringLiteral("Update"));
    // Enter presses Update.
    Command2->setDefault(true);
    cmdHistory = makeButton("cmdHistory", QStringLiteral("&History"));
    Command3 = makeButton("Command3", QStringLiteral("&Find"));
    Command4 = makeButton("Command4", QStringLiteral("Find &next"));
    // Find next stays disabled until a search has found something.
    Command4->setEnabled(false);
    Command6 = makeButton("Command6", QStringLiteral("&Open all"));
    Command7 = makeButton("Command7", QStringLiteral("&Close all"));
    Command5 = makeButton("Command5", QStringLiteral("&Legend"));
    Command1 = makeButton("Command1", QStringLiteral("&Back to Main Menu"));
    connect(Command1, &QPushButton::clicked, this, &frmBrowse::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &frmBrowse::Command2Click);
    connect(Command3, &QPushButton::clicked, this, &frmBrowse::Command3Click);
    connect(Command4, &QPushButton::clicked, this, &frmBrowse::Command4Click);
    connect(Command5, &QPushButton::clicked, this, &frmBrowse::Command5Click);
    connect(Command6, &QPushButton::clicked, this, &frmBrowse::Command6Click);
    connect(Command7, &QPushButton::clicked, this, &frmBrowse::Command7Click);
    connect(cmdHistory, &QPushButton::clicked, this, &frmBrowse::cmdHistoryClick);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kBlinkInterval);
    connect(Timer1, &QTimer::timeout, this, &frmBrowse::Timer1Timer);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        // The guard keeps selection changes made while building, searching, opening or closing
        // from redrawing the panel; those steps call ShowSelectedNode themselves.
        if (current && treeReady_)
            ShowSelectedNode();
    });
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, &frmBrowse::TreeView1Collapse);

    auto *left = new QVBoxLayout;
    left->addWidget(Label1);
    left->addWidget(TreeView1, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(Frame1, 1);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addLayout(right);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Command2, cmdHistory, Command3, Command4, Command6, Command7, Command5})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(Command1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label5);
    // The note is given the session's HoursUnreadable flag along with its text.
    layout->addWidget(MakeHoursUnknownNote(
        this, session_.HoursUnreadable,
        QStringLiteral("Running hours unknown: the maintenance history file cannot be read, so items maintained by "
                       "running hours are shown by the calendar alone and may be due sooner than shown.")));
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    // The buttons start hidden; the usual size is the size with them shown.
    for (QPushButton *b : {Command1, Command2, Command3, Command4, Command5, Command6, Command7, cmdHistory})
        b->setVisible(true);
    // The window is at least 920 pixels wide.
    const QSize usual = sizeHint().expandedTo(QSize(920, 0));
    for (QPushButton *b : {Command1, Command2, Command3, Command4, Command5, Command6, Command7, cmdHistory})
        b->setVisible(false);
    resize(usual);
    // A larger window gives the tree the room; the details keep theirs.
    MakeResizable(this, platform_, session_.SystemUser);
    // Installed last, so the tree's column is fitted again each time the tree is resized.
    TreeView1->installEventFilter(this);
}

bool frmBrowse::eventFilter(QObject *watched, QEvent *event)
{
    // The event is not consumed; the tree still handles its own resize.
    if (watched == TreeView1 && event->type() == QEvent::Resize)
        fitTreeColumn();
    return QDialog::eventFilter(watched, event);
}

void frmBrowse::fitTreeColumn()
{
    // The column is at least as wide as the view (less a vertical scroll
    // bar), so a selected node is highlighted across the whole row; a longer
    // text still widens it and brings the horizontal scroll bar.
    TreeView1->header()->setMinimumSectionSize(TreeView1->width() - 2 * TreeView1->frameWidth() -
                                               TreeView1->verticalScrollBar()->sizeHint().width());
}

QTreeWidgetItem *frmBrowse::node(int index) const
{
    // Node indices start at 1. Any index outside the nodes, including a parent index of 0, gives
    // no item.
    if (index < 1 || index > static_cast<int>(items_.size()))
        return nullptr;
    return items_[static_cast<std::size_t>(index - 1)];
}

void frmBrowse::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitTreeColumn();
    // buildPending_ is set outside this file.
    if (buildPending_) {
        // Build once the screen has painted, so the user sees it while waiting.
        QTimer::singleShot(0, this, [this] {
            // Checked again when the timer runs, so a screen shown twice before then builds the
            // tree only once.
            if (buildPending_)
                FillTree();
        });
    }
}

void frmBrowse::keyPressEvent(QKeyEvent *event)
{
    // The screen has no cancel button: Esc does nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmBrowse::FillTree()
{
    // Cleared first, so a show during the pumped events below does not start a second build.
    buildPending_ = false;
    WaitCursor hourglass;
    treeReady_ = false;
    // Hidden while building, so no button acts on a tree that is only half made.
    for (QPushButton *b : {Command1, Command2, Command3, Command4, Command5, Command6, Command7, cmdHistory})
        b->setVisible(false);
    Label1->setText(QStringLiteral("Initializing tree - Please wait . . ."));
    TreeView1->clear();
    items_.clear();
    // Lets the wait text be painted before the long build starts.
    platform_.events->pump();

    // No item is selected any more, so nothing should blink.
    Timer1->stop();
    const kbz::Date now = platform_.clock->now();
    // The hour limits are worked out once for the whole tree instead of once per item.
    const kbz::HourLimits limits(session_.db, session_.Hours, now);
    nodes_ = kbz::BuildBrowseTree(session_.db, now, &limits);
    // Built apart from the view and added in one step: the view lays out
    // once instead of once per node.
    items_.resize(nodes_.size());
    for (const kbz::BrowseNode &n : nodes_) {
        // A node's parent must come before it in nodes_, or it finds no parent item.
        QTreeWidgetItem *parentItem = node(n.parent);
        auto *item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem;
        item->setText(0, FromFile(n.text));
        item->setData(0, kIndexRole, n.index);
        item->setData(0, kKeyRole, QString::fromLatin1(n.key.data(), static_cast<int>(n.key.size())));
        setNodeImage(item, n.image);
        // Every item is stored at its node's index, so node() and the search's hit indices refer
        // to the same items.
        items_[static_cast<std::size_t>(n.index - 1)] = item;
        platform_.events->pumpIfDue();
    }
    // Only the root is added to the view; every other item hangs below it through its parent.
    if (QTreeWidgetItem *root = node(1)) {
        TreeView1->addTopLevelItem(root);
        root->setExpanded(true);
    }

    for (QPushButton *b : {Command1, Command2, Command3, Command4, Command5, Command6, Command7, cmdHistory})
        b->setVisible(true);
    // Nothing is selected yet, so there is no item to update.
    Command2->setEnabled(false);
    Label1->setText(QStringLiteral("Maintenance list"));
    hourglass.restore();
    treeReady_ = true;
}

void frmBrowse::setNodeImage(QTreeWidgetItem *item, int image)
{
    // An image outside 1 to 7 leaves the node's icon as it was.
    if (image < 1 || image > 7)
        return;
    item->setIcon(0, images_[static_cast<std::size_t>(image)]);
    // Kept with the node so refreshItemImages can tell whether the icon needs to change.
    item->setData(0, kImageRole, image);
    item->setData(0, Qt::AccessibleDescriptionRole, TreeImageCaption(image));
}

void frmBrowse::ShowSelectedNode()
{
    QTreeWidgetItem *current = TreeView1->currentItem();
    if (!current)
        return;
    const std::string key = current->data(0, kKeyRole).toString().toStdString();
    switch (kbz::KindOfKey(key)) {
    case kbz::KeyKind::Group:
        // A group has no details, and Update acts on items only.
        ClearDetails();
        Command2->setEnabled(false);
        break;
    case kbz::KeyKind::Item:
        if (const auto pos = kbz::DecodeItemKey(key)) {
            // These positions are what ShowItemDetails and the update screen read, so they must be
            // set before either runs.
            session_.CurMainGroup = static_cast<std::uint8_t>(pos->mainGroup);
            session_.CurSubGroup = static_cast<std::uint8_t>(pos->subGroup);
            session_.CurItem = static_cast<std::uint8_t>(pos->item);
            Command2->setEnabled(true);
            ShowItemDetails();
        }
        break;
    case kbz::KeyKind::Other:
        break;
    }
}

void frmBrowse::ShowItemDetails()
{
    kbz::MaintenanceItem *item =
        kbz::ItemAt(session_.db, {session_.CurMainGroup, session_.CurSubGroup, session_.CurItem});
    // An item that no longer exists leaves the panel as it was.
    if (!item)
        return;
    const kbz::Date now = platform_.clock->now();
    const auto limit = kbz::HourLimitOf(session_.db, session_.Hours,
                                        {session_.CurMainGroup, session_.CurSubGroup, session_.CurItem}, now);
    const kbz::ItemDetails details = kbz::MakeItemDetails(*item, now, limit ? &*limit : nullptr);
    for (int i : kbz::kDetailValueLabels)
        Dtls[static_cast<std::size_t>(i)]->setText(FromFile(details.dtls[static_cast<std::size_t>(i)]));
    showHourDetails(details);
    // The blink may have left the status hidden; each item starts with it shown.
    Dtls[16]->setVisible(true);
    if (details.statusCode != kbz::StatusOK)
        Timer1->start();
    else
        Timer1->stop();
    // Showing the status stores it in the item; that alone does not count as
    // a change of the database, so DatabaseClean stays as it is.
    item->StatusFlag = static_cast<std::uint8_t>(details.statusCode);
    // The node's image follows the status just worked out, so the tree and the panel agree.
    if (QTreeWidgetItem *current = TreeView1->currentItem())
        setNodeImage(current, kbz::StatusIcon(details.statusCode));
    ShowHistorySummary(*item);
}

kbz::HistoryReader &frmBrowse::history()
{
    // Opened on first use, then shared by the summary and the history screen.
    if (!history_.isOpen())
        history_.open(session_);
    return history_;
}

void frmBrowse::ShowHistorySummary(const kbz::MaintenanceItem &item)
{
    // A journal that cannot be read shows no figures here; the History
    // button says why.
    const auto summary = history().summaryFor(kbz::Cp1252ToUtf8(item.MCode.trimmed()), session_.RunHistory);
    if (!summary) {
        lblHistoryCount->clear();
        lblHistoryLast->clear();
        return;
    }
    lblHistoryCount->setText(QString::number(summary->count));
    // An item with entries but no last date shows its count only.
    lblHistoryLast->setText(summary->lastDate ? QString::fromStdString(kbz::FormatDdMmmYyyy(*summary->lastDate))
                                              : QString());
}

void frmBrowse::showHourDetails(const kbz::ItemDetails &details)
{
    // Captions and values shown and hidden together: the panel of an item
    // by the calendar alone is the one it always was.
    for (std::size_t n = 0; n < lblHours.size(); ++n) {
        lblHours[n]->setText(QString::fromStdString(details.hours[n]));
        lblHours[n]->setVisible(details.byHours);
        lblHoursCaption[n]->setVisible(details.byHours);
    }
}

void frmBrowse::ClearDetails()
{
    showHourDetails(kbz::ItemDetails{});
    for (int i : kbz::kDetailValueLabels)
        Dtls[static_cast<std::size_t>(i)]->clear();
    lblHistoryCount->clear();
    lblHistoryLast->clear();
}

void frmBrowse::SetBrowseBusy(bool busy)
{
    // Enabling sets every button on, including Update and Find next; callers then correct those
    // two through ShowSelectedNode, allowUpdateOnlyForItem or Command4.
    for (QPushButton *b : {Command1, Command2, Command3, Command4, Command5, Command6, Command7, cmdHistory})
        b->setEnabled(!busy);
    Label1->setText(busy ? QStringLiteral("Please wait . . .") : QStringLiteral("Maintenance list"));
}

void frmBrowse::allowUpdateOnlyForItem()
{
    // Used after a failed search, when ShowSelectedNode is not called: Update stays usable only
    // while an item is selected.
    QTreeWidgetItem *current = TreeView1->currentItem();
    Command2->setEnabled(current &&
                         kbz::KindOfKey(current->data(0, kKeyRole).toString().toStdString()) == kbz::KeyKind::Item);
}

void frmBrowse::Timer1Timer()
{
    // Each tick flips the status between hidden and shown; KeepPlaceWhenHidden keeps the row's
    // place.
    Dtls[16]->setVisible(!Dtls[16]->isVisible());
}

void frmBrowse::TreeView1Collapse(QTreeWidgetItem *item)
{
    // Collapses made while the tree is built, opened or closed are left to those steps.
    if (!treeReady_ || !item)
        return;
    QTreeWidgetItem *current = TreeView1->currentItem();
    // A selection hidden inside the closed branch moves to the branch itself,
    // so Update never acts on an item the user cannot see.
    for (QTreeWidgetItem *p = current ? current->parent() : nullptr; p; p = p->parent()) {
        if (p == item) {
            TreeView1->setCurrentItem(item); // shows it through currentItemChanged
            return;
        }
    }
    // Closing the selected node itself changes no selection, so the panel is redrawn here.
    if (current == item)
        ShowSelectedNode();
}

void frmBrowse::Command1Click()
{
    // accept() ends the screen's exec and returns to the main menu.
    accept();
}

void frmBrowse::Command2Click()
{
    // Without full access, the update screen is not opened at all.
    if (!session_.FullAccess) {
        ShowAccessDenied(platform_, this);
        return;
    }
    // The status stays shown while the update screen is open.
    Timer1->stop();
    Dtls[16]->setVisible(true);
    {
        // Scoped so the update screen is gone before the details are read again.
        frmUpdate screen(session_, platform_, this);
        screen.exec();
    }
    // Reads the item again, so the panel, the blink and the node's image show the dates the update
    // wrote.
    ShowItemDetails();
}

void frmBrowse::cmdHistoryClick()
{
    // Without a selection the history is the whole vessel's.
    QTreeWidgetItem *current = TreeView1->currentItem();
    const int index = current ? current->data(0, kIndexRole).toInt() : 1;
    // A main group's or the vessel's history reads the whole journal: up to
    // half a second on a full database.
    WaitCursor hourglass;
    frmHistory screen(session_, platform_, history(), kbz::HistoryCodesBelow(session_.db, nodes_, index),
                      kbz::HistorySubject(session_.db, nodes_, index), this);
    // The cursor is restored before the history screen opens, so the modal screen is not under a
    // wait cursor.
    hourglass.restore();
    screen.exec();
    // A withdrawal or a correction gave items back their earlier dates: any
    // item below the node, not only a selected one.
    if (screen.changedItems()) {
        refreshItemImages();
        ShowSelectedNode();
    }
}

void frmBrowse::refreshItemImages()
{
    const kbz::Date now = platform_.clock->now();
    const kbz::HourLimits limits(session_.db, session_.Hours, now);
    // Only item nodes carry a status image. The hour limits are worked out once for the whole
    // pass.
    for (const kbz::BrowseNode &n : nodes_) {
        if (n.level != kbz::NodeLevel::Item)
            continue;
        const auto pos = kbz::DecodeItemKey(n.key);
        const kbz::MaintenanceItem *item = pos ? kbz::ItemAt(session_.db, *pos) : nullptr;
        QTreeWidgetItem *shown = node(n.index);
        if (!item || !shown)
            continue;
        const int image = kbz::TreeIcon(*item, now, limits.at(pos->mainGroup, pos->subGroup, pos->item));
        // Only icons that differ are set again.
        if (shown->data(0, kImageRole).toInt() != image)
            setNodeImage(shown, image);
    }
}

void frmBrowse::selectFoundNode(int index)
{
    QTreeWidgetItem *found = node(index);
    if (!found)
        return;
    // Every branch above the hit is opened first, so the node can be made current and scrolled
    // into view.
    for (QTreeWidgetItem *p = found->parent(); p; p = p->parent())
        p->setExpanded(true);
    TreeView1->setCurrentItem(found);
    TreeView1->scrollToItem(found);
}

void frmBrowse::Command3Click()
{
    Command4->setEnabled(false);
    {
        frmFind dialog(session_, platform_, this);
        dialog.exec();
        // A cancelled dialog returns here, leaving Find next disabled.
        find_.FindActive = dialog.FindActive();
        if (!find_.FindActive)
            return;
        find_.SearchText = dialog.SearchText();
        find_.MatchCase = dialog.MatchCase();
        find_.WholeWord = dialog.WholeWord();
    }

    WaitCursor hourglass;
    SetBrowseBusy(true);
    treeReady_ = false;
    // A new search always starts at the first node; a hit index above 0 means a match was found.
    const int hit = kbz::FindFrom(nodes_, 1, find_);
    if (hit > 0) {
        selectFoundNode(hit);
        find_.FindActive = true;
        TreeView1->setFocus();
        hourglass.restore();
        // Find next continues from the node after this hit.
        find_.FindNextStart = hit + 1;
        treeReady_ = true;
        // This also enables Find next for the search found above.
        SetBrowseBusy(false);
        ShowSelectedNode();
        return;
    }
    hourglass.restore();
    SetBrowseBusy(false);
    allowUpdateOnlyForItem();
    treeReady_ = true;
    find_.FindActive = false;
    Command4->setEnabled(false);
    platform_.messages->show(this, MsgIcon::Information, QStringLiteral("Finished search"),
                             QStringLiteral("Item / text not found."));
}

void frmBrowse::Command4Click()
{
    WaitCursor hourglass;
    SetBrowseBusy(true);
    treeReady_ = false;
    // Continues from the node after the previous hit.
    const int hit = kbz::FindFrom(nodes_, find_.FindNextStart, find_);
    if (hit > 0) {
        TreeView1->setFocus();
        // Lets the tree take the focus before the hit is selected.
        platform_.events->pump();
        selectFoundNode(hit);
        find_.FindActive = true;
        find_.FindNextStart = hit + 1;
        treeReady_ = true;
        SetBrowseBusy(false);
        ShowSelectedNode();
        hourglass.restore();
        return;
    }
    hourglass.restore();
    SetBrowseBusy(false);
    allowUpdateOnlyForItem();
    Command4->setEnabled(false);
    find_.FindActive = false;
    // With the text cleared, the search has to be entered again through Find.
    find_.SearchText.clear();
    treeReady_ = true;
    platform_.messages->show(this, MsgIcon::Information, QStringLiteral("Finished Search"),
                             QStringLiteral("Finished searching - no more matching items found"));
}

void frmBrowse::Command5Click()
{
    frmLegend legend(session_, platform_, this);
    legend.exec();
}

void frmBrowse::Command6Click()
{
    WaitCursor hourglass;
    SetBrowseBusy(true);
    platform_.events->pump();
    treeReady_ = false;
    // Every node expanded, the same end as walking the nodes from the last
    // index down to the first, in one layout pass.
    TreeView1->expandAll();
    if (QTreeWidgetItem *root = node(1)) {
        TreeView1->setCurrentItem(root);
        TreeView1->setFocus();
        TreeView1->scrollToItem(root);
    }
    treeReady_ = true;
    SetBrowseBusy(false);
    hourglass.restore();
    ShowSelectedNode();
    // SetBrowseBusy(false) enabled Find next, so it is disabled again when no search is active.
    if (!find_.FindActive)
        Command4->setEnabled(false);
}

void frmBrowse::Command7Click()
{
    WaitCursor hourglass;
    treeReady_ = false;
    SetBrowseBusy(true);
    platform_.events->pump();
    // Every node but the root collapsed, so the main groups stay in view.
    TreeView1->collapseAll();
    if (QTreeWidgetItem *root = node(1)) {
        // collapseAll() also closes the root, so it is opened again to keep the main groups in
        // view.
        root->setExpanded(true);
        TreeView1->setCurrentItem(root);
        TreeView1->setFocus();
        TreeView1->scrollToItem(root);
    }
    treeReady_ = true;
    SetBrowseBusy(false);
    hourglass.restore();
    ShowSelectedNode();
    // Find next is disabled again after SetBrowseBusy(false) when no search is active, as after
    // Open all.
    if (!find_.FindActive)
        Command4->setEnabled(false);
}
