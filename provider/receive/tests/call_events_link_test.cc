// Call events over a whole link: the real link server and its dispatch thread, switch 0 over
// loopback TCP to the simulated PBX node in script mode, which answers the provider's
// capability query (sent once the link is up) with a call's event reports for a monitored
// line. TAPI hears the call's states in order, each with its call information.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/platform/clock.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "korvane/provider_link/dispatch_thread.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "korvane/provider_receive/provider_interfaces.h"
#include "korvane/provider_testing/call_event_reports.h"
#include "korvane/provider_testing/pbx_script.h"
#include "provider_link_fixture.h"
#include "receive_fixture.h"

namespace korvane::provider {
namespace {

namespace sim = pbx_node_sim;
using namespace tapi;
using CSTA3V6::CallControlEvents1;
using testing::CallEventFields;
using Events = std::vector<std::string>;

constexpr DWORD kWait = 5000;
// SetUp stores these two bytes on the line as its CrossRefID and Run puts them into each report,
// so both sides must use this one constant for a report to find the line.
constexpr char kCrossRef[] = "\x0A\x0B";
constexpr char kOwn[] = "4711";

// What TAPI heard, under the provider lock: "<state>" for LINE_CALLSTATE, "info" for each
// LINE_CALLINFO.
Events& Heard() {
  // The list outlives a single test because it is a function static, which is why SetUp clears it
  // before anything can be reported.
  static Events heard;
  return heard;
}

// For a new call, p2 is the address where TAPI leaves its own handle. Writing p1 back there
// accepts the call under the handle the provider passed in.
void LineProc(HTAPILINE, HTAPICALL, DWORD message, DWORD_PTR p1, DWORD_PTR p2, DWORD_PTR) {
  if (message == LINE_NEWCALL) {
    *reinterpret_cast<HTAPICALL*>(p2) = reinterpret_cast<HTAPICALL>(p1);
  } else if (message == LINE_CALLSTATE) {
    // Only the state is kept; the mode in p2 is dropped, so the expected lists below say nothing
    // about modes.
    Heard().push_back(std::to_string(p1));
  } else if (message == LINE_CALLINFO && !Heard().empty() && Heard().back() != "info") {
    // A run of call info messages collapses into one "info", and info heard before the first state
    // is dropped. A state followed by three info messages is therefore two entries, however many
    // fields were reported.
    Heard().push_back("info");
  }
}

using Report = std::pair<CallControlEvents1::ChoiceIdEnum, CallEventFields>;

class CallEventsLinkTest : public ProviderLinkTest {
 protected:
  CallEventsLinkTest() {
    InstallProviderInterfaces();
    InstallRefusalRecorder();
    testing::ResetStoreSeams();
  }
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, but TearDown still runs, so it has to
    // cope with a link that was never started.
    ASSERT_TRUE(RegisterLinkServer(KORVANE_ASN1_MODULE_PATH));
    Heard().clear();
    Core().XeltCfg.dwNumStations = 1;
    std::strcpy(Core().XeltCfg.szStationID[0], kOwn);
    Core().StationSwitchID[0] = 0;
    OpenLine(0);
    LINE_STRUCTURE& line = *Core().LineTable[0];
    line.lpfnEventProc = &LineProc;
    line.CrossRefID.Assign(kCrossRef, 2);
    // Slots are reset before any event arrives. The member list needs kNoCall and not zero in its
    // empty places, since 0 is a valid slot number.
    for (DWORD i = 0; i < MAX_CALLS; ++i) ResetCallSlot(line, i);
    line.ConfMembers.fill(kNoCall);
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so both threads are released while
    // node_ still exists.
    ReleaseTimerThread();
    ReleaseDispatchThread();
  }

