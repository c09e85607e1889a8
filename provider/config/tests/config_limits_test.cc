// The limits the provider holds its configuration record to, and the values it derives.
#include "korvane/provider_config/config_limits.h"

#include <gtest/gtest.h>

#include <memory>

#include "korvane/testing/case_name.h"

namespace korvane::provider {
namespace {

// The cases below fill these fields by position, so a new field or another order changes the
// meaning of each row.
struct EstablishCase {
  const char* name;
  tapi::DWORD system, nodes, mode, timeOut, period, expected;
};

// One round is nodes * time-out in mode 1, with the time-out counted as at least 3 (10 * 3 = 30
// for a time-out of 1), and nodes * 3 in mode 2. Types 2 and 4 count as one node whatever the node
// number says. The period is raised to the round but not lowered: 2 * 3 = 6 leaves 20 as it is.
const EstablishCase kEstablishCases[] = {
    {"type 5 mode 1 two nodes", 5, 2, 1, 24, 20, 48},
    {"type 3 mode 2 below the period", 3, 2, 2, 24, 20, 20},
    {"type 3 mode 2 ten nodes", 3, 10, 2, 24, 20, 30},
    {"type 5 mode 1 a short time-out counts 3", 5, 10, 1, 1, 20, 30},
    {"type 3 without nodes", 3, 0, 1, 24, 0, 0},
    {"type 2 mode 1 once", 2, 0, 1, 24, 20, 24},
    {"type 2 mode 2 at least 3", 2, 5, 2, 24, 1, 3},
    {"type 4 mode 0 a short time-out counts 3", 4, 0, 0, 0, 0, 3},
    {"the product saturates", 5, 64, 1, 0xFFFFFFFF, 20, 0xFFFFFFFF},
};

class EstablishPeriodTest : public ::testing::TestWithParam<EstablishCase> {};

TEST_P(EstablishPeriodTest, IsRaisedToOneRound) {
  const EstablishCase& c = GetParam();
  auto cfg = std::make_unique<XELT_CFG_t>();
  cfg->dwSystem = c.system;
  cfg->dwNumNodes = c.nodes;
  cfg->dwEstablishCSTAMode = c.mode;
  cfg->dwEstablishCSTATimeOut = c.timeOut;
  cfg->dwEstablishCSTA = c.period;
  ApplyProviderLimits(*cfg);
  EXPECT_EQ(cfg->dwEstablishCSTA, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EstablishPeriodTest, ::testing::ValuesIn(kEstablishCases),
                         korvane::testing::CaseNames());

// The thread time-outs are held to 500 through 300000, so 499 becomes 500 and 3000 stays. The
// invoke time-out has a lower limit of 5, and 120 passes unchanged.
TEST(ProviderLimitsTest, TimeOutsAreHeldToTheirRanges) {
  auto cfg = std::make_unique<XELT_CFG_t>();
  cfg->dwCreateDispatchThreadTimeOut = 0;
  cfg->dwReleaseDispatchThreadTimeOut = 499;
  cfg->dwCreateTimerThreadTimeOut = 400000;
  cfg->dwReleaseTimerThreadTimeOut = 3000;
  cfg->dwMaxInvokeTimeOut = 4;
  ApplyProviderLimits(*cfg);
  EXPECT_EQ(cfg->dwCreateDispatchThreadTimeOut, 500u);
  EXPECT_EQ(cfg->dwReleaseDispatchThreadTimeOut, 500u);
  EXPECT_EQ(cfg->dwCreateTimerThreadTimeOut, 300000u);
  EXPECT_EQ(cfg->dwReleaseTimerThreadTimeOut, 3000u);
  EXPECT_EQ(cfg->dwMaxInvokeTimeOut, 5u);
  cfg->dwMaxInvokeTimeOut = 120;
  ApplyProviderLimits(*cfg);
  EXPECT_EQ(cfg->dwMaxInvokeTimeOut, 120u);
}

TEST(ProviderLimitsTest, TransportAndPhaseFollowLinkAndNodeType) {
  // Pairs of port and transport type, chosen at the edges: ports 1 and 8 share type 1, while 0 and
  // 9 fall outside that range.
  const tapi::DWORD transports[][2] = {{0, 2}, {1, 1}, {8, 1}, {9, 3}, {10, 3}};
  for (const auto& [port, transport] : transports) EXPECT_EQ(TransportTypeOf(port), transport);
  const tapi::DWORD phases[][2] = {{1, 0}, {2, 1}, {3, 1}, {4, 0}, {5, 1}};
  for (const auto& [system, phase3] : phases) {
    EXPECT_EQ(Phase3CstaOf(system), static_cast<tapi::BOOL>(phase3));
  }
}

}  // namespace
}  // namespace korvane::provider
