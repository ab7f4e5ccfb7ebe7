#pragma once
// Helpers for driving modal screens in tests.
//
// A modal screen runs its own event loop, so the test queues what it wants
// done before it opens the screen: whenModal() polls for the next modal
// widget and hands it to a callback. A failed assertion inside such a
// callback only leaves the callback, so every test that opens a modal screen
// also keeps a Watchdog, which fails the test and closes the modal widgets
// when the screen never closes.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Readable QStrings in gtest's failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace kbz::test {

class Watchdog {
public:
    explicit Watchdog(int seconds = 10)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
        timer_.start(seconds * 1000);
    }
    ~Watchdog() { timer_.stop(); }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    bool fired() const { return fired_; }

private:
    void fire()
    {
        fired_ = true;
        ADD_FAILURE() << "watchdog: a modal screen did not close in time";
        // Close from the innermost out; keep polling, because closing one
        // modal widget may let the code under test open the next.
        for (int guard = 0; guard < 50; ++guard) {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                break;
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
            QApplication::processEvents();
        }
        QTimer::singleShot(200, [this] { fire(); });
    }

    QTimer timer_;
    bool fired_ = false;
};

namespace detail {
struct ModalPoller {
    std::function<void(QWidget *)> f;
    QPointer<QWidget> old;
    int left = 0;
};

inline void PollModal(const std::shared_ptr<ModalPoller> &p)
{
    QWidget *w = QApplication::activeModalWidget();
    if (w && w != p->old.data() && w->isVisible()) {
        p->f(w);
        return;
    }
    if (--p->left < 0) {
        ADD_FAILURE() << "whenModal: no new modal widget appeared";
        return;
    }
    QTimer::singleShot(10, [p] { PollModal(p); });
}
} // namespace detail

// Calls f with the next modal widget that is not `notThis` (by default the
// modal widget active now), once it is shown. Polls every 10 ms, for up to
// `tries` polls; on giving up records a failure.
inline void whenModal(std::function<void(QWidget *)> f, QWidget *notThis = QApplication::activeModalWidget(),
                      int tries = 500)
{
    auto p = std::make_shared<detail::ModalPoller>();
    p->f = std::move(f);
    p->old = notThis;
    p->left = tries;
    QTimer::singleShot(0, [p] { detail::PollModal(p); });
}

} // namespace kbz::test
