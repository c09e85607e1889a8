/*
 * Joins the segments of a phase 3 message in incoming_. A frame that cannot be read leaves the
 * partial message as it was; one out of order or too long for the buffer drops it. A completed
 * message waits for TakeMessage, and the next ReceiveFrame discards it.
 */
#include "korvane/link_framing/phase3_reassembler.h"

#include <utility>

#include "korvane/link_framing/phase3_frame.h"

namespace korvane::link {

CCstaPhase3Reassembler::Outcome CCstaPhase3Reassembler::ReceiveFrame(const std::uint8_t* frame,
                                                                     long length) {
  if (complete_) {
    Reset();
  }
  if (frame == nullptr || length < phase3::kHeaderSize || frame[0] != phase3::kFrameStart) {
    return Outcome::kBadFrame;
  }
  phase3::HeaderInfo info = phase3::ReadHeader(frame);
  if (length < phase3::kHeaderSize + info.bodyLength) {
    return Outcome::kBadFrame;
  }
  if (received_ == 0) {
    expected_ = info.segments;
    incoming_.Clear();
  }
  // info.segments counts down while received_ counts up: with 3 expected, the second frame must
  // say 2, as 3 - 2 = 1.
  if (expected_ - info.segments != received_) {
    Reset();
    return Outcome::kOutOfOrder;
  }
  if (!incoming_.Append(frame + phase3::kHeaderSize, info.bodyLength)) {
    Reset();
    return Outcome::kTooLong;
  }
  ++received_;
  if (received_ < expected_) {
    return Outcome::kSegment;
  }
  complete_ = true;
  return Outcome::kMessage;
}

CCstaByteBuffer CCstaPhase3Reassembler::TakeMessage() {
  CCstaByteBuffer message = std::move(incoming_);
  received_ = expected_ = 0;
  complete_ = false;
  return message;
}

bool CCstaPhase3Reassembler::Reset() {
  // A complete message does not count as dropped.
  bool had = received_ > 0 && !complete_;
  incoming_.Clear();
  received_ = expected_ = 0;
  complete_ = false;
  return had;
}

}  // namespace korvane::link
