// Feeds an arbitrary byte stream, in pieces of arbitrary size, through the phase-3 stream
// reader and the segment reassembler, as the TCP worker does.
#include <cstddef>
#include <cstdint>

#include "korvane/link_framing/frame_reader.h"
#include "korvane/link_framing/phase3_frame.h"
#include "korvane/link_framing/phase3_reassembler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using korvane::link::CCstaFrameReader;
  CCstaFrameReader reader(korvane::link::CCstaStrategyPhase3::Instance());
  korvane::link::CCstaPhase3Reassembler reassembler;
  std::size_t at = 0;
  while (at < size) {
    // The first byte of each piece says how long the piece is.
    std::size_t piece = 1 + data[at] % 64;
    ++at;
    std::size_t end = at + piece < size ? at + piece : size;
    while (at < end) {
      auto result = reader.Feed(data + at, end - at);
      at += result.used;
      if (result.status == CCstaFrameReader::Status::kBad) {
        return 0;
      }
      if (result.status == CCstaFrameReader::Status::kFrame) {
        auto frame = reader.Frame();
        if (frame[0] != korvane::link::phase3::kFrameStart) __builtin_trap();
        auto outcome = reassembler.ReceiveFrame(frame.data(), static_cast<long>(frame.size()));
        if (outcome == korvane::link::CCstaPhase3Reassembler::Outcome::kMessage) {
          auto message = reassembler.TakeMessage();
          if (message.GetSize() > CCstaFrameReader::kMaxBody) {
            __builtin_trap();
          }
        }
      } else if (result.used == 0) {
        break;
      }
    }
  }
  return 0;
}
