// Builders of the event reports about a station's device, for the tests of the provider's
// handlers: hookswitch, do-not-disturb, forwarding, message waiting, out of and back in
// service, button information and button press (with the vendor elements the PBX adds).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "korvane/codec.h"

namespace korvane::testing {

codec::CSTAMsg HookswitchReport(std::string_view crossRefId, bool onHook);
codec::CSTAMsg DoNotDisturbReport(std::string_view crossRefId, bool on);
// No forwarding type: the member is left out.
codec::CSTAMsg ForwardingReport(std::string_view crossRefId, std::optional<std::int32_t> type,
                                bool on, std::optional<std::string> destination = std::nullopt);
codec::CSTAMsg MessageWaitingReport(std::string_view crossRefId, bool on);
codec::CSTAMsg ServiceStateReport(std::string_view crossRefId, bool backInService);

// The button id's octets as given; the function octets as a PrivButtonInformation element
// (none: no private data).
codec::CSTAMsg ButtonInformationReport(std::string_view crossRefId, std::string_view button,
                                       std::optional<std::string> function,
                                       std::optional<std::string> number = std::nullopt);
// The service-mode flag as a PrivButtonPressEventInfo element (none: no private data).
codec::CSTAMsg ButtonPressReport(std::string_view crossRefId, std::string_view button,
                                 std::optional<bool> serviceMode = std::nullopt);

}  // namespace korvane::testing
