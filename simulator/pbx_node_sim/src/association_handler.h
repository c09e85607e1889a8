// The node's side of the association: an AARQ gets an accepting AARE (and then the
// node's first systemStatus invoke) when its login is one the node accepts, else a
// refusing AARE; the link stays, for the peer to end or to try again. An RLRQ gets an
// RLRE; an ABRT ends the link. Every other association unit is taken without an answer.
#pragma once

#include "korvane/pbx_node_sim/unit_handler.h"

namespace korvane::pbx_node_sim {

class AssociationHandler final : public IUnitHandler {
 public:
  bool OnUnit(PbxLink& link, const codec::CSTAMsg& unit) override;
};

}  // namespace korvane::pbx_node_sim
