// The fixture of the tests that run the dispatcher's root object with real node objects over
// the test's database and registry, the link server created by class id and the simulated
// PBX node as its peer. The general row makes a TCP/IP dispatcher of system type 2 (no
// address lists for logins) whose links are tried again after a second; a test adds its
// node and starts the root object.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/dispatcher_config_testing/dispatcher_database.h"
#include "korvane/dispatcher_testing/captured_output.h"
#include "korvane/dispatcher_testing/client_peer.h"
#include "korvane/link_testing/link_object_test.h"
#include "korvane/pbx_node_sim/call_control_handler.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/platform/event_log.h"

namespace korvane::dispatcher {

class LinkedDispatcherTest : public testing::LinkObjectTest {
 protected:
  void SetUp() override {
    LinkObjectTest::SetUp();
    ReleaseObject();  // the nodes make their own
    ASSERT_FALSE(pbx.Start());
    database.SetSetting("iSystem", std::int64_t{2});
    database.SetSetting("iLineUsage", std::int64_t{9});
    database.SetSetting("iCSTAReestablishPeriod", std::int64_t{1});
  }

  CProtoService& Node() { return *nodes.front(); }
  std::vector<std::string> Texts(std::uint32_t id) const { return testing::EventTexts(events, id); }

  testing::DispatcherDatabase database;
  platform::EventLogCaptureForTest events;
  configdb::CQVRConfig config;
  std::vector<CProtoService*> nodes;
  CQVRProxy proxy{[this] {
                    auto node = std::make_unique<CProtoService>();
                    nodes.push_back(node.get());
                    return node;
                  },
                  [this] { return testing::LoadOnFirstUse(config); }};
  pbx_node_sim::PbxNode pbx{pbx_node_sim::DefaultPbxNodeSettings(),
                            {pbx_node_sim::CallControlHandler::Factory()}};
  std::vector<std::unique_ptr<testing::ClientPeer>> clients;
};

}  // namespace korvane::dispatcher
