// One client's burst of requests through the dispatcher, the link server paced as it runs
// (20 units a second) and the simulated PBX node, on the platform's fake clock: the burst
// takes its share, the rest is refused at once, the node link stays up and another client's
// calls go through. The dispatcher runs on a thread of its own, whose loop follows the fake
// clock; the test drives the clock in steps and lets the sockets work between them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "korvane/codec_testing/hex.h"
#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher_testing/client_peer.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/event_loop.h"
#include "linked_dispatcher_fixture.h"

namespace korvane::dispatcher {
namespace {

using namespace std::chrono_literals;
using korvane::testing::ClientPeer;
using Octets = std::vector<std::uint8_t>;

// systemResourceAvailability resourceBusy, as a refused request's error carries it.
constexpr const char* kResourceBusy = "A3 03 0A 01 02";

class ClientBurstTest : public LinkedDispatcherTest {
 protected:
  void SetUp() override {
    // This thread's loop is made in the fixture's set-up and keeps the system clock.
    ASSERT_NO_FATAL_FAILURE(LinkedDispatcherTest::SetUp());
    database.AddNode(11, "Alpha", "127.0.0.1", pbx.port(), 0);
    useClock.emplace(clock);
  }
  void TearDown() override {
    useClock.reset();
    LinkObjectTest::TearDown();
  }

  // Runs the dispatcher's side on a thread whose loop is made under the fake clock; the
  // dispatcher stops there too.
  void OnDispatcherThread(const std::function<void()>& body) {
    std::thread thread([&] {
      loop = &platform::EventLoop::OfCurrentThread();
      ASSERT_EQ(proxy.Start(), 1);
      ASSERT_EQ(nodes.size(), 1u);
      body();
      clients.clear();
      proxy.Stop();
      loop->RunFor(10ms);
    });
    thread.join();
  }

  // The clock moves on; the dispatcher's once-a-second step runs at each new second, and
  // the sockets get a moment of real time.
  void Step(std::chrono::milliseconds by = 10ms) {
    clock.Advance(by);
    const std::uint64_t second = clock.SteadyMilliseconds() / 1000;
    if (second != lastSecond) {
      lastSecond = second;
      proxy.OnTimer(0);
    }
    loop->Poll();
    loop->RunFor(1ms);
  }
  ClientPeer& LoggedInClient() {
    clients.push_back(std::make_unique<ClientPeer>(Node().ListenPortForTest(), [this] { Step(); }));
    ClientPeer& client = *clients.back();
    EXPECT_TRUE(client.IsOpen());
    const configdb::CApplicationLogin& tsp = testing::LoadOnFirstUse(config)->loginTSP;
    client.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeAarq(tsp.sUser, tsp.sPassword)));
    return client;
  }
  // The accepting AARE and the poll, answered.
  static void ExpectAssociated(ClientPeer& client) {
    ASSERT_TRUE(client.NextMessage().has_value()) << "the AARE";
    std::optional<Octets> poll = client.NextMessage();
    ASSERT_TRUE(poll.has_value());
    auto invoke = pbx_node_sim::DecodeUnit(*poll);
    ASSERT_TRUE(invoke && invoke->choiceId == CSTA3V6::CSTAMsg::rOSECid &&
                invoke->rOSE->choiceId == CSTA3V6::ROSEapdus::roiv_apduCid);
    client.Send(pbx_node_sim::EncodeUnit(
        pbx_node_sim::MakeSystemStatusResult(invoke->rOSE->roiv_apdu->invokeID)));
  }
  // The next message, a result of the invoke id (the node's paced answers may take many
  // seconds of the clock).
  static void ExpectResult(ClientPeer& client, std::int32_t invokeId) {
    auto unit = pbx_node_sim::DecodeUnit(client.NextMessage(60s).value_or(Octets{}));
    ASSERT_TRUE(unit && unit->choiceId == CSTA3V6::CSTAMsg::rOSECid) << invokeId;
    ASSERT_EQ(unit->rOSE->choiceId, CSTA3V6::ROSEapdus::rors_apduCid) << invokeId;
    EXPECT_EQ(static_cast<std::int32_t>(unit->rOSE->rors_apdu->invokeID), invokeId);
  }
  // A call from 201 that plays through: its result and the four events of its monitor.
  static void PlaceCall(ClientPeer& caller, std::int32_t invokeId) {
    caller.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMakeCall(invokeId, "201", "300")));
    ASSERT_NO_FATAL_FAILURE(ExpectResult(caller, invokeId));
    for (int event = 0; event < 4; ++event) {
      auto report = pbx_node_sim::DecodeUnit(caller.NextMessage().value_or(Octets{}));
      ASSERT_TRUE(report && report->choiceId == CSTA3V6::CSTAMsg::rOSECid &&
                  report->rOSE->choiceId == CSTA3V6::ROSEapdus::roiv_apduCid)
          << event;
    }
  }

  platform::FakeClock clock{platform::Clock::TimePoint{std::chrono::seconds{1777889472}}};
  std::optional<platform::ScopedClockForTest> useClock;
  platform::EventLoop* loop = nullptr;
  std::uint64_t lastSecond = 0;
};

