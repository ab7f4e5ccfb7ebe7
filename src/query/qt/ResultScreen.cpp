#include "query/qt/ResultScreen.h"

#include "query/QueryCommon.h"
#include "query/qt/QuerySupport.h"
#include "widgets/Accessible.h"
#include "widgets/ScreenHelpers.h"
#include "widgets/WindowPlace.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

using namespace kbz::widgets;

namespace kbz::query {

// One column of the result rows as a list: the descriptions (List1) or the
// status texts (List2). The texts are converted only when a row is drawn, so
// filling a list of tens of thousands of rows costs next to nothing beside
// the search itself.
class ResultColumn final : public QAbstractListModel {
public:
    ResultColumn(const std::vector<kbz::ResultRow> &rows, bool status, QObject *parent)
        : QAbstractListModel(parent), rows_(rows), status_(status)
    {
    }

    // The rows may have changed: a new search.
    void reload()
    {
        beginResetModel();
        count_ = static_cast<int>(rows_.size());
        endResetModel();
    }

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : count_; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::AccessibleDescriptionRole)
            return {};
        if (!index.isValid() || index.row() >= count_ || index.row() >= static_cast<int>(rows_.size()))
            return {};
        const kbz::ResultRow &row = rows_[static_cast<std::size_t>(index.row())];
        // A screen reader moving through one list hears the other column of
        // the row as well, as a sighted user sees it on the same line.
        const bool status = role == Qt::AccessibleDescriptionRole ? !status_ : status_;
        return FromFile(status ? row.Status : row.Description);
    }

private:
    const std::vector<kbz::ResultRow> &rows_;
    bool status_;
    int count_ = 0;
};

namespace {

// A list of one column. A table view rather than a list view: a list view
// lays out every row when it is shown, which for a result of 33,000 rows
// costs as much again as the search; a table's rows all have the header's
// fixed height and nothing is laid out beyond the visible ones.
QTableView *MakeList(QWidget *parent, const char *name, const QString &accessibleName, int characters)
{
    auto *list = new QTableView(parent);
    list->setObjectName(QLatin1String(name));
    list->setAccessibleName(accessibleName);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(false);
    list->setWordWrap(false);
    list->setCornerButtonEnabled(false);
    // Tab leaves the list, as it does any list box.
    list->setTabKeyNavigation(false);
    list->horizontalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->hide();
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Both lists scroll by whole rows over the same number of rows in the
    // same height, so their scroll bars always have the same range; a
    // horizontal bar under only one of them would break that.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // At least as wide as its longest text; a wider window widens it.
    list->setMinimumWidth(list->fontMetrics().averageCharWidth() * characters + 2 * list->frameWidth() +
                          list->verticalScrollBar()->sizeHint().width() + 8);
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    list->setMinimumHeight(list->fontMetrics().height() * 18);
    return list;
}

// Hidden controls keep their place, so nothing moves while a printout runs.

} // namespace

