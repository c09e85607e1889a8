/*
 * Copies configuration values into a node through its setters. LinkKindOf turns the line usage
 * into a link kind, by which FillNode picks the trace switch and the link's own setters.
 * ApplyImmediateValues is the part that also suits a running node, so a value that needs a restart
 * belongs in FillNode instead.
 */
#include "node_filling.h"

namespace korvane::dispatcher {

namespace {
// The serial link waits for no acknowledgement time-out of its own.
constexpr std::int32_t kNoV24AckTimeout = -1;
}  // namespace

LinkKind LinkKindOf(std::int32_t lineUsage) {
  if (lineUsage == 0) return LinkKind::kIsdn;
  // For example 3 is serial, while 10 and -1 fall through to kNone.
  if (lineUsage >= 1 && lineUsage <= 8) return LinkKind::kSerial;
  if (lineUsage == 9) return LinkKind::kTcp;
  return LinkKind::kNone;
}

void ApplyImmediateValues(IProtoService& node, const configdb::CQVRConfig& config,
                          const configdb::CNodeInfo& entry, bool traceFlag) {
  // Number and name first: the node names itself in what the other setters trace.
  node.SetNodeNumber(entry.iVNode);
  node.SetNodeName(entry.sBoxName);
  node.SetTraceFlag(traceFlag);
  node.SetTransmissionInterval(config.iTransmissionInterval);
  node.SetInvokeTimeout(config.iCSTAInvokeTimeout);
  node.SetHeartbeatPeriod(config.iHeartbeatPeriod);
  node.SetHeartbeatTimeout(config.iHeartbeatTimeout);
  node.SetReestablishPeriod(config.iCSTAReestablishPeriod);
  node.SetMaxPendingPerClient(config.dwMaxPendingPerClient);
}

void FillNode(IProtoService& node, const configdb::CQVRConfig& config,
              const configdb::CNodeInfo& entry, LinkKind kind, CQVRProxy* dispatcher) {
  // Runs before the other setters so that the node already has its number and name.
  ApplyImmediateValues(node, config, entry,
                       kind == LinkKind::kTcp ? entry.bTraceFile : config.bTraceFile);
  node.SetListenPort(entry.iQVRListenerPort);
  node.SetCapiController(config.byCapiController);
  node.SetCapiDllName(config.sCapiDll);
  node.SetCstaUser(config.sCSTAUser);
  node.SetCstaPassword(config.sCSTAPassword);
  node.SetLinkType(config.iLineUsage);
  node.SetDispatcher(dispatcher);
  switch (kind) {
    case LinkKind::kIsdn:
      node.SetCalledNumber(config.sCallNumber);
      break;
    case LinkKind::kSerial:
      node.SetBaudrate(config.iBaudrate);
      // The line usage doubles as the port number: 3 means COM3.
      node.SetSerialPort(config.iLineUsage);
      node.SetV24AckTimeout(kNoV24AckTimeout);
      break;
    case LinkKind::kTcp:
      node.SetNodeAddress(entry.dwAddress);
      node.SetNodeIpPort(static_cast<std::uint32_t>(entry.iIPPort));
      break;
    // Such a node keeps the common values set above and gets no link values.
    case LinkKind::kNone:
      break;
  }
}

}  // namespace korvane::dispatcher
