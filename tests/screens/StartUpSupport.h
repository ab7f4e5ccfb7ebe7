#pragma once
// Database files and screen scripts for the start-up tests.

#include "ScreenTestSupport.h"
#include "store/DatabaseFile.h"
#include "support/Builders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kbz::test {

// A small sound database: two main groups, three sub-groups (one empty),
// four items.
inline VesselDatabase SmallDb(std::string project = "MV TEST VESSEL", std::string password = "Secret")
{
    return MakeDb(project,
                  {MakeMain("ENGINE ROOM", {MakeSub("MAIN ENGINE", {MakeItem("CYLINDER HEAD"), MakeItem("PISTON")}),
                                            MakeSub("EMPTY")}),
                   MakeMain("DECK", {MakeSub("WINCHES", {MakeItem("ANCHOR WINCH", true), MakeItem("CAPSTAN", true)})})},
                  password);
}

inline QString WriteBytes(const QString &dir, const QString &name, const std::string &bytes)
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
}

inline QString WriteKbz(const QString &dir, const QString &name, VesselDatabase db)
{
    return WriteBytes(dir, name, SerializeDatabase(db));
}

inline std::string ReadBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// Acts on modal screens by their objectName as they come up. An action
// returns false when the screen is not ready yet (it is asked again 10 ms
// later) and true once it has acted. Every screen met is recorded in order.
class ScreenScript {
public:
    using Action = std::function<bool(QWidget *)>;

    void on(const QString &screen, Action action) { actions_[screen] = std::move(action); }
    const std::vector<QString> &seen() const { return seen_; }

    void start()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        if (w != last_.data()) {
            last_ = w;
            done_ = false;
            seen_.push_back(w->objectName());
        }
        if (done_)
            return;
        auto it = actions_.find(w->objectName());
        if (it != actions_.end())
            done_ = it->second(w);
    }

    std::map<QString, Action> actions_;
    std::vector<QString> seen_;
    QPointer<QWidget> last_;
    bool done_ = false;
    QTimer timer_;
};

// The first vessel of the list chosen, as the user does with "Load KBZ".
inline void ChooseTheFirstVessel(ScreenScript &script)
{
    script.on(QStringLiteral("frmVss"), [](QWidget *w) {
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        return true;
    });
}

// The log-in as the user does it: the password typed, "Full access" pressed.
inline void LogInWith(ScreenScript &script, const QString &password)
{
    script.on(QStringLiteral("frmLogin"), [password](QWidget *w) {
        w->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(password);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        return true;
    });
}

// OK on the loading screen, once the loading has finished and shows it.
inline void PassTheLoadingScreen(ScreenScript &script)
{
    script.on(QStringLiteral("frmSplash"), [](QWidget *w) {
        auto *ok = w->findChild<QPushButton *>(QStringLiteral("Command1"));
        if (ok->isHidden())
            return false;
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    });
}

} // namespace kbz::test
