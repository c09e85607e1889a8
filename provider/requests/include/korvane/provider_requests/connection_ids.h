// Reading the connection and device identifiers the PBX sends into the provider's texts and
// call identifier fields, and comparing them with stored values.
//
// A device is read only in the digit-string forms dialingNumber, implicitPublic and
// implicitPrivate; a connection's device only in the shapes `both` and `deviceID` with a
// staticID. Everything else counts as a missing value: a copy leaves its destination
// untouched, a compare gives false. A value that would not fit its destination (a device
// text of the destination's size or more, a call identifier over the field's capacity) is
// not copied either: a cut identifier would match another call or device.
//
// Thread rules: none; callers hold the provider lock for the records they pass.
#pragma once

#include "korvane/codec.h"
#include "korvane/provider/octet_field.h"
#include "korvane/provider_requests/text_destination.h"

namespace korvane::provider {

// ---- connections
bool C3_checkConnection_both_Device(const CSTA3V6::ConnectionID* connection);
bool C3_checkConnection_device_only_Device(const CSTA3V6::ConnectionID* connection);
bool C3_checkConnection_both_Call(const CSTA3V6::ConnectionID* connection);
bool C3_checkConnection_call_only_Call(const CSTA3V6::ConnectionID* connection);

// The connection's device digits and call identifier; null when it has none usable.
const asn1::AsnOcts* ConnectionDeviceDigits(const CSTA3V6::ConnectionID* connection);
const asn1::AsnOcts* ConnectionCallID(const CSTA3V6::ConnectionID* connection);

char* C3_strcpy_Connection_Device(TextDestination destination,
                                  const CSTA3V6::ConnectionID* connection);
bool C3_compare_Connection_Device(const asn1::AsnOcts* octets,
                                  const CSTA3V6::ConnectionID* connection);
bool C3_compare_Connection_Call(const asn1::AsnOcts* octets,
                                const CSTA3V6::ConnectionID* connection);

// Copies the value's octets into the field; false, the field untouched, when there is no
// value or it does not fit.
template <std::size_t N>
bool AssignOctets(OctetField<N>& record, const asn1::AsnOcts* value) {
  return value != nullptr && record.Assign(value->Octets(), value->Length());
}

template <std::size_t N>
OctetField<N>& C3_copy_Connection_Call(OctetField<N>& record,
                                       const CSTA3V6::ConnectionID* connection) {
  AssignOctets(record, ConnectionCallID(connection));
  return record;
}

// ---- devices
// The digits of a device in one of the three read forms; null otherwise.
const asn1::AsnOcts* DeviceDigits(const CSTA3V6::DeviceID* device);

char* C3_strcpy_DeviceID(TextDestination destination, const CSTA3V6::DeviceID* device);
char* C3_strcpy_CallingDeviceID(TextDestination destination,
                                const CSTA3V6::CallingDeviceID* device);
char* C3_strcpy_CalledDeviceID(TextDestination destination, const CSTA3V6::CalledDeviceID* device);
char* C3_strcpy_SubjectDeviceID(TextDestination destination,
                                const CSTA3V6::SubjectDeviceID* device);
char* C3_strcpy_RedirectionDeviceID(TextDestination destination,
                                    const CSTA3V6::RedirectionDeviceID* device);
char* C3_strcpy_ConnectionListSeqChoice(TextDestination destination,
                                        const CSTA3V6::ConnectionListSeqChoice* device);
bool C3_compare_SubjectDeviceID(const asn1::AsnOcts* octets,
                                const CSTA3V6::SubjectDeviceID* device);

bool C3_Is_CallingDeviceID_notKnown(const CSTA3V6::CallingDeviceID* device);
bool C3_Is_SubjectDeviceID_notKnown(const CSTA3V6::SubjectDeviceID* device);
bool C3_Is_ConnectionListSeqChoice_notKnown(const CSTA3V6::ConnectionListSeqChoice* device);

}  // namespace korvane::provider
