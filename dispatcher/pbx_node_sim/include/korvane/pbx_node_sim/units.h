// The CSTA units a simulated PBX node exchanges, built with the project's codec, most by the
// dispatcher's own builders (<korvane/dispatcher/csta_units.h>): the association units of
// both sides, the systemStatus invoke and its answers. Each builder returns a complete
// CSTAMsg that encodes.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/codec.h"

namespace korvane::pbx_node_sim {

using CSTA3V6::CSTAMsg;
using Octets = std::vector<std::uint8_t>;

// systemStatus, the operation of the heartbeats and the node's first invoke.
inline constexpr int kSystemStatusOperation = 211;
// The error value of a CSTA return error (universalFailure).
inline constexpr int kUniversalFailureErrorValue = 1;

// The association request a client sends: application context, the authentication
// requirement, the login in the external authentication value, CSTA version four.
CSTAMsg MakeAarq(std::string_view user, std::string_view password);
// The node's answer: accepted with the aps-stamp and system version in the responding
// authentication, or rejected-transient with diagnostic authentication-failure and no
// responding authentication.
CSTAMsg MakeAare(bool accepted, std::string_view apsStamp, std::string_view systemVersion);
CSTAMsg MakeRlrq();
// Reason normal.
CSTAMsg MakeRlre();
// Abort source and diagnostic as given (diagnostic 1: no-reason-given).
CSTAMsg MakeAbort(int source, int diagnostic = 1);

// systemStatus invoke with status normal.
CSTAMsg MakeSystemStatusInvoke(std::int32_t invokeId);
// Its result with the noData alternative.
CSTAMsg MakeSystemStatusResult(std::int32_t invokeId);
// A return error with universalFailure, operation error generic.
CSTAMsg MakeGenericError(std::int32_t invokeId);

// The BER octets of a unit; empty when it does not encode.
Octets EncodeUnit(const CSTAMsg& unit);
// The unit, or null when the octets are not one.
std::unique_ptr<CSTAMsg> DecodeUnit(std::span<const std::uint8_t> octets);
// The unit as PrintMessage renders it.
std::string UnitText(const CSTAMsg& unit);
// The octets as hex ("60 2F A1 ..."), with every password inside masked.
std::string MaskedHex(std::span<const std::uint8_t> octets);

}  // namespace korvane::pbx_node_sim
