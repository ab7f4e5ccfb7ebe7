#include "widgets/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace {

constexpr char kValueLabel[] = "kbzValueLabel";

// A value label as a screen reader gets it: its name is its text, empty when
// the value is. Qt's own interface for a label falls back, when the text is
// empty, to the label's caption or to the title of its frame, and would read
// "Maintenance code" where no code is shown.
class ValueLabelInterface final : public QAccessibleWidget {
public:
    explicit ValueLabelInterface(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *ValueLabelFactory(const QString &, QObject *object)
{
    auto *label = qobject_cast<QLabel *>(object);
    if (label && label->property(kValueLabel).toBool())
        return new ValueLabelInterface(label);
    return nullptr;
}

void MakeValueLabel(QLabel *value)
{
    // Factories installed later are asked first, so this one comes before
    // Qt's own for labels.
    static const bool installed = [] {
        QAccessible::installFactory(&ValueLabelFactory);
        return true;
    }();
    (void)installed;
    value->setProperty(kValueLabel, true);
    // With a screen reader running, Qt may have made the label's interface
    // already, as the label was made; drop it, so that the next request
    // makes this one.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(value);
    if (made && !dynamic_cast<ValueLabelInterface *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    value->setAccessibleName(QString());
    // The value is read as it stands; PlainText keeps the name equal to it.
    value->setTextFormat(Qt::PlainText);
}

} // namespace

namespace kbz::widgets {

void NameAfterHeading(QWidget *window, const QLabel *heading)
{
    window->setAccessibleName(heading->text());
}

void MarkValueLabel(QLabel *value, QLabel *caption)
{
    MakeValueLabel(value);
    // The buddy is what makes the caption the value's label for assistive
    // technology; the captions carry no mnemonic, so no key moves to a label.
    caption->setBuddy(value);
}

void MarkValueLabel(QLabel *value, const QString &what)
{
    MakeValueLabel(value);
    value->setAccessibleDescription(what);
}

} // namespace kbz::widgets
