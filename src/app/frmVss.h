#pragma once
// The vessel list: every database file of the program's directory, shown by
// the project name stored inside it (and its file name, when another file
// carries the same name). Choosing a row sets DatabaseFileName.

#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

class frmVss final : public QDialog {
    Q_OBJECT
public:
    frmVss(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

    // One entry per file found, in the order found.
    struct FileEntry {
        std::string fileName;    // the directory's bytes
        std::string projectName; // file bytes, trimmed
    };
    const std::vector<FileEntry> &fileTable() const { return files_; }

private:
    void scan();
    void Command1Click();

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    std::vector<FileEntry> files_;
    std::vector<std::size_t> rowFile_; // the file table entry of each list row
    QLabel *Label1 = nullptr;
    QListWidget *List1 = nullptr;
    QLabel *lblHint = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};
