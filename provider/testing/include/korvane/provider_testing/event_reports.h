// Builders of the event reports a switch sends, for the tests of the provider's handlers:
// the invoke of operation 21 around an event for a monitor, and the identifiers events carry.
#pragma once

#include <cstdint>
#include <string_view>

#include "korvane/codec.h"

namespace korvane::testing {

// The event report invoke for the monitor crossRefId; it owns info.
codec::CSTAMsg EventReportInvoke(std::int32_t invokeId, std::string_view crossRefId,
                                 CSTA3V6::EventSpecificInfo* info);
// A connection of the call callId alone (the callID form); the caller owns it.
CSTA3V6::ConnectionID* CallConnection(std::string_view callId);
// A voice-unit play or stop event about the call callId.
codec::CSTAMsg VoiceUnitEvent(bool play, std::string_view crossRefId, std::string_view callId);
// A charging event about the call callId at device "100": an amount of currency units with
// its multiplier (NumberOfCurrencyUnitsEnum), or, with chargeUnits set, that many charging
// units.
codec::CSTAMsg ChargingEventReport(std::string_view crossRefId, std::string_view callId,
                                   std::int32_t amount, std::int32_t multiplier,
                                   bool chargeUnits = false);

}  // namespace korvane::testing
