// CCstaPhase3Reassembler: turns received phase-3 frames into messages, joining the
// segments of a segmented message. A message sent in k segments arrives as frames whose
// byte 1 counts down k - 1, k - 2, ..., 0 (bit 7 clear); a whole message is one frame
// with bit 7 set.
//
// Not thread-safe; the phase object calls it under its lock.
#pragma once

#include <cstdint>

#include "korvane/link_framing/byte_buffer.h"

namespace korvane::link {

class CCstaPhase3Reassembler {
 public:
  enum class Outcome {
    kSegment,     // a segment was taken; the message is not complete yet
    kMessage,     // TakeMessage() holds a complete message
    kBadFrame,    // not a phase-3 frame, or shorter than its header says; state unchanged
    kOutOfOrder,  // the frame does not continue the partial message, which is dropped
    kTooLong,     // the joined message would exceed the byte buffer; dropped
  };

  Outcome ReceiveFrame(const std::uint8_t* frame, long length);

  // The completed message; the reassembler is empty afterwards.
  CCstaByteBuffer TakeMessage();

  // Drops a partial message; reports whether there was one.
  bool Reset();

  bool InProgress() const { return received_ > 0; }

 private:
  CCstaByteBuffer incoming_;
  int received_ = 0;
  int expected_ = 0;
  bool complete_ = false;
};

}  // namespace korvane::link
