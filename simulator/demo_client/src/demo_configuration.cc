/*
 * Stores the demo's node, client address and provider settings for the dispatcher. ConfigureDemo
 * saves the node first, because ConfigureDemoProvider then looks up its stored row by the listener
 * port. Each step that fails ends the run with its reason, and what was stored before it stays.
 */
#include "demo_configuration.h"

#include <vector>

#include "demo_provider_configuration.h"
#include "korvane/configdb/ip_address_text.h"
#include "korvane/configdb/node_tables.h"
#include "korvane/dispatcher_config/qvr_config.h"

namespace korvane::demo_client {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr std::int32_t kDemoNodeNumber = 1;
constexpr const char* kDemoNodeName = "Simulator";

bool ListCspAddress(std::uint32_t address) {
  configdb::CCSPRecordSet csp;
  csp.Open();
  for (; !csp.IsEOF(); csp.MoveNext()) {
    if (static_cast<std::uint32_t>(csp.biCSPIPAddress) == address) return true;
  }
  csp.AddNew();
  // A double holds any 32-bit address exactly, so the cast back in the search above finds this row
  // on a later run and adds no second one.
  csp.biCSPIPAddress = static_cast<double>(address);
  return csp.Update();
}

}  // namespace

bool ConfigureDemo(std::uint16_t pbxPort, std::uint16_t listenerPort, std::string& error) {
  configdb::CQVRConfig config;
  if (!config.Load()) {
    error = "the configuration cannot be loaded";
    return false;
  }
  const std::vector<configdb::CNodeInfo> entries = config.GetNodes();
  configdb::CNodeInfo node;
  // The entry at index 0 is passed over: a list of one entry counts as having no node.
  if (entries.size() > 1) {
    node = entries[1];
  } else {
    node.iVNode = kDemoNodeNumber;
    node.sBoxName = kDemoNodeName;
  }
  const std::uint32_t loopback = configdb::IpStringToNumber(kLoopback);
  node.dwAddress = loopback;
  node.iIPPort = pbxPort;
  node.iQVRListenerPort = listenerPort;
  config.SetNode(node);
  if (!config.Save()) {
    error = "the configuration cannot be saved";
    return false;
  }
  if (!ListCspAddress(loopback)) {
    error = "the CSTA-application address cannot be stored";
    return false;
  }
  return ConfigureDemoProvider(listenerPort, error);
}

}  // namespace korvane::demo_client
