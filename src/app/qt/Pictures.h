#pragma once
// The program's own pictures: the emblem on the loading screen and the about
// box, and the pictures on the main menu's graphical buttons. All are drawn
// in code, so the program carries no image files.

#include <QIcon>
#include <QPixmap>

// A ship's wheel in a ring: the program's emblem, size x size pixels.
QPixmap EmblemPixmap(int size);

enum class ButtonPicture { Browse, Queries, Edit, Print, Backup, Status, Exit, Ok };

// The picture above a graphical button's caption.
QIcon ButtonIcon(ButtonPicture which);
