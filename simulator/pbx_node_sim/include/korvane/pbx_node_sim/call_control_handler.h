// Device monitors and calls of a simulated PBX node, one handler per link:
// - monitorStart on a device gets a cross reference of the link's own (two octets, counting
//   from 0x0100), changeMonitorFilter and monitorStop on a known cross reference their
//   results; an unknown one gets a return error;
// - makeCall is answered with a call id; what follows depends on the called number:
//   - a device a monitor watches rings there: the caller's monitors get serviceInitiated,
//     originated and delivered, the called device's monitors delivered; the call waits for
//     an answerCall of the called device's connection;
//   - an outside number (the trunk digit 0 first) is answered by the far party: the caller's
//     monitors get serviceInitiated, originated, delivered and established; the call stays;
//   - any other number is a station that answers and hangs up at once: the caller's monitors
//     get originated, delivered, established and connectionCleared, and the call is over;
// - on a kept call, answerCall, holdCall, retrieveCall and clearConnection of a party's
//   connection get their results and established, held, retrieved or connectionCleared on
//   the monitors of every party; a cleared party leaves the call, which ends when no watched
//   party is left; a connection of no kept call gets a return error;
// - snapshotDevice gets a snapshot without calls.
// Events report connections by call id and device, except on the call that is over at once.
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

  using CallId = std::vector<std::uint8_t>;
  struct Call {
    std::string calling;
    std::string called;
    std::vector<std::string> parties;  // the devices still in the call
  };

  void StartMonitor(PbxLink& link, std::int32_t invokeId, const codec::CSTAMsg& unit);
  void PlaceCall(PbxLink& link, std::int32_t invokeId, const codec::CSTAMsg& unit);
  // answerCall, holdCall, retrieveCall or clearConnection of a kept call's party.
  void ControlCall(PbxLink& link, std::int32_t invokeId, int operation, const codec::CSTAMsg& unit);
  bool IsWatched(const std::string& device) const;
  // The event about `device`'s connection to the monitors of `to`.
  void Report(PbxLink& link, const std::string& to, int event, const CallId& callId,
              const Call& call, const std::string& device);

  std::map<CrossRef, std::string> monitors_;  // cross reference -> device
  std::map<CallId, Call> calls_;              // the calls that stay until cleared
  std::uint16_t nextCrossRef_ = 0x0100;
  std::uint16_t nextCallId_ = 1;
};

}  // namespace korvane::pbx_node_sim
