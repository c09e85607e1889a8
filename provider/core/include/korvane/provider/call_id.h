// The 32-bit number of a call id, as traces and comparisons of calls use it: the octets of a
// call id of 1 to 4 octets read big-endian, the last four of a 16-octet one, 0 for any other
// length (empty included).
#pragma once

#include <cstdint>
#include <span>

#include "korvane/provider/octet_field.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

tapi::DWORD callID2dw(std::span<const std::uint8_t> callId);

template <std::size_t N>
tapi::DWORD callID2dw(const OctetField<N>& callId) {
  return callID2dw(callId.Octets());
}

}  // namespace korvane::provider
