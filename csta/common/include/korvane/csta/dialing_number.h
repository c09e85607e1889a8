// A DeviceID built from a dialling number, the form in which every end of the link names a
// station or a called number.
#pragma once

#include <string_view>

#include "korvane/gen/csta_device_identifiers.h"

namespace korvane::csta {

// A new DeviceID whose identifier is the dialingNumber form holding `digits`; the caller
// owns it (it usually becomes part of a unit and is freed with it).
CSTA3V6::DeviceID* NewDialingNumber(std::string_view digits);

}  // namespace korvane::csta
