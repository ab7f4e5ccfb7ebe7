#pragma once
// About box: the program's emblem, name and version.

#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

class frmAbout final : public QDialog {
    Q_OBJECT
public:
    frmAbout(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
