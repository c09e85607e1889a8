// The node services behind vendor escapes and call-detail records, one handler per link:
// - the queue-status escape (SysTRACE 164) is answered with a PrivTracerStatusInfo element,
//   its reset (165) with an empty result;
// - a MAINT heartbeat escape (or the request to start heartbeats) is answered with the
//   node's heartbeat (MAINT message type 2) on the request's cross reference;
// - a data-path client registration (TDS 192) is accepted (194), its deregistration (193)
//   confirmed (195);
// - startCDRTransmission gets a cross reference, stopCDRTransmission its result.
// The node's own requests (its MAINT heartbeat, cDRReport, startDataPath) are built by
// units.h and sent by the test or program.
//
// Thread rules: the node's loop thread only (a unit handler).
#pragma once

#include "korvane/pbx_node_sim/unit_handler.h"

namespace korvane::pbx_node_sim {

class NodeServicesHandler final : public IUnitHandler {
 public:
  bool OnUnit(PbxLink& link, const codec::CSTAMsg& unit) override;

  static HandlerFactory Factory();
};

}  // namespace korvane::pbx_node_sim
