// The identifier values that nearly every CSTA request carries, built from a station or
// dialled number. Each returns a new value that the caller owns (it becomes part of a request
// and is freed with it).
#pragma once

#include "korvane/codec.h"

namespace korvane::provider {

// A DeviceID whose identifier is the dialingNumber form holding the characters of `number`
// (a NUL-terminated text; null counts as empty).
CSTA3V6::DeviceID* C3_NewDeviceID(const char* number);
// The staticID form holding C3_NewDeviceID(number).
CSTA3V6::LocalDeviceID* C3_NewLocalDeviceID(const char* number);
// Both given: the both form; only callID: the callID form; only number: the deviceID form.
// Null when neither is given.
CSTA3V6::ConnectionID* C3_NewConnectionID(const korvane::asn1::AsnOcts* callID, const char* number);

}  // namespace korvane::provider
