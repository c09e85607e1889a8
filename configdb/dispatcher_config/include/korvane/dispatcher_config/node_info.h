// CNodeInfo: one node of the dispatcher's node list, made from a [QVR] row of this PC and
// the [Box] row it names. A node constructed by default takes the next temporary key as
// its cntQVR (process-wide counter from -1 downwards, safe from any thread), so a negative
// cntQVR marks a node whose row is not stored yet. Copies keep the key.
#pragma once

#include <cstdint>
#include <string>

namespace korvane::configdb {

struct CNodeInfo {
  CNodeInfo();

  std::int32_t iVNode = 0;               // node number ([Box] iVNode)
  std::string sBoxName;                  // node name ([Box] sBoxName)
  std::uint32_t dwAddress = 0;           // the node's CSTA interface ([Box] sIP)
  std::int32_t iIPPort = 7001;           // TCP port of the node's CSTA interface
  std::int32_t iQVRListenerPort = 8001;  // port on which this node's clients are served
  std::int32_t cntQVR;                   // key of the [QVR] row; negative: not stored
  std::int32_t cntBox = -1;              // key of the [Box] row; 0 for the general row
  bool bStored = false;                  // set in the caller's node by CQVRConfig::SetNode
  bool bTraceFile = false;               // trace switch of the node

  friend bool operator==(const CNodeInfo& a, const CNodeInfo& b);
};

}  // namespace korvane::configdb
