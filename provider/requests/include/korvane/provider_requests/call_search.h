// Finding the call slot of a line that holds a received call.
#pragma once

#include "korvane/codec.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// The first live slot (neither free nor idle) of line iLine whose CallID equals the
// connection's call identifier and whose call state shares a bit with stateMask (any state
// when stateMask is 0); failing that the first live slot of the call in any state; MAX_CALLS
// when no slot holds it or the line does not exist. Under the provider lock.
tapi::DWORD C3_SearchExistingCall(tapi::DWORD iLine, const CSTA3V6::ConnectionID* connection,
                                  tapi::DWORD stateMask);

}  // namespace korvane::provider
