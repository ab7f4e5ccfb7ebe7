/*
 * Defines the validator that refuses typing past a box's limit, while the text last put in through
 * show() passes whole.
 */
#include "edit/qt/TypedLengthValidator.h"

#include <QLineEdit>

namespace kbz::edit {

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
