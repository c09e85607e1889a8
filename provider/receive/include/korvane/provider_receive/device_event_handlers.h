// The handlers of the events about a station's device rather than its calls: the handset's
// hookswitch, do-not-disturb, forwarding and the message-waiting lamp; the device going out
// of service and coming back; the button table and key presses of the station's phone. Each
// is a row of src/event_rows.cc; each finds the open line whose monitor the report names and
// returns without change when there is none.
//
// Thread rules: the receive path calls them on the dispatch thread under the provider lock.
#pragma once

#include "korvane/codec/entry_points.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// The open phone's handset: on hook (mode ONHOOK, gain 0) or off hook (MICSPEAKER, full
// gain), raised as PHONE_STATE HANDSETHOOKSWITCH with the mode, then HANDSETGAIN.
void C3_OnROSE_invoke_Hookswitch_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
// bDoNotDisturb, then LINE_ADDRESSSTATE FORWARD whether or not it changed.
void C3_OnROSE_invoke_DoNotDisturb_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
// dwForwardState by the forwarding type (immediate forms known, others UNKNOWN) and the
// destination while on, then LINE_ADDRESSSTATE FORWARD; nothing without a forwarding type.
void C3_OnROSE_invoke_Forward_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
// On: bMessageWaiting and LINE_LINEDEVSTATE MSGWAITON at once. Either way the indicator is
// asked for (operation 267), whose result reports a lamp switched off.
void C3_OnROSE_invoke_MessageWaiting_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);

// bInService cleared, LINE_LINEDEVSTATE OUTOFSERVICE and warning 2019; in establish mode 2
// the open phone is suspended, else the line and the phone are reported disconnected.
void C3_OnROSE_invoke_OutOfService_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
// In service again. Mode 2: INSERVICE, 4049 and INUSEONE once (only from out of service),
// then the line's and the phone's status queries whose answers are still missing, the phone
// suspended before its first. Other modes: CONNECTED, INSERVICE, 4049, phone CONNECTED.
void C3_OnROSE_invoke_BackInService_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);

// One button's function (its three-digit code in the vendor data, stored as code +
// 0x40000000) and number; PHONE_STATE CAPSCHANGE. A button not in the table changes nothing.
void C3_OnROSE_invoke_ButtonInformation_Event(const codec::CSTAMsg& message,
                                              tapi::DWORD dwSwitchID);
// PHONE_BUTTON DOWN with the button's mode (LOCAL in service mode, DUMMY for a button not in
// the table), held back while the phone's initial queries run.
void C3_OnROSE_invoke_ButtonPress_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);

}  // namespace korvane::provider
