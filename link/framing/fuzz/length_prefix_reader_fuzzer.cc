// The 3H and 3X length-prefix framing (the first byte chooses): an arbitrary stream, in
// pieces, through the stream reader, every frame it cuts accepted by the phase's frame
// check; and the rest of the input as a message body, framed and checked again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "korvane/link_framing/length_prefix_frame.h"
#include "stream_pieces.h"

namespace {

using namespace korvane::link;

void CheckRoundTrip(bool extended, const std::uint8_t* body, long length) {
  std::uint8_t header[phase3x::kLongHeaderSize] = {};
  long headerSize = phase3h::kHeaderSize;
  if (extended) {
    headerSize = phase3x::WriteHeader(body, length, header);
  } else {
    phase3h::WriteHeader(length, header);
  }
  std::vector<std::uint8_t> frame(header, header + headerSize);
  frame.insert(frame.end(), body, body + length);
  const long size = static_cast<long>(frame.size());
  const long offset =
      extended ? phase3x::CheckFrame(frame.data(), size) : phase3h::CheckFrame(frame.data(), size);
  if (offset != headerSize) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool extended = (data[0] & 1) != 0;
  ++data;
  --size;
  const ICstaPhaseStrategy& strategy =
      extended ? static_cast<const ICstaPhaseStrategy&>(CCstaStrategyPhase3X::Instance())
               : CCstaStrategyPhase3H::Instance();
  CCstaFrameReader reader(strategy);
  fuzz::FeedInPieces(reader, data, size, [&](std::span<const std::uint8_t> frame) {
    const long length = static_cast<long>(frame.size());
    const long offset = extended ? phase3x::CheckFrame(frame.data(), length)
                                 : phase3h::CheckFrame(frame.data(), length);
    if (offset < 0 || offset > length) __builtin_trap();
  });
  if (static_cast<long>(size) <= phase3x::kMaxMessage) {
    CheckRoundTrip(extended, data, static_cast<long>(size));
  }
  return 0;
}
