// The receive path over a whole link: the real link server, its dispatch thread and switch 0
// over loopback TCP to the simulated PBX node (node type 3, establish mode 2), which accepts
// the provider's login and polls at once with a systemStatus invoke.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/clock.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "korvane/provider_link/clock_wait.h"
#include "korvane/provider_link/dispatch_thread.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "korvane/provider_receive/provider_interfaces.h"
#include "korvane/provider_testing/pbx_script.h"
#include "provider_link_fixture.h"
#include "receive_fixture.h"

namespace korvane::provider {
namespace {

namespace sim = pbx_node_sim;

constexpr DWORD kWait = 5000;
const sim::Octets kReject{0xA4, 0x05, 0x05, 0x00, 0x80, 0x01, 0x02};

class ReceiveLinkTest : public ProviderLinkTest {
 protected:
  ReceiveLinkTest() {
    InstallProviderInterfaces();
    InstallRefusalRecorder();
    testing::ResetStoreSeams();
  }
  void SetUp() override { ASSERT_TRUE(RegisterLinkServer(KORVANE_ASN1_MODULE_PATH)); }
  void TearDown() override {
    ReleaseTimerThread();
    ReleaseDispatchThread();
  }

  void Establish(std::vector<sim::HandlerFactory> handlers = {}) {
    sim::PbxNodeSettings settings = sim::DefaultPbxNodeSettings();
    settings.logins.push_back(sim::ProviderDirectLogin(settings.logins.at(0)));
    node_ = std::make_unique<sim::PbxNode>(settings, std::move(handlers));
    ASSERT_FALSE(node_->Start());
    Core().XeltCfg.dwSystem = 3;
    Core().XeltCfg.dwNumNodes = 1;
    Core().XeltCfg.node_id[0].dwIPAddress = 0x7F000001;
    Core().XeltCfg.node_id[0].dwIPPort = node_->port();
    ASSERT_TRUE(CreateDispatchThread());
    ASSERT_TRUE(WaitForDispatchThreadRunning(kWait));
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    Establish_CSTA_Link(0);
  }

  std::unique_ptr<sim::PbxNode> node_;
  // The link-loss handling gives the last units a real moment to leave before the close. A
  // case that moves the fixture's fake clock itself drops it.
  std::optional<platform::ScopedClockForTest> realClock_{std::in_place, platform::SystemClock()};
};

// A test clock on which time runs twenty times as fast as real time: the timers of seconds
// pass in tens of milliseconds, while a pause on it still takes some real time, so the link
// layer's last units leave before the close as they do on the system clock. (On a clock
// that moves only when told, the pause before the close would take no time at all.)
class FastClock final : public platform::Clock {
 public:
  static constexpr std::uint64_t kSpeed = 20;

  std::uint64_t SteadyMilliseconds() override {
    return kStart + kSpeed * static_cast<std::uint64_t>(
                                 std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start_)
                                     .count());
  }
  TimePoint UtcNow() override {
    return TimePoint{} + std::chrono::milliseconds(SteadyMilliseconds());
  }
  std::chrono::seconds LocalOffset(TimePoint) override { return {}; }
  void Sleep(std::chrono::milliseconds duration) override {
    std::this_thread::sleep_for(std::chrono::microseconds(duration) / kSpeed);
  }

