// CInvokeConnector: one client request that a node object forwarded to its PBX node under
// a node invoke id of its own. The node keeps these records in forwarding order; the
// node's answer, the invoke time-out, the link's loss and the node's end remove them.
//
// A plain record; it belongs to its node's loop thread.
#pragma once

#include <cstdint>

#include "korvane/platform/clock.h"

namespace korvane::dispatcher {

struct CInvokeConnector {
  // Takes the tick count of now.
  CInvokeConnector(std::int32_t clientInvokeId, std::int32_t nodeInvokeId, std::int32_t connection)
      : m_dwTickCount(platform::TickCount()),
        m_oClientInvokeID(clientInvokeId),
        m_oNodeInvokeID(nodeInvokeId),
        m_iConnection(connection) {}

  std::uint32_t m_dwTickCount;     // when the request was forwarded
  std::int32_t m_oClientInvokeID;  // the invoke id the client used
  std::int32_t m_oNodeInvokeID;    // the key: the invoke id the node sees
  std::int32_t m_iConnection;      // the number of the client's connection
};

}  // namespace korvane::dispatcher
