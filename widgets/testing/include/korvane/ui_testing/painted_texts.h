// What a widget shows as text, read from its painting: for widgets that paint their own
// cells (a grid, a custom control) and for widgets of a library whose classes a test
// cannot reach, where only what reaches the screen can be asked.
#pragma once

#include <QStringList>
#include <QWidget>

namespace korvane::testing {

// Every text the widget and its visible children draw when painted now, in painting order
// (a text cut to fit is recorded as it is drawn, "..." and all).
QStringList PaintedTexts(QWidget& widget);

}  // namespace korvane::testing