 private:
  static constexpr std::uint64_t kStart = 5000;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// One for the program: the event loops made while it is the clock keep it beyond the case.
FastClock& TheFastClock() {
  static FastClock clock;
  return clock;
}

TEST_F(ReceiveLinkTest, SystemStatusBringsTheLinkUpAndRlrqEndsIt) {
  Establish();
  ASSERT_TRUE(node_->WaitForUnit(sim::Result(CSTA3V6::kSystemStatus)));
  ASSERT_TRUE(node_->WaitForUnit(sim::Invoke(203)));  // the capability query
  EXPECT_EQ(LinkLayer().LinkEstablished[0], 1u);
  EXPECT_TRUE(LinkLayer().LinkEstablishedEvent[0].IsSet());

  ASSERT_TRUE(node_->SendOctets(sim::Octets{0x61, 0x05, 0x01}));
  EXPECT_TRUE(
      node_->WaitForUnit([](const sim::ReceivedUnit& unit) { return unit.octets == kReject; }));

  ASSERT_TRUE(node_->Send(sim::MakeRlrq()));
  EXPECT_TRUE(node_->WaitForUnit(sim::Acse(sim::AcseKind::kRlre)));
  EXPECT_TRUE(node_->WaitForUnit(sim::Acse(sim::AcseKind::kAbrt)));
  EXPECT_TRUE(node_->WaitForOpenLinks(0));
  ReleaseDispatchThread();
  EXPECT_EQ(LinkLayer().LinkEstablished[0], 0u);
  const std::vector<std::uint32_t> ids = EventIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 4002u), 1);
}

TEST_F(ReceiveLinkTest, AScriptedAnswerReachesTheResultRouting) {
  testing::PbxScript script;
  script.Add({testing::InvokeOf(203),
              [](const codec::CSTAMsg& invoke) {
                std::vector<codec::CSTAMsg> answers;
                answers.push_back(testing::ResultOf(testing::InvokeIdOf(invoke), 203, nullptr));
                return answers;
              },
              /*once=*/true});
  Establish({script.Handler()});
  const auto answered = [&script] { return script.Answered() == 1; };
  for (int i = 0; i < 5000 && !answered(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(answered());
  // The capability query's result handler ends its entry.
  const auto ended = [] {
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    for (DWORD id = 1; id <= kMaxInvokeId; ++id) {
      if (Core().InvokeIDtable[id].bInUse && Core().InvokeIDtable[id].operation_value == 203)
        return false;
    }
    return true;
  };
  for (int i = 0; i < 5000 && !ended(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(ended());
}

// On the fake clock: the heartbeat's wait of interval and time-out (2 s) and the
// re-establishment (1 s) pass while the test moves the clock on.
// On the fast clock: the heartbeat's wait of interval and time-out (2 s), the pause before
// the close and the re-establishment (1 s) take a twentieth of their time.
TEST_F(ReceiveLinkTest, ASilentPeerIsAbortedItsLinesRequestsFailAndTheLinkComesBack) {
  realClock_.reset();
  const platform::ScopedClockForTest useFastClock(TheFastClock());
  Core().XeltCfg.dwCheckInterval = 1;
  Core().XeltCfg.dwCheckTimeOut = 1;
  Core().XeltCfg.dwEstablishCSTA = 1;
  Core().XeltCfg.dwNumStations = 1;
  std::strcpy(Core().XeltCfg.szStationID[0], "4711");
  Core().StationSwitchID[0] = 0;
  OpenLine(0);
  ASSERT_TRUE(CreateTimerThread());
  SetThreadTimer(TIMERMSG_REESTABLISH, 600000);  // out of the way until the loss
  Establish();
  ASSERT_TRUE(node_->WaitForUnit(sim::Invoke(203)));  // the link is up
  {
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    fill_invokeIDtable(900, 10, 55, 0, 0);  // a make call of the line, pending
  }
  node_->SetSilent(true);
  ASSERT_TRUE(node_->WaitForUnit(sim::Acse(sim::AcseKind::kAbrt), std::chrono::seconds(8)));
  ASSERT_TRUE(node_->WaitForOpenLinks(0));
  // The lines hear of the loss right after the close; completions are made under the lock.
  const auto completed = [] {
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    return Completions();
  };
  for (int i = 0; i < 5000 && completed().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(completed(),
            (std::vector<std::pair<DWORD, LONG>>{{55, tapi::LINEERR_OPERATIONFAILED}}));
  node_->SetSilent(false);
  SetThreadTimer(TIMERMSG_REESTABLISH, SecondsToMilliseconds(Core().XeltCfg.dwEstablishCSTA));
  EXPECT_TRUE(node_->WaitForLinks(2, std::chrono::seconds(5)));
  ReleaseTimerThread();
}

}  // namespace
}  // namespace korvane::provider
