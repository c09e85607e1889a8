// Formatted debug texts: the guarded formatter (wsprintf_PS) into a text of its own, and a
// debug text formatted only while the debug output is on. Any thread.
#pragma once

#include <array>
#include <string>

#include "korvane/provider/debug_output.h"
#include "korvane/provider/safe_format.h"

namespace korvane::provider {

template <typename... Args>
std::string FormatText(const char* format, const Args&... args) {
  std::array<char, kFormatBufferSize> text{};
  wsprintf_PS(text, format, args...);
  return text.data();
}

template <typename... Args>
void DebugText(const char* format, const Args&... args) {
  if (DebugOutputOn()) TspOutputDebugString(FormatText(format, args...));
}

}  // namespace korvane::provider
