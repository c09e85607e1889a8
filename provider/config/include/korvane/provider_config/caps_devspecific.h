// _CAPS_DEVSPECIFIC: the device-specific part of a device's line, address and phone
// capabilities (node types 3 and 5), 652 bytes that TAPI applications read, so a binary
// format. The configuration store holds one per station; the provider completes it.
//
// Layout: little-endian; texts are NUL-terminated within their 80 bytes (79 characters).
//     0 dwSwitchID         88 szIPAddress       328 szPBXNumber       568 dwLCRFlag
//     4 nVNodeID          168 szCountryCode     408 szDeviceNumber    572 szCurrencyType
//     8 szName            248 szLocalAreaCode   488 szDuWaNumber      652 end
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane::provider {

inline constexpr std::size_t kDevSpecificTextSize = 80;

struct _CAPS_DEVSPECIFIC {
  std::uint32_t dwSwitchID;  // written by the provider, not by the store
  std::int32_t nVNodeID;
  char szName[kDevSpecificTextSize];
  char szIPAddress[kDevSpecificTextSize];  // "%d.%d.%d.%d"
  char szCountryCode[kDevSpecificTextSize];
  char szLocalAreaCode[kDevSpecificTextSize];
  char szPBXNumber[kDevSpecificTextSize];
  char szDeviceNumber[kDevSpecificTextSize];
  char szDuWaNumber[kDevSpecificTextSize];
  std::uint32_t dwLCRFlag;
  char szCurrencyType[kDevSpecificTextSize];
};

inline constexpr std::size_t kDevSpecificSize = 652;

static_assert(sizeof(_CAPS_DEVSPECIFIC) == kDevSpecificSize);
static_assert(offsetof(_CAPS_DEVSPECIFIC, nVNodeID) == 4);
static_assert(offsetof(_CAPS_DEVSPECIFIC, szName) == 8);
static_assert(offsetof(_CAPS_DEVSPECIFIC, szIPAddress) == 88);
static_assert(offsetof(_CAPS_DEVSPECIFIC, szCountryCode) == 168);
static_assert(offsetof(_CAPS_DEVSPECIFIC, szLocalAreaCode) == 248);
static_assert(offsetof(_CAPS_DEVSPECIFIC, szPBXNumber) == 328);
static_assert(offsetof(_CAPS_DEVSPECIFIC, szDeviceNumber) == 408);
static_assert(offsetof(_CAPS_DEVSPECIFIC, szDuWaNumber) == 488);
static_assert(offsetof(_CAPS_DEVSPECIFIC, dwLCRFlag) == 568);
static_assert(offsetof(_CAPS_DEVSPECIFIC, szCurrencyType) == 572);

}  // namespace korvane::provider
