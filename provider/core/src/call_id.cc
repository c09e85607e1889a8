/*
 * Reduces a call id's octets to one DWORD, most significant first.
 */
#include "korvane/provider/call_id.h"

namespace korvane::provider {
namespace {

tapi::DWORD BigEndian(std::span<const std::uint8_t> octets) {
  tapi::DWORD value = 0;
  for (std::uint8_t octet : octets) value = (value << 8) | octet;
  return value;
}

}  // namespace

// Octets 01 02 give 0102H; an empty id and other unsupported lengths give 0.
tapi::DWORD callID2dw(std::span<const std::uint8_t> callId) {
  if (callId.size() <= 4) return BigEndian(callId);
  if (callId.size() == 16) return BigEndian(callId.last(4));
  return 0;
}

}  // namespace korvane::provider
