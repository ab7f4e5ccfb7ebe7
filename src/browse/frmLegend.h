#pragma once
// The legend of the browse tree: the seven tree pictures with their
// captions, item states on the left, node kinds on the right.

#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

class QPushButton;

class frmLegend final : public QDialog {
    Q_OBJECT
public:
    frmLegend(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

private:
    QPushButton *Command1 = nullptr;
};
