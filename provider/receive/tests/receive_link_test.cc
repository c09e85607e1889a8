// The receive path over a whole link: the real link server, its dispatch thread and switch 0
// over loopback TCP to the simulated PBX node (node type 3, establish mode 2), which accepts
// the provider's login and polls at once with a systemStatus invoke.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/clock.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/dispatch_thread.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "provider_link_fixture.h"

namespace korvane::provider {
namespace {

namespace sim = pbx_node_sim;

constexpr DWORD kWait = 5000;
const sim::Octets kReject{0xA4, 0x05, 0x05, 0x00, 0x80, 0x01, 0x02};

class ReceiveLinkTest : public ProviderLinkTest {
 protected:
  void SetUp() override { ASSERT_TRUE(RegisterLinkServer(KORVANE_ASN1_MODULE_PATH)); }
  void TearDown() override { ReleaseDispatchThread(); }

  void Establish() {
    sim::PbxNodeSettings settings = sim::DefaultPbxNodeSettings();
    settings.logins.push_back(sim::ProviderDirectLogin(settings.logins.at(0)));
    node_ = std::make_unique<sim::PbxNode>(settings);
    ASSERT_FALSE(node_->Start());
    XeltCfg.dwSystem = 3;
    XeltCfg.dwNumNodes = 1;
    XeltCfg.node_id[0].dwIPAddress = 0x7F000001;
    XeltCfg.node_id[0].dwIPPort = node_->port();
    ASSERT_TRUE(CreateDispatchThread());
    ASSERT_TRUE(WaitForDispatchThreadRunning(kWait));
    std::lock_guard guard(CRITICALSECTIONFORALLTSPIAPI);
    Establish_CSTA_Link(0);
  }

  std::unique_ptr<sim::PbxNode> node_;
  // The link-loss handling gives the last units a real moment to leave before the close.
  platform::ScopedClockForTest realClock_{platform::SystemClock()};
};

TEST_F(ReceiveLinkTest, SystemStatusBringsTheLinkUpAndRlrqEndsIt) {
  Establish();
  ASSERT_TRUE(node_->WaitForUnit(sim::Result(sim::kSystemStatusOperation)));
  ASSERT_TRUE(node_->WaitForUnit(sim::Invoke(203)));  // the capability query
  EXPECT_EQ(LinkEstablished[0], 1u);
  EXPECT_TRUE(LinkEstablishedEvent[0].IsSet());

  ASSERT_TRUE(node_->SendOctets(sim::Octets{0x61, 0x05, 0x01}));
  EXPECT_TRUE(
      node_->WaitForUnit([](const sim::ReceivedUnit& unit) { return unit.octets == kReject; }));

  ASSERT_TRUE(node_->Send(sim::MakeRlrq()));
  EXPECT_TRUE(node_->WaitForUnit(sim::Acse(sim::AcseKind::kRlre)));
  EXPECT_TRUE(node_->WaitForUnit(sim::Acse(sim::AcseKind::kAbrt)));
  EXPECT_TRUE(node_->WaitForOpenLinks(0));
  ReleaseDispatchThread();
  EXPECT_EQ(LinkEstablished[0], 0u);
  const std::vector<std::uint32_t> ids = EventIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 4002u), 1);
}

}  // namespace
}  // namespace korvane::provider
