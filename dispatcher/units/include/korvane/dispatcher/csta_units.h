// The CSTA units the dispatcher makes itself, towards its PBX nodes and its clients; the
// simulated PBX node answers with the same ones. Each builder returns a complete unit that
// encodes.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "korvane/codec.h"

namespace korvane::dispatcher::units {

using CSTA3V6::CSTAMsg;

inline constexpr int kEscapeOperation = 51;
inline constexpr int kSystemStatusOperation = 211;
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

// The reject of undecodable input: invoke id NULL, general problem unrecognisedAPDU.
CSTAMsg UnrecognisedApduReject();

// systemStatus invoke with status normal, and its noData result.
CSTAMsg SystemStatusInvoke(std::int32_t invokeId);
CSTAMsg SystemStatusResult(std::int32_t invokeId);

// The escape that asks the node for its queue statistics (SysTRACE, action 164).
CSTAMsg QueueStatusRequest(std::int32_t invokeId);

}  // namespace korvane::dispatcher::units
