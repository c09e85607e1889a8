// The tool's icon (resource 128): the system style's network icon.
#pragma once

#include <QIcon>
#include <QStyle>
#include <QWidget>

namespace korvane::tarnop {

inline QIcon TarnopIcon(const QWidget& widget) {
  return widget.style()->standardIcon(QStyle::SP_DriveNetIcon, nullptr, &widget);
}

}  // namespace korvane::tarnop
