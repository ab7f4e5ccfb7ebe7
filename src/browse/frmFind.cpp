/*
 * Builds the find dialog and turns its answer into state that the browse screen reads after the
 * dialog closes. Find converts the typed text to the file's bytes, trims spaces and writes the
 * trimmed text back into the box. An empty search is refused with a warning; otherwise the text
 * and both check boxes are stored, findActive_ is set and the dialog is accepted. Cancel goes
 * through reject(), which clears findActive_, so a cancelled dialog reports no search even if an
 * earlier Find on the same object had set one.
 */
#include "browse/frmFind.h"

#include "model/FixedText.h"
#include "widgets/ScreenHelpers.h"
#include "widgets/StorableText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kbz::widgets;

using kbz::platform::MsgIcon;

frmFind::frmFind(kbz::Session &, const kbz::platform::Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), platform_(platform)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find item"));

    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("&Find what :"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(60);
    // The names hold only what the file can store; a character beyond that
    // would be searched for as '?' and find the wrong items.
    RefuseUnstorableText(Text1, QStringLiteral("Search text"), platform_, this);
    Text1->setMinimumWidth(260);
    Text1->setAccessibleName(QStringLiteral("Find what :"));
    Label1->setBuddy(Text1);
    SelectAllOnFocus(Text1);
    Check1 = new QCheckBox(QStringLiteral("&Match case"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check2 = new QCheckBox(QStringLiteral("Find &whole word"), this);
    Check2->setObjectName(QStringLiteral("Check2"));

    Command1 = new QPushButton(QStringLiteral("Find"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Find is the default button, so Enter in the box searches; Cancel is not made the default
    // when it is focused.
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &frmFind::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &frmFind::reject);

    auto *entry = new QHBoxLayout;
    entry->addWidget(Label1);
    entry->addWidget(Text1, 1);
    auto *checks = new QVBoxLayout;
    checks->addWidget(Check1);
    checks->addWidget(Check2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addStretch();

    auto *left = new QVBoxLayout;
    left->addLayout(entry);
    left->addSpacing(6);
    left->addLayout(checks);
    left->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    CentreOnScreen(this);
    Text1->setFocus();
}

void frmFind::Command1Click()
{
    // Trimming works on the file bytes, so the search text is in the form the names are stored in;
    // for example "  pump " becomes "pump".
    const std::string typed = ToFile(Text1->text());
    const std::string trimmed(kbz::TrimSpaces(typed));
    // The box shows the trimmed text, so the user sees exactly what was searched for, or, on a
    // refusal, sees that nothing was left.
    Text1->setText(FromFile(trimmed));
    // An entry of spaces alone trims to empty and is refused here; the dialog stays open with the
    // text selected for retyping.
    if (trimmed.empty()) {
        platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Search Error"),
                                 QStringLiteral("No search string specified"));
        Text1->setFocus();
        Text1->selectAll();
        return;
    }
    // The answer is stored only for a real search, just before accept(), so the getters describe
    // the last search that was accepted.
    searchText_ = trimmed;
    matchCase_ = Check1->isChecked();
    wholeWord_ = Check2->isChecked();
    findActive_ = true;
    accept();
}

void frmFind::reject()
{
    // Clearing the flag makes a cancelled dialog report no search, whatever an earlier Find on
    // this object had set.
    findActive_ = false;
    QDialog::reject();
}
