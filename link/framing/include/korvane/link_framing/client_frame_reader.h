// ClientFrameReader: turns a byte stream of client frames (client_frame.h) into whole
// messages. It knows nothing about sockets: Feed() takes any chunk and says whether a
// message is complete, more bytes are needed, or a frame was rejected, and how many bytes
// it used (never more than up to the end of the frame under way).
//
// Segments: the first frame of a message says how many frames it has (byte 1's count + 1,
// or 1 for a whole message). Every later frame must continue that count down by one and
// have the same kind, else it is rejected; a message whose bodies add up to nothing is
// rejected as empty. A rejected frame is dropped; a message under way and its expectations
// stay as they were, so the connection need not end. The rejection code the connection
// reports is kReceiveErrorCode.
//
// Not thread-safe; one connection feeds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "korvane/link_framing/frame_reader.h"

namespace korvane::link {

class ClientFrameReader {
 public:
  // ERROR_INVALID_DATA, what the connection reports for a rejected frame.
  static constexpr std::uint32_t kReceiveErrorCode = 13;

  enum class Status { kNeedMore, kMessage, kRejected };
  enum class Rejection { kNone, kOutOfSequence, kEmptyMessage };
  struct Result {
    Status status;
    std::size_t used;  // bytes of the chunk taken
    Rejection rejection = Rejection::kNone;
  };

  ClientFrameReader();

  // After kMessage, Message() holds the message until the next Feed or Reset.
  Result Feed(std::span<const std::uint8_t> bytes);
  std::span<const std::uint8_t> Message() const { return {message_.data(), messageSize_}; }

  // True while a segmented message is under way.
  bool InMessage() const { return assembled_ > 0; }

  // Drops the frame and the message under way. The bytes of a message just delivered stay
  // readable until the next Feed, so a connection may reset its reader inside its
  // message notification.
  void Reset();

 private:
  Result CompleteFrame(std::span<const std::uint8_t> frame, std::size_t used);

  CCstaFrameReader frames_;
  std::vector<std::uint8_t> message_;
  std::size_t messageSize_ = 0;  // bytes of the delivered message
  std::size_t assembled_ = 0;    // bytes of the message under way
  std::size_t segmentsExpected_ = 0;
  bool segmented_ = false;
};

}  // namespace korvane::link
