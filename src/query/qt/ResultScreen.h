#pragma once
// What the two result screens share: the two lists kept in step, the
// legend, the count label and the printout with its progress. frmResult1
// and frmResult2 differ only in their captions, their legend and the
// printout they call.

#include "model/Printer.h"
#include "platform/Platform.h"
#include "query/ResultPrintout.h"
#include "store/Session.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QLabel;
class QTableView;
class QProgressBar;
class QPushButton;

namespace kbz::query {

class ResultColumn;

class ResultScreen : public QDialog {
    Q_OBJECT
public:
    // The printout of a result: PrintQueryAResults or PrintQueryBResults.
    using Printout = std::optional<std::string> (*)(kbz::Printer &, const kbz::QueryState &, std::string_view,
                                                    kbz::Date, const kbz::PrintProgress &);

    struct Captions {
        const char *objectName; // "frmResult1"
        QString heading;        // Label1
        QString statusHeading;  // Label3
        QStringList legend;     // Label6(0), Label6(1), ...
        QString documentName;   // the printer document
        Printout printout;
    };

    ResultScreen(kbz::Session &session, const kbz::platform::Platform &platform, Captions captions, QWidget *parent);

    // Fills List1 and List2 with the rows of the last search (the session's
    // query state, which stays as it is while the screen is open), row i of
    // the result being entry i of both lists.
    void FillLists();
    // Label4, "Total number of items matching query : n".
    void setCountCaption(const QString &text);

    // OK closes the screen; nothing closes it while a printout runs.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void keepInStep(QTableView *from, QTableView *to);
    void Command2Click();
    void endPrinting();

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    Captions captions_;
    bool printing_ = false;
    bool syncing_ = false;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QTableView *List1 = nullptr;
    QTableView *List2 = nullptr;
    ResultColumn *Column1 = nullptr;
    ResultColumn *Column2 = nullptr;
    std::vector<QLabel *> Label6;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *lblPrintedTo = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};

} // namespace kbz::query
