#pragma once
// What the two query screens share on the Qt side: the group choice with its
// scope rules (one set of rules, wired to each screen's own controls), the
// progress display of a search, and the messages of the core's checks.

#include "model/Session.h"
#include "platform/Platform.h"
#include "query/QueryCommon.h"

#include <QObject>
#include <QString>

#include <string_view>

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QWidget;

namespace kbz::query {

// Database bytes (Windows-1252) as a QString.
QString FromFile(std::string_view bytes);

// A label with its control name.
QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption);
// Hidden controls keep their place, so nothing moves while a search runs.
void KeepPlaceWhenHidden(QWidget *w);

// One of the core's messages (a check that failed, a print error) in a box.
void ShowQueryMessage(const kbz::platform::Platform &platform, QWidget *parent, const kbz::QueryMessage &message);

// The controls of the "Query group" frame. The two screens name them
// differently (query A's Label3, Label1, Label2 are query B's Label1, Label2,
// Label3), so each screen hands over its own.
struct GroupControls {
    QGroupBox *frame = nullptr;
    QRadioButton *allItems = nullptr;  // Option1
    QRadioButton *mainGroup = nullptr; // Option2
    QRadioButton *subGroup = nullptr;  // Option3
    QLabel *totalLabel = nullptr;      // "Total number of items - n"
    QLabel *mainLabel = nullptr;       // "Select main group"
    QComboBox *mainList = nullptr;     // Combo1
    QLabel *subLabel = nullptr;        // "Select sub group"
    QComboBox *subList = nullptr;      // Combo2
};

// The scope rules of the group choice. They keep ScopeItemCount (in the
// session's query state), CurMainGroup and CurSubGroup up to date as the user
// picks, and renew the frame's caption.
class QueryGroupChoice final : public QObject {
public:
    QueryGroupChoice(kbz::Session &session, const GroupControls &controls, QObject *parent);

    // The state on opening: the main groups listed and the first one (and
    // its first sub-group) chosen, "All Items" selected, the total shown.
    void Load();

    kbz::QueryGroup group() const;

private:
    void Option1Click();
    void Option2Click();
    void Option3Click();
    void Combo1Click(int index);
    void Combo2Click(int index);
    void setScopeCount(int count);

    kbz::Session &session_;
    GroupControls c_;
    kbz::QueryScope scope_ = kbz::QueryScope::AllItems;
};

// The progress display of a search: the hourglass, the "Creating list"
// labels shown with "0 % done", the Search and Back buttons hidden. The
// percentage text is renewed only when it changes, and pending events run
// at most every few milliseconds, so the display costs little beside the
// search itself.
class SearchProgress {
public:
    SearchProgress(const kbz::platform::Platform &platform, QLabel *caption, QLabel *percent, QWidget *search,
                   QWidget *back);
    ~SearchProgress();
    SearchProgress(const SearchProgress &) = delete;
    SearchProgress &operator=(const SearchProgress &) = delete;

    // After every visited item.
    void step(int visited, int base);

    static constexpr int kItemsPerPumpCheck = 64;
    // The search is over: the normal pointer is back (the result screen
    // follows; the labels stay until it has closed).
    void searchDone();

private:
    const kbz::platform::Platform &platform_;
    QLabel *caption_;
    QLabel *percent_;
    QWidget *search_;
    QWidget *back_;
    long long shownPercent_ = 0;
    bool cursorSet_ = false;
};

} // namespace kbz::query
