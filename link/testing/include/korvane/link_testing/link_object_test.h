// LinkObjectTest: the fixture of the tests that use the link server as its callers do.
// SetUp loads the server's shared library, registers it and creates one Asn1Connection
// object by class id (link_); a test hands it the recording sink (sink_) on this thread
// and runs this thread's event loop with the Run* helpers until the events it waits for
// have arrived. TearDown releases the object, runs what it posted and unloads the
// library. Fixtures of the transports derive from it and add their far end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "korvane/link/asn1_connection.h"
#include "korvane/link_testing/recording_sink.h"
#include "korvane/platform/event_loop.h"

namespace korvane::testing {

class LinkObjectTest : public ::testing::Test {
 protected:
  using Bytes = std::vector<std::uint8_t>;
  using HRESULT = platform::HRESULT;

  void SetUp() override;
  void TearDown() override;

  // Runs this thread's event loop until `done` holds; false after 5 s.
  bool RunUntil(const std::function<bool()>& done);
  bool RunUntilEvents(std::size_t count);
  platform::EventLoop& loop();

  HRESULT Send(Bytes bytes, std::uint32_t id);

  // Lets the object go (once) and runs what it posted before it went, so the loop holds
  // nothing of it.
  void ReleaseObject();

  link::IAsn1Connection* link_ = nullptr;
  RecordingSink sink_;

 private:
  void* module_ = nullptr;
};

}  // namespace korvane::testing
