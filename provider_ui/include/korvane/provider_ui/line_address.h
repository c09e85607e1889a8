// The address text inside a LINEADDRESSCAPS buffer that a service provider filled. Nothing
// in it is trusted: the buffer must keep the dwTotalSize it was given, dwUsedSize must lie
// within it, and the address part (dwAddressOffset, dwAddressSize) within dwUsedSize.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace korvane::provider_ui {

// The 8-bit text up to its first zero; "" when the buffer breaks a rule above.
std::string AddressOfLineAddressCaps(std::span<const std::uint8_t> buffer);

}  // namespace korvane::provider_ui
