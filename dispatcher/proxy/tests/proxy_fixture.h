// A dispatcher object over the test case's database and registry, with recording nodes
// and its events and debugger lines captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/dispatcher_config_testing/dispatcher_database.h"
#include "korvane/dispatcher_testing/recording_node.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/trace.h"

namespace korvane::dispatcher {

class ProxyTest : public ::testing::Test {
 protected:
  // The texts of the captured entries with this id, in order.
  std::vector<std::string> Texts(std::uint32_t id) const {
    std::vector<std::string> texts;
    for (const platform::EventRecord& record : events.Records()) {
      if (record.event_id == id) texts.push_back(record.strings.at(0));
    }
    return texts;
  }
  // The syslog line of the one entry with this text.
  std::string LineOf(const std::string& text) const {
    std::string line;
    for (const platform::EventRecord& record : events.Records()) {
      if (record.strings.at(0) == text) line = platform::FormatEventLine(record);
    }
    return line;
  }
  int CountTraceLines(const std::string& text) const {
    int count = 0;
    for (const std::string& line : trace.Lines()) count += line == text ? 1 : 0;
    return count;
  }
  testing::NodeRecord& Node(std::size_t index) { return *nodes.records.at(index); }

  testing::DispatcherDatabase database;
  platform::EventLogCaptureForTest events;
  platform::TraceCaptureForTest trace;
  configdb::CQVRConfig config;
  testing::RecordingNodes nodes;
  CQVRProxy proxy{nodes.Factory(), [this] { return testing::LoadOnFirstUse(config); }};
};

}  // namespace korvane::dispatcher
