/*
 * Shows the maintenance history of a set of item codes, or of one counter, as a read-only table.
 * Full-access users can also withdraw an entry not yet saved or correct a saved one. The rows live
 * in rows_, which HistoryModel reads by reference, so every refill of rows_ is bracketed by the
 * model's beginReload and endReload. listing() supplies the rows both at opening and in reload().
 * Withdraw and Correct each check the access, the current row and a refusal, ask the user, change
 * the session, then call tookBack(), which records the change, sets changed_ and reloads the
 * table.
 */
#include "browse/frmHistory.h"

#include "browse/HistoryPrintout.h"
#include "browse/frmCorrect.h"
#include "browse/frmWholeText.h"
#include "model/EntryCorrection.h"
#include "widgets/Accessible.h"
#include "widgets/KeepChange.h"
#include "widgets/ScreenHelpers.h"
#include "widgets/WindowPlace.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>

using namespace kbz::widgets;

using kbz::platform::MsgAnswer;
using kbz::platform::MsgButtons;
using kbz::platform::MsgIcon;

namespace {

// The rows as the table shows them. Texts are converted only when a row is
// drawn, so a group's history of thousands of entries opens at once; and
// only their start, on one line, so that a text of megabytes is not measured
// whole to lay out a row (and the columns' widths), which would keep the
// screen from answering.
class HistoryModel final : public QAbstractTableModel {
public:
    // rows_ refers to the screen's vector rather than copying it, so the screen must bracket every
    // change of that vector with beginReload and endReload for the view to drop its old indexes.
    HistoryModel(const std::vector<kbz::HistoryListRow> &rows, QObject *parent)
        : QAbstractTableModel(parent), rows_(rows)
    {
    }

    // The rows are about to be read again, and have been.
    void beginReload() { beginResetModel(); }
    void endReload() { endResetModel(); }

    // A table has no children: a valid parent gets zero rows and columns, and only the invisible
    // root has them.
    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(kbz::kHistoryListColumnCount);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Indexes outside the rows or the columns give an empty value instead of reading past
        // rows_.
        if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()) ||
            index.column() >= static_cast<int>(kbz::kHistoryListColumnCount))
            return {};
        const kbz::HistoryListRow &row = rows_[static_cast<std::size_t>(index.row())];
        const auto column = static_cast<std::size_t>(index.column());
        // Display and accessibility take the same shortened text, so a screen reader hears what is
        // drawn.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return QString::fromUtf8(kbz::HistoryListShownText(row, column));
        // A tooltip takes text that looks like markup for markup: the
        // entry's text is escaped, so that it is shown as typed.
        if (role == Qt::ToolTipRole) {
            const QString text = QString::fromUtf8(kbz::HistoryListShownText(row, column));
            // An empty cell has no tooltip at all rather than an empty box.
            if (text.isEmpty())
                return {};
            // The hint is added only where HistoryListTextIsCut says the cell shows less than its
            // whole text, pointing to showWholeText.
            const QString more = kbz::HistoryListTextIsCut(row, column)
                                     ? QStringLiteral("<br><i>Double-click to see the whole text.</i>")
                                     : QString();
            // white-space:pre keeps the text's spacing and stops the tooltip from wrapping its
            // lines.
            return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + more + QStringLiteral("</p>");
        }
        // Not yet saved in italics; taken back struck through, still legible.
        if (role == Qt::FontRole && (row.unsaved || row.takenBack())) {
            // A row can be both at once: an unsaved entry that is taken back is italic and struck
            // through. The font starts from the application's default, and only these two
            // properties are set.
            QFont font;
            font.setItalic(row.unsaved);
            font.setStrikeOut(row.takenBack());
            return font;
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only the column headings have text; the vertical header is hidden by the screen.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= static_cast<int>(kbz::kHistoryListColumnCount))
            return {};
        return QString::fromLatin1(kbz::kHistoryListColumns[static_cast<std::size_t>(section)]);
    }

private:
    const std::vector<kbz::HistoryListRow> &rows_;
};

