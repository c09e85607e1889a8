// The codec version, and the date and time of the build stamp (cmake/KorvaneVersion.cmake):
// the build that the package version and the plug-ins' version stamps name too.
#include <cstring>

#include "korvane/codec/entry_points.h"
#include "korvane_build_stamp.h"

namespace korvane::codec {
namespace {

constexpr char kVersion[] = "1, 2, 9, 12";
constexpr char kBuildDate[] = KORVANE_BUILD_DATE;  // "Aug 27 2013", "Aug 7 2013"
constexpr char kBuildTime[] = KORVANE_BUILD_TIME;  // "11:34:30"
static_assert(sizeof kVersion <= kVersionTextSize && sizeof kBuildDate <= kVersionTextSize &&
              sizeof kBuildTime <= kVersionTextSize);

}  // namespace

void GetAsnVersion(char* version, char* date, char* time) {
  std::memcpy(version, kVersion, sizeof kVersion);
  std::memcpy(date, kBuildDate, sizeof kBuildDate);
  std::memcpy(time, kBuildTime, sizeof kBuildTime);
}

}  // namespace korvane::codec
