// The Setup.ini reader on arbitrary text: no crash, and a value never longer than the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "korvane/setup/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::size_t buffer : {std::size_t{0}, std::size_t{1}, korvane::setup::kIniBufferSize}) {
    const std::string value =
        korvane::setup::ReadIniValue(text, "Setup", "PathAndName32bit", "Win32\\Setup.exe", buffer);
    if (value.size() + 1 > buffer && !(buffer == 0 && value.empty())) std::abort();
  }
  return 0;
}
