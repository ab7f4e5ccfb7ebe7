#include "app/frmVss.h"

#include "platform/VesselFiles.h"
#include "store/DatabaseFile.h"
#include "widgets/ScreenHelpers.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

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
    layout->addLayout(buttons);

    scan();
    CentreOnScreen(this);
}

void frmVss::scan()
{
    Command1->setEnabled(false);
    List1->clear();
    files_.clear();
    rowFile_.clear();

    const QDir dir(platform_.directory->path());
    for (const QString &name : platform_.directory->kbzFiles()) {
        files_.push_back({name, {}});
        const QString fullPath = dir.filePath(name);
        // Opened the way the run opens it, lock included, so a file that
        // another copy holds is reported rather than read behind its back.
        auto file = kbz::DatabaseFile::Open(kbz::platform::LocalPath(fullPath));
        kbz::Result<kbz::DatabaseHeader, kbz::FileError> header = kbz::FileError{};
        if (file)
            header = file->readHeader();
        else
            header = file.error();
        if (file)
            file->close();
        if (!header) {
            platform_.messages->show(nullptr, MsgIcon::Error, QStringLiteral("Error"),
                                     QStringLiteral("Cannot open ") + fullPath + QStringLiteral("\r\r") +
                                         FileErrorText(header.error()));
            continue;
        }
        const std::string trimmed = header->ProjectName.trimmed();
        files_.back().projectName = trimmed;
        // A blank name, or one that starts with a control character, would
        // be an empty or unreadable row.
        if (trimmed.empty() || static_cast<unsigned char>(trimmed.front()) <= 32)
            continue;
        List1->addItem(FromFile(trimmed));
        rowFile_.push_back(files_.size() - 1);
    }

    if (List1->count() == 0) {
        List1->addItem(QStringLiteral("No vessels found"));
        List1->setEnabled(false);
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
    session_.DatabaseFileName = kbz::platform::LocalPath(files_[rowFile_[static_cast<std::size_t>(row)]].fileName);
    accept();
}
