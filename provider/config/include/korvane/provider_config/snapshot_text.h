// The text fields of the configuration record (XELT_CFG_t) and of the records the store hands
// out (_CAPS_DEVSPECIFIC, ANNOUNCEMENT_RECORD): fixed character arrays that hold a
// NUL-terminated string, the size counting the terminator. Every writer and reader of such a
// field goes through these functions, so none writes or reads past a field, also when a
// record came from outside without its terminators.
//
// Thread rules: none; the caller owns the record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "korvane/provider_config_record/xelt_cfg.h"

namespace korvane::provider {

// Writes the text up to its first NUL, cut to N - 1 characters, and zeros the rest of the
// field. Returns the number of characters written.
template <std::size_t N>
std::size_t WriteSnapshotText(char (&field)[N], std::string_view text) {
  static_assert(N > 0);
  text = text.substr(0, text.find('\0'));
  const std::size_t count = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), count);
  std::memset(field + count, 0, N - count);
  return count;
}

// The text of the field: up to its first NUL, or all N characters when it has none.
template <std::size_t N>
std::string_view ReadSnapshotText(const char (&field)[N]) {
  return {field, ::strnlen(field, N)};
}

// The CSTA login password: byPassWordLength characters of szPassWord, never more than the
// field's text holds.
inline std::string_view ReadSnapshotPassword(const XELT_CFG_t& cfg) {
  const std::string_view text = ReadSnapshotText(cfg.szPassWord);
  return text.substr(0, cfg.byPassWordLength);
}

}  // namespace korvane::provider
