// The snapshotDevice result a switch answers with, for the tests of the provider's snapshot
// handling and the scripts that answer its snapshot queries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvane/codec.h"

namespace korvane::testing {

// One call of the snapshot: its call id at the device (a connection of both), in a simple
// call state or else with a compound state of one local connection state.
struct SnapshotCall {
  std::string callId;
  std::string device = "4711";
  int simple = -1;
  int compound = -1;
};

// The result under the invoke id listing the calls (none: the device has no call), with the
// extensions when given (the unit owns them).
codec::CSTAMsg SnapshotDeviceResultOf(std::int32_t invokeId,
                                      const std::vector<SnapshotCall>& calls = {},
                                      CSTA3V6::CSTACommonArguments* extensions = nullptr);

}  // namespace korvane::testing
