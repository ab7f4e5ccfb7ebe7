// Whole runs of the program from its start-up routine, on the offscreen
// platform, with only the message boxes and the clock scripted: the demo
// vessel in a program directory of its own, drive A: a temporary directory,
// and printouts going to real PDF files through the printers of the program.

#include "StartUpSupport.h"
#include "support/Control.h"

#include "app/qt/ProgramRun.h"
#include "browse/frmBrowse.h"
#include "model/Cp1252.h"
#include "model/DemoVessel.h"
#include "platform/QtPrinters.h"
#include "store/DatabaseFile.h"
#include "store/RunFile.h"
#include "support/QtScratchDir.h"
#include "support/TestPlatform.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace kbz;
using namespace kbz::test;
using kbz::platform::MsgAnswer;
using kbz::platform::MsgIcon;

namespace {

// ---- Driving the screens ----------------------------------------------------------

struct ScreenPoller {
    QString name;
    std::function<bool(QWidget *)> ready;
    std::function<void(QWidget *)> act;
    int left = 0;
};

void PollScreen(const std::shared_ptr<ScreenPoller> &p)
{
    QWidget *w = QApplication::activeModalWidget();
    if (w && w->isVisible() && w->objectName() == p->name && (!p->ready || p->ready(w))) {
        p->act(w);
        return;
    }
    if (--p->left < 0) {
        ADD_FAILURE() << "screen " << p->name.toStdString() << " did not come up";
        return;
    }
    QTimer::singleShot(10, [p] { PollScreen(p); });
}

// Acts on the screen `name` once it is the active modal widget (and ready):
// queue this, then press the button that opens it.
void When(const QString &name, std::function<void(QWidget *)> act, std::function<bool(QWidget *)> ready = {})
{
    auto p = std::make_shared<ScreenPoller>();
    p->name = name;
    p->act = std::move(act);
    p->ready = std::move(ready);
    p->left = 6000; // a minute: printing the demo vessel takes a while on a busy machine
    QTimer::singleShot(0, [p] { PollScreen(p); });
}

void Press(QWidget *w, const char *button)
{
    if (auto *b = Control<QAbstractButton>(w, button))
        QTest::mouseClick(b, Qt::LeftButton);
}

// The whole text in one key event, as a paste or an input method delivers
// it, replacing what the box held.
void PasteInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
}

void SelectNode(QWidget *browse, const QString &key)
{
    auto *tree = Control<QTreeWidget>(browse, "TreeView1");
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, frmBrowse::kKeyRole).toString() == key) {
            tree->setCurrentItem(*it);
            return;
        }
    ADD_FAILURE() << "no node " << key.toStdString();
}

bool TreeReady(QWidget *w)
{
    return static_cast<frmBrowse *>(w)->TreeReady();
}

// ---- Reading PDFs -------------------------------------------------------------------

QString PdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString FindPdf(const QString &dir, const QString &documentName)
{
    const QStringList found = QDir(dir).entryList({documentName + QStringLiteral(" *.pdf")}, QDir::Files);
    return found.size() == 1 ? QDir(dir).filePath(found[0]) : QString();
}

