/*
 * Builds the phase 2 login records in a caller's buffer, sized once and then filled by offset.
 * Overlong fields are refused before the buffer is touched.
 */
#include "korvane/link_framing/phase2_records.h"

#include <cstring>

#include "korvane/link/asn1_errors.h"

namespace korvane::link::phase2 {

HRESULT BuildSysLogin(const std::uint8_t* password, long size, CCstaByteBuffer& record) {
  if (size < 0 || size > kMaxSystemPassword || (password == nullptr && size > 0)) {
    return E_ASN1_FIELD_TOO_LONG;
  }
  std::uint8_t* out = record.SetSize(size + 1);
  out[0] = 0x01;
  if (size > 0) std::memcpy(out + 1, password, static_cast<std::size_t>(size));
  return S_OK;
}

HRESULT BuildUserLogin(std::string_view userId, std::string_view password,
                       CCstaByteBuffer& record) {
  if (userId.size() > kMaxUserField || password.size() > kMaxUserField) {
    return E_ASN1_FIELD_TOO_LONG;
  }
  // Each length counts the closing zero. For "ab" and "c", a = 3 and b = 2, and the ten bytes are
  // 11 0A 03 61 62 00 0B 02 63 00.
  long a = static_cast<long>(userId.size()) + 1;
  long b = static_cast<long>(password.size()) + 1;
  std::uint8_t* out = record.SetSize(a + b + 5);
  out[0] = 0x11;
  out[1] = 0x0A;
  out[2] = static_cast<std::uint8_t>(a);
  std::memcpy(out + 3, userId.data(), userId.size());
  out[2 + a] = 0x00;
  out[3 + a] = 0x0B;
  out[4 + a] = static_cast<std::uint8_t>(b);
  std::memcpy(out + 5 + a, password.data(), password.size());
  out[4 + a + b] = 0x00;
  return S_OK;
}

}  // namespace korvane::link::phase2
