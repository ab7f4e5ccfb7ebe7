// The result screens opened on a result of a few hundred rows: whatever the
// user does (prints, scrolls, moves with the keys, resizes the window), the
// description list and the status list show the same rows, so that every
// status stands beside its own item.

#include "ScreenTestSupport.h"
#include "support/Control.h"

#include "platform/QtPrinters.h"
#include "query/frmResult1.h"
#include "query/frmResult2.h"
#include "support/QtScratchDir.h"
#include "support/TestPlatform.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using kbz::test::Control;

namespace {

constexpr int kRows = 300;

// Every row's status names its row, so a status beside the wrong item shows.
std::vector<kbz::ResultRow> Rows()
{
    std::vector<kbz::ResultRow> rows;
    for (int n = 0; n < kRows; ++n)
        rows.push_back({"        Item " + std::to_string(n), "Md:" + std::to_string(n)});
    return rows;
}

struct ScreenCase {
    const char *name;
    std::function<std::unique_ptr<kbz::query::ResultScreen>(kbz::Session &, const kbz::platform::Platform &)> make;
};

const ScreenCase kScreens[] = {
    {"frmResult1",
     [](kbz::Session &s, const kbz::platform::Platform &p) { return std::make_unique<frmResult1>(s, p); }},
    {"frmResult2",
     [](kbz::Session &s, const kbz::platform::Platform &p) { return std::make_unique<frmResult2>(s, p); }},
};

class ResultScreens : public ::testing::TestWithParam<ScreenCase> {
protected:
    ResultScreens()
    {
        session.query.Rows = Rows();
        session.query.MatchCount = kRows;
        screen = GetParam().make(session, platform);
        screen->FillLists();
        screen->show();
        QApplication::setActiveWindow(screen.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        list1 = Control<QAbstractItemView>(*screen, QStringLiteral("List1"));
        list2 = Control<QAbstractItemView>(*screen, QStringLiteral("List2"));
    }

    static int TopRow(const QAbstractItemView *list) { return list->indexAt(QPoint(4, 2)).row(); }

    // Both lists show the same first row and have the same current row, and
    // the status beside each description is its own.
    void expectInStep(const char *after)
    {
        QApplication::processEvents();
        EXPECT_EQ(TopRow(list1), TopRow(list2)) << after;
        EXPECT_EQ(list1->verticalScrollBar()->value(), list2->verticalScrollBar()->value()) << after;
        EXPECT_EQ(list1->currentIndex().row(), list2->currentIndex().row()) << after;
        const QString status = list2->indexAt(QPoint(4, 2)).data().toString();
        EXPECT_EQ(status.mid(3), list1->indexAt(QPoint(4, 2)).data().toString().mid(13)) << after;
    }

    kbz::platform::TestPlatform test;
    kbz::platform::Platform platform = test.platform();
    kbz::Session session;
    std::unique_ptr<kbz::query::ResultScreen> screen;
    QAbstractItemView *list1 = nullptr;
    QAbstractItemView *list2 = nullptr;
};

TEST_P(ResultScreens, PrintingLeavesBothListsWhereTheUserScrolled)
{
    list1->verticalScrollBar()->setValue(120);
    ASSERT_EQ(TopRow(list2), 120);
    Control<QPushButton>(*screen, QStringLiteral("Command2"))->click();
    ASSERT_EQ(test.printersOpened().size(), 1u);
    EXPECT_TRUE(test.printersOpened()[0]->ended());
    expectInStep("printing");
    EXPECT_EQ(TopRow(list1), 120);

    // Scrolled through the status list, printed again.
    list2->verticalScrollBar()->setValue(200);
    Control<QPushButton>(*screen, QStringLiteral("Command2"))->click();
    expectInStep("printing again");
    EXPECT_EQ(TopRow(list1), 200);
}

TEST_P(ResultScreens, KeysMoveBothListsRowForRow)
{
    list1->setFocus();
    list1->setCurrentIndex(list1->model()->index(0, 0));
    for (int n = 0; n < 3; ++n)
        QTest::keyClick(list1, Qt::Key_PageDown);
    expectInStep("Page Down in the descriptions");
    EXPECT_GT(TopRow(list1), 0);
    QTest::keyClick(list1, Qt::Key_End, Qt::ControlModifier);
    expectInStep("Ctrl+End");
    EXPECT_EQ(list2->currentIndex().row(), kRows - 1);

    list2->setFocus();
    QTest::keyClick(list2, Qt::Key_PageUp);
    QTest::keyClick(list2, Qt::Key_Up);
    expectInStep("Page Up and Up in the statuses");
    QTest::keyClick(list2, Qt::Key_Home, Qt::ControlModifier);
    expectInStep("Ctrl+Home");
    EXPECT_EQ(TopRow(list1), 0);
}

TEST_P(ResultScreens, ResizingKeepsBothListsRowForRow)
{
    list1->verticalScrollBar()->setValue(list1->verticalScrollBar()->maximum());
    const QSize start = screen->size();
    // Taller: fewer rows are left to scroll, and both lists give up the
    // same ones.
    screen->resize(start + QSize(120, 300));
    expectInStep("growing");
    screen->resize(start);
    expectInStep("shrinking back");
    list2->verticalScrollBar()->setValue(50);
    screen->resize(start + QSize(0, 200));
    expectInStep("growing, scrolled to the middle");
    EXPECT_EQ(TopRow(list1), 50);
}

// After a printout the screen says where it went, on a line of its own, with
// no box to click away; a printout that fails leaves no such line.
TEST_P(ResultScreens, SaysWhereThePrintoutWent)
{
    auto *printedTo = Control<QLabel>(*screen, QStringLiteral("lblPrintedTo"));
    EXPECT_TRUE(printedTo->text().isEmpty());
    test.setPrinterDestination("Bridge laser (queue bridge-lj)");
    Control<QPushButton>(*screen, QStringLiteral("Command2"))->click();
    EXPECT_EQ(printedTo->text(), QStringLiteral("Printed to Bridge laser (queue bridge-lj)"));
    EXPECT_TRUE(printedTo->isVisible());
    EXPECT_TRUE(test.messages().empty());
    // A screen reader reads the line as it shows.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(printedTo);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), printedTo->text());

    test.setNoPrinter();
    Control<QPushButton>(*screen, QStringLiteral("Command2"))->click();
    EXPECT_TRUE(printedTo->text().isEmpty());
    ASSERT_EQ(test.messages().size(), 1u);
}

// With --print-to-pdf the line names the PDF file written, by its whole path.
TEST_P(ResultScreens, SaysWhichPdfFileThePrintoutWentTo)
{
    kbz::test::QtScratchDir pdfs("kbz-pdfs");
    kbz::platform::QtPrinters printers(platform.clock);
    printers.setPdfDirectory(pdfs.path());
    kbz::platform::Platform toPdf = platform;
    toPdf.printers = &printers;
    auto pdfScreen = GetParam().make(session, toPdf);
    pdfScreen->FillLists();
    pdfScreen->show();
    Control<QPushButton>(*pdfScreen, QStringLiteral("Command2"))->click();
    ASSERT_TRUE(test.messages().empty()) << test.messages()[0].text.toStdString();
    const QStringList written = QDir(pdfs.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(Control<QLabel>(*pdfScreen, QStringLiteral("lblPrintedTo"))->text(),
              QStringLiteral("Printed to ") + QDir::toNativeSeparators(QDir(pdfs.path()).filePath(written[0])));
}

std::string CaseName(const ::testing::TestParamInfo<ScreenCase> &c)
{
    return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(, ResultScreens, ::testing::ValuesIn(kScreens), &CaseName);

} // namespace
