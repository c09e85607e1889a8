// The node's connector: what it makes of the link's events (the shared client itself is
// tested in link/client).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "korvane/dispatcher/cb3_asn1_connector.h"
#include "korvane/link/asn1_errors.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/trace.h"

namespace korvane::dispatcher {
namespace {

// Keeps each event as one string in arrival order, so a single vector comparison checks order,
// count and payload together.
class RecordingNode final : public INodeLinkEvents {
 public:
  void OnNodeConnected() override { calls.push_back("connected"); }
  void OnNodeLinkLost() override { calls.push_back("link lost"); }
  void OnNodeData(std::uint32_t length, const std::uint8_t* data) override {
    // The length bounds the copy because the bytes carry no terminator: 'a', 'b' with length 2
    // gives "data ab".
    calls.push_back("data " + std::string(data, data + length));
  }
  std::vector<std::string> calls;
};

// A connector whose Disconnect handler runs a test's action after its own work.
class TestConnector final : public CCB3_ASN1Connector {
 public:
  std::function<void()> onDisconnect;

 protected:
  void OnDisconnect(HRESULT cause) override {
    CCB3_ASN1Connector::OnDisconnect(cause);
    // Calling an empty std::function throws, so a test that sets no action must skip this.
    if (onDisconnect) onDisconnect();
  }
};

std::vector<std::string> JoinedTrace(const platform::TraceCaptureForTest& trace) {
  platform::FlushTrace();
  return trace.Lines();
}

TEST(LinkClientTest, ConnectorKeepsItsFlagsAndHandsEventsToTheNode) {
  RecordingNode node;
  TestConnector connector;
  connector.SetNode(&node);
  platform::TraceCaptureForTest trace;

  connector.Connect();
  EXPECT_TRUE(connector.IsConnected());
  // Set by hand, so that the later check shows Disconnect clearing this flag as well as the
  // connected one.
  connector.SetEstablished(true);
  unsigned char bytes[] = {'a', 'b'};
  connector.Receive(link::E_ASN1_BAD_FRAME, bytes, 2);  // handed on whatever the result
  // A failed send reaches neither the node nor the trace: the lists expected below hold nothing
  // for it.
  connector.Send(platform::E_FAIL, 7);
  connector.Disconnect(link::kWsaEConnReset);
  EXPECT_FALSE(connector.IsConnected());
  EXPECT_FALSE(connector.IsEstablished());
  EXPECT_EQ(node.calls, (std::vector<std::string>{"connected", "data ab", "link lost"}));
  EXPECT_EQ(JoinedTrace(trace), std::vector<std::string>{">OnDisconnect\n"});
}

TEST(LinkClientTest, ErrorOfAnyCodeWritesOneMessageLostEntryAndChangesNoFlag) {
  RecordingNode node;
  TestConnector connector;
  connector.SetNode(&node);
  connector.Connect();
  connector.SetEstablished(true);
  // The list mixes failures with S_OK and 1, both success codes, to show that the outcome does not
  // depend on the code.
  for (HRESULT code : {link::E_ASN1_BAD_FRAME, link::E_ASN1_LOGIN_REJECTED, platform::E_FAIL,
                       platform::S_OK, HRESULT{1}}) {
    // Fresh captures in each round let the expected count of one hold for every code.
    platform::EventLogCaptureForTest events;
    platform::TraceCaptureForTest trace;
    connector.Error(code);
    auto records = events.Records();
    ASSERT_EQ(records.size(), 1u) << code;
    EXPECT_EQ(platform::FormatEventLine(records[0]),
              "QVRService[category 5 \"Link\"] error id 0x80000BBD: "
              "MESSAGELOST: Invalid Data Received");
    EXPECT_EQ(JoinedTrace(trace), (std::vector<std::string>{"\n", "QVR.ASN1-OnError\n"}));
  }
  // Five errors later both flags still stand, and the node has heard only of the connection.
  EXPECT_TRUE(connector.IsConnected());
  EXPECT_TRUE(connector.IsEstablished());
  EXPECT_EQ(node.calls, std::vector<std::string>{"connected"});
}

}  // namespace
}  // namespace korvane::dispatcher
