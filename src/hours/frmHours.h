#pragma once
// The Running Hours screen: every counter of the vessel with its latest
// reading, its average rate and what it should show today, and a column to
// type today's readings of any number of counters, entered together with one
// button: all of them, or none when one is refused. With full access the
// counters are also added, renamed, attached, replaced and removed here.
// Every change goes through model/HoursChanges.h, whose entry joins the run's
// history; the screen only moves texts between its controls and those
// functions.

#include "hours/frmCounter.h"
#include "model/HoursChanges.h"
#include "model/VesselHours.h"
#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QDate;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

class frmHours final : public QDialog {
    Q_OBJECT
public:
    // The columns of the counter list; the last takes today's readings.
    enum Column {
        kName,
        kPlace,
        kLatest,
        kLatestDate,
        kDaysSince,
        kRate,
        kEstimate,
        kStale,
        kToday,
        kColumnCount,
    };

    // Opens the history of a counter (its number and name) over `parent`,
    // and says whether a reading was withdrawn there, which changes the
    // figures. The history screen is browse/'s, which this room does not
    // reach: the program's menu hands the way to it in
    // (app/qt/CounterHistory.h). Without it the History button stays off.
    using OpenHistory = std::function<bool(std::int64_t counter, std::string name, QWidget *parent)>;

    frmHours(kbz::Session &session, const kbz::platform::Platform &platform, OpenHistory openHistory = {},
             QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillList();
    // Moves to the next row's reading.
    void nextReading();
    // The counter of the row with the focus, or none.
    const kbz::Counter *chosenCounter() const;
    // Refuses a read-only user, saying so.
    // Counters and readings may be changed: full access, and the journal's
    // hours read (a run without them would give numbers already given).
    bool changeable() const;
    // Not changeable: the user is told why.
    bool refusedReadOnly();
    // One confirmed change: who made it, into the run's history, kept.
    void record(std::vector<kbz::HistoryEntry> entries);
    // Opens the counter dialog; its OK makes `change`, refused there with
    // the reason or recorded.
    void changeCounter(frmCounter::Mode mode, const kbz::Counter *counter,
                       const std::function<kbz::CounterChange(const frmCounter::Entered &)> &change);

    void cmdEnterClick();
    void cmdAddClick();
    void cmdRenameClick();
    void cmdAttachClick();
    void cmdReplaceClick();
    void cmdRemoveClick();
    void cmdHistoryClick();

    kbz::Session &session_;
    kbz::platform::Platform platform_;
    OpenHistory openHistory_;

    QLabel *lblHeading = nullptr;
    QLabel *lblCounters = nullptr;
    QTableWidget *grdCounters = nullptr;
    QLabel *lblNote = nullptr;
    QLabel *lblUnreadable = nullptr;
    QLabel *lblEntered = nullptr;
    QLabel *lblDate = nullptr;
    QDateEdit *dtpDate = nullptr;
    QPushButton *cmdEnter = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdRename = nullptr;
    QPushButton *cmdAttach = nullptr;
    QPushButton *cmdReplace = nullptr;
    QPushButton *cmdRemove = nullptr;
    QPushButton *cmdHistory = nullptr;
    QPushButton *cmdBack = nullptr;
};
