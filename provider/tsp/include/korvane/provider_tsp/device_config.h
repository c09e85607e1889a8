// The device configuration of a line (lineGetDevConfig, lineSetDevConfig): the station's
// number and name in one of two layouts, chosen by the number's length, behind the 24-byte
// VARSTRING header (string format binary):
//   long  (54 bytes): number 13 bytes, NUL-padded; name 41 bytes, NUL-padded
//   short (48 bytes): number  7 bytes, NUL-padded; name 41 bytes, NUL-padded
// The long one serves station numbers of more than 6 characters, the short one every other
// line, extended-services lines included.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::provider {

inline constexpr std::size_t kLongConfigSize = 54;
inline constexpr std::size_t kShortConfigSize = 48;
inline constexpr std::size_t kLongNumberSize = 13;
inline constexpr std::size_t kShortNumberSize = 7;
inline constexpr std::size_t kConfigNameSize = 41;

struct DeviceConfig {
  std::string number;
  std::string name;
};

std::size_t ConfigSizeOfNumber(std::string_view number);
// Writes the layout that fits the number into out (ConfigSizeOfNumber bytes).
void WriteDeviceConfig(const DeviceConfig& config, unsigned char* out);
// Reads a configuration of size 54 or 48: number and name each only within its field and
// terminated there. False for another size.
bool ReadDeviceConfig(const void* data, std::size_t size, DeviceConfig* config);

}  // namespace korvane::provider