// ---- The runs -----------------------------------------------------------------------

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pdfDir.isValid());
        now = DateTimeSerial(1998, 7, 17, 14, 32, 5);
        tp.setNow(now);
        demo = MakeDemoVessel(now);
        path = WriteKbz(tp.dirPath(), QStringLiteral("demo.kbz"), demo);
        original = ReadBytes(path);
        printers.setPdfDirectory(pdfDir.path());
        p.printers = &printers; // real PDF files in place of the recording double
    }

    // One run from the start: the vessel list, the log-in (full access with
    // the password, read-only without), the loading screen, then `work` in
    // the main menu, then "Exit program" answered Yes.
    int run(Session &session, bool fullAccess, std::function<void(QWidget *)> work)
    {
        ScreenScript script;
        script.on(QStringLiteral("frmVss"), [](QWidget *w) {
            Press(w, "Command1");
            return true;
        });
        script.on(QStringLiteral("frmLogin"), [fullAccess](QWidget *w) {
            if (fullAccess) {
                Control<QLineEdit>(w, "txtPassword")
                    ->setText(QString::fromLatin1(kDemoPassword.data(), static_cast<qsizetype>(kDemoPassword.size())));
                Press(w, "cmdOK");
            } else {
                Press(w, "cmdCancel");
            }
            return true;
        });
        script.on(QStringLiteral("frmSplash"), [](QWidget *w) {
            auto *ok = Control<QPushButton>(w, "Command1");
            if (ok->isHidden())
                return false;
            Press(w, "Command1");
            return true;
        });
        script.on(QStringLiteral("frmMain"), [this, work](QWidget *menu) {
            work(menu);
            tp.queueAnswer(MsgAnswer::Yes);
            Press(menu, "Command4");
            return true;
        });
        Watchdog dog(240);
        script.start();
        const int status = ProgramRun::RunProgram(session, p, nullptr);
        EXPECT_FALSE(dog.fired());
        return status;
    }

    // The menu's "Backup / Restore": a backup to drive A:, answered Yes.
    void backup(QWidget *menu)
    {
        When(QStringLiteral("frmFloppy"), [this](QWidget *floppy) {
            tp.queueAnswer(MsgAnswer::Yes);
            Press(floppy, "Command1(0)");
            Press(floppy, "Command2");
        });
        Press(menu, "Command7");
    }

    // Query A or B from the menu with its defaults; the result printed.
    void query(QWidget *menu, bool queryA)
    {
        When(QStringLiteral("frmQType"), [queryA](QWidget *type) {
            Press(type, queryA ? "Option1" : "Option2");
            When(queryA ? QStringLiteral("frmQuery1") : QStringLiteral("frmQuery2"), [queryA](QWidget *screen) {
                When(queryA ? QStringLiteral("frmResult1") : QStringLiteral("frmResult2"), [](QWidget *result) {
                    Press(result, "Command2"); // print list
                    Press(result, "Command1");
                });
                Press(screen, "Command1");
                Press(screen, "Command2");
            });
            Press(type, "Command1");
        });
        Press(menu, "Command2");
    }

    std::string backupBytes() { return ReadBytes(QDir(tp.drivePath('A')).filePath(QStringLiteral("demo.kbz"))); }

    std::vector<QString> messageTexts() const
    {
        std::vector<QString> out;
        for (const auto &m : tp.messages())
            out.push_back(m.text);
        return out;
    }

    platform::TestPlatform tp;
    platform::Platform p = tp.platform();
    platform::QtPrinters printers{p.clock};
    QtScratchDir pdfDir;
    Date now = 0;
    VesselDatabase demo;
    QString path;
    std::string original;
};

