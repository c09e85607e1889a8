// The request builders that the link set-up sends with, defined by the provider's request
// builders: each builds, encodes, traces and sends one invoke on the switch under a fresh
// invoke id and returns that id, 0 when nothing was sent (no invoke entry is recorded then).
// The caller holds the provider lock.
#pragma once

#include <array>
#include <cstdint>

#include "korvane/provider/line_structure.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

using MonitorFilterRecord = std::array<tapi::DWORD, kMonitorFilterWords>;

tapi::DWORD C3_Send_CSTA_Escape_MAINT(std::uint16_t repetitionTime, tapi::DWORD dwSwitchID);
tapi::DWORD C3_Send_CSTA_Monitor_start(const char* device, const MonitorFilterRecord& filter,
                                       tapi::DWORD dwSwitchID);
tapi::DWORD C3_Send_CSTA_change_MonitorFilter(const OctetField<8>& crossRefId,
                                              const MonitorFilterRecord& filter,
                                              tapi::DWORD dwSwitchID);
tapi::DWORD C3_Send_CSTA_Snapshot_device(const char* device, tapi::DWORD dwSwitchID);
tapi::DWORD C3_Send_CSTA_getPhysicalDeviceInformation(const char* device, tapi::DWORD dwSwitchID);
tapi::DWORD C3_Send_CSTA_getDoNotDisturb(const char* device, tapi::DWORD dwSwitchID);
tapi::DWORD C3_Send_CSTA_getForwarding(const char* device, tapi::DWORD dwSwitchID);
tapi::DWORD C3_Send_CSTA_getMessageWaitingIndicator(const char* device, tapi::DWORD dwSwitchID);

}  // namespace korvane::provider
