#pragma once
// Finding a screen's control by its name in a screen test. A control that is
// not there fails the test with the screen's and the control's names, then
// ends the test at once: going on with a null pointer would only crash later
// without saying which control was missing (often inside a modal screen's
// callback, where a failed assertion cannot end the test).

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kbz::test {

template <typename T> T *Control(const QObject &parent, const QString &name)
{
    T *found = parent.findChild<T *>(name);
    if (!found) {
        ADD_FAILURE() << "no control \"" << name.toStdString() << "\" on \"" << parent.objectName().toStdString()
                      << '"';
        std::abort();
    }
    return found;
}

template <typename T> T *Control(const QObject *parent, const QString &name)
{
    if (!parent) {
        ADD_FAILURE() << "no screen to look for \"" << name.toStdString() << "\" on";
        std::abort();
    }
    return Control<T>(*parent, name);
}

} // namespace kbz::test
