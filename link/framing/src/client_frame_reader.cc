/*
 * Joins client frames into messages. Feed passes bytes to the stream reader, which cuts out one
 * frame at a time, and CompleteFrame checks that frame against the segment count-down before
 * adding its body. assembled_ == 0 marks that the next frame opens a new message.
 */
#include "korvane/link_framing/client_frame_reader.h"

#include "korvane/link_framing/client_frame.h"

namespace korvane::link {

ClientFrameReader::ClientFrameReader() : frames_(client_frame::ClientFrameStrategy::Instance()) {
  message_.reserve(client_frame::kMaxFrame);
}

// message_ is left alone, so a message already delivered stays readable.
void ClientFrameReader::Reset() {
  frames_.Reset();
  assembled_ = 0;
  segmentsExpected_ = 0;
  segmented_ = false;
}

ClientFrameReader::Result ClientFrameReader::Feed(std::span<const std::uint8_t> bytes) {
  messageSize_ = 0;
  // The additive rule describes frames of 3 to 385 bytes only, so the stream reader never
  // finds the stream bad.
  CCstaFrameReader::Result result = frames_.Feed(bytes.data(), bytes.size());
  if (result.status != CCstaFrameReader::Status::kFrame) {
    return {Status::kNeedMore, result.used};
  }
  return CompleteFrame(frames_.Frame(), result.used);
}

ClientFrameReader::Result ClientFrameReader::CompleteFrame(std::span<const std::uint8_t> frame,
                                                           std::size_t used) {
  client_frame::HeaderInfo info = client_frame::ReadHeader(frame.data());
  if (assembled_ == 0) {
    segmentsExpected_ = info.segments;
    segmented_ = info.segmented;
  }
  // A frame that does not fit is dropped and the count-down kept, so the right segment can still
  // follow.
  if (info.segments != segmentsExpected_ || info.segmented != segmented_) {
    return {Status::kRejected, used, Rejection::kOutOfSequence};
  }
  // assembled_ is still 0, so the next frame starts afresh.
  if (assembled_ + info.bodyLength == 0) {
    return {Status::kRejected, used, Rejection::kEmptyMessage};
  }
  if (assembled_ == 0) message_.clear();
  message_.insert(message_.end(), frame.begin() + client_frame::kHeaderSize, frame.end());
  assembled_ += info.bodyLength;
  if (--segmentsExpected_ > 0) return {Status::kNeedMore, used};
  messageSize_ = assembled_;
  assembled_ = 0;
  return {Status::kMessage, used};
}

}  // namespace korvane::link
