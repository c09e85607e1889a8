// The handlers of the PBX's answers that the receive path hands errors and rejects to,
// defined with the provider's result handlers: each completes or repairs the request its
// invoke id names. Called on the dispatch thread under the provider lock.
#pragma once

#include "korvane/codec/entry_points.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

void C3_OnROSE_error(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
void C3_OnROSE_reject(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);

}  // namespace korvane::provider
