// CCstaFrameReader: cuts frames out of a byte stream with the length rules of a phase.
// It knows nothing about sockets: Feed() takes bytes and says whether a frame is complete,
// more bytes are needed, or the stream is bad, and how many bytes it used.
//
// A header that announces a frame shorter than itself, or a body longer than
// kMaxBody, makes the stream bad for good: the reader cannot find the next frame, so the
// owner drops the connection. A frame of header size only is delivered; the phase object
// decides what it means.
//
// Not thread-safe; used by one worker thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "korvane/link_framing/byte_buffer.h"
#include "korvane/link_framing/phase_strategy.h"

namespace korvane::link {

class CCstaFrameReader {
 public:
  static constexpr long kMaxBody = CCstaByteBuffer::kMaxSize;

  enum class Status { kNeedMore, kFrame, kBad };
  struct Result {
    Status status;
    std::size_t used;  // bytes of the input taken
  };

  // *strategy must outlive the reader.
  explicit CCstaFrameReader(const ICstaPhaseStrategy& strategy);

  // Takes bytes up to the end of the current frame. After kFrame, Frame() holds the frame
  // (header included) until the next Feed. After kBad every further Feed is kBad.
  Result Feed(const std::uint8_t* data, std::size_t size);

  std::span<const std::uint8_t> Frame() const { return {frame_.data(), frame_.size()}; }

  // The same rules for bytes whose owner holds them until a frame is whole (a stream
  // connection does): how the front of `bytes` reads, taking nothing. kFrame with the
  // frame's size in `used` once the whole frame is there, kNeedMore before, kBad for a
  // header the reader cannot follow.
  static Result Measure(const ICstaPhaseStrategy& strategy, std::span<const std::uint8_t> bytes);

  // Measure for the frames one after another at the front of `bytes`, at most `limit` of
  // them: onFrame(offset, size) for each. `used` is the octets they take; `status` how the
  // bytes after them read (kFrame once the limit is reached). Given a final strategy class
  // whose rules are inline, it reads each header without a virtual call.
  template <class Strategy, class OnFrame>
  static Result MeasureFrames(const Strategy& strategy, std::span<const std::uint8_t> bytes,
                              std::size_t limit, OnFrame&& onFrame) {
    const long headerSize = strategy.GetHeaderSize();
    std::size_t at = 0;
    for (std::size_t count = 0; count < limit; ++count) {
      std::size_t left = bytes.size() - at;
      if (left < static_cast<std::size_t>(headerSize)) return {Status::kNeedMore, at};
      std::size_t frameSize = FrameSizeOf(strategy, bytes.data() + at, left, headerSize);
      if (frameSize == 0) return {Status::kBad, at};
      if (left < frameSize) return {Status::kNeedMore, at};
      onFrame(at, frameSize);
      at += frameSize;
    }
    return {Status::kFrame, at};
  }

  // Bytes a next read should ask for to finish the header or frame under way.
  std::size_t Wanted() const { return needed_ - frame_.size(); }

  void Reset();

 private:
  // The frame size a header announces, or 0 when the reader cannot follow it.
  template <class Strategy>
  static std::size_t FrameSizeOf(const Strategy& strategy, const std::uint8_t* header,
                                 std::size_t available, long headerSize) {
    long frameSize = strategy.GetFrameSize(header, static_cast<long>(available));
    if (frameSize < headerSize || frameSize - headerSize > kMaxBody) return 0;
    return static_cast<std::size_t>(frameSize);
  }

  const ICstaPhaseStrategy& strategy_;
  std::vector<std::uint8_t> frame_;
  std::size_t needed_;
  bool headerDone_ = false;
  bool bad_ = false;
  bool complete_ = false;
};

}  // namespace korvane::link
