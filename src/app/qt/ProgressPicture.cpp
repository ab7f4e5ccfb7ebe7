#include "app/qt/ProgressPicture.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

ProgressPicture::ProgressPicture(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProgressPicture::drawSlice(int n, int total)
{
    // A stored total smaller than the real count (even negative) makes the
    // bar run past its end; it is clamped to the box, never an error.
    if (n == n_ && total == total_)
        return;
    const int before = filledWidth();
    n_ = n;
    total_ = total;
    const int after = filledWidth();
    if (after != before)
        update(std::min(before, after), 0, std::abs(after - before) + 1, height());
}

void ProgressPicture::clear()
{
    n_ = 0;
    total_ = 0;
    update();
}

int ProgressPicture::filledWidth() const
{
    // A negative stored total puts every slice left of the box.
    if (total_ <= 0 || n_ <= 0)
        return 0;
    const long long right = static_cast<long long>(n_) * width() / total_;
    return static_cast<int>(std::clamp<long long>(right, 0, width()));
}

void ProgressPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int filled = filledWidth();
    if (filled > 0)
        p.fillRect(QRect(0, 0, filled, height()), QColor(0, 0, 255));
    p.setPen(QColor(128, 128, 128));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
