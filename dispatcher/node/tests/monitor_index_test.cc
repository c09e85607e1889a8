// The shared monitors alone, against a recording node: the index by the node's cross
// reference follows the monitors that start, stop, fail and lose their client, also when
// the node gives a cross reference again. (A stale entry is a freed record: run under
// AddressSanitizer, a lookup through one fails.)
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "korvane/codec.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/shared_monitors.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/platform/event_loop.h"
#include "recording_outlet.h"

namespace korvane::dispatcher {
namespace {

using namespace CSTA3V6;
namespace units = codec::units;

class MonitorIndexTest : public ::testing::Test {
 protected:
  // The client connection comes from a node object of its own, which only owns it.
  void SetUp() override {
    client = host.AcceptWithoutSocketForTest(
        asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 40001),
        [](std::span<const std::uint8_t>) {});
    ASSERT_NE(client, nullptr);
    loop.Poll();
  }
  void TearDown() override { host.StopNode(); }

  // The client's monitorStart of the device; the node invoke id it went to the node under.
  std::int32_t Start(std::int32_t invokeId, const char* device) {
    CSTAMsg request = pbx_node_sim::MakeMonitorStart(invokeId, device);
    monitors.Start(*client, request);
    return node.nextInvokeId - 1;
  }
  bool Answer(std::int32_t nodeInvokeId) {
    CSTAMsg result = units::MonitorStartResult(nodeInvokeId, kNodeCrossRef);
    return monitors.OnStartResult(result);
  }
  CMonitorConnector* Running() { return monitors.FindRunning(nodeCrossRef); }

  static constexpr std::uint8_t kNodeCrossRef[] = {0x0A, 0x0B};
  const asn1::AsnOcts nodeCrossRef{"\x0A\x0B", 2};
  platform::EventLoop& loop = platform::EventLoop::OfCurrentThread();
  CProtoService host{loop};
  CXSocket* client = nullptr;
  testing::RecordingOutlet node;
  CSharedMonitors monitors{node};
};

TEST_F(MonitorIndexTest, ANodeCrossReferenceGivenAgainFindsTheMonitorThatHoldsItNow) {
  ASSERT_TRUE(Answer(Start(1, "200")));
  ASSERT_NE(Running(), nullptr);
  EXPECT_EQ(Running()->device, "200");
  EXPECT_EQ(node.Recipients(), std::vector<std::int32_t>{client->ConnectionNumber()})
      << "the node's result, the starter's answer";

  // The last client's stop ends the monitor at once; the node's answer is the client's.
  CSTAMsg stop =
      units::MonitorStop(2, monitors.Records().front().clientMonitors.front().crossRefId);
  monitors.Stop(*client, stop);
  EXPECT_EQ(Running(), nullptr);
  ASSERT_EQ(node.pending.size(), 1u);
  EXPECT_EQ(node.pending.front().clientInvokeId, 2);

  // The node gives the same cross reference to the next device's monitor.
  ASSERT_TRUE(Answer(Start(3, "300")));
  CMonitorConnector* second = Running();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->device, "300");

  // A refused start leaves the index as it was; a client that goes takes its monitor out.
  CSTAMsg refusal = pbx_node_sim::MakeGenericError(Start(4, "400"));
  monitors.FailStart(refusal);
  EXPECT_EQ(Running(), second);
  EXPECT_EQ(monitors.Records().size(), 1u);
  monitors.RemoveClient(client->ConnectionNumber());
  EXPECT_EQ(Running(), nullptr);
  EXPECT_TRUE(monitors.Records().empty());
  EXPECT_FALSE(Answer(1)) << "an answer nobody waits for";
}

}  // namespace
}  // namespace korvane::dispatcher