// 1,000 snapshotDevice invokes at once: the client's share (300 pending) reaches the node,
// paced, and is answered; the rest is refused at once as resource busy. The node's answers
// keep the link alive, so no heartbeat time-out comes while the share drains or after; the
// other client's call waits its turn and goes through, and so does the next.
TEST_F(ClientBurstTest, ABurstOfAThousandInvokesLeavesTheLinkUpAndAnotherClientCalling) {
  constexpr std::int32_t kBurst = 1000;
  OnDispatcherThread([&] {
    ClientPeer& burst = LoggedInClient();
    ASSERT_NO_FATAL_FAILURE(ExpectAssociated(burst));
    ClientPeer& other = LoggedInClient();
    ASSERT_NO_FATAL_FAILURE(ExpectAssociated(other));
    other.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMonitorStart(1, "201")));
    ASSERT_NO_FATAL_FAILURE(ExpectResult(other, 1));

    const std::uint64_t start = clock.SteadyMilliseconds();
    for (std::int32_t id = 1; id <= kBurst; ++id) {
      ASSERT_TRUE(
          burst.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeSnapshotDevice(id, "200"))));
    }
    ASSERT_NO_FATAL_FAILURE(PlaceCall(other, 2));

    std::set<std::int32_t> answered;
    std::size_t refused = 0;
    std::uint64_t lastResult = start;
    for (std::int32_t n = 0; n < kBurst; ++n) {
      const std::optional<Octets> message = burst.NextMessage(60s);
      ASSERT_TRUE(message.has_value()) << n << " answers";
      auto unit = pbx_node_sim::DecodeUnit(*message);
      ASSERT_TRUE(unit && unit->choiceId == CSTA3V6::CSTAMsg::rOSECid) << testing::ToHex(*message);
      if (unit->rOSE->choiceId == CSTA3V6::ROSEapdus::rors_apduCid) {
        answered.insert(static_cast<std::int32_t>(unit->rOSE->rors_apdu->invokeID));
        lastResult = clock.SteadyMilliseconds();
      } else {
        ASSERT_EQ(unit->rOSE->choiceId, CSTA3V6::ROSEapdus::roer_apduCid)
            << testing::ToHex(*message);
        EXPECT_NE(testing::ToHex(*message).find(kResourceBusy), std::string::npos);
        answered.insert(static_cast<std::int32_t>(unit->rOSE->roer_apdu->invokeID));
        ++refused;
      }
    }
    EXPECT_EQ(answered.size(), static_cast<std::size_t>(kBurst)) << "each invoke answered once";
    const std::size_t results = kBurst - refused;
    EXPECT_GE(results, CProtoService::kDefaultMaxPendingPerClient);
    EXPECT_GT(refused, kBurst / 2u) << "refused at once, not queued";
    EXPECT_GE(lastResult - start, (results / 20 - 1) * 1000) << "paced at 20 a second";

    // A minute more: the heartbeats go out and are answered.
    for (int i = 0; i < 600; ++i) Step(100ms);
    EXPECT_TRUE(Texts(kEventHeartbeatTimeout).empty());
    EXPECT_TRUE(Node().IsEstablished());
    EXPECT_EQ(pbx.LinksAccepted(), 1u);
    EXPECT_EQ(Node().ClientCountForTest(), 2u);
    ASSERT_NO_FATAL_FAILURE(PlaceCall(other, 3));
    EXPECT_TRUE(burst.StaysQuiet(100ms)) << "nothing more for the burst";
  });
}

}  // namespace
}  // namespace korvane::dispatcher
