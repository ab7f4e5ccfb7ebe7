#pragma once
// A command button in the graphical style: its picture above its caption.
// It stays a QPushButton, so it can be a dialog's default button and Enter
// presses it; a tool button could not be.

#include <QPushButton>

class PictureButton : public QPushButton {
    Q_OBJECT
public:
    PictureButton(const QIcon &icon, const QString &caption, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
