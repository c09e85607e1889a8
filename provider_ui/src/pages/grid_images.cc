#include "korvane/provider_ui/grid_images.h"

#include <QPainter>
#include <QPixmap>

namespace korvane::provider_ui {

std::unique_ptr<widgets::ImageList> MakeGridImages() {
  const QColor mask(0, 255, 255);
  // Two images: a line device (a handset) and a node (a box).
  QPixmap bitmap(32, 16);
  bitmap.fill(mask);
  QPainter painter(&bitmap);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 40, 40));
  painter.drawRoundedRect(2, 5, 12, 6, 2, 2);
  painter.setBrush(QColor(70, 110, 170));
  painter.drawRect(19, 3, 10, 10);
  painter.end();
  auto images = std::make_unique<widgets::ImageList>(16, 16);
  images->Add(bitmap, mask);
  return images;
}

}  // namespace korvane::provider_ui
