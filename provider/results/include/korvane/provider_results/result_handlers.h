// The handlers of the PBX's ROSE results to the provider's own requests, one per answered
// operation: each finds the request in the invoke table, completes or clears it, takes the
// answer's data into the line or phone record, raises the TAPI events it implies and sends
// the next request of a sequence. The receive path's result rows name them.
//
// Every handler checks its entry first: one not in use, of no station, or whose line (for
// the phone operations: phone) is closed is cleared and nothing else happens. Complete means
// asyncCompletion with 0, clear reset_invokeIDtable.
//
// Thread rules: called on the dispatch thread; each takes the provider lock itself, TAPI's
// callbacks run with it held.
#pragma once

#include "korvane/codec/entry_points.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

using ResultHandler = void(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);

// ---- call control: complete
ResultHandler C3_OnROSE_result_AlternateCall;
ResultHandler C3_OnROSE_result_AnswerCall;
ResultHandler C3_OnROSE_result_ClearConnection;
ResultHandler C3_OnROSE_result_ConferenceCall;
ResultHandler C3_OnROSE_result_HoldCall;
ResultHandler C3_OnROSE_result_ReconnectCall;
ResultHandler C3_OnROSE_result_RetrieveCall;
ResultHandler C3_OnROSE_result_TransferCall;
ResultHandler C3_OnROSE_result_deflectCall;
ResultHandler C3_OnROSE_result_directedPickupCall;
ResultHandler C3_OnROSE_result_groupPickupCall;
ResultHandler C3_OnROSE_result_PlayMessage;
ResultHandler C3_OnROSE_result_Stop;
ResultHandler C3_OnROSE_result_setMessageWaitingIndicator;
// lineMakeCall (0x2000): complete and the four line events; lineDial and the one-step
// transfer's makeCall (0x4000, 0x8000): complete; others clear.
ResultHandler C3_OnROSE_result_MakeCall;
// By RequestedFeature: the transfer set-up completes; the conference set-up and the add to
// conference complete and take the conference call on hold; the one-step transfer sends its
// makeCall to the slot's destination.
ResultHandler C3_OnROSE_result_ConsultationCall;
// Complete, then the transferred call's linkage and thread ids from the vendor data.
ResultHandler C3_OnROSE_result_SingleStepTransfer;
// LINE_GENERATE DONE for the end-to-end id of lineGenerateDigits.
ResultHandler C3_OnROSE_result_generateDigits;
// One key of a dial-digits request (0x20000: completed at its last key) or one pressed
// button (0x40000).
ResultHandler C3_OnROSE_result_buttonPress;

// ---- line queries and settings
ResultHandler C3_OnROSE_result_getLogicalDeviceInformation;
ResultHandler C3_OnROSE_result_getPhysicalDeviceInformation;
ResultHandler C3_OnROSE_result_getMessageWaitingIndicator;
ResultHandler C3_OnROSE_result_getDoNotDisturb;
ResultHandler C3_OnROSE_result_getForwarding;
ResultHandler C3_OnROSE_result_setDoNotDisturb;
ResultHandler C3_OnROSE_result_setForwarding;

// ---- phone: the initial phone queries, answered in the order sent; the last resumes the
// phone. And the phone settings.
ResultHandler C3_OnROSE_result_getHookswitchStatus;
ResultHandler C3_OnROSE_result_getSpeakerMute;
ResultHandler C3_OnROSE_result_getMicrophoneMute;
ResultHandler C3_OnROSE_result_getSpeakerVolume;
// All buttons, then one button at a time for those to query.
ResultHandler C3_OnROSE_result_getButtonInformation;
ResultHandler C3_OnROSE_result_setDisplay;
ResultHandler C3_OnROSE_result_setLampMode;
ResultHandler C3_OnROSE_result_setMicrophoneMute;
ResultHandler C3_OnROSE_result_setSpeakerMute;
ResultHandler C3_OnROSE_result_setSpeakerVolume;

// ---- monitoring and the link
// Takes the cross-reference, reports the device in service (outside establish mode 2) and
// starts the device's queries and its initial snapshot; without its entry the monitor the
// PBX started is stopped again.
ResultHandler C3_OnROSE_result_MonitorStart;
ResultHandler C3_OnROSE_result_changeMonitorFilter;
ResultHandler C3_OnROSE_result_MonitorStop;
// The heartbeat's confirmation: HeartbeatID and the heartbeat timer.
ResultHandler C3_OnROSE_result_Escape;
ResultHandler C3_OnROSE_result_getSwitchingFunctionCapabilities;
// The initial status query (0x100) and the consistency query (0x200).
ResultHandler C3_OnROSE_result_SnapshotDevice;

}  // namespace korvane::provider
