#pragma once
// The windows that hold long lists can grow. Such a window opens at its
// usual size, which is also the smallest it goes; once the user has moved or
// resized it, it opens where and as large as it was left, the next time and
// in later runs. The place is kept for each user signed in to the computer,
// so crew members who share a computer each keep their own.

#include "platform/Platform.h"

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>
#include <string>

class QWidget;

namespace kbz::widgets {

// The key a window's place is kept under: the user and the window's object
// name.
QString WindowPlaceKey(const QWidget *window, const std::string &user);

// A window's place as kept: "x y width height".
struct WindowPlace {
    QPoint position;
    QSize size;
};
QByteArray WindowPlaceText(const WindowPlace &place);
std::optional<WindowPlace> ReadWindowPlace(const QByteArray &text);

// Makes the window, laid out at its usual size (the size it has now), able
// to grow from that size; centres it, or puts it back where the user left it
// on a screen that is still there; and keeps its place whenever it closes.
void MakeResizable(QWidget *window, const platform::Platform &platform, const std::string &user);

} // namespace kbz::widgets
