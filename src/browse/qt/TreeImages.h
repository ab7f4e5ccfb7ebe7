#pragma once
// The seven pictures of the browse tree's image list, numbered from 1 as the
// legend shows them (1 status OK, 2 maintenance overdue, 3 survey overdue,
// 4 maintenance postponed, 5 main group, 6 sub group, 7 database). They are
// drawn in code at each size asked for, so they stay sharp at 16 pixels (the
// legend) as at 32 (the tree).

#include <QIcon>
#include <QPixmap>
#include <QString>

// One picture at size x size pixels; an image number outside 1 to 7 gives a
// transparent picture.
QPixmap TreeImagePixmap(int image, int size);

// The picture as an icon holding the 16 and 32 pixel drawings.
QIcon TreeImageIcon(int image);

// What a picture stands for, as the legend names it ("Maintenance overdue");
// empty for a number outside 1 to 7. A screen reader says it for a node of
// the tree, where the status is shown only as the picture.
QString TreeImageCaption(int image);
