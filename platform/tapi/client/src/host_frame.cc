/*
 * Splits a byte stream into typed frames, builds frames to send, and packs the body of a UI
 * callback. A frame is a 32-bit length, a 32-bit type and the body, numbers low byte first; the
 * length counts type and body but not itself. ParseFrame takes one frame from the front and sets
 * how many bytes it used, so a caller skips those and calls again. BodyWriter and BodyReader
 * handle the fields within a body in the same byte order.
 */
#include "korvane/tapi/client/host_frame.h"

namespace korvane::tapi::client {
namespace {

constexpr std::size_t kLengthSize = 4;
constexpr std::size_t kTypeSize = 4;

std::uint32_t Load32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

}  // namespace

ParseResult ParseFrame(ByteSpan input) {
  ParseResult result;
  if (input.size() < kLengthSize) return result;
  const std::uint32_t length = Load32(input.data());
  // Judged before the rest has arrived, so a bad length is refused at once. Testing for less than
  // 4 first keeps the subtraction from wrapping.
  if (length < kTypeSize || length - kTypeSize > kMaxFrameBody) {
    result.status = ParseStatus::kBad;
    result.error = "frame length " + std::to_string(length) + " outside 4.." +
                   std::to_string(kTypeSize + kMaxFrameBody);
    return result;
  }
  if (input.size() - kLengthSize < length) return result;
  result.status = ParseStatus::kGood;
  result.used = kLengthSize + length;
  result.frame.type = static_cast<FrameType>(Load32(input.data() + kLengthSize));
  const std::uint8_t* body = input.data() + kLengthSize + kTypeSize;
  result.frame.body.assign(body, body + (length - kTypeSize));
  return result;
}

Bytes EncodeFrame(FrameType type, ByteSpan body) {
  BodyWriter writer;
  writer.U32(static_cast<std::uint32_t>(kTypeSize + body.size()))
      .U32(static_cast<std::uint32_t>(type))
      .Append(body);
  return writer.Take();
}

BodyWriter& BodyWriter::U32(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
  return *this;
}

BodyWriter& BodyWriter::U64(std::uint64_t value) {
  U32(static_cast<std::uint32_t>(value));
  return U32(static_cast<std::uint32_t>(value >> 32));
}

BodyWriter& BodyWriter::Append(ByteSpan bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

std::uint32_t BodyReader::U32() {
  ByteSpan field = Span(4);
  return field.empty() ? 0 : Load32(field.data());
}

std::uint64_t BodyReader::U64() {
  // A statement of its own, because the operands of | have no fixed order and the low half must be
  // read first.
  const std::uint64_t low = U32();
  return low | static_cast<std::uint64_t>(U32()) << 32;
}

ByteSpan BodyReader::Span(std::size_t size) {
  // A failure sticks: later reads give empty spans and at_ stays put, so callers may read several
  // fields and check ok() once.
  if (!ok_ || body_.size() - at_ < size) {
    ok_ = false;
    return {};
  }
  ByteSpan part = body_.subspan(at_, size);
  at_ += size;
  return part;
}

ByteSpan BodyReader::Rest() { return Span(body_.size() - at_); }

Bytes EncodeUiCallback(std::uint64_t objectId, std::uint32_t objectType, ByteSpan params) {
  BodyWriter writer;
  return writer.U64(objectId).U32(objectType).Append(params).Take();
}

std::optional<UiCallbackRequest> DecodeUiCallback(ByteSpan body) {
  BodyReader reader(body);
  UiCallbackRequest request;
  request.objectId = reader.U64();
  request.objectType = reader.U32();
  ByteSpan params = reader.Rest();
  if (!reader.ok()) return std::nullopt;
  request.params.assign(params.begin(), params.end());
  return request;
}

}  // namespace korvane::tapi::client
