// The device classes of lineGetDevConfig, lineSetDevConfig and lineGetID, and the device
// class list of the capabilities. The line and phone variant of each class behave alike;
// class texts compare exactly (case-sensitive).
#pragma once

#include <optional>
#include <string>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

enum class DeviceClass { kLine, kPhone, kLineFree, kPhoneFree, kLineAssigned, kPhoneAssigned };

// The class of TAPI's wide text, read as single-byte characters in at most 40 bytes with the
// terminator; none for another text, a longer one, a character outside 8 bits or null.
std::optional<DeviceClass> DeviceClassOf(tapi::LPCWSTR lpszDeviceClass);
// The single-byte text of the class as above, also when it names no class; false when it
// does not convert.
bool ConvertDeviceClass(tapi::LPCWSTR lpszDeviceClass, std::string* text);

bool IsPhoneClass(DeviceClass deviceClass);
// The NeutralLineFlags bit the class needs; 0 for tapi/line and tapi/phone.
tapi::DWORD NeutralBitOf(DeviceClass deviceClass);

// dwDeviceClasses of a station with these NeutralLineFlags (extended-services devices: 0):
// "tapi/line", "tapi/phone", then the free or the assigned pair, each ended by a zero and the
// list by one more, as wide characters.
std::u16string DeviceClassList(tapi::DWORD neutralLineFlags);

}  // namespace korvane::provider
