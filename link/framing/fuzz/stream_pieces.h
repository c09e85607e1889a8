// Feeds a fuzz input to a frame reader as a TCP worker would: in pieces whose size the
// first byte of each piece says, each whole frame handed on. Stops at a bad stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "korvane/link_framing/frame_reader.h"

namespace korvane::link::fuzz {

template <typename OnFrame>
void FeedInPieces(CCstaFrameReader& reader, const std::uint8_t* data, std::size_t size,
                  OnFrame onFrame) {
  std::size_t at = 0;
  while (at < size) {
    const std::size_t piece = 1 + data[at] % 64;
    ++at;
    const std::size_t end = at + piece < size ? at + piece : size;
    while (at < end) {
      const auto result = reader.Feed(data + at, end - at);
      at += result.used;
      if (result.status == CCstaFrameReader::Status::kBad) return;
      if (result.status == CCstaFrameReader::Status::kFrame) {
        onFrame(reader.Frame());
      } else if (result.used == 0) {
        break;
      }
    }
  }
}

}  // namespace korvane::link::fuzz
