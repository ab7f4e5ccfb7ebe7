#pragma once
// The entry limit of the edit screens' interval boxes.

#include <QString>
#include <QValidator>

class QLineEdit;

namespace kbz::edit {

// The typing limit of a box whose program-set text may be longer than what
// the user may type: an interval of the item panel shows up to 255 months in
// a box that takes two typed characters. QLineEdit::setMaxLength would cut
// the shown value (and the focus-out would then store the cut value), so the
// limit is a validator: typing may not leave more than `limit` characters,
// while the text the program last showed through show() stays whole.
class TypedLengthValidator final : public QValidator {
public:
    TypedLengthValidator(QLineEdit *box, int limit);
    State validate(QString &input, int &pos) const override;
    // Puts text into the box as the program's own, exempt from the limit.
    void show(const QString &text);

private:
    QLineEdit *box_;
    int limit_;
    QString shown_;
};

} // namespace kbz::edit
