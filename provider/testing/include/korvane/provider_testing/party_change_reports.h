// Builders of the event reports that change who takes part in a call, for the tests of the
// provider's handlers: conferenced and transferred (with their connection lists), diverted,
// failed and queued.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/codec.h"
#include "korvane/provider_testing/call_event_reports.h"

namespace korvane::testing {

// One entry of a conference's or transfer's connection list.
struct ListEntry {
  std::string callId;    // of the new connection
  std::string device{};  // of the new connection; empty: the call id alone
  Number endpoint{};     // nullopt: the notKnown choice
  bool associated = false;
};

struct PartyChangeFields {
  std::string primaryCallId;
  std::string primaryDevice{};
  std::optional<std::string> secondaryCallId{};  // nullopt: no secondaryOldCall
  Number controller{};                           // the conferencing or transferring device
  Number party{};                                // the added party or the transferred-to device
  std::vector<ListEntry> entries{};
  int cause = 22;
  std::string linkage{};  // the new call linkage id; empty: no call linkage data
};

codec::CSTAMsg ConferencedReport(std::string_view crossRefId, const PartyChangeFields& fields);
codec::CSTAMsg TransferredReport(std::string_view crossRefId, const PartyChangeFields& fields);

// A diverted, failed or queued event from the fields of a call event: subject is the diverting
// device, failing device or queue; called is a diversion's new destination and the called
// device of the others; redirection the last redirection device.
codec::CSTAMsg CallChangeReport(std::string_view crossRefId,
                                CSTA3V6::CallControlEvents1::ChoiceIdEnum event,
                                const CallEventFields& fields);

}  // namespace korvane::testing
