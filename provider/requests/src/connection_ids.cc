/*
 * Reads call IDs and device digits out of CSTA choice types and copies them as text or compares
 * them with given octets. DeviceDigits serves device identifiers, ConnectionDeviceDigits and
 * ConnectionCallID serve connections; they test the choice and its pointers and give null when the
 * wanted part is absent. The copy and compare functions pass that null on, which leaves the buffer
 * untouched or counts as no match. The readers copy nothing, so their results must not outlive the
 * structure they were read from.
 */
#include "korvane/provider_requests/connection_ids.h"

#include "octets_text.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

// Only the static alternative yields a device. A null pointer or another alternative gives null,
// which DeviceDigits accepts.
const DeviceID* StaticDevice(const LocalDeviceID* local) {
  return local != nullptr && local->choiceId == LocalDeviceID::staticIDCid ? local->staticID
                                                                           : nullptr;
}

}  // namespace

const asn1::AsnOcts* DeviceDigits(const DeviceID* device) {
  if (device == nullptr || device->deviceIdentifier == nullptr) return nullptr;
  const DeviceIDChoice& choice = *device->deviceIdentifier;
  // These three alternatives give their octets directly, so the caller does not learn which form
  // the number had. Another form ends as null, the same as a missing device.
  switch (choice.choiceId) {
    case DeviceIDChoice::dialingNumberCid:
      return choice.dialingNumber;
    case DeviceIDChoice::implicitPublicCid:
      return choice.implicitPublic;
    case DeviceIDChoice::implicitPrivateCid:
      return choice.implicitPrivate;
    default:
      return nullptr;
  }
}

// Needs the combined alternative and a static device with readable digits. A combined connection
// whose device is in another form gives false, although its call ID is still readable.
bool C3_checkConnection_both_Device(const ConnectionID* connection) {
  return connection != nullptr && connection->choiceId == ConnectionID::bothCid &&
         ConnectionDeviceDigits(connection) != nullptr;
}

// A connection that also holds a call gives false here, because the choice must be the device
// alone.
bool C3_checkConnection_device_only_Device(const ConnectionID* connection) {
  return connection != nullptr && connection->choiceId == ConnectionID::deviceIDCid &&
         ConnectionDeviceDigits(connection) != nullptr;
}

// The call ID is embedded in the combined part, so a non-null part is enough to have one.
bool C3_checkConnection_both_Call(const ConnectionID* connection) {
  return connection != nullptr && connection->choiceId == ConnectionID::bothCid &&
         connection->both != nullptr;
}

bool C3_checkConnection_call_only_Call(const ConnectionID* connection) {
  return connection != nullptr && connection->choiceId == ConnectionID::callIDCid &&
         connection->callID != nullptr;
}

const asn1::AsnOcts* ConnectionDeviceDigits(const ConnectionID* connection) {
  if (connection == nullptr) return nullptr;
  switch (connection->choiceId) {
    case ConnectionID::bothCid:
      return connection->both != nullptr ? DeviceDigits(StaticDevice(connection->both->deviceID))
                                         : nullptr;
    case ConnectionID::deviceIDCid:
      return DeviceDigits(StaticDevice(connection->deviceID));
    default:
      return nullptr;
  }
}

const asn1::AsnOcts* ConnectionCallID(const ConnectionID* connection) {
  if (connection == nullptr) return nullptr;
  switch (connection->choiceId) {
    case ConnectionID::bothCid:
      // The embedded ID is passed by address. In the call-only alternative below it is a pointer
      // of its own, which may be null.
      return connection->both != nullptr ? &connection->both->callID : nullptr;
    case ConnectionID::callIDCid:
      return connection->callID;
    default:
      return nullptr;
  }
}

// Returns the buffer whether or not anything was copied. Without digits, or when they and their
// NUL do not fit, the old content stays, so a caller that relies on an empty text has to clear the
// buffer first.
char* C3_strcpy_Connection_Device(TextDestination destination, const ConnectionID* connection) {
  CopyAsText(destination, ConnectionDeviceDigits(connection));
  return destination.chars;
}

bool C3_compare_Connection_Device(const asn1::AsnOcts* octets, const ConnectionID* connection) {
  return SameOctets(octets, ConnectionDeviceDigits(connection));
}

// A missing ID on either side gives false, so two absent IDs do not count as equal.
bool C3_compare_Connection_Call(const asn1::AsnOcts* octets, const ConnectionID* connection) {
  return SameOctets(octets, ConnectionCallID(connection));
}

char* C3_strcpy_DeviceID(TextDestination destination, const DeviceID* device) {
  CopyAsText(destination, DeviceDigits(device));
  return destination.chars;
}

namespace {

// The device of a choice whose device alternative is `deviceCid`.
template <typename Choice, typename Cid>
const DeviceID* ChosenDevice(const Choice* choice, Cid deviceCid, DeviceID* Choice::*member) {
  // The member is read only after choiceId has named its alternative; otherwise the result is
  // null, as for a null choice.
  return choice != nullptr && choice->choiceId == deviceCid ? choice->*member : nullptr;
}

}  // namespace

char* C3_strcpy_CallingDeviceID(TextDestination destination, const CallingDeviceID* device) {
  return C3_strcpy_DeviceID(destination, ChosenDevice(device, CallingDeviceID::deviceIdentifierCid,
                                                      &CallingDeviceID::deviceIdentifier));
}

char* C3_strcpy_CalledDeviceID(TextDestination destination, const CalledDeviceID* device) {
  return C3_strcpy_DeviceID(destination, ChosenDevice(device, CalledDeviceID::deviceIdentifierCid,
                                                      &CalledDeviceID::deviceIdentifier));
}

char* C3_strcpy_SubjectDeviceID(TextDestination destination, const SubjectDeviceID* device) {
  return C3_strcpy_DeviceID(destination, ChosenDevice(device, SubjectDeviceID::deviceIdentifierCid,
                                                      &SubjectDeviceID::deviceIdentifier));
}

// Here the device sits in the numberdialed alternative; any other choice leaves the buffer as it
// was.
char* C3_strcpy_RedirectionDeviceID(TextDestination destination,
                                    const RedirectionDeviceID* device) {
  return C3_strcpy_DeviceID(destination, ChosenDevice(device, RedirectionDeviceID::numberdialedCid,
                                                      &RedirectionDeviceID::numberdialed));
}

char* C3_strcpy_ConnectionListSeqChoice(TextDestination destination,
                                        const ConnectionListSeqChoice* device) {
  return C3_strcpy_DeviceID(destination, ChosenDevice(device, ConnectionListSeqChoice::deviceIDCid,
                                                      &ConnectionListSeqChoice::deviceID));
}

bool C3_compare_SubjectDeviceID(const asn1::AsnOcts* octets, const SubjectDeviceID* device) {
  return SameOctets(octets, DeviceDigits(ChosenDevice(device, SubjectDeviceID::deviceIdentifierCid,
                                                      &SubjectDeviceID::deviceIdentifier)));
}

// A null device gives false, so false does not prove that a device is present.
bool C3_Is_CallingDeviceID_notKnown(const CallingDeviceID* device) {
  return device != nullptr && device->choiceId == CallingDeviceID::notKnownCid;
}

bool C3_Is_SubjectDeviceID_notKnown(const SubjectDeviceID* device) {
  return device != nullptr && device->choiceId == SubjectDeviceID::notKnownCid;
}

bool C3_Is_ConnectionListSeqChoice_notKnown(const ConnectionListSeqChoice* device) {
  return device != nullptr && device->choiceId == ConnectionListSeqChoice::notKnownCid;
}

}  // namespace korvane::provider
