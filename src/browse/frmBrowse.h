#pragma once
// The browse screen: the whole vessel as a tree with a status picture on
// every item, the details panel of the selected item, and the ways to record
// work (Update), search (Find, Find next), expand or collapse the tree, see
// the maintenance history of an item or group and view the legend.

#include "browse/BrowseTree.h"
#include "browse/Find.h"
#include "browse/HistoryList.h"
#include "model/ItemDetails.h"
#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>
#include <QIcon>

#include <array>
#include <vector>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class frmBrowse final : public QDialog {
    Q_OBJECT
public:
    frmBrowse(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

    // Item data roles of the tree's items, for tests and tools.
    static constexpr int kIndexRole = Qt::UserRole;     // node index, 1 for the root
    static constexpr int kKeyRole = Qt::UserRole + 1;   // node key ("KBZ", "A", "A01", "A01001")
    static constexpr int kImageRole = Qt::UserRole + 2; // tree image 1 to 7

    // True once the tree is built and no bulk operation is running.
    bool TreeReady() const { return treeReady_; }

    // Builds the tree and its pictures; runs once, at the screen's first
    // activation.
    void FillTree();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitTreeColumn();
    void ShowSelectedNode();
    void ShowItemDetails();
    void ClearDetails();
    void showHourDetails(const kbz::ItemDetails &details);
    void ShowHistorySummary(const kbz::MaintenanceItem &item);
    kbz::HistoryReader &history();
    void SetBrowseBusy(bool busy);
    void setNodeImage(QTreeWidgetItem *node, int image);
    QTreeWidgetItem *node(int index) const;
    // Every item's picture as its dates now give it.
    void refreshItemImages();

    void Command1Click(); // Back to Main Menu
    void Command2Click(); // Update
    void Command3Click(); // Find
    void Command4Click(); // Find next
    void Command5Click(); // Legend
    void Command6Click(); // Open all
    void Command7Click(); // Close all
    void cmdHistoryClick();
    void Timer1Timer();
    void TreeView1Collapse(QTreeWidgetItem *item);
    void selectFoundNode(int index);
    void allowUpdateOnlyForItem();

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers

    QLabel *Label5 = nullptr;
    QLabel *Label1 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    std::array<QLabel *, 20> Dtls{};
    std::array<QLabel *, 2> Label4{};
    // The hour side of an item by running hours (kbz::HourDetail order);
    // hidden for an item by the calendar alone.
    std::array<QLabel *, kbz::kHourDetailCount> lblHoursCaption{};
    std::array<QLabel *, kbz::kHourDetailCount> lblHours{};
    QFrame *Line1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command5 = nullptr;
    QPushButton *Command6 = nullptr;
    QPushButton *Command7 = nullptr;
    QPushButton *cmdHistory = nullptr;
    QLabel *lblHistoryCaption = nullptr;
    QLabel *lblHistoryCount = nullptr;
    QLabel *lblLastCaption = nullptr;
    QLabel *lblHistoryLast = nullptr;
    QTimer *Timer1 = nullptr;

    std::array<QIcon, 8> images_; // ImageList1, by image number
    std::vector<kbz::BrowseNode> nodes_;
    std::vector<QTreeWidgetItem *> items_; // items_[n-1] is node n
    bool treeReady_ = false;
    bool buildPending_ = true;
    kbz::FindState find_;
    // One read-only journal for the screen's life, opened at its first use.
    kbz::HistoryReader history_;
};
