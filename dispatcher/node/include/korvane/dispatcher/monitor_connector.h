// The shared device monitors of a node object: the PBX node runs one monitor per device
// (CMonitorConnector), which every client monitoring that device shares with a
// cross-reference id and an event filter of its own (CClientMonitor).
//
// Filter masks: one 32-bit word per event family, the content octets of the family's
// filter bit string read little-endian (first octet in the low byte); a set bit filters
// the event out. Families in the order callControl, callAssociated, mediaAttachment,
// physicalDeviceFeature, logicalDeviceFeature, maintenance, voiceUnit, private.
//
// Plain records; they belong to their node's loop thread.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace korvane::dispatcher {

inline constexpr std::size_t kMonitorFilterFamilies = 8;
using MonitorMasks = std::array<std::uint32_t, kMonitorFilterFamilies>;

struct CClientMonitor {
  // Two octets: the low and the high byte of the node's cross-reference number.
  std::vector<std::uint8_t> crossRefId;
  std::int32_t connection = 0;
  // The invoke id of the monitorStart that started the node's monitor for this client.
  std::int32_t clientInvokeId = 0;
  MonitorMasks masks{};  // 0: nothing of a family is filtered
};

struct CMonitorConnector {
  MonitorMasks combinedMasks = [] {
    MonitorMasks all;
    all.fill(0xFFFFFFFF);
    return all;
  }();
  std::list<CClientMonitor> clientMonitors;  // in the order they joined
  std::vector<std::uint8_t> nodeCrossRefId;  // from the node's monitorStart result
  std::int32_t pendingNodeInvokeId = 0;      // 0 once the node answered
  std::string device;                        // the dialling number clients name it by
};

}  // namespace korvane::dispatcher
