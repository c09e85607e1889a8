// INodeLinkEvents: what the link client of a node tells its node object about the CSTA
// link to the PBX node. The node object implements it.
//
// Thread rules: every call arrives on the dispatcher's loop thread, from inside an event
// of the link object; the node may release the link object or destroy the link client
// from inside any of them.
#pragma once

#include <cstdint>

namespace korvane::dispatcher {

class INodeLinkEvents {
 public:
  // The link is up.
  virtual void OnNodeConnected() = 0;
  // The link went down (or could not be opened).
  virtual void OnNodeLinkLost() = 0;
  // One whole CSTA message from the node; `data` is valid during the call only.
  virtual void OnNodeData(std::uint32_t length, const std::uint8_t* data) = 0;
  // A message handed over with a request id other than 0 was written to the link.
  virtual void OnNodeSent(std::uint32_t /*requestId*/) {}

 protected:
  ~INodeLinkEvents() = default;
};

}  // namespace korvane::dispatcher
