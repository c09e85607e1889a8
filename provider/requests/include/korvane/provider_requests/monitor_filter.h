// The line's monitor filter record as a CSTA MonitorFilter, and the heartbeat escape
// payload.
//
// Record layout: words 1 to 8 (of the line's 13), one per MonitorFilter member in order;
// each word holds the first octets of the member's bit string little-endian, first octet in
// the low byte (bit 0 of the string is the most significant bit of that octet). A set bit
// asks the PBX not to report the event.
//   word  member                 bits  octets  at line initialisation
//   1     callControl             18    3       00 00 00
//   2     callAssociated           5    1       00
//   3     mediaAttachment          2    1       00
//   4     physicalDeviceFeature   11    2       D4 00 (0x000000D4)
//   5     logicalDeviceFeature    14    2       00 18 (0x00001800)
//   6     maintenance              3    1       00
//   7     voiceUnit                7    1       00
//   8     private                  1    1       00
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "korvane/codec.h"
#include "korvane/provider/line_structure.h"

namespace korvane::provider {

// All eight members, bits beyond each member's count cleared.
std::unique_ptr<CSTA3V6::MonitorFilter> NewMonitorFilter(
    const std::array<DWORD, kMonitorFilterWords>& record);

// The ACL frame of the MAINT application that switches the PBX's heartbeat on:
//   1A 04 06 C4 | 22 04 03 00 | 23 04 <low> <high>
// (frame start, header length, MAINT, action; SwitchHeartbeatOn, cross reference 0;
// repetition time in seconds, least significant octet first).
inline constexpr std::size_t kHeartbeatPayloadSize = 12;
std::array<std::uint8_t, kHeartbeatPayloadSize> HeartbeatOnPayload(std::uint16_t repetitionTime);

}  // namespace korvane::provider
