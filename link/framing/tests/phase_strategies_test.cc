// Where the phase strategies of phases 2, 3H and 3X say a frame ends.
#include <gtest/gtest.h>

#include <vector>

#include "korvane/link_framing/length_prefix_frame.h"
#include "korvane/link_framing/phase2_frame.h"

namespace korvane::link {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct StrategyCase {
  const ICstaPhaseStrategy* strategy;
  Bytes header;
  long frameSize;
};

TEST(PhaseStrategies, TellWhereAFrameEnds) {
  // The expected totals count the length bytes too: 0x012C is 300, plus 2 makes 302; 0x0028 is 40,
  // plus 2 makes 42. With the first two bytes zero, 0x002C is already the whole size, 44. In phase
  // 2, 0xFF is 255, plus the 3 header bytes makes 258.
  const StrategyCase cases[] = {
      {&CCstaStrategyPhase3H::Instance(), {0x01, 0x2C}, 302},
      {&CCstaStrategyPhase3X::Instance(), {0x00, 0x28, 0x60, 0x00}, 42},
      {&CCstaStrategyPhase3X::Instance(), {0x00, 0x00, 0x00, 0x2C}, 44},
      {&CCstaStrategyPhase2::Instance(), {0x20, 0x03, 0xFF}, 258},
  };
  for (const StrategyCase& c : cases) {
    EXPECT_EQ(c.strategy->GetHeaderSize(), static_cast<long>(c.header.size()));
    EXPECT_EQ(c.strategy->GetFrameSize(c.header.data(), 0), c.frameSize);
  }
}

}  // namespace
}  // namespace korvane::link
