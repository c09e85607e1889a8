// The PBX's refusals of the provider's requests: a ROSE error (the service failed) or reject
// (the unit was not acceptable). Both come down to an invoke id and an issue value for
// C3_failure, which fails the waiting TAPI request with LINEERR_OPERATIONFAILED or
// PHONEERR_OPERATIONFAILED and undoes what the request had prepared. The receive path hands
// errors and rejects to the first two.
//
// Thread rules: on the dispatch thread; C3_failure takes the provider lock itself.
#pragma once

#include "korvane/codec/entry_points.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// Issue value: the error parameter's inner value for alternatives 0 to 6, else -1.
void C3_OnROSE_error(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
// Invoke id 0x8000 without a present one (nothing fails); issue value the problem's value
// for alternatives 0 to 3, else -1. Event 1003 for every reject.
void C3_OnROSE_reject(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);

// Issue values that steer the repair of a failed snapshot.
inline constexpr tapi::LONG kResourceOutOfService = 4;
inline constexpr tapi::LONG kInvalidDeviceId = 12;

// An id above 0x7FFF changes nothing; an entry not in use, or of no station, is cleared.
void C3_failure(tapi::DWORD invokeId, tapi::LONG issue);

}  // namespace korvane::provider
