#include "app/frmVss.h"

#include "platform/VesselFiles.h"
#include "store/DatabaseFile.h"
#include "widgets/Accessible.h"
#include "widgets/ScreenHelpers.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace kbz::widgets;

using kbz::platform::MsgIcon;

frmVss::frmVss(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session),
      platform_(platform)
{
    setObjectName(QStringLiteral("frmVss"));
    setWindowTitle(QStringLiteral("Select Project"));

    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("&Select project to load"));

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("Select project to load"));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setFixedSize(320, 180);
    Label1->setBuddy(List1);
    // Under an empty list: where the program looked, and how a vessel comes
    // to be there.
    lblHint = MakeLabel(this, QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    lblHint->setFixedWidth(320);
    MarkValueLabel(lblHint, QStringLiteral("Where the program looks for vessels"));
    lblHint->setVisible(false);

    Command1 = new QPushButton(QStringLiteral("Load KBZ"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Exit program"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(false);

    connect(Command1, &QPushButton::clicked, this, &frmVss::Command1Click);
    // Esc presses "Exit program" through reject().
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) {
        if (Command1->isEnabled())
            Command1Click();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(List1);
    layout->addWidget(lblHint);
    layout->addLayout(buttons);

    scan();
    CentreOnScreen(this);
}

void frmVss::scan()
{
    Command1->setEnabled(false);
    lblHint->setVisible(false);
    List1->clear();
    files_.clear();
    rowFile_.clear();

    const QDir dir(platform_.directory->path());
    for (const std::string &name : platform_.directory->kbzFiles()) {
        files_.push_back({name, {}});
        // The file's own bytes from the listing to the session: a name that is
        // not UTF-8 names no file once it has been through a QString.
        const std::string fullPath = kbz::platform::DatabasePathIn(platform_.directory->path(), name);
        // Opened the way the run opens it, lock included, so a file that
        // another copy holds is reported rather than read behind its back.
        auto file = kbz::DatabaseFile::Open(fullPath);
        kbz::Result<kbz::DatabaseHeader, kbz::FileError> header = kbz::FileError{};
        if (file)
            header = file->readHeader();
        else
            header = file.error();
        if (file)
            file->close();
        if (!header) {
            platform_.messages->show(nullptr, MsgIcon::Error, QStringLiteral("Error"),
                                     QStringLiteral("Cannot open ") + kbz::platform::ShownPath(fullPath) +
                                         QStringLiteral("\r\r") + FileErrorText(header.error()));
            continue;
        }
        const std::string trimmed = header->ProjectName.trimmed();
        files_.back().projectName = trimmed;
        // A blank name, or one that starts with a control character, would
        // be an empty or unreadable row.
        if (trimmed.empty() || static_cast<unsigned char>(trimmed.front()) <= 32)
            continue;
        rowFile_.push_back(files_.size() - 1);
    }

    // Two files may carry the same project name (a copy, an old backup
    // brought back): such rows also name their file, so that the user can
    // tell which is which.
    for (const std::size_t n : rowFile_) {
        const FileEntry &entry = files_[n];
        const auto same = std::count_if(rowFile_.begin(), rowFile_.end(),
                                        [&](std::size_t m) { return files_[m].projectName == entry.projectName; });
        QString row = FromFile(entry.projectName);
        if (same > 1)
            row += QStringLiteral("  (") + kbz::platform::ShownPath(entry.fileName) + QLatin1Char(')');
        List1->addItem(row);
    }

    if (List1->count() == 0) {
        List1->addItem(QStringLiteral("No vessels found"));
        List1->setEnabled(false);
        // Files that are there but could not be listed were each reported
        // already; the hint does not say they are missing.
        const QString folder = kbz::platform::ShownPathOf(dir.absolutePath());
        lblHint->setText(files_.empty()
                             ? QStringLiteral("No .kbz file in %1\n\nTo make a vessel, run \"kbz-cli new\", or copy a "
                                              ".kbz file into this folder.")
                                   .arg(folder)
                             : QStringLiteral("No .kbz file in %1 could be listed.\n\nTo make a vessel, run \"kbz-cli "
                                              "new\", or copy a .kbz file into this folder.")
                                   .arg(folder));
        lblHint->setVisible(true);
        return;
    }
    List1->setCurrentRow(0);
    Command1->setEnabled(true);
    List1->setFocus();
}

void frmVss::Command1Click()
{
    const int row = List1->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= rowFile_.size())
        return;
    session_.DatabaseFileName = files_[rowFile_[static_cast<std::size_t>(row)]].fileName;
    accept();
}
