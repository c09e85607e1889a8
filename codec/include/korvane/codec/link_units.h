// The units both ends of a CSTA link build themselves: the association units (ACSE), the
// bare ROSE invoke and result, the reject of a unit that cannot be answered, and the result
// of the systemStatus heartbeat. The dispatcher, the simulated PBX node and the provider
// send the same ones. Each builder returns a complete unit that encodes.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "korvane/codec.h"

namespace korvane::codec {

inline constexpr int kAbortNoReasonGiven = 1;

// An association request: application context 1.3.12.0.218, the authentication
// requirement, the login in the external authentication value, CSTA version four.
CSTAMsg Aarq(std::string_view user, std::string_view password);

// An association response: accepted with diagnostic null, or rejected-transient with
// authentication-failure. With `respondingAuthentication` it carries the aps-stamp and the
// system version in the external authentication value.
CSTAMsg Aare(bool accepted, std::string_view apsStamp, std::string_view systemVersion,
             bool respondingAuthentication = true);

// A release response with reason normal, or with no field at all.
CSTAMsg Rlre();
CSTAMsg EmptyRlre();

// An abort with the given source and diagnostic.
CSTAMsg Abort(int source, int diagnostic = kAbortNoReasonGiven);

// An invoke and a return result that own their argument and result (null: none).
CSTAMsg Invoke(std::int32_t invokeId, int operation, asn1::AsnType* argument);
CSTAMsg Result(std::int32_t invokeId, int operation, asn1::AsnType* result);

// A reject with invoke id NULL and the general problem, for a unit whose invoke id is not
// known.
CSTAMsg GeneralProblemReject(std::int32_t problem);

// The systemStatus result with the noData alternative.
CSTAMsg SystemStatusResult(std::int32_t invokeId);

}  // namespace korvane::codec
