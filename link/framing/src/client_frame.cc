/*
 * Writes and reads the three-byte header of a client frame. The writer splits the length by 256;
 * the reader adds the low seven bits of byte 1 to byte 2 and gives the strategy its frame size.
 */
#include "korvane/link_framing/client_frame.h"

namespace korvane::link::client_frame {

bool WriteHeader(std::size_t length, std::uint8_t header[kHeaderSize]) {
  if (length > kMaxWritable) return false;
  header[0] = kFrameStart;
  header[1] = static_cast<std::uint8_t>(kWholeMessage | (length / 256));
  header[2] = static_cast<std::uint8_t>(length % 256);
  return true;
}

HeaderInfo ReadHeader(const std::uint8_t header[kHeaderSize]) {
  std::size_t count = header[1] & 0x7Fu;
  if ((header[1] & kWholeMessage) != 0) return {1, false, count + header[2]};
  // Here the low bits count the segments still to follow: 0x02 means three, this one included.
  return {count + 1, true, header[2]};
}

const ClientFrameStrategy& ClientFrameStrategy::Instance() {
  static const ClientFrameStrategy instance;
  return instance;
}

long ClientFrameStrategy::GetFrameSize(const std::uint8_t* header, long /*available*/) const {
  return static_cast<long>(kHeaderSize + ReadHeader(header).bodyLength);
}

}  // namespace korvane::link::client_frame
