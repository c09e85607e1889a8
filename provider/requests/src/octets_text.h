// Octets into a caller's text buffer, whole or not at all.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "korvane/asn1/asn_octs.h"
#include "korvane/provider_requests/text_destination.h"

namespace korvane::provider {

// Copies the octets and a NUL; nothing when they and the NUL do not fit. True when copied.
inline bool CopyAsText(TextDestination destination, std::span<const std::uint8_t> octets) {
  if (destination.chars == nullptr || octets.size() >= destination.size) return false;
  if (!octets.empty()) std::memcpy(destination.chars, octets.data(), octets.size());
  destination.chars[octets.size()] = '\0';
  return true;
}

inline bool CopyAsText(TextDestination destination, const asn1::AsnOcts* octets) {
  return octets != nullptr && CopyAsText(destination, {octets->Octets(), octets->Length()});
}

inline bool SameOctets(const asn1::AsnOcts* given, std::span<const std::uint8_t> value) {
  return given != nullptr && given->Length() == value.size() &&
         (value.empty() || std::memcmp(given->Octets(), value.data(), value.size()) == 0);
}

inline bool SameOctets(const asn1::AsnOcts* given, const asn1::AsnOcts* value) {
  return given != nullptr && value != nullptr && *given == *value;
}

}  // namespace korvane::provider
