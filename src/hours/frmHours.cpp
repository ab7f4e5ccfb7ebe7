/*
 * Shows one table row per counter in the session's hours, with figures from FiguresOf and an
 * editable last column for today's readings. Every change button calls a model function, records
 * the HistoryEntry it returns and refills the list. cmdEnterClick tries all typed readings
 * together on a copy of the hours and keeps the copy only when none is refused. Add, Rename and
 * Attach open frmCounter through changeCounter, and Replace opens frmMeter; each passes a callback
 * that returns the refusal text, so those dialogs stay open until the model accepts. Each row
 * keeps its counter's id in kCounterRole, so a row is mapped back to its counter by id, not by
 * position.
 */
#include "hours/frmHours.h"

#include "hours/frmCounter.h"
#include "hours/frmMeter.h"
#include "model/Dates.h"
#include "model/HourLimits.h"
#include "widgets/Accessible.h"
#include "widgets/DateBox.h"
#include "widgets/KeepChange.h"
#include "widgets/ScreenHelpers.h"
#include "widgets/WindowPlace.h"

#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace kbz::widgets;

using kbz::platform::MsgAnswer;
using kbz::platform::MsgButtons;
using kbz::platform::MsgIcon;

namespace {

// Where a counter's number is kept in its row.
constexpr int kCounterRole = Qt::UserRole;

// Model texts are UTF-8; every one shown in the table passes through here.
QString Text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

QString HoursText(double hours)
{
    return Text(kbz::FormatHours(hours));
}

// The flags leave out ItemIsEditable, so only the today cells built in fillList can be typed into.
QTableWidgetItem *Cell(const QString &text, bool right = false)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (right)
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return cell;
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

frmHours::frmHours(kbz::Session &session, const kbz::platform::Platform &platform, OpenHistory openHistory,
                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      session_(session), platform_(platform), openHistory_(std::move(openHistory))
{
    setObjectName(QStringLiteral("frmHours"));
    setWindowTitle(QStringLiteral("KBZ - Running Hours"));
    const kbz::Date now = platform_.clock->now();
    // Fixed for the screen's life: the edit triggers, the default button and the enabled buttons
    // set below. fillList recomputes it for the row flags.
    const bool full = changeable();

    lblHeading = MakeHeading(this, QStringLiteral("lblHeading"), QStringLiteral("Running Hours"));
    NameAfterHeading(this, lblHeading);
    lblCounters = MakeLabel(this, QStringLiteral("lblCounters"), QStringLiteral("&Counters"));

    grdCounters = new QTableWidget(0, kColumnCount, this);
    grdCounters->setObjectName(QStringLiteral("grdCounters"));
    grdCounters->setHorizontalHeaderLabels({
        QStringLiteral("Counter"),
        QStringLiteral("Attached to"),
        QStringLiteral("Latest (h)"),
        QStringLiteral("Date"),
        QStringLiteral("Days since"),
        QStringLiteral("Average h/day"),
        QStringLiteral("Estimated today (h)"),
        QStringLiteral("Stale"),
        QStringLiteral("Today's reading (h)"),
    });
    grdCounters->verticalHeader()->hide();
    grdCounters->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCounters->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the list; the arrow keys move in it, and typing in the
    // last column enters a reading.
    grdCounters->setTabKeyNavigation(false);
    // AnyKeyPressed lets a digit typed on a row start editing at once; fillList puts the current
    // cell in the reading column, so the digit lands there.
    grdCounters->setEditTriggers(full ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                            QAbstractItemView::EditKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
    grdCounters->setWordWrap(false);
    grdCounters->horizontalHeader()->setStretchLastSection(true);
    lblCounters->setBuddy(grdCounters);
    grdCounters->setAccessibleName(QStringLiteral("Counters"));
    // Enter in a reading being typed takes it and goes on to the next row.
    connect(grdCounters->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // The delegate ends an edit with SubmitModelCache when Return or Enter is pressed;
                // other endings, such as Tab or Escape, stay on the row.
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    nextReading();
            });

    lblNote = MakeLabel(this, QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    MarkValueLabel(lblNote, QStringLiteral("About the list"));
    // In the place of the note: the run has no counters because their hours
    // cannot be read, not because the vessel has none.
    lblUnreadable = MakeLabel(this, QStringLiteral("lblUnreadable"));
    lblUnreadable->setWordWrap(true);
    lblUnreadable->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; }"));
    MarkValueLabel(lblUnreadable, QStringLiteral("Running hours unknown"));

    // What the last Enter readings took, said without a box to dismiss:
    // readings are often entered several times in a row.
    lblEntered = MakeLabel(this, QStringLiteral("lblEntered"));
    MarkValueLabel(lblEntered, QStringLiteral("Readings entered"));
    // Hidden until a batch of readings has been taken.
    lblEntered->hide();

    lblDate = MakeLabel(this, QStringLiteral("lblDate"), QStringLiteral("Readings &dated"));
    dtpDate = MakeDateBox(this, QStringLiteral("dtpDate"), now, lblDate);
    cmdEnter = MakeButton(this, QStringLiteral("cmdEnter"), QStringLiteral("&Enter readings"));
    cmdAdd = MakeButton(this, QStringLiteral("cmdAdd"), QStringLiteral("&Add counter..."));
    cmdRename = MakeButton(this, QStringLiteral("cmdRename"), QStringLiteral("Re&name..."));
    cmdAttach = MakeButton(this, QStringLiteral("cmdAttach"), QStringLiteral("A&ttach..."));
    cmdReplace = MakeButton(this, QStringLiteral("cmdReplace"), QStringLiteral("Replace &meter..."));
    cmdRemove = MakeButton(this, QStringLiteral("cmdRemove"), QStringLiteral("&Remove"));
    cmdHistory = MakeButton(this, QStringLiteral("cmdHistory"), QStringLiteral("Histor&y..."));
    cmdHistory->setAccessibleName(QStringLiteral("History of the counter"));
    cmdBack = MakeButton(this, QStringLiteral("cmdBack"), QStringLiteral("&Back to Main Menu"));
    // Enter in the date box enters the readings; in the list it moves to
    // the next row (keyPressEvent).
    cmdEnter->setDefault(full);
    connect(cmdEnter, &QPushButton::clicked, this, &frmHours::cmdEnterClick);
    connect(cmdAdd, &QPushButton::clicked, this, &frmHours::cmdAddClick);
    connect(cmdRename, &QPushButton::clicked, this, &frmHours::cmdRenameClick);
    connect(cmdAttach, &QPushButton::clicked, this, &frmHours::cmdAttachClick);
    connect(cmdReplace, &QPushButton::clicked, this, &frmHours::cmdReplaceClick);
    connect(cmdRemove, &QPushButton::clicked, this, &frmHours::cmdRemoveClick);
    connect(cmdHistory, &QPushButton::clicked, this, &frmHours::cmdHistoryClick);
    connect(cmdBack, &QPushButton::clicked, this, &QDialog::reject);
    // A read-only user sees the figures and changes nothing.
    SetEnabled({dtpDate, cmdEnter, cmdAdd, cmdRename, cmdAttach, cmdReplace, cmdRemove}, full);

    auto *entry = new QHBoxLayout;
    entry->addWidget(lblDate);
    entry->addWidget(dtpDate);
    entry->addWidget(cmdEnter);
    entry->addStretch();
    auto *manage = new QHBoxLayout;
    for (QPushButton *b : {cmdAdd, cmdRename, cmdAttach, cmdReplace, cmdRemove, cmdHistory})
        manage->addWidget(b);
    manage->addStretch();
    manage->addWidget(cmdBack);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(lblHeading);
    layout->addWidget(lblCounters);
    layout->addWidget(grdCounters, 1);
    layout->addWidget(lblNote);
    layout->addWidget(lblUnreadable);
    layout->addWidget(lblEntered);
    layout->addLayout(entry);
    layout->addSpacing(6);
    layout->addLayout(manage);

    // Filled first because the column widths used below come from resizeColumnsToContents in
    // fillList.
    fillList();
    // The usual size shows every column whole (as far as the screen allows)
    // and a dozen rows; the list takes what the window grows by.
    int listWidth = 2 * grdCounters->frameWidth() + grdCounters->verticalScrollBar()->sizeHint().width();
    // The width is both frames, the vertical scroll bar and every column, capped at nine tenths of
    // the primary screen; on a 1920-pixel screen the cap is 1728.
    for (int column = 0; column < kColumnCount; ++column)
        listWidth += grdCounters->columnWidth(column);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        listWidth = std::min(listWidth, screen->availableGeometry().width() * 9 / 10);
    // The minimum is raised only so that adjustSize starts from it, then cleared so the user can
    // still shrink the window.
    grdCounters->setMinimumSize(listWidth, grdCounters->verticalHeader()->defaultSectionSize() * 12);
    adjustSize();
    grdCounters->setMinimumSize(0, 0);
    MakeResizable(this, platform_, session_.SystemUser);
    grdCounters->setFocus();
}

// Rebuilds every row from the session's hours, so any typed but unentered readings are lost on
// each refill.
void frmHours::fillList()
{
    const kbz::Date now = platform_.clock->now();
    const bool full = changeable();
    const auto &counters = session_.Hours.counters;
    // A current row of -1 becomes 0. After the refill the row is clamped to the last one: if the
    // current row was 5 and a removal leaves 5 counters, row 4 is chosen.
    const int current = std::max(0, grdCounters->currentRow());
    // Dropping to zero rows first deletes every old item, so none carries over into the new rows.
    grdCounters->setRowCount(0);
    grdCounters->setRowCount(static_cast<int>(counters.size()));
    int staleCount = 0;
    for (int row = 0; row < static_cast<int>(counters.size()); ++row) {
        const kbz::Counter &c = counters[static_cast<std::size_t>(row)];
        const kbz::CounterFigures f = kbz::FiguresOf(c.meter, now);
        auto *name = Cell(Text(c.meter.name));
        // chosenCounter and cmdEnterClick read this id back to find the row's counter.
        name->setData(kCounterRole, QVariant::fromValue<qlonglong>(c.id));
        grdCounters->setItem(row, kName, name);
        grdCounters->setItem(row, kPlace, Cell(Text(kbz::PlaceName(session_.db, c.place))));
        grdCounters->setItem(row, kLatest, Cell(HoursText(f.latest.total), true));
        grdCounters->setItem(row, kLatestDate, Cell(Text(kbz::FormatDdMmmYyyy(f.latest.day))));
        grdCounters->setItem(row, kDaysSince, Cell(QString::number(f.daysSince), true));
        // Without two points there is no rate, and nothing to estimate by.
        grdCounters->setItem(row, kRate,
                             Cell(f.rate ? QString::number(*f.rate, 'f', 1) : QStringLiteral("no rate"), true));
        // An estimate needs both a rate and a figure for today; either missing shows "no
        // estimate".
        grdCounters->setItem(row, kEstimate,
                             Cell(f.rate && f.today ? HoursText(*f.today) : QStringLiteral("no estimate"), true));
        auto *stale = Cell(f.stale ? QStringLiteral("STALE") : QString());
        if (f.stale) {
            stale->setBackground(QColor(255, 214, 150));
            stale->setToolTip(QStringLiteral("No reading for more than %1 days").arg(kbz::kStaleAfterDays));
            // The count only decides whether the note gets its STALE sentence.
            ++staleCount;
        }
        grdCounters->setItem(row, kStale, stale);
        // A fresh, empty cell on each fill. It is editable, and tinted, only when changes are
        // allowed.
        auto *today = new QTableWidgetItem;
        today->setFlags(full ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                             : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        today->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The cells to type in stand out from the figures.
        if (full)
            today->setBackground(QColor(255, 253, 225));
        grdCounters->setItem(row, kToday, today);
    }
    grdCounters->resizeColumnsToContents();
    // The current cell goes to the reading column so that typing enters a reading.
    if (!counters.empty())
        grdCounters->setCurrentCell(std::min(current, static_cast<int>(counters.size()) - 1), kToday);

    QString note;
    if (counters.empty())
        note = QStringLiteral("No running-hour counters yet.");
    else if (full)
        note = QStringLiteral("Type today's reading of each counter read (leave the others blank), then press "
                              "Enter readings.");
    else
        note = QStringLiteral("Read-only access: readings cannot be entered.");
    if (staleCount > 0)
        note += QStringLiteral(" STALE: no reading for more than %1 days.").arg(kbz::kStaleAfterDays);
    lblNote->setText(note);
    // A non-empty HoursUnreadable holds the reason, shown in the red label in place of the note.
    const bool unreadable = !session_.HoursUnreadable.empty();
    lblUnreadable->setText(
        unreadable ? QStringLiteral("The running hours cannot be read from the maintenance history file (") +
                         Text(session_.HoursUnreadable) +
                         QStringLiteral("). Until they can, counters and readings cannot be changed, and items "
                                        "maintained by running hours are shown by the calendar alone: they may be "
                                        "due sooner.")
                   : QString());
    lblUnreadable->setVisible(unreadable);
    lblNote->setVisible(!unreadable);
    // These buttons act on a chosen counter, so they stay off with an empty list. History needs
    // only the callback and stays on for read-only users.
    SetEnabled({cmdRename, cmdAttach, cmdReplace, cmdRemove}, full && !counters.empty());
    cmdHistory->setEnabled(openHistory_ && !counters.empty());
    cmdEnter->setEnabled(full && !counters.empty());
}

const kbz::Counter *frmHours::chosenCounter() const
{
    // With no current row, item() gets -1 and gives null, so no counter is returned.
    const QTableWidgetItem *name = grdCounters->item(grdCounters->currentRow(), kName);
    return name ? session_.Hours.find(name->data(kCounterRole).toLongLong()) : nullptr;
}

bool frmHours::changeable() const
{
    return session_.FullAccess && session_.HoursUnreadable.empty();
}

// Returns true when refused so that callers just return. A user without full access gets the
// access-denied message; a full-access user in a run with unreadable hours gets the reason
// instead.
bool frmHours::refusedReadOnly()
{
    if (changeable())
        return false;
    if (!session_.FullAccess)
        ShowAccessDenied(platform_, this);
    else
        platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Running Hours"),
                                 QStringLiteral("The running hours cannot be read from the maintenance history file: "
                                                "counters and readings cannot be changed until they can."));
    return true;
}

// Every confirmed change ends with a refill, so the figures and the enabled buttons follow the new
// hours.
void frmHours::record(std::vector<kbz::HistoryEntry> entries)
{
    RecordConfirmedChange(session_, platform_, this, std::move(entries));
    fillList();
}

void frmHours::nextReading()
{
    const int next = grdCounters->currentRow() + 1;
    // On the last row the current cell stays where it is.
    if (next < grdCounters->rowCount())
        grdCounters->setCurrentCell(next, kToday);
}

void frmHours::keyPressEvent(QKeyEvent *event)
{
    // Enter in the list goes on to the next counter's reading, as on a paper
    // log, and enters nothing.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only when the table itself has the focus: Enter inside an open editor ends the edit through
    // closeEditor instead. Without this, QDialog would press the default Enter readings button.
    if (enter && focusWidget() == grdCounters) {
        event->accept();
        nextReading();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmHours::cmdEnterClick()
{
    if (refusedReadOnly())
        return;
    // The old confirmation is cleared so it never describes an earlier batch.
    lblEntered->clear();
    lblEntered->hide();
    const kbz::Date now = platform_.clock->now();
    // One date applies to every reading in the batch.
    const kbz::Date day = DateOf(dtpDate);
    // Each typed value, or why it is no reading, by row.
    std::vector<kbz::TypedReading> readings;
    // rowOf[n] is the row of readings[n], so a refusal that the model reports by reading index
    // maps back to its row. refusedRows is keyed by row, so parse refusals and model refusals come
    // out together in table order. Example: row 1 holds "abc" and rows 0 and 3 hold hours; the
    // model refuses reading 1, which is row 3, and the message lists row 1's text, then row 3's.
    std::vector<int> rowOf;
    std::map<int, QString> refusedRows;
    for (int row = 0; row < grdCounters->rowCount(); ++row) {
        const QString typed = grdCounters->item(row, kToday)->text().trimmed();
        // A blank cell means the counter was not read and is not an error.
        if (typed.isEmpty())
            continue;
        const std::int64_t id = grdCounters->item(row, kName)->data(kCounterRole).toLongLong();
        const kbz::Counter *counter = session_.Hours.find(id);
        // A row whose id no longer finds a counter is passed over.
        if (!counter)
            continue;
        const auto value = kbz::ParseHours(typed.toStdString());
        if (!value) {
            refusedRows[row] =
                Text(counter->meter.name + ": " + kbz::CounterRefusalText(kbz::CounterRefusal::BadValue));
            continue;
        }
        readings.push_back({id, day, *value});
        rowOf.push_back(row);
    }
    // Together, or none of them.
    kbz::VesselHours trial = session_.Hours;
    kbz::ReadingsOutcome outcome = kbz::AddReadings(trial, readings, now, now);
    for (const auto &[n, why] : outcome.refused)
        refusedRows[rowOf[n]] = Text(why);
    QStringList refusals;
    for (const auto &[row, why] : refusedRows)
        refusals.append(why);
    std::vector<kbz::HistoryEntry> &entries = outcome.entries;
    if (!refusals.isEmpty()) {
        platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Error"),
                                 QStringLiteral("No reading was entered:\r\r") + refusals.join(QLatin1Char('\r')));
        return;
    }
    // Every cell was blank, so there is nothing to enter.
    if (entries.empty()) {
        platform_.messages->show(this, MsgIcon::Information, QStringLiteral("Information"),
                                 QStringLiteral("Type a reading for at least one counter."));
        return;
    }
    session_.Hours = std::move(trial);
    // Counted before the entries are moved into record.
    const int count = static_cast<int>(entries.size());
    record(std::move(entries));
    lblEntered->setText(
        (count == 1 ? QStringLiteral("1 reading entered") : QStringLiteral("%1 readings entered").arg(count)) +
        QStringLiteral(", dated ") + Text(kbz::FormatDdMmmYyyy(day)) + QStringLiteral("."));
    lblEntered->show();
    // The next readings are most likely today's: an earlier day chosen for
    // these is not carried over to them unnoticed.
    ShowLatest(dtpDate, platform_.clock->now());
}

void frmHours::changeCounter(frmCounter::Mode mode, const kbz::Counter *counter,
                             const std::function<kbz::CounterChange(const frmCounter::Entered &)> &change)
{
    // Filled by the callback only when the model accepts, which is also when frmCounter closes as
    // accepted. A cancel after refusals leaves it empty, and nothing is recorded.
    std::optional<kbz::HistoryEntry> done;
    frmCounter screen(
        mode, session_.db, counter, platform_.clock->now(), platform_,
        [&](const frmCounter::Entered &e) -> std::optional<QString> {
            // CounterChange holds either a refusal or the history entry, and the callback sorts
            // out which one it got.
            auto made = change(e);
            if (const auto *refused = std::get_if<kbz::CounterRefusal>(&made))
                return Text(kbz::CounterRefusalText(*refused));
            done = std::get<kbz::HistoryEntry>(std::move(made));
            return std::nullopt;
        },
        this);
    screen.exec();
    // The entry is recorded only after the dialog has closed.
    if (done)
        record({std::move(*done)});
}

void frmHours::cmdAddClick()
{
    if (refusedReadOnly())
        return;
    // The row count before the dialog tells afterwards whether a counter was added.
    const int rows = grdCounters->rowCount();
    const kbz::Date now = platform_.clock->now();
    changeCounter(frmCounter::Mode::Add, nullptr, [&](const frmCounter::Entered &e) -> kbz::CounterChange {
        // A start value that ParseHours refused is turned down here, before the model is called.
        if (!e.startValue)
            return kbz::CounterRefusal::BadValue;
        return kbz::AddCounter(session_.Hours, session_.db, e.name, e.start, *e.startValue, e.place, now);
    });
    // The code takes the added counter to be the new last row.
    if (grdCounters->rowCount() > rows) {
        const int added = grdCounters->rowCount() - 1;
        grdCounters->setCurrentCell(added, kToday);
        // Choosing the reading cell scrolls a narrow list over to it, cutting
        // off the names; the new counter is found by its name.
        grdCounters->scrollTo(grdCounters->model()->index(added, kName));
    }
}

void frmHours::cmdRenameClick()
{
    // When refused, the counter stays null and the early return covers both cases.
    const kbz::Counter *counter = refusedReadOnly() ? nullptr : chosenCounter();
    if (!counter)
        return;
    // The callback names the counter by its id, not by the row pointer.
    const std::int64_t id = counter->id;
    const kbz::Date now = platform_.clock->now();
    changeCounter(frmCounter::Mode::Rename, counter,
                  [&](const frmCounter::Entered &e) { return kbz::RenameCounter(session_.Hours, id, e.name, now); });
}

void frmHours::cmdAttachClick()
{
    const kbz::Counter *counter = refusedReadOnly() ? nullptr : chosenCounter();
    if (!counter)
        return;
    const std::int64_t id = counter->id;
    const kbz::Date now = platform_.clock->now();
    changeCounter(frmCounter::Mode::Attach, counter, [&](const frmCounter::Entered &e) {
        return kbz::AttachCounter(session_.Hours, session_.db, id, e.place, now);
    });
}

void frmHours::cmdReplaceClick()
{
    if (refusedReadOnly())
        return;
    const kbz::Counter *counter = chosenCounter();
    if (!counter)
        return;
    const std::int64_t id = counter->id;
    const kbz::Date now = platform_.clock->now();
    std::optional<kbz::HistoryEntry> done;
    frmMeter screen(
        counter->meter.name, now, platform_,
        [&](const frmMeter::Entered &e) -> std::optional<QString> {
            // Either value that does not parse as hours is refused before the model is called.
            if (!e.oldLast || !e.newFirst)
                return Text(kbz::CounterRefusalText(kbz::CounterRefusal::BadValue));
            // The meter is copied before ReplaceMeter runs, so a refusal is described against the
            // meter as it was.
            const kbz::HourCounter before = session_.Hours.find(id)->meter;
            auto change = kbz::ReplaceMeter(session_.Hours, id, {e.day, *e.oldLast, *e.newFirst}, now, now);
            if (const auto *refused = std::get_if<kbz::HourCheck>(&change))
                return Text(kbz::HourRefusalText(before, *refused));
            done = std::get<kbz::HistoryEntry>(std::move(change));
            return std::nullopt;
        },
        this);
    screen.exec();
    if (done)
        record({std::move(*done)});
}

// Read-only access too: the history is only read.
void frmHours::cmdHistoryClick()
{
    const kbz::Counter *counter = chosenCounter();
    // The callback reports whether a reading was withdrawn, and only then is the list refilled.
    if (!counter || !openHistory_)
        return;
    // A reading withdrawn there changes the figures here.
    if (openHistory_(counter->id, counter->meter.name, this))
        fillList();
}

void frmHours::cmdRemoveClick()
{
    if (refusedReadOnly())
        return;
    const kbz::Counter *counter = chosenCounter();
    if (!counter)
        return;
    const std::int64_t id = counter->id;
    // The number of items using the counter shapes the question. Example: 3 gives "3 items by
    // hours use it: they go on by the counter above them, or by the calendar alone.", while 0
    // gives "No item by hours uses it." with nothing after.
    const int using_ = session_.Hours.itemsUsing(id);
    const QString uses = using_ == 0   ? QStringLiteral("No item by hours uses it.")
                         : using_ == 1 ? QStringLiteral("1 item by hours uses it")
                                       : QStringLiteral("%1 items by hours use it").arg(using_);
    const QString after = using_ == 0 ? QString()
                                      : QStringLiteral(": they go on by the counter above them, or by the "
                                                       "calendar alone.");
    // No is the default, so a stray Enter removes nothing.
    if (platform_.messages->show(this, MsgIcon::Question, QStringLiteral("Remove counter"),
                                 QStringLiteral("Remove the counter ") + Text(counter->meter.name) +
                                     QStringLiteral(" and its readings?\r\r") + uses + after,
                                 MsgButtons::YesNoDefaultNo) != MsgAnswer::Yes)
        return;
    // A refusal from the model is shown and nothing is recorded.
    auto change = kbz::RemoveCounter(session_.Hours, id, platform_.clock->now());
    if (const auto *refused = std::get_if<kbz::CounterRefusal>(&change)) {
        platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Error"),
                                 Text(kbz::CounterRefusalText(*refused)));
        return;
    }
    record({std::get<kbz::HistoryEntry>(std::move(change))});
}
