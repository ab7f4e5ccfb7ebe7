#pragma once
// What the two query screens share on the Qt side: the controls both screens
// carry (heading, group and department frames, the Search row), the group
// choice with its scope rules (one set of rules, wired to each screen's own
// controls), the progress display of a search, and the messages of the
// core's checks.

#include "platform/Platform.h"
#include "query/QueryCommon.h"
#include "store/Session.h"
#include "widgets/ScreenHelpers.h"

#include <QObject>
#include <QString>

#include <string_view>

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kbz::query {

// A check box with its control name.
QCheckBox *MakeCheck(QWidget *parent, const char *name, const QString &caption, bool ticked);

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

// The "Query group" frame, Frame1, with its radio buttons, labels and lists
// laid out; the three labels get the screen's own names, the total label
// also its own caption.
GroupControls MakeGroupFrame(QWidget *parent, const QString &totalName, const QString &totalCaption,
                             const QString &mainLabelName, const QString &subLabelName);

// The "Query dept." frame, Frame4: Deck and Engine, both ticked.
struct DeptControls {
    QGroupBox *frame = nullptr;
    QCheckBox *deck = nullptr;
    QCheckBox *engine = nullptr;
};
// Side by side (Qt::Horizontal, pushed to the left) or one above the other.
DeptControls MakeDeptFrame(QWidget *parent, const char *deckName, const char *engineName, Qt::Orientation orientation);

// The bottom row: the progress labels on the left, Search (Command1, the
// default button) and "Back to main menu" (Command2, which rejects the
// screen) on the right. The labels start hidden; all four keep their place
// when hidden, since the labels and the buttons take turns. The screen
// connects Search to its own search.
struct SearchControls {
    QPushButton *search = nullptr;
    QPushButton *back = nullptr;
    QLabel *caption = nullptr;  // the screen's "Creating list" caption
    QLabel *percent = nullptr;  // "n % done"
    QHBoxLayout *row = nullptr; // for the screen's layout to take
};
SearchControls MakeSearchControls(QDialog *screen, const QString &captionName, const QString &caption,
                                  const QString &percentName);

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
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    QLabel *caption_;
    QLabel *percent_;
    QWidget *search_;
    QWidget *back_;
    long long shownPercent_ = 0;
    widgets::WaitCursor hourglass_;
};

} // namespace kbz::query
