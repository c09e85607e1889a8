// ImageList: images of one size, drawn by index, as the system's image lists are: a list's
// small images and state images, and the drag image of a grid row. User-interface thread
// only; images need the application's GUI.
#pragma once

#include <QColor>
#include <QPixmap>
#include <vector>

class QPainter;
class QPoint;

namespace korvane::widgets {

// How an image is drawn (ILD_*).
inline constexpr unsigned ILD_NORMAL = 0x0000;
inline constexpr unsigned ILD_TRANSPARENT = 0x0001;
inline constexpr unsigned ILD_BLEND50 = 0x0004;

class ImageList {
 public:
  ImageList(int cx, int cy) : cx_(cx), cy_(cy) {}

  int Width() const { return cx_; }
  int Height() const { return cy_; }
  int GetImageCount() const { return static_cast<int>(images_.size()); }

  // Adds the images of a bitmap, cut left to right into images of the list's width; pixels
  // of the mask colour become transparent. The index of the first image added; -1 for a
  // bitmap smaller than one image.
  int Add(const QPixmap& bitmap, QColor maskColor);
  // Adds the bitmap's images as they are (their own transparency kept).
  int Add(const QPixmap& bitmap);

  // The image, a null pixmap for an index out of range.
  QPixmap Image(int index) const;

  // Draws the image with its top left corner at `at`. ILD_BLEND50 blends it half with
  // `blend` (the highlight colour, for a drop target). False for an index out of range.
  bool Draw(QPainter& painter, int index, QPoint at, unsigned style, QColor blend = QColor()) const;

 private:
  int cx_;
  int cy_;
  std::vector<QPixmap> images_;
};

}  // namespace korvane::widgets
