// The service module around a dispatcher object with recording nodes, over the test
// case's database and registry, with its events captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher/service_identity.h"
#include "korvane/dispatcher/service_module.h"
#include "korvane/dispatcher_config_testing/dispatcher_database.h"
#include "korvane/dispatcher_testing/recording_node.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/registry.h"
#include "korvane/platform/trace.h"

namespace korvane::dispatcher {

// Each test gets a fresh module, proxy and set of nodes, with one node, 12 "Alpha", in the
// database. The application id is not written here: a test that needs Main to get as far as a run
// calls WriteAppId first.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { database.AddNode(12, "Alpha", "10.0.0.1", 7001, 8001); }

  // HKCR\AppID\{...}, optionally marked as a local service.
  void WriteAppId(bool localService) {
    platform::RegKey key;
    ASSERT_EQ(platform::RegKey::Create(platform::HKEY_CLASSES_ROOT, "AppID\\" + std::string(kAppId),
                                       &key),
              platform::ERROR_SUCCESS);
    if (localService) key.SetString(kLocalServiceValue, kServiceName);
  }
  // The first string of each captured event, in the order of the records; at(0) throws if an event
  // carries no string.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const platform::EventRecord& record : events.Records())
      texts.push_back(record.strings.at(0));
    return texts;
  }

  // The order of these members matters: the proxy's callbacks use config and nodes, and the module
  // refers to the proxy. Members are destroyed in reverse, so each user goes before what it uses.
  testing::DispatcherDatabase database;
  platform::EventLogCaptureForTest events;
  platform::TraceCaptureForTest trace;
  configdb::CQVRConfig config;
  testing::RecordingNodes nodes;
  CQVRProxy proxy{nodes.Factory(), [this] { return testing::LoadOnFirstUse(config); }};
  CServiceModule module{proxy};
};

}  // namespace korvane::dispatcher
