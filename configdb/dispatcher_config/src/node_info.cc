/*
 * Hands out the temporary keys of new nodes and compares nodes.
 */
#include "korvane/dispatcher_config/node_info.h"

#include <atomic>

namespace korvane::configdb {
namespace {

// The next key to hand out. fetch_sub returns the value before the decrement, so the first node
// gets -1 and the second -2.
std::atomic<std::int32_t> nextTemporaryKey{-1};

}  // namespace

CNodeInfo::CNodeInfo() : cntQVR(nextTemporaryKey.fetch_sub(1)) {}

bool operator==(const CNodeInfo& a, const CNodeInfo& b) {
  return a.iVNode == b.iVNode && a.sBoxName == b.sBoxName && a.dwAddress == b.dwAddress &&
         a.iIPPort == b.iIPPort && a.iQVRListenerPort == b.iQVRListenerPort &&
         a.cntQVR == b.cntQVR && a.cntBox == b.cntBox && a.bStored == b.bStored;
}

}  // namespace korvane::configdb
