// The TAPI call state a snapshot item's local call state stands for.
#pragma once

#include <optional>

#include "korvane/codec.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

struct TapiCallState {
  tapi::DWORD state;
  tapi::DWORD mode;
  bool operator==(const TapiCallState&) const = default;
};

// None: the item describes no call (null, an empty compound list, an unmapped local state).
// origin: the slot's dwOrigin, which tells an alerting or failed call's direction.
std::optional<TapiCallState> MapSnapshotCallState(const CSTA3V6::CallState& callState,
                                                  tapi::DWORD origin);

// The item says the call is gone: compound with a first local state null, or simple callNull.
bool SaysCallIsGone(const CSTA3V6::CallState* callState);

}  // namespace korvane::provider
