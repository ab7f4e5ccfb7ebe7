#pragma once
// The find dialog: asks for the text to look for in the browse tree, and
// whether case and whole words count. The browse screen reads the answer
// once the dialog has closed.

#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmFind final : public QDialog {
    Q_OBJECT
public:
    frmFind(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

    // The answer: FindActive is true only after "Find" with a search text.
    bool FindActive() const { return findActive_; }
    const std::string &SearchText() const { return searchText_; } // file bytes, trimmed
    bool MatchCase() const { return matchCase_; }
    bool WholeWord() const { return wholeWord_; }

    void reject() override; // "Cancel", Esc and the close box

private:
    void Command1Click();

    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QCheckBox *Check1 = nullptr;
    QCheckBox *Check2 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;

    bool findActive_ = false;
    std::string searchText_;
    bool matchCase_ = false;
    bool wholeWord_ = false;
};