  // The link comes up and the node sends the reports as its answer to the capability query.
  void Run(std::vector<Report> reports) {
    // The script must be filled before the node is built from its handler. The lambda holds its
    // own copy of the reports because it can run after Run has returned, and the once flag keeps a
    // repeated query from replaying the call.
    script_.Add({testing::InvokeOf(CSTA3V6::kGetSwitchingFunctionCapabilities),
                 [reports](const codec::CSTAMsg&) {
                   std::vector<codec::CSTAMsg> units;
                   for (const auto& [event, fields] : reports)
                     units.push_back(testing::CallControlReport(kCrossRef, event, fields));
                   return units;
                 },
                 /*once=*/true});
    sim::PbxNodeSettings settings = sim::DefaultPbxNodeSettings();
    // The provider's direct login is derived from the first default login, so the defaults must
    // hold at least one; at(0) throws otherwise.
    settings.logins.push_back(sim::ProviderDirectLogin(settings.logins.at(0)));
    node_ = std::make_unique<sim::PbxNode>(settings,
                                           std::vector<sim::HandlerFactory>{script_.Handler()});
    // Start returns something that tests true on failure. The node has to be started before its
    // port is read below. A failed ASSERT leaves only Run, so the test would go on to
    // HeardUntilIdle and fail there after the full wait.
    ASSERT_FALSE(node_->Start());
    Core().XeltCfg.dwSystem = 3;
    Core().XeltCfg.dwNumNodes = 1;
    Core().XeltCfg.node_id[0].dwIPAddress = 0x7F000001;
    Core().XeltCfg.node_id[0].dwIPPort = node_->port();
    // The dispatch thread is created and seen running before the provider lock is taken, so the
    // wait never holds the lock that Establish_CSTA_Link is called under.
    ASSERT_TRUE(CreateDispatchThread());
    ASSERT_TRUE(WaitForDispatchThreadRunning(kWait));
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    Establish_CSTA_Link(0);
  }

  // What TAPI heard once the call went idle (or the wait ran out).
  static Events HeardUntilIdle() {
    // Copies the list under the lock, because LineProc appends to it from another thread. The lock
    // is free again between two polls, so events can get through.
    const auto heard = [] {
      std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
      return Heard();
    };
    const std::string idle = std::to_string(LINECALLSTATE_IDLE);
    // 5000 rounds of at least 1 ms give the call five seconds or more to finish.
    for (int i = 0; i < 5000; ++i) {
      const Events now = heard();
      // Idle has to be the last entry: an "info" after it would keep the loop running until the
      // wait is used up.
      if (!now.empty() && now.back() == idle) return now;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // After a timeout the partial list is returned, so the failed comparison shows how far the
    // call got.
    return heard();
  }

  testing::PbxScript script_;
  std::unique_ptr<sim::PbxNode> node_;
  // The system clock applies for the fixture's lifetime, because these tests wait on real threads
  // and sockets.
  platform::ScopedClockForTest realClock_{platform::SystemClock()};
};

std::string S(DWORD state) { return std::to_string(state); }

// The five reports differ only in their event, all at the line's own device. Hold and retrieve
// each bring a state without call info, so no "info" stands between the last three states.
TEST_F(CallEventsLinkTest, AnIncomingCallIsOfferedAnsweredHeldRetrievedAndCleared) {
  const CallEventFields call{
      .callId = "\x11\x01", .device = kOwn, .subject = kOwn, .calling = "302", .called = kOwn};
  Run({{CallControlEvents1::deliveredCid, call},
       {CallControlEvents1::establishedCid, call},
       {CallControlEvents1::heldCid, call},
       {CallControlEvents1::retrievedCid, call},
       {CallControlEvents1::connectionClearedCid, call}});
  EXPECT_EQ(HeardUntilIdle(),
            (Events{S(LINECALLSTATE_OFFERING), "info", S(LINECALLSTATE_CONNECTED), "info",
                    S(LINECALLSTATE_ONHOLD), S(LINECALLSTATE_CONNECTED), S(LINECALLSTATE_IDLE)}));
}

TEST_F(CallEventsLinkTest, AnOutgoingCallIsFollowedFromItsEventsAlone) {
  const CallEventFields own{
      .callId = "\x11\x02", .device = kOwn, .subject = kOwn, .calling = kOwn, .called = "302"};
  CallEventFields far = own;
  // Only device and subject move to the far end. The delivered event is then ringback for the
  // line; at the line's own device it would be an incoming offer, as in the test above.
  far.device = "302";
  far.subject = "302";
  Run({{CallControlEvents1::serviceInitiatedCid, own},
       {CallControlEvents1::originatedCid, own},
       {CallControlEvents1::deliveredCid, far},
       {CallControlEvents1::establishedCid, far},
       {CallControlEvents1::connectionClearedCid, own}});
  EXPECT_EQ(HeardUntilIdle(),
            (Events{S(LINECALLSTATE_DIALTONE), "info", S(LINECALLSTATE_PROCEEDING), "info",
                    S(LINECALLSTATE_RINGBACK), "info", S(LINECALLSTATE_CONNECTED), "info",
                    S(LINECALLSTATE_IDLE)}));
}

}  // namespace
}  // namespace korvane::provider
