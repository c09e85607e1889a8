// The request builders of call control: each fills its service's argument and sends it
// through SendCstaRequest (request_sender.h), returning the invoke id, or 0 when the unit
// did not fit the send buffer and nothing was sent.
//
// "device" is a number text, "call" a call identifier; a connection is made of both by
// C3_NewConnectionID (a missing call gives a device-only connection). Every member not
// named stays absent. The builders decide nothing about whether a request may be sent.
//
// Thread rules: under the provider lock (request_sender.h).
#pragma once

#include <cstdint>

#include "korvane/codec.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

using tapi::DWORD;
using CallIdentifier = asn1::AsnOcts;

// heldCall = (call1, device1), activeCall = (call2, device2).
DWORD C3_Send_CSTA_AlternateCall(const char* device1, const CallIdentifier* call1,
                                 const char* device2, const CallIdentifier* call2,
                                 DWORD dwSwitchID);
DWORD C3_Send_CSTA_Answer_call(const char* device, const CallIdentifier* call, DWORD dwSwitchID);
DWORD C3_Send_CSTA_Clear_connection(const char* device, const CallIdentifier* call,
                                    DWORD dwSwitchID);
DWORD C3_Send_CSTA_Conference_call(const char* device1, const CallIdentifier* call1,
                                   const char* device2, const CallIdentifier* call2,
                                   DWORD dwSwitchID);
// consultedDevice is a dialingNumber of no digits.
DWORD C3_Send_CSTA_Consultation_call(const char* device, const CallIdentifier* call,
                                     DWORD dwSwitchID);
DWORD C3_Send_CSTA_Hold_call(const char* device, const CallIdentifier* call, DWORD dwSwitchID);
DWORD C3_Send_CSTA_Make_call(const char* callingDevice, const char* calledNumber, DWORD dwSwitchID);
// activeCall = (call, device); heldCall names the device alone.
DWORD C3_Send_CSTA_Reconnect_call(const char* device, const CallIdentifier* call, DWORD dwSwitchID);
DWORD C3_Send_CSTA_Retrieve_call(const char* device, const CallIdentifier* call, DWORD dwSwitchID);
DWORD C3_Send_CSTA_Transfer_call(const char* device1, const CallIdentifier* call1,
                                 const char* device2, const CallIdentifier* call2,
                                 DWORD dwSwitchID);
// A non-zero flag adds the raw private data B5 01 <flag>.
DWORD C3_Send_CSTA_Single_step_transfer(const char* device, const CallIdentifier* call,
                                        const char* destination, DWORD dwSwitchID,
                                        std::uint8_t flag);
// A non-zero flag adds the raw item B5 01 <flag>; a non-empty deviceText then an element
// list item with the DeviceID element holding the text.
DWORD C3_Send_CSTA_deflectCall(const char* device, const CallIdentifier* call,
                               const char* newDestination, DWORD dwSwitchID, const char* deviceText,
                               std::uint8_t flag);
// call may be absent: callToBePickedUp then names pickupDevice alone.
DWORD C3_Send_CSTA_directedPickupCall(const char* requestingDevice, const CallIdentifier* call,
                                      const char* pickupDevice, DWORD dwSwitchID);
DWORD C3_Send_CSTA_groupPickupCall(const char* device, DWORD dwSwitchID);
DWORD C3_Send_CSTA_generateDigits(const char* device, const CallIdentifier* call,
                                  const char* digits, DWORD dwSwitchID);
// Without a text messageToBePlayed is the single octet 00.
DWORD C3_Send_CSTA_Play_message(const char* device, const CallIdentifier* call, const char* message,
                                DWORD dwSwitchID);

}  // namespace korvane::provider