TEST_F(EndToEnd, AWorkingRunReachesTheFileTheBackupAndThePrintouts)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const std::string firstName = demo.mainGroup(1).subGroup(1).item(1).Description.trimmed();
    const std::string secondName = demo.mainGroup(1).subGroup(1).item(2).Description.trimmed();
    const std::string projectName = demo.ProjectName.trimmed();
    std::string backupAtFirst;

    Session first;
    // Each confirmed change is on disk beside the file at once.
    const std::string file = QFile::encodeName(path).toStdString();
    auto keptChanges = [&file] {
        auto kept = ReadRun(file);
        return kept && *kept ? (*kept)->facts.changes : 0;
    };
    std::vector<int> kept;
    const int status = run(first, true, [&](QWidget *menu) {
        // Backup while the database still equals its file.
        backup(menu);
        backupAtFirst = backupBytes();

        // Update / Browse: the first item's maintenance done today, the
        // second one's postponed by three months.
        When(
            QStringLiteral("frmBrowse"),
            [this](QWidget *browse) {
                SelectNode(browse, QStringLiteral("A01001"));
                When(QStringLiteral("frmUpdate"), [this](QWidget *update) {
                    Press(update, "Option1(0)");
                    tp.queueAnswer(MsgAnswer::Yes);
                    Press(update, "Command1");
                });
                Press(browse, "Command2");
                SelectNode(browse, QStringLiteral("A01002"));
                When(QStringLiteral("frmUpdate"), [this](QWidget *update) {
                    Press(update, "Option1(2)");
                    PasteInto(Control<QLineEdit>(update, "Text3"), QStringLiteral("3"));
                    tp.queueAnswer(MsgAnswer::Yes);
                    Press(update, "Command1");
                });
                Press(browse, "Command2");
                Press(browse, "Command1");
            },
            TreeReady);
        Press(menu, "Command3");
        kept.push_back(keptChanges());

        // Edit: the first item renamed, committed.
        When(QStringLiteral("frmEdit"), [this](QWidget *edit) {
            Control<QListWidget>(edit, "List1")->setCurrentRow(0);
            PasteInto(Control<QLineEdit>(edit, "Text3"), QStringLiteral("RENAMED <b>PUMP</b> & CO"));
            tp.queueAnswer(MsgAnswer::Yes);
            Press(edit, "Command1");
        });
        Press(menu, "Command1");
        kept.push_back(keptChanges());

        query(menu, true);
        query(menu, false);

        // Print: the whole database.
        When(QStringLiteral("frmPrint"), [](QWidget *print) {
            Press(print, "Option3");
            When(
                QStringLiteral("frmPrn"), [](QWidget *prn) { Press(prn, "Command1"); },
                [](QWidget *prn) { return prn->findChild<QPushButton *>(QStringLiteral("Command1"))->isVisible(); });
            Press(print, "Command1");
            Press(print, "Command2");
        });
        Press(menu, "Command6");

        // A second backup now waits for the save.
        Press(menu, "Command7");
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(kept, (std::vector<int>{2, 3}));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-run")));
    EXPECT_EQ(
        messageTexts(),
        (std::vector<QString>{
            QStringLiteral("Are you sure you want to backup the database to drive A: ?"),
            QStringLiteral("Backup to drive A: successful"),
            QStringLiteral("Update last maintenance date to 17 Jul 1998 ?"),
            QStringLiteral("Are you sure you want to postpone the maintenance of this item by 3 months ?"),
            QStringLiteral("Warning : Changes updated cannot be undone.\rUpdate database with all changes made ?"),
            QStringLiteral("Changes have been made to the database. Please exit the program to save the "
                           "database and then try again"),
            QStringLiteral("Exit KBZ program ?"),
        }));

    // The backup is the file as it was when it was taken.
    EXPECT_EQ(backupAtFirst, original);
    EXPECT_EQ(backupBytes(), original);

    // Every change reached the file.
    const std::string saved = ReadBytes(path);
    auto reread = ParseDatabase(saved);
    ASSERT_TRUE(reread);
    const auto &done = reread->mainGroup(1).subGroup(1).item(1);
    EXPECT_EQ(done.Description.trimmed(), "RENAMED <b>PUMP</b> & CO");
    EXPECT_EQ(done.LastMaintenance, DateSerial(1998, 7, 17));
    EXPECT_EQ(done.StatusFlag, 0);
    const auto &postponed = reread->mainGroup(1).subGroup(1).item(2);
    EXPECT_EQ(postponed.Description.trimmed(), secondName);
    EXPECT_GT(postponed.StatusFlag, 3);
    EXPECT_EQ(postponed.PostponeMonths, 3);
    EXPECT_EQ(reread->TotalItems, CountItems(*reread));
    EXPECT_EQ(reread->TotalItems, demo.TotalItems);
    // Nothing else changed but those two items.
    VesselDatabase expected = demo;
    expected.mainGroup(1).subGroup(1).item(1) = done;
    expected.mainGroup(1).subGroup(1).item(2) = postponed;
    ASSERT_TRUE(CountsMatchArrays(*reread));
    ASSERT_EQ(reread->MainGroups.size(), expected.MainGroups.size());
    for (int i = 1; i <= expected.MainGroupCount; ++i)
        for (int j = 1; j <= expected.mainGroup(i).SubGroupCount; ++j)
            for (int k = 1; k <= expected.mainGroup(i).subGroup(j).ItemCount; ++k) {
                const auto &a = reread->mainGroup(i).subGroup(j).item(k);
                const auto &b = expected.mainGroup(i).subGroup(j).item(k);
                // The browse screen stores the status codes it shows.
                EXPECT_TRUE(a.Description == b.Description && a.LastMaintenance == b.LastMaintenance &&
                            a.LastSurvey == b.LastSurvey && a.Remarks == b.Remarks && a.MCode == b.MCode)
                    << i << "/" << j << "/" << k;
            }

    // The printouts, read back from the PDF files.
    const QString queryA = PdfText(FindPdf(pdfDir.path(), QStringLiteral("Query A")));
    const QString queryB = PdfText(FindPdf(pdfDir.path(), QStringLiteral("Query B")));
    const QString listing = PdfText(FindPdf(pdfDir.path(), QStringLiteral("Listing")));
    const QString project = QString::fromStdString(Cp1252ToUtf8(projectName));
    EXPECT_TRUE(queryA.contains(QStringLiteral("Query Results (A)"))) << queryA.left(400).toStdString();
    EXPECT_TRUE(queryA.contains(project));
    EXPECT_TRUE(queryB.contains(QStringLiteral("Query Results (B)"))) << queryB.left(400).toStdString();
    EXPECT_TRUE(queryB.contains(QStringLiteral("RENAMED <b>PUMP</b> & CO"))); // done today, in the period
    EXPECT_TRUE(queryB.contains(QStringLiteral("17/07/1998")));
    EXPECT_TRUE(listing.contains(QStringLiteral("Database Listing"))) << listing.left(400).toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("RENAMED <b>PUMP</b> & CO")));
    EXPECT_FALSE(listing.contains(QString::fromStdString(Cp1252ToUtf8(firstName))));
    EXPECT_TRUE(listing.contains(QString::fromStdString(Cp1252ToUtf8(secondName))));

    // A second run: the backup is now allowed and equals the saved file; a
    // run without changes leaves the file alone.
    tp.clearMessages();
    Session second;
    EXPECT_EQ(run(second, true, [&](QWidget *menu) { backup(menu); }), 0);
    EXPECT_EQ(messageTexts(), (std::vector<QString>{
                                  QStringLiteral("Are you sure you want to backup the database to drive A: ?"),
                                  QStringLiteral("Backup to drive A: successful"),
                                  QStringLiteral("Exit KBZ program ?"),
                              }));
    EXPECT_EQ(backupBytes(), saved);
    EXPECT_EQ(ReadBytes(path), saved);
    EXPECT_EQ(second.db.mainGroup(1).subGroup(1).item(1).Description.trimmed(), "RENAMED <b>PUMP</b> & CO");
}

