/*
 * Bridges the edit screens' message descriptions to the platform message box, and defines the
 * interval boxes' typing limit.
 */
#include "edit/qt/EditHelpers.h"

#include "widgets/ScreenHelpers.h"

#include <QLineEdit>

namespace kbz::edit {

// Each of the three EditIcon values maps to the platform icon of the same name; any other value
// falls out of the switch to MsgIcon::None.
platform::MsgIcon ToMsgIcon(EditIcon icon)
{
    switch (icon) {
    case EditIcon::Information:
        return platform::MsgIcon::Information;
    case EditIcon::Warning:
        return platform::MsgIcon::Warning;
    case EditIcon::Question:
        return platform::MsgIcon::Question;
    }
    return platform::MsgIcon::None;
}

platform::MsgAnswer ShowEditMessage(const platform::Platform &platform, QWidget *parent, const EditMessage &message)
{
    // Only a question gets Yes and No; every other icon shows a single OK button.
    const auto buttons = message.icon == EditIcon::Question ? platform::MsgButtons::YesNo : platform::MsgButtons::Ok;
    return platform.messages->show(parent, ToMsgIcon(message.icon), QString::fromStdString(message.title),
                                   widgets::FromFile(message.text), buttons);
}

TypedLengthValidator::TypedLengthValidator(QLineEdit *box, int limit) : QValidator(box), box_(box), limit_(limit) {}

QValidator::State TypedLengthValidator::validate(QString &input, int &) const
{
    if (input.size() <= limit_ || input == shown_)
        return Acceptable;
    return Invalid;
}

void TypedLengthValidator::show(const QString &text)
{
    shown_ = text;
    box_->setText(text);
}

} // namespace kbz::edit
