#pragma once
// The main menu: stays up for the whole run and opens every other screen
// modally. Closing it ends the run (the start-up routine then saves).

#include "platform/Platform.h"
#include "store/Session.h"

#include <QDialog>

class QLabel;
class QTimer;
class QToolButton;
enum class ButtonPicture;

class frmMain final : public QDialog {
    Q_OBJECT
public:
    frmMain(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);

    // Closing asks "Exit KBZ program ?" unless a restore has just replaced
    // the database; No keeps the menu. Esc does nothing (there is no cancel
    // button); the close button and Alt+F4 come here too.
    void reject() override;

public slots:
    // Refreshes the date and time line (Timer1, every 5,000 ms).
    void Timer1Timer();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QToolButton *addButton(const char *name, const QString &caption, ButtonPicture picture);
    void showProjectName();

    void Command1Click(); // Edit
    void Command7Click(); // Backup / Restore

    // The screens the menu opens, one place each.
    void openBrowse();
    void openQueries();
    void openEdit();
    void openPrint();
    void openFloppy();
    void openStatus();
    void openHours();

    kbz::Session &session_;
    kbz::platform::Platform platform_; // a copy: the set is a handful of pointers
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QToolButton *Command1 = nullptr;
    QToolButton *Command2 = nullptr;
    QToolButton *Command3 = nullptr;
    QToolButton *Command4 = nullptr;
    QToolButton *Command5 = nullptr;
    QToolButton *Command6 = nullptr;
    QToolButton *Command7 = nullptr;
    QToolButton *Command8 = nullptr;
    QTimer *Timer1 = nullptr;
};
