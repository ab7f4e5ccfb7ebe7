/*
 * Builds the project-name dialog: a bold label with the current name, a box limited to 50
 * characters for the new one, and Change and Cancel buttons, laid out at a fixed size and centred
 * on the screen. Spaces are trimmed from the box on every focus-out and again on Change. Change
 * refuses an empty name and puts the focus back in the box; otherwise it stores the name and 100
 * in the session and accepts.
 */
#include "edit/frmVName.h"

#include "model/FixedText.h"
#include "widgets/ScreenHelpers.h"
#include "widgets/StorableText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kbz::widgets;

using kbz::platform::MsgIcon;

namespace {

// The most a project name may hold: the box's character limit, and the byte limit of the stored
// name.
constexpr int kProjectNameLength = 50;

// Spaces only, as the stored fields are trimmed.
QString TrimmedOfSpaces(const QString &text)
{
    // Moves each end inward past spaces only, so tabs stay; for "  ab  " first becomes 2 and last
    // 4, giving "ab", and a text of only spaces gives an empty string.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

frmVName::frmVName(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session),
      platform_(platform)
{
    setObjectName(QStringLiteral("frmVName"));
    setWindowTitle(QStringLiteral("Project Name"));

    Label1_0 = MakeLabel(this, QStringLiteral("Label1(0)"), QStringLiteral("Current project name"));
    Label1_1 = MakeLabel(this, QStringLiteral("Label1(1)"));
    QFont bold = Label1_1->font();
    bold.setBold(true);
    Label1_1->setFont(bold);
    Label1_2 = MakeLabel(this, QStringLiteral("Label1(2)"), QStringLiteral("Enter project's &new name"));

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(kProjectNameLength);
    Text1->setAccessibleName(QStringLiteral("Enter project's new name"));
    Label1_2->setBuddy(Text1);
    SelectAllOnFocus(Text1);
    // The dialog watches its own box so that eventFilter can trim it when it loses focus.
    Text1->installEventFilter(this);
    RefuseUnstorableText(Text1, QStringLiteral("Project name"), platform_, this);

    Command1 = new QPushButton(QStringLiteral("Change"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);

    auto *root = new QVBoxLayout(this);
    root->addWidget(Label1_0);
    root->addWidget(Label1_1);
    root->addSpacing(6);
    root->addWidget(Label1_2);
    root->addWidget(Text1);
    root->addSpacing(6);
    root->addLayout(buttons);
    // Wide enough for a name of the full 50 characters.
    Text1->setMinimumWidth(Text1->fontMetrics().horizontalAdvance(QString(kProjectNameLength, QLatin1Char('M'))) * 2 /
                           3);
    Label1_1->setMinimumWidth(Text1->minimumWidth());
    // With a fixed-size constraint the dialog takes the layout's size and cannot be resized.
    root->setSizeConstraint(QLayout::SetFixedSize);

    connect(Command1, &QPushButton::clicked, this, &frmVName::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &frmVName::reject);

    CentreOnScreen(this);
}

void frmVName::setCurrentName(const QString &name)
{
    Label1_1->setText(name);
}

void frmVName::setProposedName(const QString &name)
{
    Text1->setText(name);
}

bool frmVName::eventFilter(QObject *watched, QEvent *event)
{
    // The focus-out event is still passed on to the base filter, so the box loses focus as usual.
    if (watched == Text1 && event->type() == QEvent::FocusOut)
        Text1->setText(TrimmedOfSpaces(Text1->text()));
    return QDialog::eventFilter(watched, event);
}

void frmVName::Command1Click()
{
    // Trimmed again here because Enter in the box presses the default button without the box
    // losing focus first.
    const QString name = TrimmedOfSpaces(Text1->text());
    Text1->setText(name);
    if (name.isEmpty()) {
        platform_.messages->show(this, MsgIcon::Warning, QStringLiteral("Error"),
                                 QStringLiteral("Please specify a new name"));
        Text1->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Cut to 50 bytes after ToFile, then trimmed of spaces again, since the cut can end on a
    // space.
    std::string bytes = ToFile(name);
    if (bytes.size() > static_cast<std::size_t>(kProjectNameLength))
        bytes.resize(kProjectNameLength);
    session_.NewProjectName = std::string(kbz::TrimSpaces(bytes));
    session_.DialogResult = kNameChanged;
    accept();
}

void frmVName::reject()
{
    session_.DialogResult = kCancelled;
    QDialog::reject();
}
