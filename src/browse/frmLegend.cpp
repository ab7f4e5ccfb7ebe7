/*
 * Builds a fixed-size dialog that explains the browse tree's seven pictures, each drawn beside its
 * caption in a grid of two legend columns, with a single OK button that accepts it. AddRow places
 * one picture and its caption at a given row and legend column, and the constructor calls it once
 * for each picture before adding the button row and centring the dialog.
 */
#include "browse/frmLegend.h"

#include "browse/qt/TreeImages.h"
#include "model/StatusRules.h"
#include "widgets/ScreenHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kbz::widgets;

namespace {

// Each picture is requested and fixed at 16 by 16 pixels, so every row lines up whatever size the
// source image has.
constexpr int kPictureSize = 16;

// One picture and its caption; the picture label is named after the image
// so that tests and screen readers can tell them apart.
void AddRow(QGridLayout *grid, QWidget *parent, int row, int column, int image)
{
    const QString caption = TreeImageCaption(image);
    auto *picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("Image%1").arg(image));
    picture->setPixmap(TreeImagePixmap(image, kPictureSize));
    picture->setFixedSize(kPictureSize, kPictureSize);
    picture->setAccessibleName(caption);
    QLabel *text = MakeLabel(parent, QStringLiteral("Caption%1").arg(image), caption);
    // Each legend column takes three grid columns (picture, caption, gap), so legend column 1
    // lands at grid columns 3 and 4, and grid column 2 is the gap widened in the constructor.
    grid->addWidget(picture, row, column * 3);
    grid->addWidget(text, row, column * 3 + 1);
}

} // namespace

frmLegend::frmLegend(kbz::Session &, const kbz::platform::Platform &, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLegend"));
    setWindowTitle(QStringLiteral("Legend"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    // The left column has rows 0 to 3 and the right column rows 0 to 2, so the right column's
    // fourth row stays empty.
    AddRow(grid, this, 0, 0, kbz::ImageMaintOverdue);
    AddRow(grid, this, 1, 0, kbz::ImagePostponed);
    AddRow(grid, this, 2, 0, kbz::ImageSurveyOverdue);
    AddRow(grid, this, 3, 0, kbz::ImageOK);
    AddRow(grid, this, 0, 1, kbz::ImageDatabase);
    AddRow(grid, this, 1, 1, kbz::ImageMainGroup);
    AddRow(grid, this, 2, 1, kbz::ImageSubGroup);
    grid->setColumnMinimumWidth(2, 28); // the gap between the two columns

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->addLayout(grid);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    CentreOnScreen(this);
    // Focus starts on OK, so Enter or space closes the legend at once.
    Command1->setFocus();
}
