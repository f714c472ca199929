#pragma once

#include <QIcon>
#include <QPixmap>

namespace kelvoran {

// The program's pictures, drawn as SVG and compiled in, rendered at 1x, 1.5x
// and 2x so that they stay crisp at 100 % to 200 % scaling.
QIcon MainWindowPicture();
QIcon TablePicture();
QIcon NewPicture();
QIcon OpenPicture();
QIcon SavePicture();
QIcon AutoPicture();
// The about box's picture at `size` logical pixels for the given pixel ratio.
QPixmap AboutPicture(int size, qreal devicePixelRatio);

} // namespace kelvoran
