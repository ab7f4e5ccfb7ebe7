#include "widgets/StorableText.h"

#include "model/TextEntry.h"
#include "platform/Platform.h"

#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace kbz::widgets {

void RefuseUnstorableText(QLineEdit *box, const QString &what, const kbz::platform::Platform &platform, QWidget *parent)
{
    // The text as it was before the user's edit: textEdited comes before
    // textChanged, so this still holds the old text when an edit is judged.
    auto before = std::make_shared<QString>(box->text());
    QObject::connect(box, &QLineEdit::textChanged, box, [box, before] { *before = box->text(); });
    const std::string subject = what.toStdString();
    QObject::connect(box, &QLineEdit::textEdited, box,
                     [box, before, subject, messages = platform.messages, owner = QPointer<QWidget>(parent)] {
                         const auto bad =
                             kbz::FirstUnstorableCharacter(box->text().toStdString(), before->toStdString());
                         if (!bad)
                             return;
                         const int grown = static_cast<int>(box->text().size() - before->size());
                         const int cursor =
                             std::clamp(box->cursorPosition() - grown, 0, static_cast<int>(before->size()));
                         // Put back the old text first, so that whatever
                         // stores the box's text stores the old text again.
                         box->setText(*before);
                         box->setCursorPosition(cursor);
                         messages->show(owner.data(), kbz::platform::MsgIcon::Warning, QStringLiteral("Error"),
                                        QString::fromStdString(kbz::UnstorableCharacterMessage(subject, *bad)));
                     });
}

} // namespace kbz::widgets
