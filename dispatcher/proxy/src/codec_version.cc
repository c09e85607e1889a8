/*
 * Fetches the codec's version, date and time texts into local buffers and returns the version
 * alone.
 */
#include "korvane/dispatcher/codec_version.h"

#include "korvane/codec.h"

namespace korvane::dispatcher {

std::string GetCodecVersionText() {
  char version[codec::kVersionTextSize] = {};
  char date[codec::kVersionTextSize] = {};
  char time[codec::kVersionTextSize] = {};
  codec::GetAsnVersion(version, date, time);
  return version;
}

}  // namespace korvane::dispatcher
