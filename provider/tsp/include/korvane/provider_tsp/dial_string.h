// Destinations and digit strings of the call-control requests: TAPI hands them over as wide
// text; the provider converts them to its single-byte code page (UTF-8) into 80 bytes, checks
// whether they can be dialled and keeps only the characters the PBX dials.
//
// Thread rules: none (plain values).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// Bytes of a converted destination with its terminator: at most 79 bytes of text.
inline constexpr std::size_t kDialStringSize = 80;

// A wide destination converted to UTF-8 within kDialStringSize bytes. The wide text is read
// only up to its terminator, and no further than needed to know it is too long; the
// conversion never writes past the buffer and never cuts a character in two. A text of 80
// converted bytes or more keeps what fits and counts as too long.
class DialString {
 public:
  DialString() = default;
  // Null gives the empty text.
  explicit DialString(tapi::LPCWSTR wide);

  const char* c_str() const { return text_.data(); }
  std::string_view View() const { return {text_.data(), size_}; }
  bool empty() const { return size_ == 0 && !tooLong_; }
  // The converted text had kDialStringSize bytes or more.
  bool TooLong() const { return tooLong_; }
  // The text ends with ';': more digits follow (bPartialDial).
  bool EndsPartial() const { return size_ != 0 && text_[size_ - 1] == ';'; }

 private:
  std::array<char, kDialStringSize> text_{};
  std::size_t size_ = 0;
  bool tooLong_ = false;
};

// 0 when the address can be dialled, else the LINEERR_ code:
//   empty text                                LINEERR_INVALADDRESS
//   the first of '?', '$', '@', 'W'/'w'       LINEERR_DIALPROMPT, _DIALBILLING, _DIALQUIET,
//                                             _DIALDIALTONE
//   80 bytes or more                          LINEERR_INVALPOINTER
//   none of 0-9, '*', '#'                     LINEERR_INVALADDRESS
// Every other character is accepted (and dropped by FilterDialDigits).
tapi::LONG IsDialableAddress(const DialString& address);
// The same for a UTF-8 text of any length (80 bytes or more is too long).
tapi::LONG IsDialableAddress(std::string_view address);

// The characters 0-9, '*' and '#' of text, in their order.
std::string FilterDialDigits(std::string_view text);
// The characters 0-9 of text, in their order.
std::string FilterDecimalDigits(std::string_view text);

}  // namespace korvane::provider
