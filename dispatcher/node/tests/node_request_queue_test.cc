// The clients' units on their way to the node: the clients take turns, a unit still
// waiting can be taken back, and on the last client's end only the monitors' stops stay.
#include "korvane/dispatcher/node_request_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace korvane::dispatcher {
namespace {

using Kind = NodeUnitKind;

// Each test begins with every link slot taken, so the units it holds stay queued and the order
// they leave in is the queue's own choice.
class NodeRequestQueueTest : public ::testing::Test {
 protected:
  // The link's hands are full, so whatever comes now waits.
  void SetUp() override {
    // Takes exactly kMaxInLink slots; the refusal after the loop pins that number as the bound,
    // and the tests rely on the link being full.
    for (std::size_t slot = 0; slot < CNodeRequestQueue::kMaxInLink; ++slot) {
      ASSERT_TRUE(queue.TakeSlot());
    }
    ASSERT_FALSE(queue.TakeSlot());
  }
  // The single octet is only the id's low byte, so id 500 carries 244; the tests tell units apart
  // by connection and id, not by content.
  void Hold(std::int32_t connection, std::int32_t nodeInvokeId, Kind kind = Kind::kAnswered) {
    const std::uint8_t octets[] = {static_cast<std::uint8_t>(nodeInvokeId)};
    queue.Hold(connection, nodeInvokeId, kind, octets);
  }
  // Every waiting unit as the link takes them: (connection, node invoke id).
  std::vector<std::pair<std::int32_t, std::int32_t>> Drain() {
    std::vector<std::pair<std::int32_t, std::int32_t>> order;
    // The link starts full, so each pass reports one unit written before it asks for the next; the
    // pass that finds nothing waiting ends the loop.
    for (;;) {
      queue.OnWritten();
      auto next = queue.NextToHand();
      if (!next) return order;
      order.emplace_back(next->connection, next->nodeInvokeId);
    }
  }

  // GoogleTest builds a new fixture for each test, so slots and waiting units don't carry over.
  CNodeRequestQueue queue;
};

TEST_F(NodeRequestQueueTest, ClientsTakeTurnsOneUnitEachWhateverOneOfThemHasWaiting) {
  for (std::int32_t id = 1; id <= 5; ++id) Hold(1, id);
  Hold(2, 11);
  Hold(3, 21);
  Hold(2, 12);
  EXPECT_EQ(queue.HeldCount(), 8u);
  EXPECT_FALSE(queue.TakeSlot()) << "nothing passes what waits";
  // The first round takes 1, 11 and 21, the second 2 and 12; client 1 is then alone and its 3, 4
  // and 5 follow in order.
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
      {1, 1}, {2, 11}, {3, 21}, {1, 2}, {2, 12}, {1, 3}, {1, 4}, {1, 5}};
  EXPECT_EQ(Drain(), expected);
  EXPECT_EQ(queue.HeldCount(), 0u);
}

TEST_F(NodeRequestQueueTest, AClientThatComesLaterWaitsForOneUnitOfEachClientAhead) {
  for (std::int32_t id = 1; id <= 100; ++id) Hold(1, id);
  queue.OnWritten();
  ASSERT_EQ(queue.NextToHand()->nodeInvokeId, 1);
  // Client 2 joins with 99 units of client 1 waiting, yet only unit 2 goes before its 500.
  Hold(2, 500);
  queue.OnWritten();
  EXPECT_EQ(queue.NextToHand()->nodeInvokeId, 2);
  queue.OnWritten();
  EXPECT_EQ(queue.NextToHand()->nodeInvokeId, 500);
}

TEST_F(NodeRequestQueueTest, AWaitingUnitIsTakenBackButNotOnceHanded) {
  Hold(1, 1);
  Hold(1, 2, Kind::kUnanswered);
  Hold(2, 11);
  EXPECT_EQ(queue.UnansweredCountOf(1), 1u);
  EXPECT_FALSE(queue.TakeBack(1, 2, Kind::kAnswered)) << "another kind";
  EXPECT_TRUE(queue.TakeBack(1, 2, Kind::kUnanswered));
  EXPECT_EQ(queue.UnansweredCountOf(1), 0u);
  EXPECT_FALSE(queue.TakeBack(1, 2, Kind::kUnanswered));
  // Id 1 is waiting, but for connection 1: connection, id and kind must all match.
  EXPECT_FALSE(queue.TakeBack(2, 1, Kind::kAnswered)) << "another client's id";
  EXPECT_TRUE(queue.TakeBack(2, 11, Kind::kAnswered));
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{1, 1}};
  EXPECT_EQ(Drain(), expected);
  EXPECT_FALSE(queue.TakeBack(1, 1, Kind::kAnswered)) << "handed";
}

TEST_F(NodeRequestQueueTest, WhenEveryClientWentOnlyTheMonitorsStopsStay) {
  Hold(1, 1);
  Hold(1, 2, Kind::kMonitorStop);
  Hold(2, 11, Kind::kUnanswered);
  Hold(3, 21, Kind::kMonitorStop);
  Hold(1, 3, Kind::kUnanswered);
  // Units 1, 11 and 3 are dropped; the two stops keep their order.
  queue.KeepOnlyMonitorStops();
  EXPECT_EQ(queue.HeldCount(), 2u);
  EXPECT_EQ(queue.UnansweredCountOf(1), 0u);
  EXPECT_EQ(queue.UnansweredCountOf(2), 0u);
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{1, 2}, {3, 21}};
  EXPECT_EQ(Drain(), expected);

  // Gives Clear a waiting unit to drop, since Drain has just emptied the queue.
  Hold(1, 4);
  queue.Clear();
  EXPECT_EQ(queue.HeldCount(), 0u);
  EXPECT_TRUE(queue.TakeSlot()) << "the link's hands are empty with it";
}

}  // namespace
}  // namespace korvane::dispatcher
