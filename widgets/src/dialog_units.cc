/*
 * Converts sizes in dialog units to pixels by the widget's own font: a quarter of the average
 * letter width across, an eighth of the font height down.
 */
#include "korvane/widgets/dialog_units.h"

#include <QFontMetrics>

namespace korvane::widgets {

QSize DialogUnitsToPixels(const QWidget& widget, int width, int height) {
  const QFontMetrics metrics(widget.font());
  // The system's average width: that of the 52 Latin letters.
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Rounds to the nearest pixel: 350 for all letters gives 13, then 14 / 2 = 7.
  const int averageWidth = (letters / 26 + 1) / 2;
  return {width * averageWidth / 4, height * metrics.height() / 8};
}

void SetDialogUnitSize(QWidget& dialog, int width, int height) {
  const QSize size = DialogUnitsToPixels(dialog, width, height);
  dialog.resize(size.expandedTo(dialog.minimumSizeHint()));
}

}  // namespace korvane::widgets
