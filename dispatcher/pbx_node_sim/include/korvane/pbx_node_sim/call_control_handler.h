// Device monitors and calls of a simulated PBX node, one handler per link:
// - monitorStart on a device gets a cross reference of the link's own (two octets, counting
//   from 0x0100), changeMonitorFilter and monitorStop on a known cross reference their
//   results; an unknown one gets a return error;
// - makeCall is answered with a call id, then every monitor of the calling device gets
//   originated, delivered, established and connectionCleared of that call.
// The node filters no events: the dispatcher's shared monitors do.
//
// Thread rules: the node's loop thread only (a unit handler).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "korvane/pbx_node_sim/unit_handler.h"

namespace korvane::pbx_node_sim {

class CallControlHandler final : public IUnitHandler {
 public:
  bool OnUnit(PbxLink& link, const codec::CSTAMsg& unit) override;

  // The handler for the PbxNode constructor.
  static HandlerFactory Factory();

 private:
  using CrossRef = std::vector<std::uint8_t>;

  void StartMonitor(PbxLink& link, std::int32_t invokeId, const codec::CSTAMsg& unit);
  void PlaceCall(PbxLink& link, std::int32_t invokeId, const codec::CSTAMsg& unit);

  std::map<CrossRef, std::string> monitors_;  // cross reference -> device
  std::uint16_t nextCrossRef_ = 0x0100;
  std::uint16_t nextCallId_ = 1;
};

}  // namespace korvane::pbx_node_sim
