// The bodies of the phase-2 login messages, which the engine builds:
//
//   system login: 0x01, then the system password bytes (0..12, no terminator)
//   user login:   0x11, 0x0A, a, user id bytes, 0x00, 0x0B, b, password bytes, 0x00
//                 with a = user id length + 1, b = password length + 1 (each text 0..15
//                 bytes in the ANSI code page); size a + b + 5, at most 37 bytes
#pragma once

#include <cstdint>
#include <string_view>

#include "korvane/link/hresult.h"
#include "korvane/link_framing/byte_buffer.h"

namespace korvane::link::phase2 {

inline constexpr long kMaxSystemPassword = 12;
inline constexpr long kMaxUserField = 15;

// S_OK, or E_ASN1_FIELD_TOO_LONG (nothing written).
HRESULT BuildSysLogin(const std::uint8_t* password, long size, CCstaByteBuffer& record);
HRESULT BuildUserLogin(std::string_view userId, std::string_view password, CCstaByteBuffer& record);

}  // namespace korvane::link::phase2
