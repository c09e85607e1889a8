// Window layout in twips (1/1440 inch), the unit the windows were designed in: 15 twips
// make one pixel at 96 dots per inch.
#pragma once

#include <QRect>

namespace korvane::hormak {

constexpr int Twips(int twips) { return (twips * 2 + 15) / 30; }

inline QRect TwipsRect(int left, int top, int width, int height) {
  return {Twips(left), Twips(top), Twips(width), Twips(height)};
}

}  // namespace korvane::hormak
