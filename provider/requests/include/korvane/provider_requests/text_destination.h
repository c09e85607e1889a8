// A caller's text buffer with its size, the destination of every copy of received text:
// a copy that would not fit whole (with its terminator) is not made and the buffer stays as
// it was, since a cut number would name another device.
#pragma once

#include <cstddef>

#include "korvane/provider/fixed_text.h"

namespace korvane::provider {

struct TextDestination {
  char* chars = nullptr;  // null: no buffer
  std::size_t size = 0;   // characters, terminator included

  TextDestination() = default;
  TextDestination(char* buffer, std::size_t bufferSize) : chars(buffer), size(bufferSize) {}
  template <std::size_t N>
  TextDestination(char (&buffer)[N]) : chars(buffer), size(N) {}  // NOLINT: a buffer is one
  template <std::size_t N>
  TextDestination(FixedText<N>& text) : chars(text.data()), size(N) {}  // NOLINT: as above
};

}  // namespace korvane::provider
