/*
 * Allocates a DeviceID and fills its dialling number from pointer and explicit length, since a
 * string_view need not end in NUL.
 */
#include "korvane/csta/dialing_number.h"

namespace korvane::csta {

CSTA3V6::DeviceID* NewDialingNumber(std::string_view digits) {
  auto* device = new CSTA3V6::DeviceID;
  device->mutable_deviceIdentifier().mutable_dialingNumber().Init(digits.data(), digits.size(),
                                                                  true);
  return device;
}

}  // namespace korvane::csta
