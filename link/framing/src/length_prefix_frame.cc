/*
 * Writes, checks and measures two kinds of length-prefixed frame. Phase 3H puts the body length in
 * two big-endian bytes. Phase 3X has a short form like that and a long form, marked by two zero
 * bytes, whose length counts the header too. CheckFrame returns the header size, which is where
 * the body starts, or -1.
 */
#include "korvane/link_framing/length_prefix_frame.h"

namespace korvane::link {

namespace {
long BigEndian16(const std::uint8_t* bytes) { return bytes[0] * 256L + bytes[1]; }
void PutBigEndian16(long value, std::uint8_t* bytes) {
  bytes[0] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(value & 0xFF);
}
}  // namespace

namespace phase3h {

void WriteHeader(long length, std::uint8_t header[kHeaderSize]) { PutBigEndian16(length, header); }

long CheckFrame(const std::uint8_t* frame, long length) {
  if (length < kHeaderSize || BigEndian16(frame) + kHeaderSize != length) return -1;
  return kHeaderSize;
}

}  // namespace phase3h

namespace phase3x {

long WriteHeader(const std::uint8_t* body, long length, std::uint8_t header[kLongHeaderSize]) {
  // Only a body that opens with an ACSE tag gets the short form; an empty one takes the long form,
  // as a zero length would read as its mark.
  if (length > 0 && IsAcseTag(body[0])) {
    PutBigEndian16(length, header);
    return kShortHeaderSize;
  }
  header[0] = header[1] = 0x00;
  // A 5-byte body gives 00 00 00 09.
  PutBigEndian16(length + kLongHeaderSize, header + 2);
  return kLongHeaderSize;
}

long CheckFrame(const std::uint8_t* frame, long length) {
  if (length < kShortHeaderSize) return -1;
  if (frame[0] != 0 || frame[1] != 0) {
    return BigEndian16(frame) == length - kShortHeaderSize ? kShortHeaderSize : -1;
  }
  if (length < kLongHeaderSize || BigEndian16(frame + 2) != length) return -1;
  return kLongHeaderSize;
}

}  // namespace phase3x

const CCstaStrategyPhase3H& CCstaStrategyPhase3H::Instance() {
  static const CCstaStrategyPhase3H instance;
  return instance;
}

long CCstaStrategyPhase3H::GetFrameSize(const std::uint8_t* header, long /*available*/) const {
  return BigEndian16(header) + phase3h::kHeaderSize;
}

const CCstaStrategyPhase3X& CCstaStrategyPhase3X::Instance() {
  static const CCstaStrategyPhase3X instance;
  return instance;
}

long CCstaStrategyPhase3X::GetFrameSize(const std::uint8_t* header, long /*available*/) const {
  if (header[0] == 0 && header[1] == 0) return BigEndian16(header + 2);
  return BigEndian16(header) + phase3x::kShortHeaderSize;
}

}  // namespace korvane::link
