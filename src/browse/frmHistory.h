#pragma once
// The maintenance history of the item or group chosen in the browse screen:
// every entry, newest first, with the run's entries that join the journal
// with the save at exit marked as not yet saved. The list can be printed.
// The journal is the browse screen's, opened read-only: with full access an
// update entered by mistake is taken back here (model/EntryCorrection.h), an
// entry of the run withdrawn, a saved one corrected by a new entry of the
// run, both of which join the journal with the save at exit.
// A row shows the start of a long text (HistoryListShownText); a double
// click on it, or "Show whole text" for the current cell, shows it whole.

#include "browse/HistoryList.h"
#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QModelIndex;
class QPushButton;
class QTableView;

class frmHistory final : public QDialog {
    Q_OBJECT
public:
    // codes: the M-Codes of the items the history is of; subject: what it is
    // of, in the file's bytes. A journal that cannot be read is reported
    // here, before the screen opens, and the list stays empty.
    frmHistory(kbz::Session &session, const kbz::platform::Platform &platform, kbz::HistoryReader &history,
               const std::vector<std::string> &codes, std::string subject, QWidget *parent = nullptr);
    // The history of a running-hour counter (its number): its readings,
    // its changes and the jobs it gave hours to.
    struct OfCounter {
        std::int64_t counter = 0;
    };
    frmHistory(kbz::Session &session, const kbz::platform::Platform &platform, kbz::HistoryReader &history,
               OfCounter counter, std::string subject, QWidget *parent = nullptr);

    const std::vector<kbz::HistoryListRow> &rows() const { return rows_; }
    // Whether an entry was withdrawn or corrected here: the item's dates changed.
    bool changedItems() const { return changed_; }

private:
    frmHistory(kbz::Session &session, const kbz::platform::Platform &platform, kbz::HistoryReader &history,
               const std::vector<std::string> &codes, std::int64_t counter, std::string subject, QWidget *parent);
    kbz::HistoryReader::Listing listing();
    void cmdPrintClick();
    void showWholeText(const QModelIndex &index);
    void cmdWithdrawClick();
    void cmdCorrectClick();
    void reload();
    void showCounts();
    void currentRowChanged();
    const kbz::HistoryListRow *currentRow() const;
    // An entry taken back: the change recorded with the entries that record
    // it (a correction; a withdrawal makes none), and the list read again.
    void tookBack(std::vector<kbz::HistoryEntry> entries = {});

    kbz::Session &session_;
    kbz::platform::Platform platform_;
    kbz::HistoryReader &history_;
    std::vector<std::string> codes_;
    std::int64_t counter_ = 0; // a counter's history instead of the items'
    std::string subject_;
    std::vector<kbz::HistoryListRow> rows_;
    bool changed_ = false;

    QLabel *lblHeading = nullptr;
    QLabel *lblSubject = nullptr;
    QLabel *lblEntries = nullptr;
    QTableView *grdHistory = nullptr;
    QLabel *lblCount = nullptr;
    QLabel *lblNote = nullptr;
    QLabel *lblPrintedTo = nullptr;
    QPushButton *cmdWithdraw = nullptr;
    QPushButton *cmdCorrect = nullptr;
    QPushButton *cmdWholeText = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdClose = nullptr;
};
