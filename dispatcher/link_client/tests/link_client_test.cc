// The link client and the node's connector: creation by class id, the events as handler
// calls and what the connector makes of them, and releasing or destroying inside an event.
#include <gtest/gtest.h>

#include <asio/ip/tcp.hpp>
#include <string>
#include <utility>
#include <vector>

#include "korvane/dispatcher/cb3_asn1_connector.h"
#include "korvane/link/asn1_errors.h"
#include "korvane/link_testing/link_object_test.h"
#include "korvane/platform/bstr.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/last_error.h"
#include "korvane/platform/ole_date.h"
#include "korvane/platform/trace.h"

namespace korvane::dispatcher {
namespace {

class RecordingNode final : public INodeLinkEvents {
 public:
  void OnNodeConnected() override { calls.push_back("connected"); }
  void OnNodeLinkLost() override { calls.push_back("link lost"); }
  void OnNodeData(std::uint32_t length, const std::uint8_t* data) override {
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
    if (onDisconnect) onDisconnect();
  }
};

// A port that nothing listens on.
std::uint16_t ClosedPort() {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
  return acceptor.local_endpoint().port();
}

std::vector<std::string> JoinedTrace(const platform::TraceCaptureForTest& trace) {
  platform::FlushTrace();
  return trace.Lines();
}

TEST(LinkClientTest, CreateFailsWithTheHresultWhileTheServerIsNotRegistered) {
  TestConnector connector;
  platform::SetLastError(0);
  EXPECT_FALSE(connector.CreateConnection());
  EXPECT_EQ(platform::GetLastError(), 0x80040154u);
  EXPECT_FALSE(connector.HasConnection());
  EXPECT_EQ(connector.put_CstaPhase(3), platform::E_POINTER);
  EXPECT_TRUE(connector.put_V24AckTimeout(100));
}

TEST(LinkClientTest, AnswersItsTwoInterfacesAndCountsWithoutDeleting) {
  TestConnector connector;
  void* object = nullptr;
  ASSERT_EQ(connector.QueryInterface(link::IID_IAsn1ConnectionEvent, &object), platform::S_OK);
  EXPECT_EQ(object, static_cast<link::IAsn1ConnectionEvent*>(&connector));
  ASSERT_EQ(connector.QueryInterface(platform::IID_IUnknown, &object), platform::S_OK);
  EXPECT_EQ(connector.QueryInterface(link::IID_IAsn1Connection, &object), platform::E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(connector.Release(), 1u);
  EXPECT_EQ(connector.Release(), 0u);  // the connector lives on
}

TEST(LinkClientTest, ConnectorKeepsItsFlagsAndHandsEventsToTheNode) {
  RecordingNode node;
  TestConnector connector;
  connector.SetNode(&node);
  platform::TraceCaptureForTest trace;

  connector.Connect();
  EXPECT_TRUE(connector.IsConnected());
  connector.SetEstablished(true);
  unsigned char bytes[] = {'a', 'b'};
  connector.Receive(link::E_ASN1_BAD_FRAME, bytes, 2);  // handed on whatever the result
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
  for (HRESULT code : {link::E_ASN1_BAD_FRAME, link::E_ASN1_LOGIN_REJECTED, platform::E_FAIL,
                       platform::S_OK, HRESULT{1}}) {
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
  EXPECT_TRUE(connector.IsConnected());
  EXPECT_TRUE(connector.IsEstablished());
  EXPECT_EQ(node.calls, std::vector<std::string>{"connected"});
}

TEST(LinkClientTest, Phase2LoginArrivesAsTextAndSystemTimes) {
  struct Recorder final : CAsn1MfcClient {
    void OnConnect() override {}
    void OnDisconnect(HRESULT) override {}
    void OnSend(HRESULT, std::uint32_t) override {}
    void OnReceive(HRESULT, const std::uint8_t*, std::int32_t) override {}
    void OnError(HRESULT) override {}
    void OnPhase2Login(const std::string& s, const std::string& n, const platform::SystemTime& c,
                       const platform::SystemTime& u) override {
      stamp = s;
      number = n;
      created = c;
      used = u;
    }
    void OnRawTxBuffer(const std::uint8_t*, std::int32_t) override {}
    void OnRawRxBuffer(const std::uint8_t*, std::int32_t) override {}
    std::string stamp, number;
    platform::SystemTime created, used;
  } client;
  platform::UniqueBstr stamp(platform::BstrFromAnsi("Stämpel"));
  platform::UniqueBstr number(platform::BstrFromAnsi("S30122-X"));
  platform::DATE created = 0;
  ASSERT_TRUE(platform::SystemTimeToVariantTime({2013, 8, 2, 27, 11, 34, 30, 0}, &created));
  client.Phase2Login(stamp.get(), number.get(), created, 1e9);  // the second is out of range
  EXPECT_EQ(client.stamp, "Stämpel");
  EXPECT_EQ(client.number, "S30122-X");
  EXPECT_EQ(client.created, (platform::SystemTime{2013, 8, 2, 27, 11, 34, 30, 0}));
  EXPECT_EQ(client.used, platform::SystemTime{});
}

// With the link server registered from the build tree.
class LinkClientObjectTest : public testing::LinkObjectTest {
 protected:
  void SetUp() override {
    LinkObjectTest::SetUp();
    ReleaseObject();  // the fixture's own object; the clients make theirs
  }
};

TEST_F(LinkClientObjectTest, FailedSendTracesItsHresult) {
  TestConnector connector;
  ASSERT_TRUE(connector.CreateConnection());
  EXPECT_EQ(connector.put_CstaPhase(3), platform::S_OK);
  platform::TraceCaptureForTest trace;
  std::uint8_t unit[] = {0x62, 0x00};
  EXPECT_FALSE(connector.SendData(2, unit, 0));
  EXPECT_EQ(JoinedTrace(trace), std::vector<std::string>{"Send Error -2147217406\n"});
  connector.ReleaseConnection();
  EXPECT_FALSE(connector.HasConnection());
}

// The link object's Disconnect event for a refused connection, with the object released
// or the client destroyed inside it.
TEST_F(LinkClientObjectTest, ReleasingOrDestroyingInsideAnEventIsSafe) {
  for (bool destroy : {false, true}) {
    auto* connector = new TestConnector;
    bool done = false;
    connector->onDisconnect = [&] {
      done = true;
      if (destroy) {
        delete std::exchange(connector, nullptr);  // this closure goes with it: nothing after
      } else {
        connector->ReleaseConnection();
      }
    };
    ASSERT_TRUE(connector->CreateConnection());
    ASSERT_EQ(connector->put_CstaPhase(3), platform::S_OK);
    ASSERT_EQ(connector->ReqTcpConnection(ClosedPort(), "127.0.0.1"), platform::S_OK);
    ASSERT_TRUE(RunUntil([&] { return done; })) << destroy;
    loop().RunFor(std::chrono::milliseconds(20));
    if (connector != nullptr) {
      EXPECT_FALSE(connector->HasConnection());
      delete connector;
    }
  }
}

}  // namespace
}  // namespace korvane::dispatcher
