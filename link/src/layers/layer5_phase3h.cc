/*
 * Supplies the frame building and checking for two phases in which only data messages travel.
 * CCstaLayer5Framed calls BuildFrame to get header plus body, and ParseFrame to learn where the
 * body starts. The two classes differ in their header: one has a fixed size, the other the size
 * that WriteHeader returns.
 */
#include "layer5_phase3h.h"

#include "korvane/link/asn1_errors.h"
#include "korvane/link_framing/length_prefix_frame.h"

namespace korvane::link {

namespace {
void AppendBody(const CCstaByteBuffer* message, std::vector<std::uint8_t>& frame) {
  if (message != nullptr && message->GetSize() > 0) {
    // Skipped for a null or empty message, which leaves a header-only frame.
    frame.insert(frame.end(), message->GetData(), message->GetData() + message->GetSize());
  }
}
long SizeOf(const CCstaByteBuffer* message) { return message == nullptr ? 0 : message->GetSize(); }
}  // namespace

HRESULT CCstaLayer5Phase3H::BuildFrame(std::uint8_t kind, const CCstaByteBuffer* message,
                                       std::vector<std::uint8_t>& frame) const {
  if (kind != kDataMessage) return E_ASN1_TYPE_NOT_ALLOWED;
  // The byte buffer holds at most 32767 bytes, which the 16-bit field carries.
  std::uint8_t header[phase3h::kHeaderSize];
  phase3h::WriteHeader(SizeOf(message), header);
  frame.assign(header, header + phase3h::kHeaderSize);
  AppendBody(message, frame);
  return S_OK;
}

bool CCstaLayer5Phase3H::ParseFrame(const std::uint8_t* data, long length, Parsed* parsed) const {
  long offset = phase3h::CheckFrame(data, length);
  // A negative offset marks a refused frame; an offset of 4 in a 10-byte frame would leave 6 body
  // bytes to the caller.
  if (offset < 0) return false;
  *parsed = {kDataMessage, offset};
  return true;
}

HRESULT CCstaLayer5Phase3X::BuildFrame(std::uint8_t kind, const CCstaByteBuffer* message,
                                       std::vector<std::uint8_t>& frame) const {
  if (kind != kDataMessage) return E_ASN1_TYPE_NOT_ALLOWED;
  long length = SizeOf(message);
  if (length > phase3x::kMaxMessage) return E_ASN1_MESSAGE_TOO_LONG;
  std::uint8_t header[phase3x::kLongHeaderSize];
  long headerSize = phase3x::WriteHeader(length > 0 ? message->GetData() : nullptr, length, header);
  // Only the bytes that WriteHeader reports are copied, so a header shorter than the array leaves
  // no gap before the body.
  frame.assign(header, header + headerSize);
  AppendBody(message, frame);
  return S_OK;
}

bool CCstaLayer5Phase3X::ParseFrame(const std::uint8_t* data, long length, Parsed* parsed) const {
  long offset = phase3x::CheckFrame(data, length);
  if (offset < 0) return false;
  *parsed = {kDataMessage, offset};
  return true;
}

}  // namespace korvane::link
