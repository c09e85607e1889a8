// The version text reader and the version check on arbitrary texts: no crash, and
// results that agree with each other.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "korvane/hormak/update_error.h"
#include "korvane/hormak/version_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::hormak;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\n');
  const std::string_view installed = input.substr(0, split);
  const std::string_view update = split == std::string_view::npos ? "" : input.substr(split + 1);

  const VersionText version = ReadVersionText(installed);
  if (version.hasSecondDot && !version.hasFirstDot) std::abort();
  if (std::isnan(version.major) || std::isnan(version.minor) || std::isnan(version.build)) {
    std::abort();
  }
  try {
    const auto judged = JudgeInstalledVersion(installed);
    if (judged && (judged->major < 1 || judged->minor < 0 || judged->build < 15)) std::abort();
    if (judged) {
      // An update whose parts are the installed ones, as integers, is never newer.
      const std::string same = std::to_string(judged->major) + "." + std::to_string(judged->minor) +
                               "." + std::to_string(judged->build);
      if (JudgeUpdateVersion(*judged, same) != CheckResult::kCurrent) std::abort();
      JudgeUpdateVersion(*judged, update);
    }
  } catch (const UpdateFailure& failure) {
    if (failure.number() != kErrorOverflow) std::abort();
  }
  return 0;
}
