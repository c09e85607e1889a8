// The fixture of the tests that run the dispatcher with the link server paced as it runs
// (20 units a second) and the simulated PBX node, on the platform's fake clock. The
// dispatcher runs on a thread of its own, whose loop follows the fake clock; the test drives
// the clock in steps and lets the sockets work between them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "korvane/dispatcher_testing/client_peer.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/event_loop.h"
#include "linked_dispatcher_fixture.h"

namespace korvane::dispatcher {

class PacedDispatcherTest : public LinkedDispatcherTest {
 protected:
  using Octets = std::vector<std::uint8_t>;
  using ClientPeer = korvane::testing::ClientPeer;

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
      loop->RunFor(std::chrono::milliseconds{10});
    });
    thread.join();
  }

  // The clock moves on; the dispatcher's once-a-second step runs at each new second, and
  // the sockets get a moment of real time.
  void Step(std::chrono::milliseconds by = std::chrono::milliseconds{10}) {
    clock.Advance(by);
    const std::uint64_t second = clock.SteadyMilliseconds() / 1000;
    if (second != lastSecond) {
      lastSecond = second;
      proxy.OnTimer(0);
    }
    loop->Poll();
    loop->RunFor(std::chrono::milliseconds{1});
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
    auto unit =
        pbx_node_sim::DecodeUnit(client.NextMessage(std::chrono::seconds{60}).value_or(Octets{}));
    ASSERT_TRUE(unit && unit->choiceId == CSTA3V6::CSTAMsg::rOSECid) << invokeId;
    ASSERT_EQ(unit->rOSE->choiceId, CSTA3V6::ROSEapdus::rors_apduCid) << invokeId;
    EXPECT_EQ(static_cast<std::int32_t>(unit->rOSE->rors_apdu->invokeID), invokeId);
  }
  // A call from the device that plays through: its result and the four events of its
  // monitor.
  static void PlaceCall(ClientPeer& caller, std::int32_t invokeId, const char* from = "201") {
    caller.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMakeCall(invokeId, from, "300")));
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

}  // namespace korvane::dispatcher
