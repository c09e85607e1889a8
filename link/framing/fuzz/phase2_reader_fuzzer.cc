// An arbitrary phase-2 byte stream, in pieces, through the stream reader; every frame it
// cuts has the size its header says (the phase object checks the start byte), and the body of a
// login response goes through its parser, whose texts keep their bounds.
#include <cstddef>
#include <cstdint>

#include "korvane/link_framing/phase2_frame.h"
#include "korvane/link_framing/phase2_login_response.h"
#include "stream_pieces.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::link;
  CCstaFrameReader reader(CCstaStrategyPhase2::Instance());
  fuzz::FeedInPieces(reader, data, size, [](std::span<const std::uint8_t> frame) {
    const long length = static_cast<long>(frame.size());
    if (length != frame[2] + phase2::kHeaderSize) __builtin_trap();
    if (!phase2::IsWellFormed(frame.data(), length) || frame[1] != phase2::kClassLoginResponse)
      return;
    phase2::LoginResponse response;
    if (!phase2::ParseLoginResponse(frame.data() + phase2::kHeaderSize,
                                    length - phase2::kHeaderSize, &response)) {
      return;
    }
    if (response.itemNumber.size() > phase2::kMaxItemNumber ||
        response.stamp.size() > phase2::kMaxStamp) {
      __builtin_trap();
    }
  });
  // The whole input as one login response body, as a V.24 link hands it over.
  phase2::LoginResponse response;
  phase2::ParseLoginResponse(data, static_cast<long>(size), &response);
  return 0;
}
