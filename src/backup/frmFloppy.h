#pragma once
// The backup and restore screen: writes the database held in memory to the
// floppy in drive A: or B:, or reads a backup from there into memory. After a
// successful restore the screen closes and the run ends, so that the save at
// exit writes the restored database into the database file.

#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

class frmFloppy final : public QDialog {
    Q_OBJECT
public:
    // hooks stand in for the backup's file-system calls (tests make them fail).
    frmFloppy(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr,
              const kbz::IoHooks *hooks = nullptr);

    // Write the backup file of the selected drive / read it into memory.
    // Each sets the success flag; a failure is reported here and changes
    // nothing in memory. Restore sets RestoreDone on success.
    void SaveToFloppy();
    void Restore();
    bool succeeded() const { return success_; }

    // Nothing closes the screen during a backup or a restore.
    void reject() override;

private:
    void Command1Click();
    // Whether the drive takes the backup: the folder accepts a new file and
    // has room for it. Says why not, as a backup error.
    bool backupCanStart();
    void chooseOption();
    void enterBusy(const QString &caption);
    void leaveBusy();
    char driveLetter() const;
    QString drive() const;
    std::string backupPath() const;
    // The database file in the program's directory, whose journal goes with it.
    std::string databasePath() const;
    QString databaseFileName() const;

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    const kbz::IoHooks *hooks_ = nullptr;
    bool success_ = false;
    bool busy_ = false;
    QSize fullSize_;

    QLabel *Label1 = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *Combo1 = nullptr;
    QPushButton *Command1_0 = nullptr; // Command1(0) "Backup"
    QPushButton *Command1_1 = nullptr; // Command1(1) "Restore"
    QPushButton *Command2 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label3 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
};
