// The texts and the device-specific record the capabilities of a line (and of its phone)
// carry. Under the provider lock.
#pragma once

#include <string>

#include "korvane/provider_config/caps_devspecific.h"
#include "korvane/provider_tsp/neutral_lines.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

inline constexpr char16_t kProviderInfo[] =
    u"Palvex TAPI Kedmar/Quarn V2.0 TAPI 2.2 Service Provider";
inline constexpr char kExtendedServicesLineName[] = "Morva CTI TAPI 3P Extended Services Line";

// By node type (dwSystem); empty for another type.
std::u16string SwitchInfoText(tapi::DWORD dwSystem);
// The device's line name and address text; a station's from its UTF-8 configuration.
std::u16string LineNameOf(const LineDevice& device);
std::u16string AddressOf(const LineDevice& device);
// NeutralLineFlags of a station, 0 for an extended-services device.
tapi::DWORD NeutralFlagsOf(const LineDevice& device);
// The device-specific part applies: node types 3 and 5, not a free neutral line.
bool HasDevSpecificPart(const LineDevice& device);
// Fills the device's record: a station's from the configuration client (by its number when
// it is an assigned neutral line or no configured station, else by its slot), its switch
// written in; an extended-services device's from its node record. False when the switch is
// not below dwNumNodes or the fetch failed.
bool FillDevSpecific(const LineDevice& device, _CAPS_DEVSPECIFIC* record);

}  // namespace korvane::provider
