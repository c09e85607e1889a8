/*
 * Writes the phase 3 whole-message header and holds the strategy's single instance.
 */
#include "korvane/link_framing/phase3_frame.h"

#include <algorithm>

#include "korvane/link/asn1_errors.h"

namespace korvane::link {

namespace phase3 {

HRESULT WriteHeader(long length, std::uint8_t header[kHeaderSize]) {
  if (length < 0 || length > kMaxWritableMessage) {
    return E_ASN1_MESSAGE_TOO_LONG;
  }
  // Byte 2 fills up to 255 first and byte 1 takes the rest: 300 gives AD FF, since 300 - 255 = 45.
  long low = std::min(length, 255L);
  header[0] = kFrameStart;
  header[1] = static_cast<std::uint8_t>(kWholeMessage | ((length - low) & 0xFF));
  header[2] = static_cast<std::uint8_t>(low);
  return S_OK;
}

}  // namespace phase3

const CCstaStrategyPhase3& CCstaStrategyPhase3::Instance() {
  static const CCstaStrategyPhase3 instance;
  return instance;
}

}  // namespace korvane::link
