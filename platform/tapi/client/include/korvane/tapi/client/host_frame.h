// Frames between the TAPI host and its local clients (the tapi32 stand-in and
// the UI callback route), over the host's Unix stream socket.
//
// Byte layout, little-endian:
//   u32 length   bytes that follow: 4 (type) + body, body at most kMaxFrameBody
//   u32 type     a FrameType; a reply carries the type of its request
//   body         a request's fields by type; a reply: i32 result, then its fields
//
// Request bodies (reply fields after the result):
//   UiCallback               u64 object id, u32 object type, the bytes    -> -
//   LineInitialize           -                                            -> u32 lines
//   LineNegotiateApiVersion  u32 device, u32 low, u32 high                -> u32 version, 16 ext id
//   LineGetDevCaps           u32 device, u32 api, u32 ext, u32 total      -> the structure
//   LineGetAddressCaps       u32 device, u32 address, u32 api, u32 ext, u32 total -> the structure
//   PhoneInitialize          -                                            -> u32 phones
//   PhoneNegotiateApiVersion u32 device, u32 low, u32 high                -> u32 version, 16 ext id
//   PhoneOpen                u32 device, u32 api, u32 ext, u32 privilege  -> u32 phone handle
//   PhoneGetId               u32 phone handle, u32 total, class (UTF-8)   -> the VARSTRING
//   PhoneClose               u32 phone handle                             -> -
// Plain values and functions; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::tapi::client {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

inline constexpr std::size_t kMaxFrameBody = std::size_t{1} << 20;  // 1 MiB

enum class FrameType : std::uint32_t {
  UiCallback = 1,
  LineInitialize = 2,
  LineNegotiateApiVersion = 3,
  LineGetDevCaps = 4,
  LineGetAddressCaps = 5,
  PhoneInitialize = 6,
  PhoneNegotiateApiVersion = 7,
  PhoneOpen = 8,
  PhoneGetId = 9,
  PhoneClose = 10,
};

struct Frame {
  FrameType type{};
  Bytes body;
};

enum class ParseStatus { kGood, kNeedMore, kBad };

struct ParseResult {
  ParseStatus status = ParseStatus::kNeedMore;
  std::size_t used = 0;  // bytes of the input the frame took (kGood only)
  Frame frame;
  std::string error;  // why the stream is bad (kBad only); it cannot be resynchronised
};

// The first frame at the start of `input`.
ParseResult ParseFrame(ByteSpan input);
// Length, type and body; the body must not exceed kMaxFrameBody.
Bytes EncodeFrame(FrameType type, ByteSpan body);

// Appends little-endian fields to a body.
class BodyWriter {
 public:
  BodyWriter& U32(std::uint32_t value);
  BodyWriter& I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
  BodyWriter& U64(std::uint64_t value);
  BodyWriter& Append(ByteSpan bytes);
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

// Reads fields from a body; a read past the end fails from there on (ok() false).
class BodyReader {
 public:
  explicit BodyReader(ByteSpan body) : body_(body) {}
  std::uint32_t U32();
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::uint64_t U64();
  ByteSpan Span(std::size_t size);
  ByteSpan Rest();
  bool ok() const { return ok_; }

 private:
  ByteSpan body_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

struct UiCallbackRequest {
  std::uint64_t objectId = 0;
  std::uint32_t objectType = 0;
  Bytes params;
};
Bytes EncodeUiCallback(std::uint64_t objectId, std::uint32_t objectType, ByteSpan params);
std::optional<UiCallbackRequest> DecodeUiCallback(ByteSpan body);

}  // namespace korvane::tapi::client
