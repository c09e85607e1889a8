// The shared link client: creation by class id, its own IUnknown, the events as handler
// calls, and the relay that holds off events after a release, after a stop and inside an
// event that releases the object or destroys the client.
#include "korvane/link_client/asn1_mfc_client.h"

#include <gtest/gtest.h>

#include <asio/ip/tcp.hpp>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "korvane/link_testing/link_object_test.h"
#include "korvane/platform/bstr.h"
#include "korvane/platform/last_error.h"
#include "korvane/platform/ole_date.h"
#include "korvane/platform/trace.h"

namespace korvane::link {
namespace {

// A client that records its handler calls; its Disconnect handler runs a test's action.
class TestClient final : public CAsn1MfcClient {
 public:
  std::function<void()> onDisconnect;
  std::vector<std::string> calls;
  std::string stamp, number;
  platform::SystemTime created, used;

 protected:
  void OnConnect() override { calls.push_back("connect"); }
  void OnDisconnect(HRESULT) override {
    calls.push_back("disconnect");
    if (onDisconnect) onDisconnect();
  }
  void OnSend(HRESULT, std::uint32_t) override {}
  void OnReceive(HRESULT, const unsigned char*, std::int32_t) override {}
  void OnError(HRESULT) override {}
  void OnPhase2Login(const std::string& s, const std::string& n, const platform::SystemTime& c,
                     const platform::SystemTime& u) override {
    stamp = s;
    number = n;
    created = c;
    used = u;
  }
  void OnRawTxBuffer(const unsigned char*, std::int32_t) override {}
  void OnRawRxBuffer(const unsigned char*, std::int32_t) override {}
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
  TestClient client;
  platform::SetLastError(0);
  EXPECT_FALSE(client.CreateConnection());
  EXPECT_EQ(platform::GetLastError(), 0x80040154u);
  EXPECT_FALSE(client.HasConnection());
  EXPECT_FALSE(client.Connection());
  EXPECT_EQ(client.put_CstaPhase(3), platform::E_POINTER);
  EXPECT_TRUE(client.put_V24AckTimeout(100));
}

TEST(LinkClientTest, AnswersItsTwoInterfacesAndCountsWithoutDeleting) {
  TestClient client;
  void* object = nullptr;
  ASSERT_EQ(client.QueryInterface(IID_IAsn1ConnectionEvent, &object), platform::S_OK);
  EXPECT_EQ(object, static_cast<IAsn1ConnectionEvent*>(&client));
  ASSERT_EQ(client.QueryInterface(platform::IID_IUnknown, &object), platform::S_OK);
  EXPECT_EQ(client.QueryInterface(IID_IAsn1Connection, &object), platform::E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(client.Release(), 1u);
  EXPECT_EQ(client.Release(), 0u);  // the client lives on
}

TEST(LinkClientTest, Phase2LoginArrivesAsTextAndSystemTimes) {
  TestClient client;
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

  // Asks the object for a link to a closed port, which it answers with a Disconnect event.
  static void RequestRefusedLink(TestClient& client) {
    ASSERT_TRUE(client.CreateConnection());
    ASSERT_EQ(client.put_CstaPhase(3), platform::S_OK);
    ASSERT_EQ(client.ReqTcpConnection(ClosedPort(), "127.0.0.1"), platform::S_OK);
  }
};

TEST_F(LinkClientObjectTest, FailedSendTracesItsHresult) {
  TestClient client;
  ASSERT_TRUE(client.CreateConnection());
  EXPECT_EQ(client.put_CstaPhase(3), platform::S_OK);
  EXPECT_TRUE(client.Connection());
  platform::TraceCaptureForTest trace;
  std::uint8_t unit[] = {0x62, 0x00};
  EXPECT_FALSE(client.SendData(2, unit, 0));
  EXPECT_EQ(JoinedTrace(trace), std::vector<std::string>{"Send Error -2147217406\n"});
  client.ReleaseConnection();
  EXPECT_FALSE(client.HasConnection());
}

// The link object's Disconnect event for a refused connection, with the object released
// or the client destroyed inside it.
TEST_F(LinkClientObjectTest, ReleasingOrDestroyingInsideAnEventIsSafe) {
  for (bool destroy : {false, true}) {
    auto* client = new TestClient;
    bool done = false;
    client->onDisconnect = [&] {
      done = true;
      if (destroy) {
        delete std::exchange(client, nullptr);  // this closure goes with it: nothing after
      } else {
        client->ReleaseConnection();
      }
    };
    ASSERT_NO_FATAL_FAILURE(RequestRefusedLink(*client));
    ASSERT_TRUE(RunUntil([&] { return done; })) << destroy;
    loop().RunFor(std::chrono::milliseconds(20));
    if (client != nullptr) {
      EXPECT_FALSE(client->HasConnection());
      delete client;
    }
  }
}

// An event the object delivers after the client let it go, or after the client stopped
// its events, reaches no handler; a stopped client still holds its object. A second client
// asks for the same refused link and shows when the events have come.
TEST_F(LinkClientObjectTest, EventsAfterAReleaseOrAStopReachNoHandler) {
  for (bool release : {false, true}) {
    TestClient client;
    TestClient witness;
    ASSERT_NO_FATAL_FAILURE(RequestRefusedLink(client));
    ASSERT_NO_FATAL_FAILURE(RequestRefusedLink(witness));
    if (release) {
      client.ReleaseConnection();
    } else {
      client.StopEvents();
    }
    ASSERT_TRUE(RunUntil([&] { return !witness.calls.empty(); })) << release;
    loop().RunFor(std::chrono::milliseconds(20));
    EXPECT_EQ(client.calls, std::vector<std::string>{}) << release;
    EXPECT_EQ(client.HasConnection(), !release);
  }
}

}  // namespace
}  // namespace korvane::link
