// Octets of capability lists and of the full capability record of a switching function (about
// 2 kB with every member and every list present), for the capability tests and for the
// codec's round trip of getSwitchingFunctionCapabilities.
//
// Thread rules: none; every function builds its own octets.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "korvane/codec_testing/hex.h"

namespace korvane::testing {

Octets Cat(std::initializer_list<Octets> parts);

// One TLV with a definite length (short or two-octet long form).
Octets Tlv(std::uint8_t tag, const Octets& content);

// The content of a list whose members [first] to [n-1] are bit strings, 24 bits each.
Octets BitMembers(int n, int first = 0);

// The content of a list of lists: member i holds a list of counts[i] bit strings.
Octets ListMembers(std::initializer_list<int> counts);

// The content of the capability exchange services list, every member present.
Octets CapExchangeContent();

// n INTEGER elements of the values base, base + 1, ... (each taken modulo 128).
Octets Integers(int n, int base);

// The content of the services and events list, every list present.
Octets ServEvtsContent();

// The content of the media service capabilities: two entries.
Octets MediaServiceCaps();

// A GetSwitchingFunctionCapsResult with every member, in wire order.
Octets FullCapabilityRecord();

}  // namespace korvane::testing
