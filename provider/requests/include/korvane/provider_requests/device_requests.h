// The request builders of monitoring, device features and capabilities: each fills its
// service's argument and sends it through SendCstaRequest (request_sender.h), returning the
// invoke id, or 0 when the unit did not fit the send buffer and nothing was sent.
//
// "device" is a station number text, made a dialingNumber DeviceID by C3_NewDeviceID; the
// identifiers (cross reference, button, lamp, auditory apparatus) are copied into the
// argument. Every member not named stays absent.
//
// Thread rules: under the provider lock (request_sender.h); the monitor filter record is
// the line's, read under that lock.
#pragma once

#include <array>
#include <cstdint>

#include "korvane/codec.h"
#include "korvane/provider/line_structure.h"

namespace korvane::provider {

using CstaIdentifier = asn1::AsnOcts;
using MonitorFilterRecord = std::array<DWORD, kMonitorFilterWords>;

// escape, privateData = the heartbeat payload with this repetition time (seconds).
DWORD C3_Send_CSTA_Escape_MAINT(std::uint16_t repetitionTime, DWORD dwSwitchID);

// ---- monitoring
DWORD C3_Send_CSTA_Monitor_start(const char* device, const MonitorFilterRecord& filter,
                                 DWORD dwSwitchID);
DWORD C3_Send_CSTA_change_MonitorFilter(const CstaIdentifier* crossRefID,
                                        const MonitorFilterRecord& filter, DWORD dwSwitchID);
DWORD C3_Send_CSTA_Monitor_stop(const CstaIdentifier* crossRefID, DWORD dwSwitchID);
// The stop of a monitor the provider does not hold, by the switch's clean-up lane
// (SendCleanupRequest).
DWORD C3_Send_CSTA_Monitor_stop_cleanup(const CstaIdentifier* crossRefID, DWORD dwSwitchID);
DWORD C3_Send_CSTA_Snapshot_device(const char* device, DWORD dwSwitchID);

// ---- capabilities
DWORD C3_Send_CSTA_getLogicalDeviceInformation(const char* device, DWORD dwSwitchID);
DWORD C3_Send_CSTA_getPhysicalDeviceInformation(const char* device, DWORD dwSwitchID);
// The noData alternative.
DWORD C3_Send_CSTA_getSwitchingFunctionCapabilities(DWORD dwSwitchID);

// ---- device features
DWORD C3_Send_CSTA_Button_press(const char* device, const CstaIdentifier* button, DWORD dwSwitchID);
// No button: all buttons.
DWORD C3_Send_CSTA_getButtonInformation_allButtons(const char* device, DWORD dwSwitchID);
// The button and the ExtendedRequest element with ExtendedButtonInfoFlag set.
DWORD C3_Send_CSTA_getButtonInformation_singleButton(const char* device,
                                                     const CstaIdentifier* button,
                                                     DWORD dwSwitchID);
DWORD C3_Send_CSTA_getHookswitchStatus(const char* device, DWORD dwSwitchID);
DWORD C3_Send_CSTA_getMessageWaitingIndicator(const char* device, DWORD dwSwitchID);
DWORD C3_Send_CSTA_getMicrophoneMute(const char* device, DWORD dwSwitchID);
DWORD C3_Send_CSTA_getSpeakerMute(const char* device, DWORD dwSwitchID);
DWORD C3_Send_CSTA_getSpeakerVolume(const char* device, DWORD dwSwitchID);
// contentsOfDisplay = the count octets at display.
DWORD C3_Send_CSTA_setDisplay(const char* device, const std::uint8_t* display, DWORD count,
                              DWORD dwSwitchID);
DWORD C3_Send_CSTA_setLampMode(const char* device, const CstaIdentifier* lamp,
                               std::int32_t lampMode, DWORD dwSwitchID);
DWORD C3_Send_CSTA_setMessageWaitingIndicator(const char* device, DWORD flag, DWORD dwSwitchID);
// The auditory apparatus is the single octet 01.
DWORD C3_Send_CSTA_setMicrophoneMute(const char* device, bool mute, DWORD dwSwitchID);
DWORD C3_Send_CSTA_setSpeakerMute(const char* device, bool mute, DWORD dwSwitchID);
// speakerVolume = volAbs.
DWORD C3_Send_CSTA_setSpeakerVolume(const char* device, const CstaIdentifier* auditoryApparatus,
                                    std::int32_t volume, DWORD dwSwitchID);
DWORD C3_Send_CSTA_getDoNotDisturb(const char* device, DWORD dwSwitchID);
DWORD C3_Send_CSTA_getForwarding(const char* device, DWORD dwSwitchID);
DWORD C3_Send_CSTA_setDoNotDisturb(const char* device, DWORD flag, DWORD dwSwitchID);
// forwardingType always; forwardDN only with a number (null or empty: none).
DWORD C3_Send_CSTA_setForwarding(const char* device, const char* forwardTo,
                                 std::int32_t forwardingType, bool activate, DWORD dwSwitchID);

}  // namespace korvane::provider
