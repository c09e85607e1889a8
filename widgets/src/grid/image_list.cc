/*
 * Keeps images of one fixed size and draws them by index. Add cuts a strip into tiles and returns
 * the index of the first. Draw fetches its tile through Image and draws nothing for a bad index.
 */
#include "korvane/widgets/grid/image_list.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPoint>

namespace korvane::widgets {

int ImageList::Add(const QPixmap& bitmap, QColor maskColor) {
  QPixmap masked = bitmap;
  masked.setMask(bitmap.createMaskFromColor(maskColor, Qt::MaskInColor));
  return Add(masked);
}

int ImageList::Add(const QPixmap& bitmap) {
  if (cx_ <= 0 || cy_ <= 0 || bitmap.width() < cx_ || bitmap.height() < cy_) return -1;
  const int first = GetImageCount();
  // A remainder narrower than cx_ is dropped: width 50 with cx_ 16 gives three images.
  for (int x = 0; x + cx_ <= bitmap.width(); x += cx_) {
    images_.push_back(bitmap.copy(x, 0, cx_, cy_));
  }
  return first;
}

QPixmap ImageList::Image(int index) const {
  if (index < 0 || index >= GetImageCount()) return {};
  return images_[static_cast<std::size_t>(index)];
}

bool ImageList::Draw(QPainter& painter, int index, QPoint at, unsigned style, QColor blend) const {
  const QPixmap image = Image(index);
  if (image.isNull()) return false;
  if ((style & ILD_BLEND50) == 0 || !blend.isValid()) {
    painter.drawPixmap(at, image);
    return true;
  }
  QImage blended = image.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter tint(&blended);
  // SourceAtop tints only where the image has pixels, so transparent parts stay transparent.
  tint.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  tint.setOpacity(0.5);
  tint.fillRect(blended.rect(), blend);
  tint.end();
  painter.drawImage(at, blended);
  return true;
}

}  // namespace korvane::widgets
