// A broken node at the link: units that do not decode, thousands of them and a large one.
// The event log holds at most the limit of the node's entries, each with the unit's length
// and no more than its first octets, then one entry that tells how many were left out.
// Time runs on a fake clock; the node's step is driven by hand.
#include <string>
#include <vector>

#include "client_fixture.h"
#include "korvane/dispatcher/peer_event_limit.h"
#include "korvane/platform/clock.h"

namespace korvane::dispatcher {
namespace {

class BrokenNodeTest : public ClientConnectionTest {
 protected:
  void Seconds(int count) {
    for (int i = 0; i < count; ++i) {
      clock.Advance(std::chrono::seconds(1));
      node.OnTimer(0);
      loop.Poll();
    }
  }
  void FromNodeRaw(const Octets& unit) {
    ASSERT_TRUE(link.Receive(unit));
    loop.Poll();
  }

  platform::FakeClock clock;
  platform::ScopedClockForTest useClock{clock};
};

TEST_F(BrokenNodeTest, UndecodableUnitsAreLoggedInBoundedVolume) {
  Peer& peer = Client();
  // A 32 KiB unit that is no CSTA message (an OCTET STRING of 0xAB), then 20,000 short ones.
  Octets large = {0x04, 0x82, 0x7F, 0xFC};
  large.resize(32768, 0xAB);
  ASSERT_NO_FATAL_FAILURE(FromNodeRaw(large));
  const Octets garbage = Hex("FF 00 01 02");
  for (int i = 0; i < 20000; ++i) ASSERT_NO_FATAL_FAILURE(FromNodeRaw(garbage));

  const std::vector<std::string> texts = Texts(kEventCstaError);
  ASSERT_EQ(texts.size(), PeerEventLimit::kRecordsPerWindow);
  EXPECT_EQ(
      texts[0].rfind("Node 7 Alpha R_from_N (32768 octets, the first 256): 04 82 7f fc ab", 0), 0u)
      << texts[0].substr(0, 100);
  EXPECT_EQ(texts[0].size(),
            std::string("Node 7 Alpha R_from_N (32768 octets, the first 256): ").size() + 3 * 256);
  EXPECT_EQ(texts[1], "Node 7 Alpha R_from_N (4 octets): ff 00 01 02 ");
  EXPECT_TRUE(Listed(peer));
  EXPECT_TRUE(node.IsEstablished()) << "the units are life signs";

  Seconds(599);
  EXPECT_EQ(Texts(kEventCstaError).size(), PeerEventLimit::kRecordsPerWindow);
  Seconds(1);
  const std::vector<std::string> after = Texts(kEventCstaError);
  ASSERT_EQ(after.size(), PeerEventLimit::kRecordsPerWindow + 1);
  EXPECT_EQ(after.back(), "Node 7 Alpha: 19991 more entries of this kind left out in 10 minutes");
  Seconds(600);
  EXPECT_EQ(Texts(kEventCstaError).size(), PeerEventLimit::kRecordsPerWindow + 1) << "told once";

  // A new window writes again.
  ASSERT_NO_FATAL_FAILURE(FromNodeRaw(garbage));
  EXPECT_EQ(Texts(kEventCstaError).size(), PeerEventLimit::kRecordsPerWindow + 2);
}

}  // namespace
}  // namespace korvane::dispatcher
