// How a simulated PBX node answers what it receives: each link runs a chain of unit
// handlers, made for that link when it is accepted, so a handler may keep per-link state
// (an association, monitors, calls). The first handler that takes a unit ends its way
// down the chain. The node's own handlers (association, systemStatus) come first; more
// plug in through the PbxNode constructor.
//
// Thread rules: a handler runs on the node's loop thread only, and may send, close the
// link or make the node's control calls from inside OnUnit.
#pragma once

#include <functional>
#include <memory>

#include "korvane/codec/entry_points.h"

namespace korvane::pbx_node_sim {

class PbxLink;

class IUnitHandler {
 public:
  virtual ~IUnitHandler() = default;
  // A decoded unit from the link; true when this handler took it.
  virtual bool OnUnit(PbxLink& link, const codec::CSTAMsg& unit) = 0;
};

using HandlerFactory = std::function<std::unique_ptr<IUnitHandler>()>;

}  // namespace korvane::pbx_node_sim
