// The small images of the pages' grids (bitmap 131): 16 pixels wide, the colour
// RGB(0, 255, 255) transparent. The grids show no image in their rows, but a grid paints
// only once it has its image list.
#pragma once

#include <memory>

#include "korvane/widgets/grid/image_list.h"

namespace korvane::provider_ui {

std::unique_ptr<widgets::ImageList> MakeGridImages();

}  // namespace korvane::provider_ui