ResultScreen::ResultScreen(kbz::Session &session, const kbz::platform::Platform &platform, Captions captions,
                           QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session),
      platform_(platform), captions_(std::move(captions))
{
    setObjectName(QLatin1String(captions_.objectName));
    setWindowTitle(QString());

    Label1 = MakeLabel(this, QStringLiteral("Label1"), captions_.heading);
    QFont heading = Label1->font();
    heading.setPointSize(12);
    heading.setBold(true);
    Label1->setFont(heading);
    Label1->setAlignment(Qt::AlignCenter);
    NameAfterHeading(this, Label1);

    Label2 = MakeLabel(this, QStringLiteral("Label2"), QStringLiteral("Item Description"));
    Label3 = MakeLabel(this, QStringLiteral("Label3"), captions_.statusHeading);
    // A description row is eight spaces and 60 characters; the longest
    // status text is about 36.
    List1 = MakeList(this, "List1", Label2->text(), 66);
    List2 = MakeList(this, "List2", Label3->text(), 36);
    Column1 = new ResultColumn(session_.query.Rows, false, this);
    Column2 = new ResultColumn(session_.query.Rows, true, this);
    List1->setModel(Column1);
    List2->setModel(Column2);
    Label2->setBuddy(List1);
    Label3->setBuddy(List2);
    keepInStep(List1, List2);
    keepInStep(List2, List1);
    // One scroll position for both: a scroll of either, for whatever reason
    // (the scroll bar, the wheel, the keys, a row made current, a resize),
    // moves the other to the same first row. Setting a scroll bar to the
    // value it has does nothing, which ends the exchange.
    connect(List1->verticalScrollBar(), &QScrollBar::valueChanged, List2->verticalScrollBar(), &QScrollBar::setValue);
    connect(List2->verticalScrollBar(), &QScrollBar::valueChanged, List1->verticalScrollBar(), &QScrollBar::setValue);

    auto *legend = new QGridLayout;
    legend->setHorizontalSpacing(24);
    for (int i = 0; i < captions_.legend.size(); ++i) {
        QLabel *label = MakeLabel(this, QStringLiteral("Label6(%1)").arg(i), captions_.legend[i]);
        KeepPlaceWhenHidden(label);
        Label6.push_back(label);
        legend->addWidget(label, i / 2, i % 2);
    }
    legend->setColumnStretch(2, 1);

    Label4 = MakeLabel(this, QStringLiteral("Label4"), QStringLiteral("Total number of items matching query :"));
    QFont bold = Label4->font();
    bold.setBold(true);
    Label4->setFont(bold);
    Label5 = MakeLabel(this, QStringLiteral("Label5"), QStringLiteral("Printing list on . . ."));
    lblPrintedTo = MakePrintedToLabel(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("&Print list"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(false);
    setTabOrder(Command2, Command1); // as they stand: "Print list", then "OK"
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command2, &QPushButton::clicked, this, &ResultScreen::Command2Click);
    for (QWidget *w :
         {static_cast<QWidget *>(Label4), static_cast<QWidget *>(Label5), static_cast<QWidget *>(ProgressBar1),
          static_cast<QWidget *>(Command1), static_cast<QWidget *>(Command2)})
        KeepPlaceWhenHidden(w);

    auto *lists = new QGridLayout;
    lists->setHorizontalSpacing(4);
    lists->addWidget(Label2, 0, 0);
    lists->addWidget(Label3, 0, 1);
    lists->addWidget(List1, 1, 0);
    lists->addWidget(List2, 1, 1);
    // Extra width goes to the lists in proportion to their texts.
    lists->setColumnStretch(0, 66);
    lists->setColumnStretch(1, 36);
    auto *status = new QVBoxLayout;
    status->addWidget(Label4);
    status->addWidget(Label5);
    status->addWidget(ProgressBar1);
    status->addWidget(lblPrintedTo);
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(status, 1);
    bottom->addSpacing(24);
    bottom->addWidget(Command2, 0, Qt::AlignBottom);
    bottom->addWidget(Command1, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(Label1);
    layout->addSpacing(6);
    layout->addLayout(lists, 1);
    layout->addLayout(legend);
    layout->addSpacing(4);
    layout->addLayout(bottom);

    Label5->setVisible(false);
    ProgressBar1->setVisible(false);
    adjustSize();
    MakeResizable(this, platform_, session_.SystemUser);
    Command1->setFocus();
}

void ResultScreen::FillLists()
{
    Column1->reload();
    Column2->reload();
}

void ResultScreen::setCountCaption(const QString &text)
{
    Label4->setText(text);
}

// The user always sees a description and its status on one line: the row
// chosen in one list (by click, by a press or a drag of the mouse, or by the
// keys) is chosen in the other. Only the list the user works in scrolls to
// show its current row; the other follows through the shared scroll
// position. A list that scrolled on its own to a row made current for it
// would leave the first, which did not scroll, behind: a row made current
// when the focus enters a list without one (as it does when the buttons hide
// for a printout) is the first row, wherever the lists stand.
void ResultScreen::keepInStep(QTableView *from, QTableView *to)
{
    connect(from->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, to](const QModelIndex &current) {
                if (syncing_ || !current.isValid())
                    return;
                syncing_ = true;
                const bool autoScroll = to->hasAutoScroll();
                to->setAutoScroll(false);
                to->setCurrentIndex(to->model()->index(current.row(), 0));
                to->setAutoScroll(autoScroll);
                syncing_ = false;
            });
}

void ResultScreen::reject()
{
    if (!printing_)
        QDialog::reject();
}

void ResultScreen::keyPressEvent(QKeyEvent *event)
{
    // No cancel button: Esc does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ResultScreen::Command2Click()
{
    if (printing_)
        return;
    printing_ = true;
    WaitCursor hourglass;
    ProgressBar1->setMaximum(static_cast<int>(session_.query.Rows.size()));
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    for (QLabel *label : Label6)
        label->setVisible(false);
    Command2->setVisible(false);
    Command1->setVisible(false);

    std::unique_ptr<kbz::Printer> printer = platform_.printers->open(captions_.documentName);
    ShowPrintedTo(lblPrintedTo, nullptr);
    std::optional<std::string> error;
    if (!printer) {
        error = "No printer is available.";
    } else {
        Label5->setText(QStringLiteral("Printing list on ") + FromFile(printer->deviceName()));
        Label4->setVisible(false);
        Label5->setVisible(true);
        platform_.events->pump();
        error = captions_.printout(*printer, session_.query, session_.db.ProjectName.raw(), platform_.clock->now(),
                                   [this](int printed, int) {
                                       ProgressBar1->setValue(printed);
                                       platform_.events->pumpIfDue();
                                   });
        if (!error)
            ShowPrintedTo(lblPrintedTo, printer.get());
        printer.reset();
    }
    if (error)
        ShowMessage(platform_, this, kbz::PrintErrorMessage(*error));
    hourglass.restore();
    endPrinting();
}

void ResultScreen::endPrinting()
{
    Label5->setVisible(false);
    Command2->setVisible(true);
    Command1->setVisible(true);
    ProgressBar1->setVisible(false);
    Label4->setVisible(true);
    for (QLabel *label : Label6)
        label->setVisible(true);
    printing_ = false;
    Command1->setFocus();
}

} // namespace kbz::query
