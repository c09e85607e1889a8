// The body of a phase-2 login response: elements of a tag byte, a length byte and that
// many value bytes.
//
//   tag 0       item number text (the first 20 bytes are kept)
//   tag 2       result: first value byte, non-zero = login refused
//   tag 3       stamp text (the first 16 bytes are kept)
//   tags 12, 13 ignored
//   tags 14, 15 date and time the user was created / last used: 6 bytes, year, month,
//               day, hour, minute, second, one unsigned byte each
//   any other   malformed
//
// Pure function.
#pragma once

#include <cstdint>
#include <string>

#include "korvane/platform/ole_date.h"

namespace korvane::link::phase2 {

inline constexpr std::size_t kMaxItemNumber = 20;
inline constexpr std::size_t kMaxStamp = 16;

struct LoginResponse {
  platform::DATE created = -1.0;  // -1.0: not in the response
  platform::DATE lastUsed = -1.0;
  std::string stamp;
  std::string itemNumber;
  std::uint8_t refused = 0;
};

// False when the body is malformed (unknown tag, truncated element, a date element not of
// six bytes, an element header with no byte after it).
bool ParseLoginResponse(const std::uint8_t* body, long size, LoginResponse* response);

}  // namespace korvane::link::phase2
