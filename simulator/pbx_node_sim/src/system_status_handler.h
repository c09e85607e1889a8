// systemStatus, the heartbeat of both sides: an invoke from the peer is answered with the
// noData result, or with a return error while the node is told so; a result is the
// answer to the node's own invoke and is taken without more.
#pragma once

#include "korvane/pbx_node_sim/unit_handler.h"

namespace korvane::pbx_node_sim {

class SystemStatusHandler final : public IUnitHandler {
 public:
  bool OnUnit(PbxLink& link, const codec::CSTAMsg& unit) override;
};

}  // namespace korvane::pbx_node_sim
