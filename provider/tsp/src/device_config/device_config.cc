/*
 * Converts a DeviceConfig to and from a flat byte record: a zero-padded number field followed
 * directly by a name field. The number's length picks the short or long layout on writing, and the
 * record's total size alone identifies it on reading.
 */
#include "korvane/provider_tsp/device_config.h"

#include <algorithm>
#include <cstring>

namespace korvane::provider {
namespace {

std::string FieldText(const unsigned char* field, std::size_t size) {
  const auto* chars = reinterpret_cast<const char*>(field);
  return std::string(chars, ::strnlen(chars, size));
}

// Zeroing first and copying at most size - 1 bytes keeps a terminator; longer text is cut. The
// size must be at least 1.
void WriteField(std::string_view text, unsigned char* field, std::size_t size) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

// Six characters still fit the short record; seven need the long one.
std::size_t ConfigSizeOfNumber(std::string_view number) {
  return number.size() > 6 ? kLongConfigSize : kShortConfigSize;
}

// The caller provides ConfigSizeOfNumber(config.number) bytes at out.
void WriteDeviceConfig(const DeviceConfig& config, unsigned char* out) {
  const std::size_t numberSize =
      ConfigSizeOfNumber(config.number) == kLongConfigSize ? kLongNumberSize : kShortNumberSize;
  WriteField(config.number, out, numberSize);
  WriteField(config.name, out + numberSize, kConfigNameSize);
}

bool ReadDeviceConfig(const void* data, std::size_t size, DeviceConfig* config) {
  std::size_t numberSize = 0;
  if (size == kLongConfigSize) {
    numberSize = kLongNumberSize;
  } else if (size == kShortConfigSize) {
    numberSize = kShortNumberSize;
  } else {
    // An unknown size leaves *config untouched.
    return false;
  }
  const auto* bytes = static_cast<const unsigned char*>(data);
  config->number = FieldText(bytes, numberSize);
  config->name = FieldText(bytes + numberSize, kConfigNameSize);
  return true;
}

}  // namespace korvane::provider
