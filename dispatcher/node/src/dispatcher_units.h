// The CSTA units the dispatcher makes itself, towards its PBX nodes and its clients. Each
// builder returns a complete unit that encodes.
#pragma once

#include <cstdint>
#include <string_view>

#include "korvane/codec.h"

namespace korvane::dispatcher::units {

using CSTA3V6::CSTAMsg;

inline constexpr int kEscapeOperation = 51;
inline constexpr int kSystemStatusOperation = 211;

// The node's association request: application context 1.3.12.0.218, the authentication
// requirement, the CSTA login in the external authentication value, CSTA version four.
CSTAMsg NodeAarq(std::string_view user, std::string_view password);

// A client's association response: accepted with diagnostic null, or rejected-transient
// with authentication-failure; both carry the node's aps-stamp and system version.
CSTAMsg ClientAare(bool accepted, std::string_view apsStamp, std::string_view systemVersion);

// A release response with reason normal, or with no field at all.
CSTAMsg Rlre();
CSTAMsg EmptyRlre();

// Abort with the given source and diagnostic no-reason-given.
CSTAMsg Abort(int source);

// The reject of undecodable input: invoke id NULL, general problem unrecognisedAPDU.
CSTAMsg UnrecognisedApduReject();

// systemStatus invoke with status normal, and its noData result.
CSTAMsg SystemStatusInvoke(std::int32_t invokeId);
CSTAMsg SystemStatusResult(std::int32_t invokeId);

// The escape that asks the node for its queue statistics (SysTRACE, action 164).
CSTAMsg QueueStatusRequest(std::int32_t invokeId);

}  // namespace korvane::dispatcher::units
