#include "korvane/csta/dialing_number.h"

namespace korvane::csta {

CSTA3V6::DeviceID* NewDialingNumber(std::string_view digits) {
  using CSTA3V6::DeviceIDChoice;
  auto* device = new CSTA3V6::DeviceID;
  device->deviceIdentifier = new DeviceIDChoice;
  device->deviceIdentifier->choiceId = DeviceIDChoice::dialingNumberCid;
  device->deviceIdentifier->dialingNumber = new asn1::AsnOcts(digits.data(), digits.size());
  return device;
}

}  // namespace korvane::csta