// The width each column has at the usual size of the screen: a date, an
// action, an M-Code, a date and time and the note whole, the description,
// the remark and the names a share of characters. The window opens with room
// for all of them; each column is then as wide as its texts.
struct ColumnWidth {
    // Either a sample text measured in the table's font, or, when the sample is null, a count
    // multiplied by the font's average character width.
    const char *sample; // measured, when set
    int characters;     // average characters, otherwise
};
// The array's size is kHistoryListColumnCount, and the constructor pairs kColumnWidths[c] with
// heading c, so the entries must follow the column order.
constexpr std::array<ColumnWidth, kbz::kHistoryListColumnCount> kColumnWidths = {{
    {"28 Sep 2026", 0},
    {"Correction of 28 Sep 2026", 0},
    {"E-A01-001", 0},
    {nullptr, 20},
    {"28 Sep 2026", 0},
    {"28 Sep 2026", 0},
    {"Months", 0},
    {nullptr, 26},
    {nullptr, 14},
    {nullptr, 10},
    {"28 Sep 2026 14:32", 0},
    {"corrected, not yet saved", 0},
}};

} // namespace

// For items by code: a counter of 0 tells listing() to query by the codes.
frmHistory::frmHistory(kbz::Session &session, const kbz::platform::Platform &platform, kbz::HistoryReader &history,
                       const std::vector<std::string> &codes, std::string subject, QWidget *parent)
    : frmHistory(session, platform, history, codes, 0, std::move(subject), parent)
{
}

// For one counter: the code list is empty, and a non-zero counter makes listing() call
// rowsForCounter.
frmHistory::frmHistory(kbz::Session &session, const kbz::platform::Platform &platform, kbz::HistoryReader &history,
                       OfCounter counter, std::string subject, QWidget *parent)
    : frmHistory(session, platform, history, {}, counter.counter, std::move(subject), parent)
{
}

// counter_ chooses between the two queries; both also take session_.RunHistory, and this one call
// serves both the constructor and reload().
kbz::HistoryReader::Listing frmHistory::listing()
{
    return counter_ != 0 ? history_.rowsForCounter(counter_, session_.RunHistory)
                         : history_.rowsFor(codes_, session_.RunHistory);
}

