#include "query/qt/QuerySupport.h"

#include "model/Cp1252.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

namespace kbz::query {

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

void KeepPlaceWhenHidden(QWidget *w)
{
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

QString FromFile(std::string_view bytes)
{
    return QString::fromStdString(kbz::Cp1252ToUtf8(bytes));
}

void ShowQueryMessage(const kbz::platform::Platform &platform, QWidget *parent, const kbz::QueryMessage &message)
{
    const auto icon =
        message.Icon == kbz::QueryMessageIcon::Error ? kbz::platform::MsgIcon::Error : kbz::platform::MsgIcon::Warning;
    platform.messages->show(parent, icon, QString::fromStdString(message.Title), FromFile(message.Text));
}

// --- group choice ------------------------------------------------------------

QueryGroupChoice::QueryGroupChoice(kbz::Session &session, const GroupControls &controls, QObject *parent)
    : QObject(parent), session_(session), c_(controls)
{
    connect(c_.allItems, &QRadioButton::clicked, this, &QueryGroupChoice::Option1Click);
    connect(c_.mainGroup, &QRadioButton::clicked, this, &QueryGroupChoice::Option2Click);
    connect(c_.subGroup, &QRadioButton::clicked, this, &QueryGroupChoice::Option3Click);
    connect(c_.mainList, &QComboBox::currentIndexChanged, this, &QueryGroupChoice::Combo1Click);
    connect(c_.subList, &QComboBox::currentIndexChanged, this, &QueryGroupChoice::Combo2Click);
}

void QueryGroupChoice::Load()
{
    {
        const QSignalBlocker block(c_.mainList);
        c_.mainList->clear();
        // As stored, all 60 characters: the lists show the names untrimmed.
        for (const auto &mg : session_.db.MainGroups)
            c_.mainList->addItem(FromFile(mg.Name.raw()));
        c_.mainList->setCurrentIndex(-1);
    }
    c_.mainList->setCurrentIndex(0); // runs the Combo1 rule, which fills the sub-group list

    c_.allItems->setChecked(true);
    scope_ = kbz::QueryScope::AllItems;
    const int total = session_.db.TotalItems;
    setScopeCount(total);
    c_.totalLabel->setText(QString::fromStdString(kbz::TotalItemsCaption(total)));
    c_.totalLabel->setEnabled(true);
    for (QWidget *w : {static_cast<QWidget *>(c_.mainList), static_cast<QWidget *>(c_.mainLabel),
                       static_cast<QWidget *>(c_.subList), static_cast<QWidget *>(c_.subLabel)})
        w->setEnabled(false);
}

kbz::QueryGroup QueryGroupChoice::group() const
{
    return {scope_, c_.mainList->currentIndex() + 1, c_.subList->currentIndex() + 1};
}

void QueryGroupChoice::setScopeCount(int count)
{
    session_.query.ScopeItemCount = static_cast<std::int16_t>(count);
    c_.frame->setTitle(QString::fromStdString(kbz::QueryGroupCaption(count)));
}

void QueryGroupChoice::Option1Click()
{
    scope_ = kbz::QueryScope::AllItems;
    setScopeCount(session_.db.TotalItems);
    c_.totalLabel->setEnabled(true);
    c_.mainList->setEnabled(false);
    c_.mainLabel->setEnabled(false);
    c_.subList->setEnabled(false);
    c_.subLabel->setEnabled(false);
}

void QueryGroupChoice::Option2Click()
{
    scope_ = kbz::QueryScope::MainGroup;
    setScopeCount(kbz::CountScopeItems(session_.db, {scope_, session_.CurMainGroup, session_.CurSubGroup}));
    c_.totalLabel->setEnabled(false);
    c_.mainList->setEnabled(true);
    c_.mainLabel->setEnabled(true);
    c_.subList->setEnabled(false);
    c_.subLabel->setEnabled(false);
}

void QueryGroupChoice::Option3Click()
{
    scope_ = kbz::QueryScope::SubGroup;
    setScopeCount(kbz::CountScopeItems(session_.db, {scope_, session_.CurMainGroup, session_.CurSubGroup}));
    c_.totalLabel->setEnabled(false);
    c_.mainList->setEnabled(true);
    c_.mainLabel->setEnabled(true);
    c_.subList->setEnabled(true);
    c_.subLabel->setEnabled(true);
}

void QueryGroupChoice::Combo1Click(int index)
{
    if (index < 0)
        return;
    session_.CurMainGroup = static_cast<std::uint8_t>(index + 1);
    {
        const QSignalBlocker block(c_.subList);
        c_.subList->clear();
        for (const auto &sg : session_.db.mainGroup(index + 1).SubGroups)
            c_.subList->addItem(FromFile(sg.Name.raw()));
        c_.subList->setCurrentIndex(-1);
    }
    if (c_.mainGroup->isChecked())
        setScopeCount(kbz::CountScopeItems(session_.db, {kbz::QueryScope::MainGroup, index + 1, 1}));
    c_.subList->setCurrentIndex(0); // runs the Combo2 rule
}

void QueryGroupChoice::Combo2Click(int index)
{
    if (index < 0)
        return;
    session_.CurSubGroup = static_cast<std::uint8_t>(index + 1);
    if (c_.subGroup->isChecked())
        setScopeCount(kbz::CountScopeItems(session_.db, {kbz::QueryScope::SubGroup, session_.CurMainGroup, index + 1}));
}

// --- search progress -----------------------------------------------------------

SearchProgress::SearchProgress(const kbz::platform::Platform &platform, QLabel *caption, QLabel *percent,
                               QWidget *search, QWidget *back)
    : platform_(platform), caption_(caption), percent_(percent), search_(search), back_(back)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorSet_ = true;
    percent_->setText(QStringLiteral("0 % done"));
    caption_->setVisible(true);
    percent_->setVisible(true);
    search_->setVisible(false);
    back_->setVisible(false);
    shownPercent_ = -1;
    platform_.events->pump();
}

SearchProgress::~SearchProgress()
{
    searchDone();
    caption_->setVisible(false);
    percent_->setVisible(false);
    search_->setVisible(true);
    back_->setVisible(true);
}

void SearchProgress::step(int visited, int base)
{
    const long long percent = kbz::ProgressPercent(visited, base);
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        percent_->setText(QString::fromStdString(kbz::ProgressText(visited, base)));
    }
    // The pump lets events run at most every few milliseconds anyway; asking
    // it every 64 items (some microseconds of searching) rather than after
    // every one spares a clock reading per item.
    if (visited % kItemsPerPumpCheck == 0)
        platform_.events->pumpIfDue();
}

void SearchProgress::searchDone()
{
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
}

} // namespace kbz::query
