#pragma once
// The white box in which the loader and the save draw their progress: after
// the n-th of T items the slice from x = (n - 1) * W / T to x = n * W / T is
// filled with solid blue. The slices drawn so far always join up from the
// left edge, so the box keeps just the furthest n.

#include <QWidget>

class ProgressPicture : public QWidget {
    Q_OBJECT
public:
    explicit ProgressPicture(QWidget *parent = nullptr);

    // Marks slice n of total as drawn and schedules a repaint; the caller
    // lets the repaint happen (through the event pump) when it is due.
    void drawSlice(int n, int total);
    void clear();

    // Right edge of the blue area in pixels, within 0 to width().
    int filledWidth() const;
    int slices() const { return n_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int n_ = 0;
    int total_ = 0;
};
