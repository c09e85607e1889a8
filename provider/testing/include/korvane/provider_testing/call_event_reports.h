// Builders of the call control event reports a switch sends about a call, for the tests of
// the provider's call event handlers: one set of fields serves every event, each event
// takes the members it has.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "korvane/codec.h"

namespace korvane::testing {

// A device number; nullopt: the notKnown choice.
using Number = std::optional<std::string>;

struct CallEventFields {
  std::string callId;
  // The device of the event's connection; empty: the call id alone.
  std::string device{};
  // The event's own device: alerting, answering, initiating, holding, retrieving or releasing
  // device, or the network interface used.
  Number subject{};
  Number calling{};
  Number called{};
  Number redirection{};
  // The device of originatingNIDConnection; nullopt: no such connection.
  std::optional<std::string> originating{};
  int cause = 22;  // newCall
  // The globally unique call linkage id; empty: no call linkage data.
  std::string linkage{};
  // An associated calling device is present.
  bool associated = false;
};

// The report of event (a CallControlEvents1 choice: serviceInitiated, originated,
// networkReached, delivered, established, connectionCleared, held or retrieved) for the
// monitor crossRefId.
codec::CSTAMsg CallControlReport(std::string_view crossRefId,
                                 CSTA3V6::CallControlEvents1::ChoiceIdEnum event,
                                 const CallEventFields& fields);

}  // namespace korvane::testing
