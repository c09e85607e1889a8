// A configuration reload that a client asked for: what takes effect at once goes to the
// nodes, everything else is reported as needing a restart.
#include <exception>
#include <string>

#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/platform/trace.h"
#include "node_filling.h"
#include "proxy_events.h"

namespace korvane::dispatcher {

namespace {

using platform::OutputDebugString;

// Reads the configuration again while the nodes keep running and sorts the differences into two
// groups. Values that can change at once go to the nodes through ApplyImmediateValues; the others
// are compared with what Start remembered or what the node itself returns, and each difference
// becomes an event. ReloadConfiguration makes the dispatcher-wide comparisons first and then takes
// the path for the link type of the start. The remembered values are not updated here, so a
// difference is reported again on each reload while it lasts.
std::string RestartFor(const std::string& what) {
  return "QVRService has to be restarted for new " + what + " to become effective";
}

void ReportIf(bool changed, const std::string& text) {
  if (changed) ReportNeedsRestart(text);
}

// The comparison uses the port the node holds, while the text names the new one: a change to 7800
// reads "Listen-Port (7800)".
void ReportListenPort(const IProtoService& node, const configdb::CNodeInfo& entry) {
  ReportIf(entry.iQVRListenerPort != node.GetListenPort(),
           RestartFor("Listen-Port (" + std::to_string(entry.iQVRListenerPort) + ")"));
}

// The texts say which value changed but leave the value out, so neither the password nor the user
// name gets into the event log.
void ReportCstaLogin(const IProtoService& node, const configdb::CQVRConfig& config) {
  ReportIf(config.sCSTAPassword != node.GetCstaPassword(), RestartFor("CSTA-Password"));
  ReportIf(config.sCSTAUser != node.GetCstaUser(), RestartFor("CSTA-User"));
}

}  // namespace

void CQVRProxy::ReloadConfiguration() {
  configdb::CQVRConfig* config = Configuration();
  if (config != nullptr) config->Load();
  if (config == nullptr || !config->bDatabaseRead) {
    ReportConfigurationUnreadable();
    // Returning here leaves the nodes with the values they had before the reload.
    return;
  }
  const std::vector<configdb::CNodeInfo> entries = config->GetNodes();
  // Entry 0 is counted on both sides, so a TCP/IP setup with two nodes reports 3 entries after
  // nothing but a third was lost or added to reach it.
  ReportIf(entries.size() != nodeCount_,
           RestartFor("Count Nodes (" + std::to_string(entries.size()) + ")"));
  ReportIf(config->iSystem != systemType_, RestartFor("System " + std::to_string(config->iSystem)));
  // Every node runs with the link type of the start.
  ReportIf(config->iLineUsage != lineUsage_,
           RestartFor("CTI-Link (" + std::to_string(config->iLineUsage) + ")"));
  // ReloadFirstNode takes nodes_.front(), which needs at least one node.
  if (nodes_.empty()) return;

  // The running nodes were built for the link type of the start. If the setting went from 9 to 0,
  // they are still handled as TCP/IP nodes.
  switch (LinkKindOf(lineUsage_)) {
    case LinkKind::kIsdn:
      ReloadFirstNode(*config, entries, false);
      break;
    case LinkKind::kSerial:
      ReloadFirstNode(*config, entries, true);
      break;
    case LinkKind::kTcp:
      ReloadTcpNodes(*config, entries);
      break;
    case LinkKind::kNone:
      break;
  }
}

void CQVRProxy::ReloadFirstNode(const configdb::CQVRConfig& config,
                                const std::vector<configdb::CNodeInfo>& entries, bool serial) {
  // A list without entry 0 has nothing to give; its Count Nodes report is written.
  if (entries.empty()) return;
  IProtoService& node = *nodes_.front().node;
  const configdb::CNodeInfo& entry = entries.front();
  // The single node follows the general trace switch, whereas a TCP/IP node follows the flag of
  // its own entry.
  ApplyImmediateValues(node, config, entry, config.bTraceFile);
  if (serial) {
    // The serial texts do not name the value, so three changed values give three identical events.
    const std::string text = "QVRService has to be restarted for this data to become effective";
    ReportIf(entry.iQVRListenerPort != node.GetListenPort(), text);
    ReportIf(config.sCSTAPassword != node.GetCstaPassword(), text);
    ReportIf(config.sCSTAUser != node.GetCstaUser(), text);
    ReportIf(config.iBaudrate != node.GetBaudrate(), text);
    return;
  }
  ReportListenPort(node, entry);
  ReportIf(config.sCallNumber != node.GetCalledNumber(),
           RestartFor("Called-Number (" + config.sCallNumber + ")"));
  ReportCstaLogin(node, config);
  ReportIf(config.byCapiController != node.GetCapiController(), RestartFor("CAPI-Controller"));
  ReportIf(config.sCapiDll != node.GetCapiDllName(), RestartFor("CAPI-DLL"));
}

void CQVRProxy::ReloadTcpNodes(const configdb::CQVRConfig& config,
                               const std::vector<configdb::CNodeInfo>& entries) {
  // The slot indexes were fixed at the start and fit only a list of the same length. With another
  // count an index could point past the end or at another node's entry, so no node is touched.
  if (entries.size() != nodeCount_) {
    const char* text = entries.size() > nodeCount_
                           ? "\n!!!!!!!!!!!!!!!\nCount Nodes changed, bigger!!\n!!!!!!!!!\n"
                           : "\n!!!!!!!!!!!!!!!\nCount Nodes changed, smaller!!\n!!!!!!!!!\n";
    // The line is traced once for each running node, so two nodes give it twice.
    for (std::size_t i = 0; i < nodes_.size(); ++i) OutputDebugString(text);
    return;
  }
  try {
    for (NodeSlot& slot : nodes_) {
      IProtoService& node = *slot.node;
      // The index was below nodeCount_ when the slot was made, and the list has that same length
      // here, so it is in range.
      const configdb::CNodeInfo& entry = entries[slot.entry];
      ApplyImmediateValues(node, config, entry, entry.bTraceFile);
      ReportListenPort(node, entry);
      // The address as the signed number it was always reported as.
      ReportIf(entry.dwAddress != node.GetNodeAddress(),
               RestartFor("Node-IP (" + std::to_string(static_cast<std::int32_t>(entry.dwAddress)) +
                          ")"));
      ReportIf(static_cast<std::uint32_t>(entry.iIPPort) != node.GetNodeIpPort(),
               RestartFor("Node-IP-Port"));
      // The CSTA login is shared by the whole configuration but checked per node, so one new user
      // name gives one event for each node.
      ReportCstaLogin(node, config);
    }
  } catch (const std::exception&) {
    const char* text = "\n\nCatched Error during DataChange-Processing\n\n";
    // Nodes handled before the exception keep their new values, and those after it are not reached
    // in this reload.
    OutputDebugString(text);
    ReportNeedsRestart(text);
  }
}

}  // namespace korvane::dispatcher
