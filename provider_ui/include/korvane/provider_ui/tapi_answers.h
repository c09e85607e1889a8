// What the UI library reads out of the structures the TAPI client library filled: the
// provider list (is a provider file installed?) and the VARSTRING of phoneGetID (the
// phone's line device). Nothing in them is trusted: dwTotalSize must stay the buffer's
// size, dwUsedSize lie within it, and every entry and part within dwUsedSize.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "korvane/tapi/tapi.h"

namespace korvane::provider_ui {

// The largest answer the library asks for again at its needed size.
inline constexpr tapi::DWORD kMaxTapiAnswerSize = 1 << 20;

// True when an entry's file name, the part behind its last '\' or '/', equals `fileName`
// regardless of ASCII case. Entries or names outside dwUsedSize are passed over.
bool ProviderListHasFile(std::span<const std::uint8_t> list, std::string_view fileName);

// The 32-bit device id at dwStringOffset of a phoneGetID answer; none when the header
// breaks a rule above or the four bytes are not all inside dwUsedSize.
std::optional<tapi::DWORD> DeviceIdOfVarString(std::span<const std::uint8_t> varString);

}  // namespace korvane::provider_ui
