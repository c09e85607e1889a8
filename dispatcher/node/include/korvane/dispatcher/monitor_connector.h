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
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CSTA3V6 {
class MonitorFilter;
class CSTAEventReportArgument;
class EventSpecificInfo;
}  // namespace CSTA3V6

namespace korvane::dispatcher {

inline constexpr std::size_t kMonitorFilterFamilies = 8;
using MonitorMasks = std::array<std::uint32_t, kMonitorFilterFamilies>;

// The named bits of each family, in the order above.
inline constexpr std::array<std::size_t, kMonitorFilterFamilies> kMonitorFilterBits = {18, 5, 2, 11,
                                                                                       14, 3, 7, 1};

// An event's family and the filter bit of its alternative in the family's mask; none for
// an unknown family or alternative.
using EventFilterBit = std::optional<std::pair<std::size_t, std::size_t>>;
EventFilterBit FilterBitOf(const CSTA3V6::EventSpecificInfo& info);
// By the family's place in eventSpecificInfo and the event's in the family (their tag
// numbers).
EventFilterBit FilterBitOf(std::size_t family, std::size_t alternative);

// The masks of a filter: present families from their bit strings (positions no named bit
// uses set), absent ones 0.
MonitorMasks MasksOf(const CSTA3V6::MonitorFilter* filter);
// Every family of `filter` rebuilt from the masks (earlier families replaced).
void FillFilter(CSTA3V6::MonitorFilter& filter, const MonitorMasks& masks);

struct CClientMonitor {
  // Two octets: the low and the high byte of the node's cross-reference number.
  std::vector<std::uint8_t> crossRefId;
  std::int32_t connection = 0;
  // The invoke id of the client's monitorStart.
  std::int32_t clientInvokeId = 0;
  MonitorMasks masks{};  // 0: nothing of a family is filtered
  // This monitor's monitorStart started the node's monitor; the node's result is its answer.
  bool awaitsNodeResult = false;

  // The event's family mask has the event's bit clear; an event of no known family or
  // alternative does not pass.
  bool Passes(const CSTA3V6::CSTAEventReportArgument& event) const;
  bool Passes(const EventFilterBit& bit) const;
  // Every mask from the filter; all 0 without one.
  void SetMasks(const CSTA3V6::MonitorFilter* filter);
  // The families the list holds replace their masks; the others stay.
  void UpdateMasks(const CSTA3V6::MonitorFilter& filterList);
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
  // The connection whose monitorStart went to the node, and when (tick count): the start
  // counts to that client, and fails after the invoke time-out.
  std::int32_t starter = 0;
  std::uint32_t startedAt = 0;
  // The combined filter changed while the node's monitorStart was pending: it goes to the
  // node once the result brings the cross reference, counted to the client that changed it.
  bool filterChangeDeferred = false;
  std::int32_t filterChangedBy = 0;
  // The node's changeMonitorFilter under this invoke id, counted to filterChangedBy, may still
  // wait in the dispatcher (0: none): each change carries the whole combined filter, so a
  // newer one takes it back, and the node gets the changes in the order they were made.
  std::int32_t waitingFilterInvokeId = 0;
  // Every client went while the node's monitorStart was pending: the monitorStop goes once
  // the result brings the cross reference, unless a client joins meanwhile.
  bool stopOnceStarted = false;
  // The connection whose request or end stops the node's monitor.
  std::int32_t stoppedBy = 0;
  // The node's monitorStop under this invoke id waits in the dispatcher (0: none): a client
  // that starts a monitor of the device meanwhile takes it back and joins the running one.
  std::int32_t waitingStopInvokeId = 0;
  // The invoke id of the client's monitorStop that awaits the node's answer to that stop.
  std::optional<std::int32_t> stopAnswerTo;

  // The client's wanted events join the combined ones; true when a combined mask changed.
  bool Merge(const MonitorMasks& client);
  // The combined wanted events become the union of the client monitors' (none: nothing
  // wanted); true when a combined mask changed.
  bool Recompute();
};

}  // namespace korvane::dispatcher
