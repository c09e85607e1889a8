// One client's burst of requests through the dispatcher, the link server paced as it runs
// (20 units a second) and the simulated PBX node, on the platform's fake clock: the burst
// takes its share, the rest is refused at once, the node link stays up and another client's
// requests take their turns beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "korvane/codec_testing/hex.h"
#include "korvane/dispatcher/message_table.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/units.h"
#include "paced_dispatcher_fixture.h"

namespace korvane::dispatcher {
namespace {

using namespace std::chrono_literals;

// systemResourceAvailability resourceBusy, as a refused request's error carries it.
constexpr const char* kResourceBusy = "A3 03 0A 01 02";

class ClientBurstTest : public PacedDispatcherTest {};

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

// 5,000 monitorStarts of 5,000 devices at once: the client's share (300 on their way) waits
// for its turns and the rest is refused at once as resource busy. Another client's request
// waits for at most one of the burst's ahead of it: its snapshotDevice is answered within
// 2 s, as the burst's share still drains.
TEST_F(ClientBurstTest, AnotherClientsRequestIsAnsweredWithinTwoSecondsBesideFiveThousandStarts) {
  constexpr std::size_t kBurst = 5000;
  OnDispatcherThread([&] {
    ClientPeer& burst = LoggedInClient();
    ASSERT_NO_FATAL_FAILURE(ExpectAssociated(burst));
    ClientPeer& other = LoggedInClient();
    ASSERT_NO_FATAL_FAILURE(ExpectAssociated(other));

    for (std::size_t id = 1; id <= kBurst; ++id) {
      const std::string device = std::to_string(10000 + id);
      ASSERT_TRUE(burst.Send(pbx_node_sim::EncodeUnit(
          pbx_node_sim::MakeMonitorStart(static_cast<std::int32_t>(id), device))));
    }
    // Until the dispatcher has taken every one: each made a monitor or was refused.
    std::size_t refused = 0;
    std::size_t started = 0;
    while (refused + Node().SharedMonitorsForTest().size() < kBurst) {
      const std::optional<Octets> message = burst.NextMessage();
      ASSERT_TRUE(message.has_value()) << refused << " refused";
      auto unit = pbx_node_sim::DecodeUnit(*message);
      ASSERT_TRUE(unit && unit->choiceId == CSTA3V6::CSTAMsg::rOSECid);
      if (unit->rOSE->choiceId == CSTA3V6::ROSEapdus::rors_apduCid) {
        ++started;
        continue;
      }
      ASSERT_EQ(unit->rOSE->choiceId, CSTA3V6::ROSEapdus::roer_apduCid);
      EXPECT_NE(testing::ToHex(*message).find(kResourceBusy), std::string::npos);
      ++refused;
    }
    EXPECT_GE(refused, kBurst - 2 * CProtoService::kDefaultMaxPendingPerClient)
        << "refused at once, not queued";
    EXPECT_LE(Node().SharedMonitorsForTest().size() - started,
              CProtoService::kDefaultMaxPendingPerClient)
        << "at most the limit on their way";
    EXPECT_GT(Node().HeldRequestCountForTest(), 100u) << "the burst's share still waits";

    const std::uint64_t sent = clock.SteadyMilliseconds();
    other.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeSnapshotDevice(1, "200")));
    ASSERT_NO_FATAL_FAILURE(ExpectResult(other, 1));
    EXPECT_LE(clock.SteadyMilliseconds() - sent, 2000u);
    EXPECT_GT(Node().HeldRequestCountForTest(), 50u) << "answered before the burst's share";
  });
}

}  // namespace
}  // namespace korvane::dispatcher
