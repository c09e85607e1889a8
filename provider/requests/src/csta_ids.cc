/*
 * Builds the device and connection identifiers that outgoing requests carry. The results are raw
 * pointers, which the caller must own or attach to a message that does.
 */
#include "korvane/provider_requests/csta_ids.h"

#include "korvane/csta/dialing_number.h"

namespace korvane::provider {

using namespace CSTA3V6;

DeviceID* C3_NewDeviceID(const char* number) {
  return csta::NewDialingNumber(number != nullptr ? number : "");
}

LocalDeviceID* C3_NewLocalDeviceID(const char* number) {
  auto* local = new LocalDeviceID;
  local->set_allocated_staticID(C3_NewDeviceID(number));
  return local;
}

ConnectionID* C3_NewConnectionID(const asn1::AsnOcts* callID, const char* number) {
  // With neither part there is nothing to identify, so the result is null. Otherwise the parts
  // present decide the alternative.
  if (callID == nullptr && number == nullptr) return nullptr;
  auto* connection = new ConnectionID;
  if (callID != nullptr && number != nullptr) {
    // This has to run first, because the next line reaches through the combined part.
    connection->mutable_both().callID = *callID;
    connection->both->set_allocated_deviceID(C3_NewLocalDeviceID(number));
  } else if (callID != nullptr) {
    connection->set_callID(*callID);
  } else {
    connection->set_allocated_deviceID(C3_NewLocalDeviceID(number));
  }
  return connection;
}

}  // namespace korvane::provider
