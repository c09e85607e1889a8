// Sizes in dialog units, as dialog resources give them: a horizontal unit is a quarter of
// the dialog font's average character width, a vertical unit an eighth of its height.
// User-interface thread only.
#pragma once

#include <QSize>
#include <QWidget>

namespace korvane::widgets {

// The pixel size of width x height dialog units in the widget's font.
QSize DialogUnitsToPixels(const QWidget& widget, int width, int height);

// Gives the dialog the size of its resource (at least; a larger font may need more).
void SetDialogUnitSize(QWidget& dialog, int width, int height);

}  // namespace korvane::widgets