TEST_F(EndToEnd, AReadOnlyRunLeavesTheFileByteForByte)
{
    // An old modification time, so that any rewrite would show.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), QFileDevice::FileModificationTime));
    }
    const QDateTime modified = QFileInfo(path).lastModified();

    Session session;
    const int status = run(session, false, [this](QWidget *menu) {
        When(
            QStringLiteral("frmBrowse"),
            [](QWidget *browse) {
                SelectNode(browse, QStringLiteral("A01001"));
                SelectNode(browse, QStringLiteral("B01001"));
                Press(browse, "Command1");
            },
            TreeReady);
        Press(menu, "Command3");
        When(QStringLiteral("frmQType"), [](QWidget *type) {
            When(QStringLiteral("frmQuery1"), [](QWidget *screen) {
                When(QStringLiteral("frmResult1"), [](QWidget *result) { Press(result, "Command1"); });
                Press(screen, "Command1");
                Press(screen, "Command2");
            });
            Press(type, "Command1");
        });
        Press(menu, "Command2");
        // Editing is refused.
        Press(menu, "Command1");
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(session.FullAccess);
    EXPECT_EQ(messageTexts(),
              (std::vector<QString>{QStringLiteral("This function is available to authorized users only."),
                                    QStringLiteral("Exit KBZ program ?")}));
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    EXPECT_TRUE(QDir(pdfDir.path()).isEmpty());
}

} // namespace
