// The handlers of the units a switch sends on its own about its association and link:
// release request, release response and abort (the link is lost), the systemStatus invoke
// (the link comes up), the escape invoke (nothing to do), and the voice-unit play and stop
// events (the call's treatment changed).
//
// Thread rules: the receive path calls them on the dispatch thread under the provider lock.
#pragma once

#include "korvane/codec/entry_points.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

void C3_OnACSE_RLRQ(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
void C3_OnACSE_RLRE(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
void C3_OnACSE_ABRT(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);

// Answered always. The first one after an accepted association brings the link up: 4002,
// the link event, in mode 2 the devices connected and monitored again, and the capability
// query {203, request 0, no station}. Without an accepted association nothing comes up.
void C3_OnROSE_invoke_systemStatus(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
void C3_OnROSE_invoke_Escape(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
void C3_OnROSE_invoke_Play(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
void C3_OnROSE_invoke_Stop(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);

}  // namespace korvane::provider
