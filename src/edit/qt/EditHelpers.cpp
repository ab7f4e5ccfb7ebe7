#include "edit/qt/EditHelpers.h"

#include "model/Cp1252.h"

#include <QLineEdit>

namespace kbz::edit {

QString FromFile(const std::string &bytes)
{
    const std::string utf8 = Cp1252ToUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToFile(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToCp1252(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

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
    const auto buttons = message.icon == EditIcon::Question ? platform::MsgButtons::YesNo : platform::MsgButtons::Ok;
    return platform.messages->show(parent, ToMsgIcon(message.icon), QString::fromStdString(message.title),
                                   FromFile(message.text), buttons);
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
