#pragma once
// One text of a history entry whole: a list row shows only the start of a
// long text, on one line (browse/HistoryList.h), and this window shows all
// of it, read-only, with its line breaks, to be scrolled, selected and
// copied. Reached by double-clicking the text in the list or by the list's
// "Show whole text" button.

#include "platform/Platform.h"

#include <QDialog>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmWholeText final : public QDialog {
    Q_OBJECT
public:
    // what: the column's heading ("Remark"); of: which entry, in words;
    // text: UTF-8, whole.
    frmWholeText(const kbz::platform::Platform &platform, const QString &what, const QString &of,
                 const std::string &text, const std::string &user, QWidget *parent = nullptr);

private:
    QLabel *lblOf = nullptr;
    QLabel *lblText = nullptr;
    QPlainTextEdit *txtWhole = nullptr;
    QPushButton *cmdClose = nullptr;
};
