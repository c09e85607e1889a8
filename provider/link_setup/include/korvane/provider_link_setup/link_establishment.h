// Opening and supervising the CSTA link of each switch: the set-up on the switch's link
// object with the settings of its transport, the re-establishment of links and monitors
// after a loss, the heartbeat start, and the report to TAPI that a switch's devices are
// connected again. The link layer calls the last three through its LinkCallbacks.
//
// Thread rules: Establish_CSTA_Link runs on the timer thread, in establish mode 2 under the
// provider lock, in the other modes without it (it waits for the link event, which the
// dispatch thread sets under the lock). Reestablish_All_Monitoring, Fire_STATE_CONNECTED
// and StartHeartbeat run with the lock held.
#pragma once

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

using tapi::DWORD;

inline constexpr DWORD ESTABLISHCSTAMODE_LINEERR_RESOURCEUNAVAIL = 1;
inline constexpr DWORD ESTABLISHCSTAMODE_LINE_LINEDEVSTATE = 2;

// The RequestedFeature of a heartbeat escape's invoke entry, whose station index is the
// switch.
inline constexpr DWORD kHeartbeatFeature = 0x10000;
// At most this many requests plus one per switch and monitor re-establishment pass.
inline constexpr DWORD kMaxMonitoringRequestsPerPass = 100;

// True when the link is up: at once when it already is; in mode 2 after the link object was
// asked for the transport and the link happened to be up; in the other modes when the link
// came up within dwEstablishCSTATimeOut seconds (then the heartbeat and the consistency
// check start). A failed call on the link object writes 1010 or 1016 and gives false.
bool Establish_CSTA_Link(DWORD dwSwitchID);

// With dwCheckInterval or dwCheckTimeOut set: in phase III the heartbeat escape (repetition
// dwCheckInterval) recorded as {51, request 0, station index = switch, 0x10000}; in both
// phases the switch's heartbeat timer armed for dwCheckInterval + dwCheckTimeOut seconds.
void StartHeartbeat(DWORD dwSwitchID);

// The switch's devices are told that the link is up again.
void Fire_STATE_CONNECTED(DWORD dwSwitchID);
// Heartbeats and device monitors of every switch that is up; provider lock held.
void Reestablish_All_Monitoring();
// The link set-up of every existing switch that is down.
void Reestablish_All_CSTA_Links();

// The record of the switch's failed link (warning 2004), naming where the link goes and why
// it failed, once per failing series: the first failure writes it, the rest until the link
// is up write nothing. A wait that ran out counts as no answer within the time-out when the
// attempt learnt no other cause.
void ReportFailedLink(DWORD dwSwitchID);

}  // namespace korvane::provider
