// The CSTA units the dispatcher makes itself, towards its PBX nodes and its clients; the
// simulated PBX node answers with the same ones. Each builder returns a complete unit that
// encodes.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "korvane/codec.h"
#include "korvane/codec/link_units.h"
#include "korvane/platform/clock.h"

namespace korvane::codec::units {

using CSTA3V6::CSTAMsg;

// The error value of every error the dispatcher makes: universalFailure.
inline constexpr int kUniversalFailureErrorValue = 1;
using codec::kAbortNoReasonGiven;

// The association units, the bare invoke and result and the systemStatus result are the
// codec's, shared with the provider.
using codec::Aare;
using codec::Aarq;
using codec::Abort;
using codec::EmptyRlre;
using codec::Invoke;
using codec::Result;
using codec::Rlre;
using codec::SystemStatusResult;

// The reject of undecodable input: invoke id NULL, general problem unrecognisedAPDU.
CSTAMsg UnrecognisedApduReject();

// systemStatus invoke with status normal.
CSTAMsg SystemStatusInvoke(std::int32_t invokeId);

// A return error with universalFailure: the family's alternative holding `value`.
CSTAMsg UniversalError(std::int32_t invokeId, CSTA3V6::UniversalFailure::ChoiceIdEnum family,
                       int value);

// monitorStart result carrying only the cross reference; the changeMonitorFilter result
// with its filter list; monitorStop invoke on a cross reference.
CSTAMsg MonitorStartResult(std::int32_t invokeId, std::span<const std::uint8_t> crossRef);
CSTAMsg ChangeMonitorFilterResult(std::int32_t invokeId, const CSTA3V6::MonitorFilter& filter);
CSTAMsg ChangeMonitorFilter(std::int32_t invokeId, std::span<const std::uint8_t> crossRef,
                            const CSTA3V6::MonitorFilter& filter);
CSTAMsg MonitorStop(std::int32_t invokeId, std::span<const std::uint8_t> crossRef);

// The noData results of cDRReport and monitorStop.
CSTAMsg CdrReportResult(std::int32_t invokeId);
CSTAMsg MonitorStopResult(std::int32_t invokeId);

// Private data of the system's manufacturer holding one ACL frame.
CSTA3V6::CSTAPrivateData* AclPrivateData(privdata::ACL2 frame);
// An escape invoke with that private data, and an escape result carrying it in its
// extensions.
CSTAMsg AclEscape(std::int32_t invokeId, privdata::ACL2 frame);
CSTAMsg AclEscapeResult(std::int32_t invokeId, privdata::ACL2 frame);
// The AMHOST escape (Group Definition, Change, Register) that takes the host-controlled
// bit from a device: Device ID and Features 0.
CSTAMsg HostControlledBitDelete(std::int32_t invokeId, std::string_view device);

// The escape that asks the node for its queue statistics (SysTRACE, action 164), and the
// one that resets them (165).
CSTAMsg QueueStatusRequest(std::int32_t invokeId);
CSTAMsg QueueStatusReset(std::int32_t invokeId);

// The MAINT heartbeat frame (application 6, action 196, message type 2) with the cross
// reference and the local date and time: day, month, year within the century (the year
// minus 2000 after 2000, else its low byte); hour, minute, second.
privdata::ACL2 HeartbeatFrame(std::int32_t crossRef, const platform::SystemTime& local);

}  // namespace korvane::codec::units