frmHistory::frmHistory(kbz::Session &session, const kbz::platform::Platform &platform, kbz::HistoryReader &history,
                       const std::vector<std::string> &codes, std::int64_t counter, std::string subject,
                       QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      session_(session), platform_(platform), history_(history), codes_(codes), counter_(counter),
      subject_(std::move(subject))
{
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("KBZ - Maintenance History"));

    // A read error is reported over the parent, since this window is not shown yet, and the rows
    // that were found are still listed; the note set later repeats the error.
    kbz::HistoryReader::Listing found = listing();
    rows_ = std::move(found.rows);
    if (found.error)
        platform_.messages->show(parent, MsgIcon::Warning, QStringLiteral("Maintenance History"),
                                 QString::fromStdString(kbz::HistoryErrorText(*found.error)));

    lblHeading = MakeHeading(this, QStringLiteral("lblHeading"), QStringLiteral("Maintenance History"));
    NameAfterHeading(this, lblHeading);
    lblSubject = MakeLabel(this, QStringLiteral("lblSubject"), FromFile(subject_));
    lblSubject->setAlignment(Qt::AlignCenter);
    lblEntries = MakeLabel(this, QStringLiteral("lblEntries"), QStringLiteral("&Entries, newest first"));

    grdHistory = new QTableView(this);
    grdHistory->setObjectName(QStringLiteral("grdHistory"));
    grdHistory->setAccessibleName(QStringLiteral("Entries, newest first"));
    // The model reads rows_ in place, so rows_ is filled before this line.
    grdHistory->setModel(new HistoryModel(rows_, grdHistory));
    grdHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    grdHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdHistory->setWordWrap(false);
    grdHistory->setCornerButtonEnabled(false);
    grdHistory->setTabKeyNavigation(false); // Tab leaves the list, as it does any list
    grdHistory->verticalHeader()->hide();
    grdHistory->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of one text line plus 6 pixels, so no row is measured; together
    // with word wrap off, this keeps long histories quick.
    grdHistory->verticalHeader()->setDefaultSectionSize(grdHistory->fontMetrics().height() + 6);
    grdHistory->horizontalHeader()->setHighlightSections(false);
    grdHistory->horizontalHeader()->setStretchLastSection(true);
    const QFontMetrics metrics = grdHistory->fontMetrics();
    const QFontMetrics header = grdHistory->horizontalHeader()->fontMetrics();
    // The sum starts with what is not a column: both frame edges and the width of a vertical
    // scroll bar.
    int allColumns = 2 * grdHistory->frameWidth() + grdHistory->verticalScrollBar()->sizeHint().width();
    for (std::size_t c = 0; c < kColumnWidths.size(); ++c) {
        const ColumnWidth &w = kColumnWidths[c];
        // A sample column takes the width of its sample; a column of 20 characters at an average
        // of 7 pixels takes 140.
        const int text =
            w.sample ? metrics.horizontalAdvance(QLatin1String(w.sample)) : w.characters * metrics.averageCharWidth();
        // Each column is at least as wide as its heading, plus 16 pixels; for example, a text of
        // 90 pixels under a heading of 60 gives 106.
        const int width = std::max(text, header.horizontalAdvance(QLatin1String(kbz::kHistoryListColumns[c]))) + 16;
        allColumns += width;
    }
    // Every column in view where the screen allows; a narrow screen scrolls.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no screen, the room is the columns' own sum, so the width is only held to at least 640.
    const int room = screen ? screen->availableGeometry().width() - 40 : allColumns;
    // The table asks for every column, but no more than the screen's width less 40 and no less
    // than 640. Columns of 1500 on a 1280-pixel screen give 1240; on a 600-pixel screen they give
    // 640. The height is 20 lines.
    grdHistory->setMinimumSize(std::clamp(allColumns, 640, std::max(room, 640)),
                               grdHistory->fontMetrics().height() * 20);
    // Every column as wide as its texts and its heading: nothing is cut, and
    // what the window has no room for scrolls into view.
    grdHistory->resizeColumnsToContents();
    lblEntries->setBuddy(grdHistory);
    // The first row is current but not highlighted, so the marking of an
    // entry not yet saved stays visible.
    if (!rows_.empty())
        grdHistory->selectionModel()->setCurrentIndex(grdHistory->model()->index(0, 0), QItemSelectionModel::NoUpdate);

    lblCount = MakeLabel(this, QStringLiteral("lblCount"));
    lblNote = MakeLabel(this, QStringLiteral("lblNote"));
    lblPrintedTo = MakePrintedToLabel(this);
    // showCounts needs lblNote, so it runs once the labels exist; the read-error note then
    // replaces whatever it set.
    showCounts();
    if (found.error)
        lblNote->setText(QStringLiteral("The history could not be read."));

    // Only with full access; the read-only log-in does not see them.
    cmdWithdraw = new QPushButton(QStringLiteral("&Withdraw..."), this);
    cmdWithdraw->setObjectName(QStringLiteral("cmdWithdraw"));
    cmdWithdraw->setAccessibleName(QStringLiteral("Withdraw entry not yet saved"));
    cmdWithdraw->setAutoDefault(false);
    cmdWithdraw->setVisible(session_.FullAccess);
    cmdCorrect = new QPushButton(QStringLiteral("Co&rrect..."), this);
    cmdCorrect->setObjectName(QStringLiteral("cmdCorrect"));
    cmdCorrect->setAccessibleName(QStringLiteral("Correct saved entry"));
    cmdCorrect->setAutoDefault(false);
    cmdCorrect->setVisible(session_.FullAccess);
    connect(cmdWithdraw, &QPushButton::clicked, this, &frmHistory::cmdWithdrawClick);
    connect(cmdCorrect, &QPushButton::clicked, this, &frmHistory::cmdCorrectClick);
    // Moving the current row, by mouse or keys, decides again which of Withdraw, Correct and Show
    // whole text are enabled.
    connect(grdHistory->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &frmHistory::currentRowChanged);

    // The whole of the current cell's text, for one the row shows only the
    // start of; from the keyboard, the arrows choose the cell.
    cmdWholeText = new QPushButton(QStringLiteral("S&how whole text..."), this);
    cmdWholeText->setObjectName(QStringLiteral("cmdWholeText"));
    cmdWholeText->setAccessibleName(QStringLiteral("Show the whole text of the current cell"));
    cmdWholeText->setAutoDefault(false);
    connect(cmdWholeText, &QPushButton::clicked, this,
            [this] { showWholeText(grdHistory->selectionModel()->currentIndex()); });
    connect(grdHistory, &QAbstractItemView::doubleClicked, this, &frmHistory::showWholeText);
    // Called by hand once, because the first row was made current before this connection existed;
    // the buttons then start right for that row.
    currentRowChanged();

    cmdPrint = new QPushButton(QStringLiteral("&Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    connect(cmdPrint, &QPushButton::clicked, this, &frmHistory::cmdPrintClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *status = new QVBoxLayout;
    status->addWidget(lblCount);
    status->addWidget(lblNote);
    status->addWidget(lblPrintedTo);
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(status, 1);
    bottom->addWidget(cmdWithdraw, 0, Qt::AlignBottom);
    bottom->addWidget(cmdCorrect, 0, Qt::AlignBottom);
    bottom->addWidget(cmdWholeText, 0, Qt::AlignBottom);
    bottom->addWidget(cmdPrint, 0, Qt::AlignBottom);
    bottom->addWidget(cmdClose, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(lblHeading);
    layout->addWidget(lblSubject);
    layout->addSpacing(6);
    layout->addWidget(lblEntries);
    layout->addWidget(grdHistory, 1);
    layout->addLayout(bottom);

    // The window takes its size while the table still asks for every column; only after that is
    // the table's own minimum width dropped to 0.
    adjustSize();
    // The list takes what the window grows by; the usual size stays the
    // smallest.
    grdHistory->setMinimumSize(0, grdHistory->fontMetrics().height() * 20);
    MakeResizable(this, platform_, session_.SystemUser);
    grdHistory->setFocus();
}

void frmHistory::cmdPrintClick()
{
    // The button stays disabled while printing, and the progress callback lets
    // platform_.events->pumpIfDue run at each progress call, so the screen is not frozen during a
    // long print.
    WaitCursor hourglass;
    cmdPrint->setEnabled(false);
    std::unique_ptr<kbz::Printer> printer = platform_.printers->open(QStringLiteral("History"));
    // The printed-to label is cleared first and set again only after a print without error, so a
    // failed print never leaves a printer named there.
    ShowPrintedTo(lblPrintedTo, nullptr);
    std::optional<std::string> error;
    if (!printer) {
        error = "No printer is available.";
    } else {
        error = kbz::PrintHistory(*printer, rows_, session_.db.ProjectName.raw(), subject_, platform_.clock->now(),
                                  [this](int, int) { platform_.events->pumpIfDue(); });
        if (!error)
            ShowPrintedTo(lblPrintedTo, printer.get());
        // The printer is released while the hourglass is still on, before any error message is
        // shown.
        printer.reset();
    }
    hourglass.restore();
    cmdPrint->setEnabled(true);
    if (error)
        ShowMessage(platform_, this, kbz::PrintErrorMessage(*error));
}

void frmHistory::showCounts()
{
    // A row counts toward the note if either its entry or its correction is not yet saved.
    const auto unsaved =
        std::count_if(rows_.begin(), rows_.end(), [](const auto &r) { return r.unsaved || r.correctionUnsaved; });
    lblCount->setText(QStringLiteral("Number of entries : %1").arg(static_cast<qsizetype>(rows_.size())));
    lblNote->setText(unsaved ? QStringLiteral("Entries marked \"not yet saved\" join the history with the save "
                                              "at exit.")
                             : QString());
}

const kbz::HistoryListRow *frmHistory::currentRow() const
{
    // With no current index the row is -1, which, like a row past the end, gives nullptr.
    const int row = grdHistory->selectionModel()->currentIndex().row();
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return nullptr;
    return &rows_[static_cast<std::size_t>(row)];
}

void frmHistory::currentRowChanged()
{
    // Each button for the entries it is for; whether this one can be taken
    // back is told, with the reason, when it is asked.
    const kbz::HistoryListRow *row = currentRow();
    // Withdraw is enabled only for an unsaved entry that is not already withdrawn, and Correct
    // only for a saved entry not taken back; both also need full access. A saved entry already
    // corrected enables neither.
    cmdWithdraw->setEnabled(session_.FullAccess && row && row->unsaved && !row->entry.withdrawn);
    cmdCorrect->setEnabled(session_.FullAccess && row && !row->unsaved && !row->takenBack());
    cmdWholeText->setEnabled(row != nullptr);
}

void frmHistory::showWholeText(const QModelIndex &index)
{
    // An invalid or out-of-range index, such as a button press with no current cell, does nothing.
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return;
    const kbz::HistoryListRow &row = rows_[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    if (column >= kbz::kHistoryListColumnCount)
        return;
    // Which entry, in the row's own (short) words.
    const QString of = QStringLiteral("%1 of %2, %3 %4")
                           .arg(QString::fromUtf8(kbz::HistoryListShownText(row, 1)),
                                QString::fromUtf8(kbz::HistoryListShownText(row, 0)),
                                QString::fromUtf8(kbz::HistoryListShownText(row, 2)),
                                QString::fromUtf8(kbz::OneLineCut(row.entry.description, 60)));
    frmWholeText whole(platform_, QString::fromLatin1(kbz::kHistoryListColumns[column]), of,
                       kbz::HistoryListText(row, column), session_.SystemUser, this);
    whole.exec();
    grdHistory->setFocus();
}

void frmHistory::reload()
{
    // The current row number is kept across the reload and clamped to the new length, so row 7 of
    // a list that shrank to 5 rows becomes row 4. Unlike at opening, the row is also selected.
    const int current = grdHistory->selectionModel()->currentIndex().row();
    auto *model = static_cast<HistoryModel *>(grdHistory->model());
    // rows_ is replaced between the model's reset calls, because the model reads it by reference
    // and the view must forget its indexes into the old rows.
    model->beginReload();
    rows_ = listing().rows;
    model->endReload();
    if (!rows_.empty())
        grdHistory->selectionModel()->setCurrentIndex(
            model->index(std::clamp(current, 0, static_cast<int>(rows_.size()) - 1), 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    showCounts();
    currentRowChanged();
}

void frmHistory::tookBack(std::vector<kbz::HistoryEntry> entries)
{
    // Called only after the session has been changed, so the reload below lists the entry as
    // withdrawn or corrected.
    changed_ = true;
    RecordConfirmedChange(session_, platform_, this, std::move(entries));
    reload();
    grdHistory->setFocus();
}

void frmHistory::cmdWithdrawClick()
{
    // Access is checked again in the action itself, not left to the button's visibility.
    if (!session_.FullAccess) {
        ShowAccessDenied(platform_, this);
        return;
    }
    const kbz::HistoryListRow *row = currentRow();
    // Only a row not yet saved can be withdrawn; any other row returns silently, because the
    // button is disabled for it.
    if (!row || !row->unsaved)
        return;
    // runIndex is the entry's position in session_.RunHistory, which both the refusal check and
    // the withdrawal take.
    const std::size_t index = row->runIndex;
    if (const auto refused = kbz::WithdrawRefusal(session_.db, session_.RunHistory, index)) {
        platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Withdraw Entry"),
                                 QString::fromStdString(*refused));
        return;
    }
    if (platform_.messages->show(this, MsgIcon::Question, QStringLiteral("Confirm"),
                                 QString::fromStdString(kbz::WithdrawQuestion(row->entry)),
                                 MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    // WithdrawRunEntry also gets session_.Hours; a false result returns before tookBack, leaving
    // the screen unchanged.
    if (!kbz::WithdrawRunEntry(session_.db, session_.RunHistory, index, &session_.Hours))
        return;
    tookBack();
}

void frmHistory::cmdCorrectClick()
{
    if (!session_.FullAccess) {
        ShowAccessDenied(platform_, this);
        return;
    }
    const kbz::HistoryListRow *row = currentRow();
    if (!row || row->unsaved)
        return;
    // A copy of the entry, because currentRow points into rows_, which the reload in tookBack
    // replaces.
    const kbz::HistoryEntry saved = row->entry;
    // The item's own journal is read by the entry's id; on a read error the error is shown and
    // nothing is changed.
    auto itemJournal = history_.itemHistoryOf(saved.id);
    if (!itemJournal) {
        platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Correct Entry"),
                                 QString::fromStdString(kbz::HistoryErrorText(itemJournal.error())));
        return;
    }
    if (const auto refused = kbz::CorrectionRefusal(session_.db, saved, *itemJournal, session_.RunHistory)) {
        platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Correct Entry"),
                                 QString::fromStdString(*refused));
        return;
    }
    // The entry's texts as its row shows them: a long one is not laid out whole.
    const std::string what = kbz::HistoryActionText(saved) + " of " + kbz::FormatDdMmmYyyy(row->day) + ", item " +
                             kbz::OneLineCut(saved.code) + " " + kbz::OneLineCut(saved.description);
    frmCorrect reason(platform_, what, this);
    // Cancel ends here, before anything is written; frmCorrect has already checked the reason.
    if (reason.exec() != QDialog::Accepted)
        return;
    // The correction is stamped with the clock's time and the session's author, and session_.Hours
    // is passed along. An empty result means there is nothing to record; otherwise that entry goes
    // to tookBack.
    auto correction = kbz::CorrectSavedEntry(session_.db, saved, *itemJournal, session_.RunHistory, reason.reason(),
                                             platform_.clock->now(), session_.author(), &session_.Hours);
    if (!correction)
        return;
    tookBack({std::move(*correction)});
}
