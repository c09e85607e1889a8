// The partner identifiers the PBX sends in vendor private data: the partner connection
// (element type 4), the partner device (type 9) and the partner trunk interface (type 18).
//
// Only the first CSTAPrivateData item of `extensions` is read, and only when it is
// comPrivateData with an element list; the partner connection needs at least one element in
// the list, the other two at least two. The first element of the wanted type is used. At
// the first missing link a copy leaves its destination untouched and a compare gives false;
// so does a value that would not fit the destination (a cut one would name another call).
// A text copy returns null when no buffer is given.
//
// Thread rules: none; callers hold the provider lock for the records they pass.
#pragma once

#include <optional>
#include <span>

#include "korvane/provider_requests/connection_ids.h"

namespace korvane::provider {

// The partner connection's call identifier; none at the first missing link.
std::optional<std::span<const std::uint8_t>> PartnerConnectionCallID(
    const CSTA3V6::CSTACommonArguments* extensions);

template <std::size_t N>
OctetField<N>& C3_copy_PrivPartnerConnection_callID(
    OctetField<N>& record, const CSTA3V6::CSTACommonArguments* extensions) {
  if (const auto callId = PartnerConnectionCallID(extensions)) record.Assign(*callId);
  return record;
}
bool C3_compare_PrivPartnerConnection_callID(const asn1::AsnOcts* octets,
                                             const CSTA3V6::CSTACommonArguments* extensions);

char* C3_copy_PrivPartnerConnection_deviceID(TextDestination destination,
                                             const CSTA3V6::CSTACommonArguments* extensions);
bool C3_compare_PrivPartnerConnection_deviceID(const asn1::AsnOcts* octets,
                                               const CSTA3V6::CSTACommonArguments* extensions);

char* C3_copy_PrivPartnerDevice_deviceID(TextDestination destination,
                                         const CSTA3V6::CSTACommonArguments* extensions);
bool C3_compare_PrivPartnerDevice_deviceID(const asn1::AsnOcts* octets,
                                           const CSTA3V6::CSTACommonArguments* extensions);

char* C3_copy_PrivPartnerTrunkInterface_trunkID(TextDestination destination,
                                                const CSTA3V6::CSTACommonArguments* extensions);
// The text against the trunk identifier as a text (what the copy would deliver).
bool C3_compare_PrivPartnerTrunkInterface_trunkID(const char* text,
                                                  const CSTA3V6::CSTACommonArguments* extensions);

}  // namespace korvane::provider
